/*
 * Tests of the Outlook-style objects on top of mail client profiles. An application gives a
 * namespace, logging on picks a profile, and the inbox then hands out its items until logoff.
 * SafeMailItem reads the values of an item it is given. The tests cover the fallback to the
 * default profile, calls made before logon or after logoff, and a profile that has no inbox file.
 */
#include "../mapi/MailStoreFixture.h"

#include "platform/outlook/OutlookApplication.h"
#include "platform/outlook/SafeMailItem.h"

using namespace nb;

namespace {

class OutlookInboxTest : public MailStoreFixture
{
public:
    // Called by the tests themselves rather than from a constructor, so that a test can first look
    // at a home without any client.
    void twoProfiles()
    {
        thunderbird("[Profile0]\nName=home\nIsRelative=1\nPath=h.home\nDefault=1\n\n"
                    "[Profile1]\nName=work\nIsRelative=1\nPath=w.work\n");
        // The last digit of X-Mozilla-Status holds the read bit: 0000 is unread, 0001 is read.
        write(QStringLiteral(".thunderbird/h.home/Mail/Local Folders/Inbox"),
              mboxEntry(message("home unread", "Message-ID: <h1@x>\nX-Mozilla-Status: 0000\n"))
                  + mboxEntry(message("home read", "Message-ID: <h2@x>\nX-Mozilla-Status: 0001\n")));
        write(QStringLiteral(".thunderbird/w.work/Mail/Local Folders/Inbox"),
              mboxEntry(message("work unread", "Message-ID: <w1@x>\nX-Mozilla-Status: 0000\n",
                                "Work text.\n")));
    }

    QStringList subjects(const QString& profile)
    {
        // create() gives null when there is no client, which is returned as a marker to tell it
        // from an empty inbox. Read items get a " (read)" suffix, so one list checks subjects,
        // order and read state.
        auto app = OutlookApplication::create();
        if (!app)
            return {QStringLiteral("<no client>")};
        auto ns = app->GetNamespace(QStringLiteral("MAPI"));
        ns->Logon(profile);
        auto inbox = ns->GetDefaultFolder(OutlookNamespace::FolderInbox);
        QStringList out;
        if (inbox)
            for (const auto& item : inbox->Items())
                out.append(item->Subject() + (item->UnRead() ? QString() : QStringLiteral(" (read)")));
        ns->Logoff();
        return out;
    }
};

} // namespace

TEST_F(OutlookInboxTest, LogonPicksTheProfile)
{
    EXPECT_EQ(subjects(QString()), QStringList{"<no client>"});
    twoProfiles();
    EXPECT_EQ(subjects(QStringLiteral("work")), QStringList{"work unread"});
    // The profile name matches in any case, and read messages are listed along with unread ones.
    EXPECT_EQ(subjects(QStringLiteral("HOME")), (QStringList{"home unread", "home read (read)"}));
    // Empty or unknown: the default profile.
    EXPECT_EQ(subjects(QString()), (QStringList{"home unread", "home read (read)"}));
    // An existing default profile takes the place of a name the client does not know.
    EXPECT_EQ(subjects(QStringLiteral("Maildir")), (QStringList{"home unread", "home read (read)"}));
}

TEST_F(OutlookInboxTest, ItemsAndSafeItem)
{
    twoProfiles();
    auto app = OutlookApplication::create();
    ASSERT_TRUE(app);
    // A namespace type other than "MAPI", here "IMAP", gives null.
    EXPECT_FALSE(app->GetNamespace(QStringLiteral("IMAP")));
    auto ns = app->GetNamespace(QStringLiteral("MAPI"));
    EXPECT_FALSE(ns->GetDefaultFolder(OutlookNamespace::FolderInbox)); // not logged on
    ns->Logon(QStringLiteral("home"));
    // Even when logged on, a folder number other than the inbox's, here 5, gives null.
    EXPECT_FALSE(ns->GetDefaultFolder(5));
    auto inbox = ns->GetDefaultFolder(OutlookNamespace::FolderInbox);
    ASSERT_TRUE(inbox);
    ASSERT_EQ(inbox->ItemsCount(), 2);
    auto item = inbox->Items().first();
    EXPECT_EQ(item->EntryID(), QStringLiteral("<h1@x>"));
    EXPECT_EQ(item->CreationTime(), QDateTime(QDate(2024, 1, 1), QTime(10, 0), Qt::UTC));
    SafeMailItem safe;
    // Without an item the values are empty and reading them does no harm.
    EXPECT_EQ(safe.SenderName(), QString());
    safe.setItem(item);
    EXPECT_EQ(safe.SenderName(), QStringLiteral("Ann Smith"));
    EXPECT_EQ(safe.Body(), QStringLiteral("Hello there."));
    EXPECT_EQ(safe.AttachmentsCount(), 0);
    ns->Logoff();
    // Logging off brings back the state before logon: no default folder.
    EXPECT_FALSE(ns->GetDefaultFolder(OutlookNamespace::FolderInbox));
}

TEST_F(OutlookInboxTest, ProfileWithoutInbox)
{
    // The profile is registered, but no mail file is written for it. The client is therefore found
    // and the list is empty, not "<no client>".
    thunderbird("[Profile0]\nName=empty\nPath=e\n");
    EXPECT_EQ(subjects(QStringLiteral("empty")), QStringList{});
}
