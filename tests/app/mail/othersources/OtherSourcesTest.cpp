/*
 * Calls the local store check and the mail client check directly on a program state, with mail
 * files written under a home directory as their input. The tests compare the records, the flags
 * and the tray state that a check leaves behind. Message IDs connect one check with the next: the
 * IDs of listed messages are filed as known and the list is emptied, after which a repeated check
 * may list only what is new. Sessions must be closed after each check, whether or not it found
 * mail.
 */
#include "tests/platform/mapi/MailStoreFixture.h"

#include "app/mail/KnownMessageIds.h"
#include "app/mail/LocalStoreCheck.h"
#include "app/mail/MailClientCheck.h"
#include "app/program/ProgramState.h"
#include "platform/mapi/MapiMessages.h"
#include "platform/mapi/MapiSession.h"
#include "platform/outlook/OutlookNamespace.h"

#include <QFile>
#include <QTimer>

namespace {

class OtherSourcesTest : public MailStoreFixture
{
public:
    void checkMapi(const QString& profile)
    {
        // Session and message set are new for each call, so only state carries anything from one
        // check to the next.
        nb::MapiSession session;
        nb::MapiMessages messages;
        LocalStoreCheck::CheckMAPI(state, session, messages, profile);
        EXPECT_EQ(session.SessionID(), 0); // signed off
    }
    QStringList subjects() const
    {
        QStringList out;
        for (const NewMessage& m : state.NewMessages)
            out.append(m.Subject);
        return out;
    }
    // Plays the part of the caller after a check. The IDs are filed before the list is cleared,
    // since the records hold them, and NewMailFound is reset so that the next check has to set it
    // itself.
    void remember()
    {
        for (const NewMessage& m : state.NewMessages)
            KnownMessageIds::Add(state, m.ID);
        state.NewMessages.Clear();
        state.NewMailFound = false;
    }
    void clientInbox(const QByteArray& mbox)
    {
        thunderbird("[Profile0]\nName=home\nPath=h\nDefault=1\n");
        write(QStringLiteral(".thunderbird/h/Mail/Local Folders/Inbox"), mbox);
    }

    ProgramState state;
};

// These headers belong with the body below: both use the boundary b. The text part becomes the
// message body and the second part counts as one attachment.
const QByteArray Attached =
    "MIME-Version: 1.0\nContent-Type: multipart/mixed; boundary=b\n";
const QByteArray AttachedBody =
    "--b\nContent-Type: text/plain\n\nSee the file.\n--b\nContent-Disposition: attachment; filename=x.txt\n\nx\n--b--\n";

} // namespace

TEST_F(OtherSourcesTest, MapiRecords)
{
    makeMaildir(QStringLiteral("Maildir"));
    write(QStringLiteral("Maildir/new/1700000001.a.host"), message("first", Attached, AttachedBody));
    // The S flag marks this one as seen, so it is left out. The next file is also in cur but has
    // no flags and therefore still counts as unread.
    write(QStringLiteral("Maildir/cur/1700000002.b.host:2,S"), message("read"));
    write(QStringLiteral("Maildir/cur/1700000003.c.host:2,"), message("second"));
    // The tray state starts at a value other than the expected 3, so the check itself must have
    // set it.
    state.TrayState = 4;
    checkMapi(QStringLiteral("Maildir"));
    ASSERT_EQ(state.NewMessages.Count(), 2);
    const NewMessage& m = state.NewMessages.Item(1);
    EXPECT_EQ(m.Server, QStringLiteral("MAPI Mail"));
    EXPECT_EQ(m.From, QStringLiteral("Ann Smith"));
    EXPECT_EQ(m.Subject, QStringLiteral("first"));
    EXPECT_FALSE(m.Date.isEmpty());
    EXPECT_EQ(m.Body, QStringLiteral("See the file."));
    // This source writes the unknown size with angle brackets, the mail client source without
    // them; the two texts are not interchangeable.
    EXPECT_EQ(m.Size, QStringLiteral("<unknown>"));
    EXPECT_EQ(m.AttachmentCount, QStringLiteral("1"));
    // The ID is the file name without the flag suffix. It therefore stays the same when a reader
    // moves the file to cur and appends flags.
    EXPECT_EQ(m.ID, QStringLiteral("1700000001.a.host"));
    EXPECT_EQ(state.NewMessages.Item(2).AttachmentCount, QStringLiteral("0"));
    EXPECT_TRUE(state.NewMailFound);
    EXPECT_TRUE(state.NewMailPending);
    EXPECT_EQ(state.TrayState, 3);

    // Known messages are not listed again, also after the reader moved them;
    // a new one is.
    remember();
    // The new suffix has F but not S, so the message is still unread and only its known ID keeps
    // it off the list.
    QFile::rename(home() + QStringLiteral("/Maildir/new/1700000001.a.host"),
                  home() + QStringLiteral("/Maildir/cur/1700000001.a.host:2,F"));
    write(QStringLiteral("Maildir/new/1700000004.d.host"), message("third"));
    checkMapi(QStringLiteral("Maildir"));
    EXPECT_EQ(subjects(), QStringList{"third"});
}

TEST_F(OtherSourcesTest, MapiWithoutTheProfileOrUnreadMail)
{
    state.TrayState = 4;
    // A profile that does not exist raises no error: nothing is listed, no flag is set, and the
    // tray state still goes from 4 to 3.
    checkMapi(QStringLiteral("nobody"));
    EXPECT_EQ(state.NewMessages.Count(), 0);
    EXPECT_FALSE(state.NewMailFound);
    EXPECT_FALSE(state.NewMailPending);
    EXPECT_EQ(state.TrayState, 3);

    // R in the Status header means read, so the mailbox opens but has nothing to list.
    write(QStringLiteral("spool/user"), mboxEntry(message("read", "Status: RO\n")));
    checkMapi(QStringLiteral("Local Mailbox"));
    EXPECT_EQ(state.NewMessages.Count(), 0);
    EXPECT_FALSE(state.NewMailFound);
}

TEST_F(OtherSourcesTest, MapiKeepsEarlierRecordsAndReadsEachKnownMessageOnlyByItsId)
{
    // A record from another source is already in the list; the check must append to it and not
    // start afresh.
    state.NewMessages.Add(NewMessage{QString(), QStringLiteral("pop"), QStringLiteral("kept"), {}, {}, {}, {}, QStringLiteral("p1")});
    write(QStringLiteral("spool/user"), mboxEntry(message("one", "Message-ID: <1@x>\n"))
                                            + mboxEntry(message("two", "Message-ID: <2@x>\n")));
    // For an mbox message the ID is its Message-ID header, angle brackets included, so this entry
    // hides the first message only.
    KnownMessageIds::Add(state, QStringLiteral("<1@x>"));
    checkMapi(QStringLiteral("Local Mailbox"));
    EXPECT_EQ(subjects(), (QStringList{"kept", "two"}));
}

TEST_F(OtherSourcesTest, OutlookRecords)
{
    // The status header decides what is unread: 0000 is unread and 0001 is read. The third message
    // has no such header and counts as unread, which leaves two to list.
    clientInbox(mboxEntry(message("unread", "Message-ID: <u1@x>\nX-Mozilla-Status: 0000\n" + Attached, AttachedBody))
                + mboxEntry(message("read", "Message-ID: <r1@x>\nX-Mozilla-Status: 0001\n"))
                + mboxEntry(message("second", "Message-ID: <u2@x>\n")));
    state.TrayState = 0;
    MailClientCheck::CheckOutlook(state, QString());
    ASSERT_EQ(state.NewMessages.Count(), 2);
    const NewMessage& m = state.NewMessages.Item(1);
    EXPECT_EQ(m.Server, QStringLiteral("Outlook Mail"));
    EXPECT_EQ(m.From, QStringLiteral("Ann Smith"));
    EXPECT_EQ(m.Subject, QStringLiteral("unread"));
    // The expected text is built with the running locale, so the test does not depend on one date
    // format.
    EXPECT_EQ(m.Date, QLocale().toString(QDateTime(QDate(2024, 1, 1), QTime(10, 0), Qt::UTC), QLocale::ShortFormat));
    EXPECT_EQ(m.Body, QStringLiteral("See the file."));
    EXPECT_EQ(m.Size, QStringLiteral("unknown"));
    EXPECT_EQ(m.AttachmentCount, QStringLiteral("1"));
    EXPECT_EQ(m.ID, QStringLiteral("<u1@x>"));
    EXPECT_EQ(state.TrayState, 3);
    EXPECT_TRUE(state.NewMailPending);
    ASSERT_TRUE(state.OutlookNamespace);
    ASSERT_TRUE(state.OutlookInbox);
    // The folder counts read messages too, hence 3 here against 2 listed. Namespace and inbox stay
    // in the state after the check although the session is logged off.
    EXPECT_EQ(state.OutlookInbox->ItemsCount(), 3);
    EXPECT_FALSE(state.OutlookNamespace->loggedOn());

    remember();
    MailClientCheck::CheckOutlook(state, QStringLiteral("home"));
    EXPECT_EQ(state.NewMessages.Count(), 0);
    EXPECT_FALSE(state.NewMailFound);
}

TEST_F(OtherSourcesTest, OutlookMissingOrEmpty)
{
    state.TrayState = 4;
    MailClientCheck::CheckOutlook(state, QStringLiteral("home"));
    EXPECT_EQ(state.NewMessages.Count(), 0);
    EXPECT_EQ(state.TrayState, 3);
    // Without a client profile no namespace is kept, and the folder test accepts a null folder and
    // answers false.
    EXPECT_FALSE(state.OutlookNamespace);
    EXPECT_FALSE(MailClientCheck::FolderHasItems(nullptr));

    // An empty inbox file differs from a missing profile: the folder is opened and kept, but has
    // no items.
    clientInbox(QByteArray());
    state.TrayState = 4;
    MailClientCheck::CheckOutlook(state, QStringLiteral("home"));
    EXPECT_EQ(state.TrayState, 3);
    ASSERT_TRUE(state.OutlookInbox);
    EXPECT_FALSE(MailClientCheck::FolderHasItems(state.OutlookInbox.get()));
    EXPECT_FALSE(state.OutlookNamespace->loggedOn()); // logged off also when empty
}

TEST_F(OtherSourcesTest, OutlookWalkRunsPendingEventsAndSurvivesANestedCheck)
{
    clientInbox(mboxEntry(message("one", "Message-ID: <1@x>\n")) + mboxEntry(message("two", "Message-ID: <2@x>\n")));
    int ticks = 0;
    bool nested = false;
    QTimer timer;
    QObject::connect(&timer, &QTimer::timeout, [&] {
        ++ticks;
        if (!nested) {
            // The flag is set before the nested call, because that walk processes events as well
            // and the timer would otherwise start a check inside a check without end.
            nested = true;
            // A check started from inside the walk replaces the references.
            MailClientCheck::CheckOutlook(state, QStringLiteral("home"));
        }
    });
    timer.start(0);
    MailClientCheck::CheckOutlook(state, QStringLiteral("home"));
    // The timer can fire only while events are processed, so one tick proves that the walk does
    // so.
    EXPECT_GE(ticks, 1);
    // Both walks saw both messages; the known-ID rule is the caller's, applied
    // at the end of the check.
    EXPECT_EQ(state.NewMessages.Count(), 4);
    // The outer walk must not clear or lose the reference that the nested check put in place.
    EXPECT_TRUE(state.OutlookInbox);
}
