/*
 * Tests how settings and the account list are kept in the user's settings file, using real files
 * in a temporary home. Most tests fill a ProgramState or write raw records, save or load through
 * ProgramSettings, and then look at the records or load them into a second, new ProgramState. That
 * second state has a protection object of its own, so passwords can only come back by way of the
 * key on disk. The fixture points XDG_CONFIG_HOME at the temporary home before anything is read,
 * and all the helpers rely on that. Records are numbered from Server1, and an empty one ends the
 * list.
 */
#include "app/program/ProgramState.h"
#include "app/settings/ProgramSettings.h"
#include "platform/protection/DataProtection.h"
#include "platform/protection/KeyFileStore.h"
#include "platform/protection/PasswordField.h"
#include "platform/settings/SettingsStore.h"
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRandomGenerator>
#include <QThread>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <signal.h>

using ProgramSettings::ReadSetting;
using ProgramSettings::WriteSetting;

namespace {
// Each test has its own user: config folder and protection key in a temp dir.
class Store : public ::testing::Test {
protected:
    // The variable has to be set before any setting is read or written, or the test would work on
    // the real user's store. It is set for the whole process, so TearDown puts the earlier value
    // back.
    void SetUp() override
    {
        ASSERT_TRUE(home.isValid());
        savedConfig = qgetenv("XDG_CONFIG_HOME");
        qputenv("XDG_CONFIG_HOME", home.filePath("config").toUtf8());
        state.Protection = protection();
    }
    void TearDown() override { qputenv("XDG_CONFIG_HOME", savedConfig); }

    // Makes a new object on each call, all on the same key file. What one has sealed another can
    // open, as in a later run of the program.
    std::shared_ptr<nb::DataProtection> protection()
    {
        return std::make_shared<nb::DataProtection>(
            nullptr, std::make_unique<nb::KeyFileStore>(home.filePath("config/Nimbrelle/key")));
    }
    // The odd default tells a missing record from an empty one, which matters because the empty
    // one is the end marker.
    QString raw(int n) { return ReadSetting("ServerList", "Server" + QString::number(n), "<absent>"); }
    // Reads the file itself, past the settings functions, so a search covers all that is on disk.
    // A file that cannot be opened gives empty bytes.
    QByteArray storeBytes()
    {
        QFile f(nb::SettingsStore::forUser().filePath());
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    // Derives the other fields from the description: "Home" gives server "pop.home.example", user
    // "home-user", password "pw" and include 1.
    static Account account(const QString& d, const QString& pw = "pw", int16_t include = 1)
    {
        return Account{d, "pop." + d.toLower() + ".example", d.toLower() + "-user", pw, include};
    }

    QTemporaryDir home;
    QByteArray savedConfig;
    ProgramState state;
};
} // namespace

TEST_F(Store, ReadSettingDefaultsOnlyForAbsentKeys)
{
    // Three states are told apart: an absent key gives the caller's default, or an empty text if
    // there is none; a key stored empty gives empty text despite the default; a stored value gives
    // itself.
    EXPECT_EQ(ReadSetting("Setup", "Interval", "10"), QStringLiteral("10"));
    EXPECT_EQ(ReadSetting("Setup", "Interval"), QString());
    ASSERT_TRUE(WriteSetting("Setup", "Interval", ""));
    EXPECT_EQ(ReadSetting("Setup", "Interval", "10"), QString());
    ASSERT_TRUE(WriteSetting("Setup", "Interval", "25"));
    EXPECT_EQ(ReadSetting("Setup", "Interval", "10"), QStringLiteral("25"));
    EXPECT_EQ(ReadSetting("Setup", "interval", "10"), QStringLiteral("10")) << "keys are exact";
}

// Two accounts take Server1 and Server2, the empty end marker goes to Server3, and nothing is
// written behind it. The first record is compared only at both ends, because the protected
// password between them is not a fixed text. An empty password stays an empty field.
TEST_F(Store, SaveWritesRecordsEndMarkerAndPosition)
{
    state.Accounts.Add(account("Home"));
    state.Accounts.Add(account("Work", "", 0));
    state.CharacterX = 120;
    state.CharacterY = -5;
    ProgramSettings::SaveAccounts(state);
    EXPECT_TRUE(raw(1).startsWith("Home|pop.home.example|home-user|"));
    EXPECT_TRUE(raw(1).endsWith("|1"));
    EXPECT_EQ(raw(2), QStringLiteral("Work|pop.work.example|work-user||0"));
    EXPECT_EQ(raw(3), QString());
    EXPECT_EQ(raw(4), QStringLiteral("<absent>"));
    EXPECT_EQ(ReadSetting("Setup", "Xpos"), QStringLiteral("120"));
    EXPECT_EQ(ReadSetting("Setup", "Ypos"), QStringLiteral("-5"));
}

TEST_F(Store, LoadReadsAccountsInOrderAndEmptiesTheLists)
{
    state.Accounts.Add(account("Home", "päss|wörd"));
    state.Accounts.Add(account("Work", "", 0));
    ProgramSettings::SaveAccounts(state);

    ProgramState loaded;
    loaded.Protection = protection();
    // Leftovers that the load has to clear away: without that the count below would be 3, and a
    // message entry of the earlier list would remain.
    loaded.Accounts.Add(account("Stale"));
    loaded.NewMessages.Add(NewMessage{});
    const auto r = ProgramSettings::LoadAccounts(loaded);
    EXPECT_EQ(r.Descriptions, QStringList({"Home", "Work"}));
    EXPECT_EQ(r.Unreadable, 0);
    ASSERT_EQ(loaded.Accounts.Count(), 2);
    EXPECT_EQ(loaded.NewMessages.Count(), 0);
    // Accounts is counted from 1, unlike Descriptions, which is a Qt list counted from 0.
    EXPECT_EQ(loaded.Accounts(1).Password, QStringLiteral("päss|wörd"));
    EXPECT_EQ(loaded.Accounts(1).Server, QStringLiteral("pop.home.example"));
    EXPECT_EQ(loaded.Accounts(2).Password, QString());
    EXPECT_EQ(loaded.Accounts(2).Include, 0);
}

TEST_F(Store, ListEndsAtAnEmptyDescription)
{
    WriteSetting("ServerList", "Server1", "One|s|u||1");
    // The empty description makes this the end of the list, although other fields follow. Server3
    // is a good record but is not reached.
    WriteSetting("ServerList", "Server2", "|s|u||1");
    WriteSetting("ServerList", "Server3", "Three|s|u||1");
    const auto r = ProgramSettings::LoadAccounts(state);
    EXPECT_EQ(r.Descriptions, QStringList({"One"}));
    EXPECT_EQ(state.Accounts.Count(), 1);
}

TEST_F(Store, ShrunkListHidesOldRecordsBehindTheEndMarker)
{
    for (const char* d : {"A", "B", "C", "D"})
        state.Accounts.Add(account(d));
    ProgramSettings::SaveAccounts(state);
    // Kept for comparison: the second save must leave this record as it is.
    const QString fourth = raw(4);
    // The higher number goes first; removing 3 first would move D from 4 to 3.
    state.Accounts.Remove(4);
    state.Accounts.Remove(3);
    ProgramSettings::SaveAccounts(state);
    // The shorter save wrote the marker over C only. The old D still stands in Server4, and just
    // the marker keeps it from being loaded.
    EXPECT_EQ(raw(3), QString());
    EXPECT_EQ(raw(4), fourth);
    ProgramState loaded;
    loaded.Protection = protection();
    EXPECT_EQ(ProgramSettings::LoadAccounts(loaded).Descriptions, QStringList({"A", "B"}));
}

TEST_F(Store, PlainPasswordOfAnOlderStoreIsReadAndSavedProtected)
{
    // Two ways in which a field can turn out not to be protected: text that is no Base64 at all,
    // and good Base64 that does not open. Both are taken as the password itself.
    WriteSetting("ServerList", "Server1", "Old|srv|user|plain-secret|1");
    WriteSetting("ServerList", "Server2", "B64|srv|user|QUJDRA==|1"); // Base64 that does not unprotect
    WriteSetting("ServerList", "Server3", "");
    ProgramSettings::LoadAccounts(state);
    ASSERT_EQ(state.Accounts.Count(), 2);
    EXPECT_EQ(state.Accounts(1).Password, QStringLiteral("plain-secret"));
    EXPECT_EQ(state.Accounts(2).Password, QStringLiteral("QUJDRA=="));
    ProgramSettings::SaveAccounts(state);
    const QStringList f = raw(1).split(u'|');
    // The record must still have five fields before the fourth is looked at. Standard Base64 has
    // no "|", so a protected password cannot split a record.
    ASSERT_EQ(f.size(), 5);
    EXPECT_NE(f[3], QStringLiteral("plain-secret"));
    EXPECT_TRUE(nb::PasswordField::isStandardBase64(f[3]));
    EXPECT_FALSE(storeBytes().contains("plain-secret"));
    ProgramState loaded;
    loaded.Protection = protection();
    ProgramSettings::LoadAccounts(loaded);
    EXPECT_EQ(loaded.Accounts(1).Password, QStringLiteral("plain-secret"));
    EXPECT_EQ(loaded.Accounts(2).Password, QStringLiteral("QUJDRA=="));
}

TEST_F(Store, PasswordNeverAppearsInClearInTheStoreOrTheLog)
{
    // Static because qInstallMessageHandler takes a plain function pointer: a lambda with captures
    // does not convert to one, and a static can be used without a capture. It is cleared as it
    // would outlive a run of the test.
    static QStringList messages;
    messages.clear();
    const auto previous = qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString& m) {
        messages << m;
    });
    state.Accounts.Add(account("Home", "Tr0ub4dor&3"));
    ProgramSettings::SaveAccounts(state);
    ProgramState loaded;
    loaded.Protection = protection();
    ProgramSettings::LoadAccounts(loaded);
    // Put back before the checks, so that their own output is not collected and later tests do not
    // write into this list.
    qInstallMessageHandler(previous);
    EXPECT_EQ(loaded.Accounts(1).Password, QStringLiteral("Tr0ub4dor&3"));
    const QByteArray bytes = storeBytes();
    EXPECT_FALSE(bytes.contains("Tr0ub4dor"));
    // The same password as UTF-16 with the low byte first, the form QString has in memory on such
    // machines. The length 9 is given because the text has zero bytes in it, at the first of which
    // it would otherwise end. The digit 0 is written as \x30, since "\0" followed by "0" would be
    // read as one octal escape.
    EXPECT_FALSE(bytes.contains(QByteArray("T\0r\0\x30\0u\0b", 9)));
    for (const QString& m : messages)
        EXPECT_FALSE(m.contains("Tr0ub4dor")) << m.toStdString();
}

// The first account has a "|" in each text field, and the second shows that the one behind it is
// neither lost nor shifted. The second save and load would show escapes being applied twice.
TEST_F(Store, PipeInDescriptionServerOrUserNeitherSplitsNorLosesAccounts)
{
    state.Accounts.Add(Account{"Me|Home", "pop|srv", "u|ser", "p|w", 1});
    state.Accounts.Add(account("Behind"));
    ProgramSettings::SaveAccounts(state);
    ProgramState loaded;
    loaded.Protection = protection();
    const auto r = ProgramSettings::LoadAccounts(loaded);
    EXPECT_EQ(r.Descriptions, QStringList({"Me|Home", "Behind"}));
    ASSERT_EQ(loaded.Accounts.Count(), 2);
    EXPECT_EQ(loaded.Accounts(1).Server, QStringLiteral("pop|srv"));
    EXPECT_EQ(loaded.Accounts(1).Username, QStringLiteral("u|ser"));
    EXPECT_EQ(loaded.Accounts(1).Password, QStringLiteral("p|w"));
    ProgramSettings::SaveAccounts(loaded); // and again: nothing drifts
    ProgramState third;
    third.Protection = protection();
    EXPECT_EQ(ProgramSettings::LoadAccounts(third).Descriptions, QStringList({"Me|Home", "Behind"}));
}

// A list of 10,000 records (its load time is measured in
// benchmarks/accounts): every record comes back as written, in order, the
// unreadable ones among them kept, and a save and a new load keep them all.
TEST_F(Store, TenThousandRecordsAreAllKeptAsTheyAre)
{
    constexpr int count = 10000;
    // The file is written directly here, and QFile does not create missing folders.
    QDir().mkpath(QFileInfo(nb::SettingsStore::forUser().filePath()).absolutePath());
    QFile f(nb::SettingsStore::forUser().filePath());
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    QByteArray text = "[ServerList]\n";
    QStringList unreadable;
    for (int n = 1; n <= count; ++n) {
        const QByteArray number = QByteArray::number(n);
        QByteArray record = "Box " + number + "|pop" + number + ".example|user" + number + "|pw" + number + "|" + QByteArray::number(n % 2);
        // Every thousandth record is broken, 10 in all, and has only three fields. Every 777th is
        // escaped, 12 in all up to 9324. No number up to 10000 is a multiple of both, so the order
        // of the two cases does not matter, and 9990 accounts remain.
        if (n % 1000 == 0) {
            record = "Broken " + number + "|only|three";
            unreadable.append(QString::fromLatin1(record));
        } else if (n % 777 == 0) {
            record = "A %7C bar " + number + "|pop" + number + ".example|user" + number + "|pw" + number + "|1|%";
        }
        text += "Server" + number + "=" + record + "\n";
    }
    // The end marker belongs directly behind the last record, at Server10001.
    text += "Server" + QByteArray::number(count + 1) + "=\n";
    f.write(text);
    f.close();

    // Loads into a new state and compares it with what the numbers call for. An ASSERT in here
    // leaves only the lambda, which must return void for that; the second call runs even if the
    // first one failed.
    auto check = [&](const char* when) {
        ProgramState loaded;
        loaded.Protection = protection();
        const ProgramSettings::AccountListLoad load = ProgramSettings::LoadAccounts(loaded);
        ASSERT_EQ(load.Unreadable, unreadable.size()) << when;
        EXPECT_EQ(loaded.KeptAccountRecords, unreadable) << when;
        ASSERT_EQ(loaded.Accounts.Count(), count - unreadable.size()) << when;
        ASSERT_EQ(load.Descriptions.size(), loaded.Accounts.Count()) << when;
        // Runs over the accounts while n runs over the records, and falls back by one at each
        // broken record: record 999 is at 998, and record 1001 at 999.
        int i = 0;
        for (int n = 1; n <= count; ++n) {
            if (n % 1000 == 0)
                continue;
            const Account& a = loaded.Accounts.items().at(i);
            const QString d = n % 777 == 0 ? QStringLiteral("A | bar %1").arg(n) : QStringLiteral("Box %1").arg(n);
            ASSERT_EQ(a.Description, d) << when << " record " << n;
            ASSERT_EQ(load.Descriptions.at(i), d) << when;
            ASSERT_EQ(a.Server, QStringLiteral("pop%1.example").arg(n)) << when;
            ASSERT_EQ(a.Username, QStringLiteral("user%1").arg(n)) << when;
            ASSERT_EQ(a.Password, QStringLiteral("pw%1").arg(n)) << when;
            // The escaped records were all written with 1; the others have 1 for odd numbers and 0
            // for even ones.
            ASSERT_EQ(a.Include, n % 777 == 0 ? 1 : n % 2) << when;
            ++i;
        }
        // Saves only in the first pass, so the second one reads what SaveAccounts wrote, with the
        // passwords now protected and the broken records behind the accounts.
        if (std::string(when) == "loaded") {
            ASSERT_TRUE(ProgramSettings::SaveAccounts(loaded));
        }
    };
    check("loaded");
    check("saved and loaded again");
}

TEST_F(Store, UnreadableRecordIsKeptAndTheAccountsBehindItSurviveASave)
{
    // An older store that wrote a "|" straight into a description.
    WriteSetting("ServerList", "Server1", "First|s1|u1||1");
    // Split at each "|", this gives "pw" as the fifth field where a number is needed, so the
    // record is unreadable. The load goes on behind it instead of stopping as at an end marker.
    WriteSetting("ServerList", "Server2", "Me|Home|s2|u2|pw|1");
    WriteSetting("ServerList", "Server3", "Third|s3|u3||0");
    WriteSetting("ServerList", "Server4", "");
    const auto r = ProgramSettings::LoadAccounts(state);
    EXPECT_EQ(r.Descriptions, QStringList({"First", "Third"}));
    EXPECT_EQ(r.Unreadable, 1);
    ProgramSettings::SaveAccounts(state);
    // The save puts the accounts first and the kept records after them: Third moves up to Server2,
    // the unreadable one goes to Server3, and the marker follows at Server4.
    EXPECT_TRUE(raw(1).startsWith("First|"));
    EXPECT_TRUE(raw(2).startsWith("Third|"));
    EXPECT_EQ(raw(3), QStringLiteral("Me|Home|s2|u2|pw|1")) << "kept as it was";
    EXPECT_EQ(raw(4), QString());
    // Removing an account keeps the unreadable record too.
    ProgramState next;
    next.Protection = protection();
    ProgramSettings::LoadAccounts(next);
    // With one account fewer everything moves up by one, the kept record to Server2 and the marker
    // to Server3.
    next.Accounts.Remove(1);
    ProgramSettings::SaveAccounts(next);
    EXPECT_TRUE(raw(1).startsWith("Third|"));
    EXPECT_EQ(raw(2), QStringLiteral("Me|Home|s2|u2|pw|1"));
    EXPECT_EQ(raw(3), QString());
}

// Protected fields whose key is away (keyring not answering, key deleted) are
// written back as they are, not sealed again as if they were the password.
TEST_F(Store, FieldThatNoKeyOpensSurvivesSavesUntilTheKeyIsBack)
{
    state.Accounts.Add(account("Home", "real-secret"));
    state.Accounts.Add(account("Work", "other-secret"));
    ProgramSettings::SaveAccounts(state);
    // The fourth field is the sealed password; it is compared as text after the save without the
    // key.
    const QString homeField = raw(1).split(u'|')[3];

    QTemporaryDir elsewhere; // a run where this user's key cannot be had
    ProgramState keyAway;
    keyAway.Protection = std::make_shared<nb::DataProtection>(
        nullptr, std::make_unique<nb::KeyFileStore>(elsewhere.filePath("key")));
    ProgramSettings::LoadAccounts(keyAway);
    ASSERT_EQ(keyAway.Accounts.Count(), 2);
    // With no key that fits, the sealed text itself stands in as the password. The save must
    // recognise it and write it back unchanged.
    EXPECT_EQ(keyAway.Accounts(1).Password, homeField);
    // This one is a new password and is sealed with the key of the other folder. After the save
    // the two records belong to different keys, which is why two states are needed below to read
    // them.
    keyAway.Accounts(2).Password = QStringLiteral("typed-anew"); // the user re-enters one
    ProgramSettings::SaveAccounts(keyAway);
    EXPECT_EQ(raw(1).split(u'|')[3], homeField);

    ProgramState back;
    back.Protection = protection();
    ProgramSettings::LoadAccounts(back);
    EXPECT_EQ(back.Accounts(1).Password, QStringLiteral("real-secret"));
    ProgramState other;
    other.Protection = std::make_shared<nb::DataProtection>(
        nullptr, std::make_unique<nb::KeyFileStore>(elsewhere.filePath("key")));
    ProgramSettings::LoadAccounts(other);
    EXPECT_EQ(other.Accounts(2).Password, QStringLiteral("typed-anew"));
}

TEST_F(Store, SaveStopsWhenAPasswordCannotBeProtected)
{
    state.Accounts.Add(account("Home", "pw"));
    ProgramSettings::SaveAccounts(state);
    const QString before = raw(1);
    // A regular file where the key's folder would have to be, so a key can be neither read nor
    // created under it.
    QFile blocker(home.filePath("blocker"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    ProgramState broken;
    broken.Protection = std::make_shared<nb::DataProtection>(
        nullptr, std::make_unique<nb::KeyFileStore>(home.filePath("blocker/key")));
    broken.Accounts.Add(account("Home", "new-secret"));
    // A mark to look for: the position is written together with the accounts, so a save that stops
    // must not leave this value behind either.
    broken.CharacterX = 77;
    ProgramSettings::SaveAccounts(broken);
    // The earlier record still stands, not an empty or half-written one, and the new password has
    // not reached the file in clear.
    EXPECT_EQ(raw(1), before);
    EXPECT_FALSE(storeBytes().contains("new-secret"));
    EXPECT_NE(ReadSetting("Setup", "Xpos"), QStringLiteral("77"));
}

// A save killed at any moment (here: a writer that keeps saving A B C D and
// B C D in turn) leaves one whole list, never a mix such as B C C D.
TEST_F(Store, SaveKilledMidWriteLeavesTheOldOrTheNewList)
{
    // The path of the writer program comes from the environment; the test cannot run without it
    // and fails rather than passes when it is missing.
    const QString writer = qEnvironmentVariable("NB_ACCOUNT_LIST_WRITER");
    ASSERT_FALSE(writer.isEmpty());
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("XDG_CONFIG_HOME", home.filePath("config"));
    const QStringList all{"A", "B", "C", "D"}, removed{"B", "C", "D"};
    // Each attempt starts on the store that the last kill left, so the writer also has to cope
    // with what such a kill leaves behind.
    for (int attempt = 0; attempt < 12; ++attempt) {
        QProcess p;
        p.setProcessEnvironment(env);
        p.start(writer, {});
        ASSERT_TRUE(p.waitForStarted(5000));
        // Waits for a whole line, as output can come in pieces. It also ends when 10 seconds pass
        // without output or the writer exits; the check below then fails.
        while (!p.canReadLine() && p.waitForReadyRead(10000)) {
        }
        // From here on a complete list is on disk, so an empty one after the kill would be a loss
        // and not just an early kill.
        ASSERT_EQ(p.readLine().trimmed(), QByteArray("started"));
        // 5 to 79 ms, the upper bound being left out, so that the kills fall at different points
        // of the saves.
        QThread::msleep(QRandomGenerator::global()->bounded(5, 80));
        ::kill(pid_t(p.processId()), SIGKILL);
        ASSERT_TRUE(p.waitForFinished(5000));
        // Shows that the kill ended the writer. One that had given up after a failed save would
        // have exited normally.
        ASSERT_EQ(p.exitStatus(), QProcess::CrashExit);

        ProgramState loaded;
        loaded.Protection = protection();
        const QStringList got = ProgramSettings::LoadAccounts(loaded).Descriptions;
        EXPECT_TRUE(got == all || got == removed) << got.join(' ').toStdString() << " after kill " << attempt;
        // The position is saved with the list, in the same step.
        EXPECT_EQ(ReadSetting("Setup", "Xpos"), got == all ? QStringLiteral("0") : QStringLiteral("1"));
    }
}

// A hand edit that left "[Broken" among the accounts hides none of them.
TEST_F(Store, UnclosedSectionLineAmongTheAccountsHidesNone)
{
    // Makes the settings folder, which opening the file below would not do. The value itself is
    // lost when the file is opened for writing.
    ASSERT_TRUE(WriteSetting("Setup", "Interval", "5"));
    QFile f(nb::SettingsStore::forUser().filePath());
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // "[Broken" has no closing bracket and so starts no section: Server2 and Server3 still count
    // as part of ServerList. "[Setup]" is complete and does start one, as the check of Xpos shows.
    f.write("[ServerList]\nServer1=A|a.test|ua||1\n[Broken\nServer2=B|b.test|ub||1\nServer3=C|c.test|uc||0\n"
            "Server4=\n[Setup]\nXpos=3\n");
    f.close();
    EXPECT_EQ(ProgramSettings::LoadAccounts(state).Descriptions, QStringList({"A", "B", "C"}));
    EXPECT_EQ(ReadSetting("Setup", "Xpos"), QStringLiteral("3"));
}
