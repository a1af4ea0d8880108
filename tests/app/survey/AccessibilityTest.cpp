// Every window of the program read as a screen reader reads it, through the
// accessibility bus: each window is opened as a user opens it, then a reader
// (python3 with the AT-SPI bindings) walks its tree and lists what a
// screen-reader user could not use.
#include "tests/app/survey/WindowSurvey.h"
#include "tests/support/TestSupport.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTest>
#include <QWidget>
#include <functional>
#include <gtest/gtest.h>

namespace {

// Owns one python3 process for the whole test and talks to it in lines of JSON: one request line
// out, one answer line back, plus a ready line in between when the caller passes a callback.
// Nothing here pairs an answer with its request except their order, so finish one ask() before the
// next begins.
class Reader
{
public:
    Reader()
    {
        m_p.setProgram(QStringLiteral("/usr/bin/python3"));
        m_p.setArguments({qEnvironmentVariable("NB_SOURCE_DIR") + QStringLiteral("/tests/app/survey/atspi-walk.py")});
        // Keeps Python's warnings and tracebacks off standard output, where next() would take them
        // for answers, and leaves them readable for the failure text in ask().
        m_p.setProcessChannelMode(QProcess::SeparateChannels);
        m_p.start();
    }
    ~Reader()
    {
        // The script sees the end of its input and can leave by itself; after 3 seconds it is
        // killed.
        m_p.closeWriteChannel();
        if (!m_p.waitForFinished(3000))
            m_p.kill();
    }
    bool started() { return m_p.waitForStarted(5000); }

    // Asks about one window; the program's event loop runs meanwhile, as the
    // reader's questions are answered by it.
    // `onReady` runs when the reader says it listens (menus: the focus must
    // move while it does).
    QJsonObject ask(const QJsonObject& request, const std::function<void()>& onReady = {})
    {
        // Compact JSON holds no raw line break, so the newline marks exactly one request.
        m_p.write(QJsonDocument(request).toJson(QJsonDocument::Compact) + '\n');
        // The ready line is read only when there is a callback. Passing one for a request that the
        // script answers at once would make the answer look like a failed ready line.
        QByteArray line = onReady ? next() : QByteArray();
        if (onReady) {
            if (!QJsonDocument::fromJson(line).object().value(QStringLiteral("ready")).toBool())
                return {{"ok", false}, {"problems", QJsonArray{QStringLiteral("the reader is not ready: ") +
                                                                QString::fromLocal8Bit(line)}}};
            onReady();
        }
        line = next();
        if (line.isEmpty())
            return {{"ok", false},
                    {"problems", QJsonArray{QStringLiteral("the reader gave no answer: ") +
                                            QString::fromLocal8Bit(m_p.readAllStandardError())}}};
        // A line that is no JSON object becomes an empty one, in which "ok" reads as false, so the
        // caller's check still fails.
        return QJsonDocument::fromJson(line).object();
    }

private:
    QByteArray next()
    {
        // Stays empty when 60 seconds pass or the process ends without a full line; ask() reports
        // both as no answer.
        QByteArray line;
        (void)QTest::qWaitFor(
            [&] {
                // Looked at before the process state, so an answer written just before the script
                // exits is not lost.
                if (m_p.canReadLine()) {
                    line = m_p.readLine();
                    return true;
                }
                return m_p.state() == QProcess::NotRunning;
            },
            60000);
        return line;
    }

    QProcess m_p;
};

TEST(Accessibility, EveryWindowIsReadableByAScreenReader)
{
    ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb")) << "run through with-atspi.sh";
    WindowSurvey survey;
    ASSERT_TRUE(survey.start());
    // Declared after the survey and so destroyed before it: the reader is gone by the time the
    // program is taken down.
    Reader reader;
    ASSERT_TRUE(reader.started());
    const QString shots = nbtest::outputDir(QStringLiteral("accessibility"));
    for (WindowSurvey::Window& w : survey.windows()) {
        SCOPED_TRACE(w.key.toStdString());
        QWidget* top = w.open();
        ASSERT_NE(top, nullptr) << "the window did not open";
        top->grab().save(shots + u'/' + w.key + QStringLiteral(".png"));
        const QString role = w.dialog ? QStringLiteral("dialog") : QStringLiteral("frame");
        QString title = w.title;
        // The survey's table leaves this title empty, so it is read from the open window and must
        // not be blank.
        if (w.key == QLatin1String("character")) {
            title = top->windowTitle();
            EXPECT_FALSE(title.isEmpty()) << "the character window has no name";
        }
        QJsonObject request{{"pid", qint64(QCoreApplication::applicationPid())},
                            {"title", title},
                            {"role", role},
                            {"names", QJsonArray::fromStringList(w.names)},
                            {"decorative", QJsonArray::fromStringList(w.decorative)}};
        QJsonObject values;
        for (auto v = w.values.cbegin(); v != w.values.cend(); ++v)
            values.insert(v.key(), v.value());
        request.insert(QStringLiteral("values"), values);
        std::function<void()> moveFocus;
        // A popup menu has no title to be found by, so the request is replaced as a whole,
        // dropping title, role and values.
        if (w.key == QLatin1String("tray-menu")) {
            request = {{"pid", qint64(QCoreApplication::applicationPid())},
                       {"menu", true},
                       {"names", QJsonArray::fromStringList(w.names)}};
            moveFocus = [top] {
                QTest::qWait(300);
                QTest::keyClick(top, Qt::Key_Down);
                QTest::keyClick(top, Qt::Key_Down);
            };
        }
        // For windows other than the tray menu moveFocus is empty, which tests as false in ask()
        // and skips the ready step.
        const QJsonObject result = reader.ask(request, moveFocus);
        QStringList problems;
        for (const QJsonValue& p : result.value(QStringLiteral("problems")).toArray())
            problems << p.toString();
        EXPECT_TRUE(result.value(QStringLiteral("ok")).toBool()) << problems.join(u'\n').toStdString();
        w.close();
        settleWindows(100);
    }
}

} // namespace
