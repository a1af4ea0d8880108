/*
 * Checks the text form of one account, fields joined by "|", in both directions. RecordParse feeds
 * single records to parse() and compares the kind and, for accounts, the fields. RecordJoin writes
 * accounts with join(), reads them back with parse(), and also splits the text as an older reader
 * would. The last test pins the exact text for three accounts, since a change that both functions
 * share would pass the round trip unseen.
 */
#include "app/settings/AccountRecord.h"
#include <QStringList>
#include <gtest/gtest.h>

using Kind = AccountRecord::Kind;

// One table row. Rows for End and Unreadable give only the value and the kind; the defaults of the
// other members are not compared for them.
struct ParseCase {
    const char16_t* value;
    Kind kind;
    const char16_t* description = u"";
    const char16_t* server = u"";
    const char16_t* user = u"";
    const char16_t* password = u"";
    int16_t include = 0;
    const char16_t* secureServer = u""; // the server it had TLS with
};
class RecordParse : public ::testing::TestWithParam<ParseCase> {};

TEST_P(RecordParse, Reads)
{
    const ParseCase c = GetParam();
    const auto p = AccountRecord::parse(QString::fromUtf16(c.value));
    ASSERT_EQ(p.kind, c.kind) << QString::fromUtf16(c.value).toStdString();
    // Only an Account record has fields to compare; for the other kinds the test is over once the
    // kind fits.
    if (c.kind != Kind::Account)
        return;
    EXPECT_EQ(p.account.Description, QString::fromUtf16(c.description));
    EXPECT_EQ(p.account.Server, QString::fromUtf16(c.server));
    EXPECT_EQ(p.account.Username, QString::fromUtf16(c.user));
    EXPECT_EQ(p.account.Password, QString::fromUtf16(c.password));
    EXPECT_EQ(p.account.Include, c.include);
    EXPECT_EQ(p.account.SecureServer, QString::fromUtf16(c.secureServer));
}

// An empty first field means End, whatever follows. Otherwise a record needs five fields with a
// number in the fifth: "1.5" is rounded to 2, while "x", an empty field and 70000, which does not
// fit int16_t with its maximum of 32767, make it Unreadable. A sixth field "%" turns on the
// escapes: "a%7Cb" then reads as "a|b" and "s%25" as "s%", but without it both stay as written. An
// incomplete escape such as "50%2" stays as it is even then. The seventh field is the secure
// server.
INSTANTIATE_TEST_SUITE_P(Table, RecordParse, ::testing::Values(
    ParseCase{u"", Kind::End},
    ParseCase{u"|pop.example.org|joe|pw|1", Kind::End},
    ParseCase{u"Home|pop.example.org|joe|UFc=|1", Kind::Account, u"Home", u"pop.example.org", u"joe", u"UFc=", 1},
    ParseCase{u"Work|srv|u||0", Kind::Account, u"Work", u"srv", u"u", u"", 0},
    ParseCase{u" Sp ace | s | u | p | 1 ", Kind::Account, u" Sp ace ", u" s ", u" u ", u" p ", 1},
    ParseCase{u"d|s|u|p|1|later|fields", Kind::Account, u"d", u"s", u"u", u"p", 1, u"fields"},
    // The server the account has had TLS with, after an empty sixth field or
    // the marker.
    ParseCase{u"d|pop.example.org|u|p|1||pop.example.org", Kind::Account, u"d", u"pop.example.org", u"u", u"p", 1,
              u"pop.example.org"},
    ParseCase{u"d|s%7C|u|p|1|%|s%7C", Kind::Account, u"d", u"s|", u"u", u"p", 1, u"s|"},
    ParseCase{u"d|s|u|p|1.5", Kind::Account, u"d", u"s", u"u", u"p", 2},
    ParseCase{u"d||||", Kind::Unreadable},
    ParseCase{u"d|s|u|p", Kind::Unreadable},
    ParseCase{u"d", Kind::Unreadable},
    ParseCase{u"d|s|u|p|x", Kind::Unreadable},
    ParseCase{u"d|s|u|p|70000", Kind::Unreadable},
    // An older store with "|" in a description: six fields, the fifth no number.
    ParseCase{u"Me|Home|srv|u|p|1", Kind::Unreadable},
    // Escapes count only in records that carry the marker field.
    ParseCase{u"a%7Cb|s%25|u%7c|p|1|%", Kind::Account, u"a|b", u"s%", u"u|", u"p", 1},
    ParseCase{u"a%7Cb|s%25|u|p|1", Kind::Account, u"a%7Cb", u"s%25", u"u", u"p", 1},
    ParseCase{u"100%|s|u|p|1", Kind::Account, u"100%", u"s", u"u", u"p", 1},
    ParseCase{u"%|s|u|p|1|%", Kind::Account, u"%", u"s", u"u", u"p", 1},
    ParseCase{u"50%2|s|u|p|1|%", Kind::Account, u"50%2", u"s", u"u", u"p", 1}));

class RecordJoin : public ::testing::TestWithParam<Account> {};

// The password field goes in as a separate argument, already in its stored form, and must come
// back unchanged.
TEST_P(RecordJoin, WrittenRecordReadsBackTheSameAccount)
{
    const Account a = GetParam();
    const QString record = AccountRecord::join(a, QStringLiteral("UFc9PQ=="));
    const auto p = AccountRecord::parse(record);
    ASSERT_EQ(p.kind, Kind::Account) << record.toStdString();
    EXPECT_EQ(p.account.Description, a.Description);
    EXPECT_EQ(p.account.Server, a.Server);
    EXPECT_EQ(p.account.Username, a.Username);
    EXPECT_EQ(p.account.Password, QStringLiteral("UFc9PQ=="));
    EXPECT_EQ(p.account.Include, a.Include);
    EXPECT_EQ(p.account.SecureServer, a.SecureServer);
    // An older reader splits at every "|": it still finds five fields with a
    // number in the fifth and a description that is not cut short.
    const QStringList old = record.split(u'|');
    // Must stop the test when it fails, as the next line reads the fifth element. Had a "|" in a
    // name been written unescaped, the fifth field would hold other text than the number.
    ASSERT_GE(old.size(), 5);
    EXPECT_EQ(old[4], QString::number(a.Include));
}

// The accounts put "|" and "%" where they could upset the format. "a%7Cb" is plain text that looks
// like an escape and must not come back as "a|b"; "100%" ends in the escape sign with nothing
// behind it.
INSTANTIATE_TEST_SUITE_P(Table, RecordJoin, ::testing::Values(
    Account{"Home", "pop.example.org", "joe", "", 1},
    Account{"Me|Home", "srv", "u", "", 1},
    Account{"d", "s|rv", "u|s|er", "", 0},
    Account{"100%", "s", "u", "", 1},
    Account{"a%7Cb", "s", "u", "", 1},
    Account{"|", "|", "|", "", 0},
    Account{"Ünï|cödé", "日本", "user@example.org", "", 1},
    Account{"Home", "pop.example.org", "joe", "", 1, "pop.example.org"},
    Account{"Home", "pop|example.org", "joe", "", 1, "pop|example.org"},
    Account{"Home", "new.example.org", "joe", "", 1, "old|example.org"}));

// A record grows only when it has to. With nothing to escape it has five fields; "Me|Home" becomes
// "Me%7CHome" and brings the sixth field "%"; a secure server goes in seventh place, behind an
// empty sixth when no escape is used. The account's own password "x" appears nowhere, since join()
// writes the field it is given.
TEST(RecordJoin, PlainAccountsKeepTheClassicFiveFields)
{
    EXPECT_EQ(AccountRecord::join(Account{"Home", "pop.example.org", "joe", "x", 1}, QStringLiteral("UFc=")),
              QStringLiteral("Home|pop.example.org|joe|UFc=|1"));
    EXPECT_EQ(AccountRecord::join(Account{"Me|Home", "srv", "u", "", 0}, QString()),
              QStringLiteral("Me%7CHome|srv|u||0|%"));
    // An older reader takes the sixth field for no marker and stops there.
    EXPECT_EQ(AccountRecord::join(Account{"Home", "srv", "joe", "x", 1, "srv"}, QStringLiteral("UFc=")),
              QStringLiteral("Home|srv|joe|UFc=|1||srv"));
}
