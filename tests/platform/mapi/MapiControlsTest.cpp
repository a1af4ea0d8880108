/*
 * Tests that sign on to mail stores under a temporary home and read messages back through
 * MapiSession and MapiMessages. The fixture lays out two Maildirs, an mbox spool and a mail client
 * profile before each test. A session turns a user name into a session ID, the messages object
 * fetches with that ID, and an index then picks the message whose values are read. The tests cover
 * the choice of store, the values, indexes outside the set, and handles that are no longer signed
 * on.
 */
#include "MailStoreFixture.h"

#include "platform/mapi/MailStoreProfiles.h"
#include "platform/mapi/MapiMessages.h"
#include "platform/mapi/MapiSession.h"

using namespace nb;

namespace {

class MapiControlsTest : public MailStoreFixture
{
public:
    MapiControlsTest()
    {
        makeMaildir(QStringLiteral("Maildir"));
        write(QStringLiteral("Maildir/new/1700000001.a.host"),
              message("from maildir", "", "Body one.\n"));
        // The S flag after ":2," marks a Maildir message as seen, so this one shows up when read
        // messages are fetched too, but not in unreadSubjects().
        write(QStringLiteral("Maildir/cur/1700000002.b.host:2,S"), message("seen"));
        // "Status: RO" marks the second spool message as read, which leaves <s1@x> as the one
        // unread message here.
        write(QStringLiteral("spool/user"), mboxEntry(message("from spool", "Message-ID: <s1@x>\n"))
                                                + mboxEntry(message("read", "Message-ID: <s2@x>\nStatus: RO\n")));
        makeMaildir(QStringLiteral(".local/share/mail/work/INBOX"));
        write(QStringLiteral(".local/share/mail/work/INBOX/new/1700000009.w.host"), message("from work"));
        thunderbird("[Profile0]\nName=default-release\nIsRelative=1\nPath=p.default\nDefault=1\n");
        write(QStringLiteral(".thunderbird/p.default/Mail/Local Folders/Inbox"),
              mboxEntry(message("from client", "Message-ID: <t1@x>\nX-Mozilla-Status: 0000\n")));
    }

    // Subjects of the unread messages of a profile, as the check reads them.
    QStringList unreadSubjects(const QString& profile, QStringList* idsOut = nullptr)
    {
        // The order matters: sign on for the ID, hand it over, set the filter, fetch, and sign off
        // after the last value is read. IDs are appended to idsOut without clearing it, so callers
        // pass an empty list.
        MapiSession session;
        MapiMessages messages;
        session.setUserName(profile);
        session.SignOn();
        messages.setSessionID(session.SessionID());
        messages.setFetchUnreadOnly(true);
        messages.Fetch();
        QStringList subjects;
        for (int32_t i = 0; i < messages.MsgCount(); ++i) {
            messages.setMsgIndex(i);
            if (idsOut)
                idsOut->append(messages.MsgID());
            subjects.append(messages.MsgSubject());
        }
        session.SignOff();
        return subjects;
    }
};

} // namespace

TEST_F(MapiControlsTest, ProfilesOfTheLocalStores)
{
    QStringList names;
    for (const MailStoreProfiles::Profile& p : MailStoreProfiles::all())
        names.append(p.name);
    // The order is part of the check, because an empty user name signs on to the first profile.
    EXPECT_EQ(names, (QStringList{"Maildir", "work", "Local Mailbox", "default-release"}));
}

TEST_F(MapiControlsTest, SignOnPicksTheProfile)
{
    // Each row pairs a user name with the unread subjects it must give. "maildir" shows that case
    // is ignored, and "nobody" that an unknown name gives an empty list instead of falling back to
    // another store.
    const struct {
        const char* profile;
        QStringList subjects;
    } cases[] = {
        {"Maildir", {"from maildir"}},
        {"maildir", {"from maildir"}},
        {"", {"from maildir"}}, // the first profile
        {"Local Mailbox", {"from spool"}},
        {"work", {"from work"}},
        {"default-release", {"from client"}},
        {"nobody", {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(unreadSubjects(QString::fromUtf8(c.profile)), c.subjects) << c.profile;
    // A path names a store directly.
    EXPECT_EQ(unreadSubjects(home() + QStringLiteral("/spool/user")), QStringList{"from spool"});
    EXPECT_EQ(unreadSubjects(home() + QStringLiteral("/Maildir")), QStringList{"from maildir"});
    // A path with no store behind it behaves like an unknown name: nothing is listed.
    EXPECT_EQ(unreadSubjects(home() + QStringLiteral("/none")), QStringList{});
}

TEST_F(MapiControlsTest, MessageValuesAndIds)
{
    MapiSession session;
    session.setUserName(QStringLiteral("Maildir"));
    session.SignOn();
    ASSERT_NE(session.SessionID(), 0);
    MapiMessages messages;
    messages.setSessionID(session.SessionID());
    // With the filter off the count is 2: the message in new and the seen one in cur.
    messages.setFetchUnreadOnly(false);
    messages.Fetch();
    ASSERT_EQ(messages.MsgCount(), 2);
    messages.setMsgIndex(0);
    // A Maildir message takes its ID from its file name; the spool's IDs further down come from
    // the Message-ID header.
    EXPECT_EQ(messages.MsgID(), QStringLiteral("1700000001.a.host"));
    EXPECT_EQ(messages.MsgOrigDisplayName(), QStringLiteral("Ann Smith"));
    EXPECT_EQ(messages.MsgSubject(), QStringLiteral("from maildir"));
    // The body was written as "Body one." with a line end, which the note text does not have.
    EXPECT_EQ(messages.MsgNoteText(), QStringLiteral("Body one."));
    EXPECT_FALSE(messages.MsgDateReceived().isEmpty());
    EXPECT_EQ(messages.AttachmentCount(), 0);
    messages.setMsgIndex(1);
    EXPECT_EQ(messages.MsgSubject(), QStringLiteral("seen"));
    // Outside the set: empty values, no failure.
    for (int32_t bad : {-1, 2, 1000}) {
        messages.setMsgIndex(bad);
        EXPECT_EQ(messages.MsgID(), QString());
        EXPECT_EQ(messages.MsgSubject(), QString());
        EXPECT_EQ(messages.AttachmentCount(), 0);
    }

    // IDs are the same at the next sign-on.
    QStringList first, second;
    unreadSubjects(QStringLiteral("Local Mailbox"), &first);
    unreadSubjects(QStringLiteral("Local Mailbox"), &second);
    EXPECT_EQ(first, QStringList{"<s1@x>"});
    EXPECT_EQ(first, second);
}

TEST_F(MapiControlsTest, HandlesEndWithTheirSession)
{
    MapiMessages messages;
    // 0 is the ID of no session; a fetch with it leaves an empty set.
    messages.setSessionID(0);
    messages.Fetch();
    EXPECT_EQ(messages.MsgCount(), 0);

    int32_t id = 0;
    {
        MapiSession session;
        session.setUserName(QStringLiteral("Maildir"));
        session.SignOn();
        id = session.SessionID();
        session.SignOn(); // again: the first handle is signed off
        EXPECT_NE(session.SessionID(), id);
        // The ID from the first sign-on is stale now, although the session object that gave it is
        // still signed on under a new one.
        messages.setSessionID(id);
        messages.Fetch();
        EXPECT_EQ(messages.MsgCount(), 0);
        id = session.SessionID();
        // A failed sign-on does not keep the earlier session: the ID becomes 0.
        session.setUserName(QStringLiteral("nobody"));
        session.SignOn();
        EXPECT_EQ(session.SessionID(), 0);
    }
    // This is the second handle, saved before the failed sign-on. Its session object is gone as
    // well by now, so it must fetch nothing.
    messages.setSessionID(id);
    messages.Fetch();
    EXPECT_EQ(messages.MsgCount(), 0);
}
