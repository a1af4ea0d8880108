/*
 * Checks the readers of local mail: mbox files, Maildir folders, single messages and Thunderbird
 * profiles. Each test runs on a fresh home from MailStoreFixture and writes its own mail there, so
 * the user's real mail is not touched. The stores return StoredMessage entries that say where a
 * message lies, and MessageDetailsReader opens the file again to get its content; several tests
 * follow that path from end to end.
 */
#include "MailStoreFixture.h"

#include "platform/mapi/MaildirStore.h"
#include "platform/mapi/MboxStore.h"
#include "platform/mapi/MessageDetailsReader.h"
#include "platform/mapi/ThunderbirdProfiles.h"
#include "tests/support/NotARegularFile.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>

using namespace nb;

namespace {

// Keeps the order of the list, so comparing the result checks the order of the messages too.
QStringList ids(const QList<StoredMessage>& list)
{
    QStringList out;
    for (const StoredMessage& m : list)
        out.append(m.id);
    return out;
}

QByteArray hashOf(const QString& path)
{
    QFile f(path);
    f.open(QIODevice::ReadOnly);
    return QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256);
}

} // namespace

using MboxStoreTest = MailStoreFixture;

TEST_F(MboxStoreTest, UnreadRulesAndIds)
{
    // Each message carries one rule. R in Status or 0001 in X-Mozilla-Status means read, while O
    // alone is still unread. 0008 and a D in X-Status mean deleted, and the last ID stands on a
    // folded header line.
    const QByteArray box = mboxEntry(message("plain", "Message-ID: <1@x>\n"))
                           + mboxEntry(message("read by mail", "Message-ID: <2@x>\nStatus: RO\n"))
                           + mboxEntry(message("old unread", "Message-ID: <3@x>\nStatus: O\n"))
                           + mboxEntry(message("client read", "Message-ID: <4@x>\nX-Mozilla-Status: 0001\n"))
                           + mboxEntry(message("client deleted", "Message-ID: <5@x>\nX-Mozilla-Status: 0008\n"))
                           + mboxEntry(message("client unread", "Message-ID: <6@x>\nX-Mozilla-Status: 0000\n"))
                           + mboxEntry(message("flagged deleted", "Message-ID: <7@x>\nX-Status: D\n"))
                           + mboxEntry(message("folded id", "Message-ID:\n <8@x>\n"));
    const QString path = write(QStringLiteral("box"), box);
    const QByteArray before = hashOf(path);
    // The read messages 2 and 4 and the deleted 5 and 7 are left out.
    EXPECT_EQ(ids(MboxStore::messages(path, true)),
              (QStringList{"<1@x>", "<3@x>", "<6@x>", "<8@x>"}));
    const QList<StoredMessage> all = MboxStore::messages(path, false);
    // Asking for read messages too brings back 2 and 4, but the deleted ones stay out.
    EXPECT_EQ(ids(all), (QStringList{"<1@x>", "<2@x>", "<3@x>", "<4@x>", "<6@x>", "<8@x>"}));
    // Positions 1 and 2 are messages 2 and 3: Status RO against O.
    EXPECT_FALSE(all.at(1).unread);
    EXPECT_TRUE(all.at(2).unread);
    // Read only: the mailbox is exactly as it was.
    EXPECT_EQ(hashOf(path), before);
}

TEST_F(MboxStoreTest, SplitsOnlyAtFromLinesAfterABlankLine)
{
    // The body holds two lines that must not split it. "From the start" has no blank line before
    // it, and the line after the blank one is quoted with ">". The second message ends its lines
    // with CR LF, which must work in the same file.
    const QByteArray box = mboxEntry(message("one", "Message-ID: <1@x>\n",
                                             "Dear all,\nFrom the start\n\n>From here it is quoted.\n"))
                           + "From ann@example.org Mon Jan  1 10:00:00 2024\r\n"
                             "Message-ID: <2@x>\r\nSubject: crlf\r\n\r\nbody\r\n";
    const QString path = write(QStringLiteral("box"), box);
    const QList<StoredMessage> list = MboxStore::messages(path, true);
    ASSERT_EQ(ids(list), (QStringList{"<1@x>", "<2@x>"}));
    EXPECT_EQ(list.at(0).start, 0);
    // The ranges touch: the first message ends at the byte where the second one starts.
    EXPECT_EQ(list.at(0).end, list.at(1).start);
    const MessageDetails one = MessageDetailsReader::read(list.at(0));
    // Reading takes the quoting ">" off again and drops the line end at the close of the body.
    EXPECT_EQ(one.noteText, QStringLiteral("Dear all,\nFrom the start\n\nFrom here it is quoted."));
    EXPECT_EQ(MessageDetailsReader::read(list.at(1)).subject, QStringLiteral("crlf"));
}

// Without a Message-ID the ID comes from the message itself and not from its position: once the
// first is removed, the second moves to the front and must keep its ID, or it would look like new
// mail.
TEST_F(MboxStoreTest, IdWithoutMessageIdSurvivesOtherMessagesGoing)
{
    const QByteArray a = mboxEntry(message("first"));
    const QByteArray b = mboxEntry(message("second"));
    const QString path = write(QStringLiteral("box"), a + b);
    const QStringList both = ids(MboxStore::messages(path, true));
    // Has to stop the test on failure, as the lines below index the list.
    ASSERT_EQ(both.size(), 2);
    EXPECT_TRUE(both.at(0).startsWith(QLatin1String("sha1:")));
    EXPECT_NE(both.at(0), both.at(1));
    write(QStringLiteral("box"), b);
    EXPECT_EQ(ids(MboxStore::messages(path, true)), QStringList{both.at(1)});
}

TEST_F(MboxStoreTest, BadFilesGiveWhatCanBeRead)
{
    EXPECT_TRUE(MboxStore::messages(home() + QStringLiteral("/none"), true).isEmpty());
    // A folder given as the mailbox reads as empty, the same as a missing file.
    EXPECT_TRUE(MboxStore::messages(home(), true).isEmpty());
    // No "From " line: not a mailbox.
    EXPECT_TRUE(MboxStore::messages(write(QStringLiteral("plain"), message("x")), true).isEmpty());
    // A huge line without an end, and a message cut off inside its header.
    QByteArray junk = mboxEntry(message("long", "Message-ID: <1@x>\n", QByteArray(3 * 1024 * 1024, 'A') + "\n"));
    // No blank line ends this header and no line end follows the subject, yet it has to count as a
    // message with its subject.
    junk += "From x Mon Jan  1 10:00:00 2024\nSubject: cut";
    const QList<StoredMessage> list = MboxStore::messages(write(QStringLiteral("junk"), junk), true);
    ASSERT_EQ(list.size(), 2);
    const MessageDetails d = MessageDetailsReader::read(list.at(0));
    EXPECT_EQ(d.subject, QStringLiteral("long"));
    // The body is 3 MB, so the note must have been cut to at most 1 MB.
    EXPECT_LE(d.noteText.size(), 1024 * 1024);
    EXPECT_EQ(MessageDetailsReader::read(list.at(1)).subject, QStringLiteral("cut"));
}

// $MAIL, a profile's inbox or profiles.ini as a FIFO kept the check (or
// the profile box) waiting for ever in opening it. Anything but a regular
// file reads as no messages and no profiles, at once.
TEST_F(MboxStoreTest, FilesThatAreNotRegularAreNotWaitedOn)
{
    const QString mbox = home() + QStringLiteral("/mbox");
    const QString ini = home() + QStringLiteral("/.thunderbird/profiles.ini");
    // The folder for profiles.ini has to exist first, since the loop puts the special files
    // straight into it.
    QDir().mkpath(QFileInfo(ini).absolutePath());
    for (const nbtest::NotARegularFile& kind : nbtest::notRegularFiles()) {
        SCOPED_TRACE(kind.name);
        for (const QString& p : {mbox, ini}) {
            // Clears away what the round before left at the path. Two calls are needed because
            // remove does not delete a folder and rmdir deletes nothing else.
            QFile::remove(p);
            QDir().rmdir(p);
            ASSERT_TRUE(kind.make(p));
        }
        // Values that no reading gives, so that the zeros and the empty subject below prove the
        // calls really ran and replaced them.
        qsizetype messages = -1, profiles = -1;
        MessageDetails details;
        details.subject = QStringLiteral("unset");
        // Built by hand because listing the mailbox gives no entries here; this way the details
        // reader has to open the file itself.
        StoredMessage stored;
        stored.file = mbox;
        stored.mbox = true;
        // All three readers run in one go, so one of them waiting is enough to fail the round.
        EXPECT_TRUE(nbtest::returnsWithoutWaiting([&] {
            messages = MboxStore::messages(mbox, false).size();
            details = MessageDetailsReader::read(stored);
            profiles = ThunderbirdProfiles::profiles().size();
        }, {mbox, ini}));
        EXPECT_EQ(messages, 0);
        EXPECT_TRUE(details.subject.isEmpty());
        EXPECT_EQ(profiles, 0);
    }
}

using MaildirStoreTest = MailStoreFixture;

TEST_F(MaildirStoreTest, UnreadByFolderAndFlags)
{
    const QString md = makeMaildir(QStringLiteral("Maildir"));
    // The flags follow ":2,": S is seen, T trashed, R replied and F flagged. A message in new/ has
    // none and counts as unread, as does one in cur/ without S.
    write(QStringLiteral("Maildir/new/1700000001.a.host"), message("new"));
    write(QStringLiteral("Maildir/cur/1700000002.b.host:2,"), message("cur unseen"));
    write(QStringLiteral("Maildir/cur/1700000003.c.host:2,RS"), message("seen"));
    write(QStringLiteral("Maildir/cur/1700000004.d.host:2,T"), message("trashed"));
    write(QStringLiteral("Maildir/cur/1700000005.e.host:2,F"), message("flagged"));
    // A name starting with a dot is no message, and one in tmp/ is still being delivered, so both
    // stay out of either list.
    write(QStringLiteral("Maildir/new/.hidden"), message("hidden"));
    write(QStringLiteral("Maildir/tmp/1700000006.f.host"), message("being delivered"));
    EXPECT_TRUE(MaildirStore::isMaildir(md));
    // The ID is the file name up to the flags: 1700000002.b.host:2, gives 1700000002.b.host.
    EXPECT_EQ(ids(MaildirStore::messages(md, true)),
              (QStringList{"1700000001.a.host", "1700000002.b.host", "1700000005.e.host"}));
    // The seen message joins the three unread ones; the trashed one is still missing.
    EXPECT_EQ(MaildirStore::messages(md, false).size(), 4);

    // A reader moving the message to cur/ and flagging it keeps its ID.
    QFile::rename(md + QStringLiteral("/new/1700000001.a.host"), md + QStringLiteral("/cur/1700000001.a.host:2,F"));
    EXPECT_EQ(ids(MaildirStore::messages(md, true)).first(), QStringLiteral("1700000001.a.host"));
    EXPECT_FALSE(MaildirStore::isMaildir(home()));
    EXPECT_TRUE(MaildirStore::messages(home() + QStringLiteral("/none"), true).isEmpty());
}

using MessageDetailsTest = MailStoreFixture;

TEST_F(MessageDetailsTest, DisplayNames)
{
    // Pairs of a From value and the name to show. A name before the address wins, then one in
    // brackets after it, then the bare address. Quotes around a name go and escaped ones inside
    // stay, and an address whose "<" is not closed still gives its text.
    const struct {
        const char* from;
        const char* name;
    } cases[] = {
        {"\"Ann Smith\" <ann@example.org>", "Ann Smith"},
        {"Ann Smith <ann@example.org>", "Ann Smith"},
        {"<ann@example.org>", "ann@example.org"},
        {"ann@example.org", "ann@example.org"},
        {"ann@example.org (Ann Smith)", "Ann Smith"},
        {"\"Say \\\"hi\\\"\" <a@b>", "Say \"hi\""},
        {"", ""},
        {"<broken", "broken"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(MessageDetailsReader::displayName(QString::fromUtf8(c.from)), QString::fromUtf8(c.name)) << c.from;
}

TEST_F(MessageDetailsTest, DecodedValuesAndAttachments)
{
    // Both encoded-word forms stand in the headers, Q for the sender and B for the subject. The
    // body has three parts: a quoted-printable text, an attached PDF and an image marked inline.
    const QByteArray msg =
        "From: =?UTF-8?Q?J=C3=B6rg?= <j@example.org>\n"
        "Subject: =?UTF-8?B?R3LDvMOfZQ==?=\n"
        "Date: Mon, 01 Jan 2024 10:00:00 +0000\n"
        "MIME-Version: 1.0\n"
        "Content-Type: multipart/mixed; boundary=\"b1\"\n\n"
        "--b1\nContent-Type: text/plain; charset=utf-8\nContent-Transfer-Encoding: quoted-printable\n\n"
        "Sch=C3=B6n\n"
        "--b1\nContent-Type: application/pdf; name=\"a.pdf\"\nContent-Disposition: attachment; filename=\"a.pdf\"\n\nJVBERi0=\n"
        "--b1\nContent-Type: image/png\nContent-Disposition: inline; filename=\"p.png\"\n\niVBO\n"
        "--b1--\n";
    // Just the file is set, with no range, as for a Maildir message that has a file to itself.
    StoredMessage m;
    m.file = write(QStringLiteral("Maildir/new/1.x"), msg);
    const MessageDetails d = MessageDetailsReader::read(m);
    EXPECT_EQ(d.senderName, QStringLiteral("Jörg"));
    EXPECT_EQ(d.subject, QStringLiteral("Grüße"));
    EXPECT_EQ(d.noteText, QStringLiteral("Schön"));
    // The inline image counts along with the PDF, as it has a file name; the text part becomes the
    // note.
    EXPECT_EQ(d.attachmentCount, 2);
    EXPECT_EQ(d.sent, QDateTime(QDate(2024, 1, 1), QTime(10, 0), Qt::UTC));
    EXPECT_FALSE(d.dateReceived.isEmpty());

    // A message can vanish between listing and reading. That must give empty details and not those
    // of the last read.
    m.file = home() + QStringLiteral("/gone");
    const MessageDetails none = MessageDetailsReader::read(m);
    EXPECT_TRUE(none.subject.isEmpty());
    EXPECT_EQ(none.attachmentCount, 0);
}

using ThunderbirdProfilesTest = MailStoreFixture;

TEST_F(ThunderbirdProfilesTest, ProfilesDefaultAndInboxes)
{
    // Profile1 comes before Profile0 on purpose: the list must follow the order in the file.
    // Profile2 has an absolute path, which is taken as it stands, and Profile3 has an empty name
    // and is dropped.
    thunderbird("[General]\nStartWithLastProfile=1\n\n"
                "[Profile1]\nName=work\nIsRelative=1\nPath=abc.work\nDefault=1\n\n"
                "[Profile0]\nName=default-release\nIsRelative=1\nPath=xyz.default-release\n\n"
                "[Profile2]\nName=elsewhere\nIsRelative=0\nPath=" + home().toUtf8() + "/other\n\n"
                "[Profile3]\nName=\nPath=nameless\n\n"
                "[Install4F96D1932A9F858E]\nDefault=xyz.default-release\nLocked=1\n");
    write(QStringLiteral(".thunderbird/xyz.default-release/Mail/Local Folders/Inbox"), mboxEntry(message("a")));
    write(QStringLiteral(".thunderbird/xyz.default-release/ImapMail/imap.example.org/INBOX"), mboxEntry(message("b")));
    // A mailbox in the same folder as the inbox that must not be listed as one.
    write(QStringLiteral(".thunderbird/xyz.default-release/Mail/Local Folders/Sent"), mboxEntry(message("c")));
    const QList<ThunderbirdProfiles::Profile> list = ThunderbirdProfiles::profiles();
    // Four profile sections less the nameless one; the Install section is no profile.
    ASSERT_EQ(list.size(), 3);
    EXPECT_EQ(list.at(0).name, QStringLiteral("work"));
    EXPECT_FALSE(list.at(0).isDefault); // the install's default wins over Default=1
    EXPECT_TRUE(list.at(1).isDefault);
    EXPECT_EQ(list.at(2).folder, home() + QStringLiteral("/other"));

    ThunderbirdProfiles::Profile p;
    // The name matches whatever its case. The last argument says whether an unknown name may fall
    // back to the default profile.
    ASSERT_TRUE(ThunderbirdProfiles::find(QStringLiteral("WORK"), p, true));
    EXPECT_EQ(p.folder, home() + QStringLiteral("/.thunderbird/abc.work"));
    // No such profile, so with the fallback allowed the install's default is returned; without it
    // the search below fails.
    ASSERT_TRUE(ThunderbirdProfiles::find(QStringLiteral("nobody"), p, true));
    EXPECT_EQ(p.name, QStringLiteral("default-release"));
    EXPECT_FALSE(ThunderbirdProfiles::find(QStringLiteral("nobody"), p, false));
    // Local folders come before IMAP accounts, and the file may be called Inbox or INBOX.
    const QStringList inboxes = ThunderbirdProfiles::inboxFiles(list.at(1).folder);
    ASSERT_EQ(inboxes.size(), 2);
    EXPECT_TRUE(inboxes.at(0).endsWith(QLatin1String("Mail/Local Folders/Inbox")));
    EXPECT_TRUE(inboxes.at(1).endsWith(QLatin1String("ImapMail/imap.example.org/INBOX")));
}

TEST_F(ThunderbirdProfilesTest, NoOrBrokenIni)
{
    ThunderbirdProfiles::Profile p;
    EXPECT_TRUE(ThunderbirdProfiles::profiles().isEmpty());
    // With no profiles at all there is no default to fall back to, so the search fails even when
    // that is allowed.
    EXPECT_FALSE(ThunderbirdProfiles::find(QString(), p, true));
    // Stray bytes, a section header without its closing bracket and a line with no key: the name
    // after them must not be taken for a profile.
    thunderbird(QByteArrayLiteral("\xff\xfe garbage = \n[Profile0\nName=x\n=\n"));
    EXPECT_TRUE(ThunderbirdProfiles::profiles().isEmpty());
    thunderbird("[Profile0]\nName=only\nPath=p\n");
    // A single profile serves as the default though nothing marks it as such.
    ASSERT_TRUE(ThunderbirdProfiles::find(QString(), p, true));
    EXPECT_EQ(p.name, QStringLiteral("only"));
}
