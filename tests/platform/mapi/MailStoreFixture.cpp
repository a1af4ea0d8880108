/*
 * Gives each mail test an empty home folder and builds the mailbox files it reads. The constructor
 * saves four environment variables and points them into the temporary folder, and the destructor
 * puts them back, so stores that look up the user's folders find only what the test wrote.
 */
#include "MailStoreFixture.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

MailStoreHome::MailStoreHome()
{
    // The byte 0x01 marks a variable that was not set, so the destructor can tell it from one set
    // to nothing and unset it again.
    for (const char* name : {"HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "MAIL"})
        m_saved.append({name, qEnvironmentVariableIsSet(name) ? qgetenv(name) : QByteArray("\x01")});
    qputenv("HOME", home().toUtf8());
    qputenv("XDG_CONFIG_HOME", (home() + QStringLiteral("/.config")).toUtf8());
    qputenv("XDG_DATA_HOME", (home() + QStringLiteral("/.local/share")).toUtf8());
    qputenv("MAIL", mailFile().toUtf8());
}

MailStoreHome::~MailStoreHome()
{
    for (const auto& [name, value] : m_saved) {
        if (value == "\x01")
            qunsetenv(name.constData());
        else
            qputenv(name.constData(), value);
    }
}

QString MailStoreHome::write(const QString& relative, const QByteArray& bytes) const
{
    const QString path = home() + u'/' + relative;
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate)) << qPrintable(path);
    f.write(bytes);
    return path;
}

QString MailStoreHome::makeMaildir(const QString& relative) const
{
    const QString path = home() + u'/' + relative;
    for (const char* sub : {"cur", "new", "tmp"})
        QDir().mkpath(path + u'/' + QLatin1String(sub));
    return path;
}

// Writes only the ini file; a test that needs inboxes adds them with write().
void MailStoreHome::thunderbird(const QByteArray& ini) const
{
    write(QStringLiteral(".thunderbird/profiles.ini"), ini);
}

// Each extra header line must end with a newline, because the Subject line follows directly.
QByteArray MailStoreHome::message(const QByteArray& subject, const QByteArray& extraHeaders, const QByteArray& body)
{
    return "From: \"Ann Smith\" <ann@example.org>\n"
           "To: user@example.org\n"
           "Date: Mon, 01 Jan 2024 10:00:00 +0000\n"
           + extraHeaders + "Subject: " + subject + "\n\n" + body;
}

// msg should end with a newline, so that the one added here makes the blank line that must stand
// before the next entry's "From " line.
QByteArray MailStoreHome::mboxEntry(const QByteArray& msg)
{
    return "From ann@example.org Mon Jan  1 10:00:00 2024\n" + msg + "\n";
}
