/*
 * Runs complete mail checks with the additional message sources selected in the settings window,
 * and looks at what the user would get: the listed messages, the tray state and the spoken text.
 * The set-up lays out a Maildir with two messages and a mail client profile with one. A test picks
 * its source first, then runs the check and reads the outcome from the program state. One test
 * lets the program exit in the middle of a check and follows the character's requests to the end.
 */
#include "tests/app/mail/check/CheckMailFixture.h"
#include "tests/platform/mapi/MailStoreFixture.h"

#include "app/tray/TrayWindow.h"
#include "app/windows/SettingsWindow.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QRadioButton>
#include <QTimer>

namespace {

class OtherSourcesCheckTest : public CheckMailFixture
{
protected:
    void SetUp() override
    {
        CheckMailFixture::SetUp();
        stores.makeMaildir(QStringLiteral("Maildir"));
        stores.write(QStringLiteral("Maildir/new/1700000001.a.host"), MailStoreHome::message("maildir one"));
        stores.write(QStringLiteral("Maildir/new/1700000002.b.host"), MailStoreHome::message("maildir two"));
        stores.thunderbird("[Profile0]\nName=home\nPath=h\nDefault=1\n");
        stores.write(QStringLiteral(".thunderbird/h/Mail/Local Folders/Inbox"),
                     MailStoreHome::mboxEntry(MailStoreHome::message("client one", "Message-ID: <c1@x>\n")));
    }
    // The source button is passed as a pointer to member, so a test can name it before it has the
    // window. The profile goes in as edited text and need not be one of the offered entries.
    void choose(bool extra, QRadioButton* (SettingsWindow::*source), const QString& profile)
    {
        SettingsWindow* f = program().Forms.Settings();
        SettingsWindow::setValue(f->checkOtherBox, extra ? 1 : 0);
        (f->*source)->setChecked(true);
        f->profileBox->setEditText(profile);
    }
    QStringList listed()
    {
        // Each entry joins server and subject, which shows the source a message came from as well
        // as its order.
        QStringList out;
        for (const NewMessage& m : state().NewMessages)
            out.append(m.Server + QStringLiteral(": ") + m.Subject);
        return out;
    }

    MailStoreHome stores;
};

} // namespace

TEST_F(OtherSourcesCheckTest, MapiMessagesAreListedAndAnnouncedOnce)
{
    choose(true, &SettingsWindow::localStoreOption, QStringLiteral("Maildir"));
    check();
    EXPECT_EQ(listed(), (QStringList{"MAPI Mail: maildir one", "MAPI Mail: maildir two"}));
    EXPECT_EQ(state().TrayState, 3);
    EXPECT_TRUE(state().NewMailPending);
    EXPECT_TRUE(spoken().contains(QStringLiteral("You have 2 new messages!")));

    // Known now: the next check (window closed meanwhile) lists nothing.
    state().NewMailPending = false;
    check();
    EXPECT_TRUE(listed().isEmpty());
}

TEST_F(OtherSourcesCheckTest, OutlookInboxThroughTheProfileBox)
{
    choose(true, &SettingsWindow::mailClientOption, QStringLiteral("home"));
    check();
    EXPECT_EQ(listed(), QStringList{"Outlook Mail: client one"});
    EXPECT_EQ(state().TrayState, 3);
}

// "&Exit" from the tray menu in the event processing of the inbox walk: the
// check leaves the character to its farewell, whose hide ends the program.
TEST_F(OtherSourcesCheckTest, ExitDuringTheInboxWalkEndsTheProgram)
{
    choose(true, &SettingsWindow::mailClientOption, QStringLiteral("home"));
    genie()->Show();
    settle();
    agentLog.clear();
    // The character's requests, the farewell's too, play on after the check,
    // as a real character's do.
    agent()->autoDrain = false;
    bool exitInsideTheCheck = false;
    // A zero timer fires as soon as events are processed, which here happens inside the check. The
    // flag records that it did, since otherwise the test would say nothing about an exit during a
    // check.
    QTimer::singleShot(0, program().Forms.Tray(), [&] {
        exitInsideTheCheck = program().Check().running();
        program().Forms.Tray()->exitAction->trigger();
    });
    check();
    ASSERT_TRUE(exitInsideTheCheck);
    // The farewell is still queued at this point, so the end must not have come with the check
    // itself.
    ASSERT_EQ(ended, 0) << agentLog.join(" / ").toStdString();
    agent()->autoDrain = true;
    genie()->drain();
    ASSERT_TRUE(waitFor([&] { return ended > 0; })) << agentLog.join(" / ").toStdString();
    const qsizetype farewell = agentLog.indexOf("Play Wave");
    // At least one entry must come before the wave, because the comparison starts one place
    // earlier, at "Stop". The slice runs to the end of the log, so a request after the unloading
    // would fail it too.
    ASSERT_GE(farewell, 1);
    EXPECT_EQ(agentLog.mid(farewell - 1),
              (QStringList{"Stop", "Play Wave", "Speak Goodbye! See you next time!", "Hide", "Unload Genie"}));
}

TEST_F(OtherSourcesCheckTest, CheckOtherOffPollsNeither)
{
    // The Maildir still holds its two messages, so an empty list is due to the switched-off box
    // and not to an empty store.
    choose(false, &SettingsWindow::localStoreOption, QStringLiteral("Maildir"));
    addAccount(QStringLiteral("127.0.0.1:1"), QStringLiteral("nobody"), QStringLiteral("x"), 0);
    check();
    EXPECT_TRUE(listed().isEmpty());
    EXPECT_EQ(state().TrayState, 0);
}
