// The default-character chooser and the change it brings to every client.
#include "AgentFixture.h"

#include "platform/agent/AgentOptions.h"
#include "platform/agent/CharacterChooser.h"
#include "platform/agent/CharacterLibrary.h"
#include "platform/settings/SettingsStore.h"
#include "tests/support/NotARegularFile.h"

#include <QLabel>
#include <QPushButton>
#include <QTimer>

using namespace nbtest;

namespace {
// The identifier of the character named Pell, expected alike in the change event and in the stored
// option.
const QString kPell = QStringLiteral("{B94E0D72-15A8-4F3C-8D6B-2C47E9A1F053}");

// Answers the chooser once it is up: steps to the next character and either
// confirms or cancels.
void answerChooser(bool ok, QString* shownName, bool* previewDrawn)
{
    // The call that opens the chooser blocks until it is closed, so the answer has to be armed
    // beforehand and runs from the dialog's own event loop. If the dialog is not up yet, it tries
    // again 50 ms later. The pointers are copied, and what they point to must live until the
    // answer is given.
    QTimer::singleShot(50, [=] {
        auto* chooser = qobject_cast<nb::CharacterChooser*>(QApplication::activeModalWidget());
        if (!chooser)
            return answerChooser(ok, shownName, previewDrawn);
        chooser->next->click();
        *shownName = chooser->name->text();
        *previewDrawn = !chooser->preview->pixmap().isNull();
        ok ? chooser->accept() : chooser->reject();
    });
}
} // namespace

TEST_F(AgentTest, OkInTheChooserMakesTheChoiceTheDefaultForEveryClient)
{
    quiet();
    auto& c = load();
    // One command, an unusual position and a visible state, so the test can tell afterwards what
    // survives the change of character.
    c.Commands().Add(QStringLiteral("CheckMail"), QStringLiteral("Check Mail"), QStringLiteral("check mail"));
    c.MoveTo(222, 111);
    c.Show();
    // Showing raises events of its own. They have to be over before the log is cleared, or they
    // would be mistaken for the chooser's.
    ASSERT_TRUE(waitFor([&] { return log->events.contains(QStringLiteral("IdleStart Genie")); }));
    log->events.clear();

    // Another running client of the component.
    auto other = makeAgent();
    AgentEventLog otherLog(*other);
    other->Characters().Load(QStringLiteral("Genie"));
    // A character loaded from a file stays what it is.
    other->Characters().Load(QStringLiteral("Fixed"), QDir(shippedCharacters()).filePath(QStringLiteral("nimby")));

    QString shown;
    bool drawn = false;
    answerChooser(true, &shown, &drawn);
    agent->ShowDefaultCharacterProperties();
    EXPECT_EQ(shown, QStringLiteral("Pell"));
    EXPECT_TRUE(drawn);
    EXPECT_TRUE(log->events.isEmpty()) << "raised from the event loop, not inside the call";

    ASSERT_TRUE(waitFor([&] { return !log->events.isEmpty() && !otherLog.events.isEmpty(); }));
    // Whole lists are compared, so a second notice or a stray event fails as well.
    EXPECT_EQ(log->events, QStringList{"DefaultCharacterChange " + kPell});
    EXPECT_EQ(otherLog.events, QStringList{"DefaultCharacterChange " + kPell});
    // A fresh AgentOptions reads the value from the file, not from the agent's memory.
    EXPECT_EQ(nb::AgentOptions(optionsFile()).defaultCharacter(), kPell) << "stored by the component";

    // The reference taken before the change is still used. The object keeps its commands, place
    // and visibility, while its name and animations come from the new character.
    EXPECT_EQ(c.Name(), QStringLiteral("Pell")) << "the loaded character now answers as the new one";
    EXPECT_EQ(c.Commands().Count(), 1);
    EXPECT_EQ(c.Left(), 222);
    EXPECT_TRUE(c.Visible());
    EXPECT_TRUE(c.AnimationNames().contains(QStringLiteral("Stamp")));
    EXPECT_EQ(other->Characters().Item(QStringLiteral("Genie")).Name(), QStringLiteral("Pell"));
    EXPECT_EQ(other->Characters().Item(QStringLiteral("Fixed")).Name(), QStringLiteral("Nimby"));

    // A new load takes the stored default.
    agent->Characters().Load(QStringLiteral("Later"));
    EXPECT_EQ(agent->Characters().Item(QStringLiteral("Later")).Name(), QStringLiteral("Pell"));
}

TEST_F(AgentTest, CancelInTheChooserChangesNothing)
{
    auto& c = load();
    QString shown;
    bool drawn = false;
    answerChooser(false, &shown, &drawn);
    agent->ShowDefaultCharacterProperties();
    // The change event comes from the event loop, so an empty log right after the call would prove
    // nothing.
    QTest::qWait(200);
    EXPECT_TRUE(log->events.isEmpty());
    EXPECT_EQ(c.Name(), QStringLiteral("Nimby"));
    EXPECT_TRUE(nb::AgentOptions(optionsFile()).defaultCharacter().isEmpty());
}

TEST_F(AgentTest, AStoredDefaultThatIsNotInstalledFallsBackToAnInstalledOne)
{
    // Stored before load(), which is where the default is looked up.
    nb::AgentOptions(optionsFile()).setDefaultCharacter(QStringLiteral("{00000000-1111-2222-3333-444444444444}"));
    EXPECT_EQ(load().Name(), QStringLiteral("Nimby"));
}

// A FIFO as agent.conf made start-up wait for ever (QSettings opens it).
// Anything but a regular file there reads as the defaults, is not written
// over, and no reader waits on it; the character still loads.
TEST_F(AgentTest, OptionsFileThatIsNotRegularReadsAsTheDefaultsWithoutWaiting)
{
    const QString file = optionsFile();
    for (const NotARegularFile& kind : notRegularFiles()) {
        SCOPED_TRACE(kind.name);
        QFile::remove(file);
        QDir().rmdir(file);
        QDir().mkpath(QFileInfo(file).absolutePath());
        ASSERT_TRUE(kind.make(file));
        const mode_t before = kindAt(file);
        QString chosen = QStringLiteral("unset");
        bool speech = false, tip = false;
        QStringList told;
        nb::SettingsStore::setWriteFailedHandler([&](const QString& m) { told.append(m); });
        EXPECT_TRUE(returnsWithoutWaiting([&] {
            nb::AgentOptions options(file);
            options.setDefaultCharacter(kPell);
            options.setSpeechOutput(false);
            chosen = options.defaultCharacter();
            speech = options.speechOutput();
            tip = options.listeningTip();
        }, {file}));
        nb::SettingsStore::setWriteFailedHandler({});
        EXPECT_TRUE(chosen.isEmpty());
        EXPECT_TRUE(speech);
        EXPECT_TRUE(tip);
        EXPECT_EQ(told, QStringList(2, file + " is not a regular file")) << "each failed write is reported";
        EXPECT_EQ(kindAt(file), before) << "replaced";
    }
    EXPECT_EQ(load().Name(), QStringLiteral("Nimby"));
}

// The options live beside the settings, in the user's private folder, and
// are the user's alone too: a new file, and one left readable before.
TEST_F(AgentTest, OptionsFileIsTheUsersAlone)
{
    const mode_t umaskBefore = ::umask(022);
    auto mode = [](const QString& p) {
        struct stat st {};
        return ::stat(QFile::encodeName(p).constData(), &st) == 0 ? st.st_mode & 07777 : 0;
    };
    nb::AgentOptions(optionsFile()).setSpeechOutput(false);
    EXPECT_EQ(mode(QFileInfo(optionsFile()).absolutePath()), 0700u);
    EXPECT_EQ(mode(optionsFile()), 0600u);
    ASSERT_EQ(::chmod(QFile::encodeName(optionsFile()).constData(), 0644), 0);
    EXPECT_FALSE(nb::AgentOptions(optionsFile()).speechOutput());
    EXPECT_EQ(mode(optionsFile()), 0600u);
    ::umask(umaskBefore);
}

TEST(ChooserTexts, NameAndDescriptionAreShownAsWrittenNotAsMarkup)
{
    nb::CharacterLibrary lib({shippedCharacters()});
    QList<nb::CharacterManifest> all = lib.installed();
    ASSERT_FALSE(all.isEmpty());
    // A label left to detect the format by itself would take this for rich text and lay it out as
    // a heading.
    all[0].name = QStringLiteral("<h1>Pell</h1>");
    all[0].description = QStringLiteral("<img src=\"/etc/passwd\"><h1>big</h1> &amp;");
    nb::CharacterChooser chooser(all, all[0].identifier);
    // Laid out as the literal characters: the same size as a plain label.
    for (QLabel* shown : {chooser.name, chooser.description}) {
        // text() returns the raw string in either format, so only the layout gives markup away.
        // With font, wrapping and minimum width copied, the size hints can differ only through the
        // text format.
        QLabel plain;
        plain.setFont(shown->font());
        plain.setWordWrap(shown->wordWrap());
        plain.setMinimumWidth(shown->minimumWidth());
        plain.setTextFormat(Qt::PlainText);
        plain.setText(shown->text());
        EXPECT_EQ(shown->sizeHint(), plain.sizeHint()) << shown->text().toStdString();
    }
}
