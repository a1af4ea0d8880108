/*
 * Checks how the settings load turns stored text into controls, timers and the copies in
 * ProgramState, and what it writes back. A test puts values into the store, runs the load and
 * compares these places. The load works through its settings in a fixed order, and some unreadable
 * values end it early; the table of edge cases therefore looks at one setting before and one after
 * the bad value. The account tests at the end do the same for the ServerList records, where an
 * empty record or description ends the list.
 */
#include "SettingsFixture.h"

#include "platform/protection/DataProtection.h"
#include "platform/settings/SettingsStore.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QTimer>
#include <fcntl.h>
#include <functional>
#include <sys/stat.h>
#include <map>

using LoadSettingsTest = SettingsFixture;

// Nothing is stored beforehand, so the values seen are the defaults. The load also writes many of
// them back, which later starts then read as stored settings.
TEST_F(LoadSettingsTest, FirstStartWithEmptyStoreShowsAndStoresTheDefaults)
{
    fullLoad();
    EXPECT_EQ(boxes.count(), 0);
    EXPECT_EQ(form->accountBox->count(), 0);
    EXPECT_TRUE(form->addButton->isEnabled());
    EXPECT_FALSE(form->changeButton->isEnabled());
    EXPECT_FALSE(form->removeButton->isEnabled());
    EXPECT_EQ(form->intervalEdit->text(), "10");
    EXPECT_EQ(form->timeoutEdit->text(), "10");
    EXPECT_TRUE(form->smartCheckBox->isChecked());
    EXPECT_TRUE(form->ntServerOption->isChecked());
    // The two time sources exclude each other: the chosen one has its input enabled and the other
    // is disabled. The next test checks the opposite choice.
    EXPECT_TRUE(form->ntServerEdit->isEnabled());
    EXPECT_FALSE(form->timeServerBox->isEnabled());
    EXPECT_TRUE(form->localStoreOption->isChecked());
    // The slider holds a position, not minutes: position 2 means 15 minutes here, and position 3
    // means 1 minute in the next test.
    EXPECT_EQ(form->quoteIntervalSlider->value(), 2);
    EXPECT_EQ(state->QuoteIntervalMinutes, 15);
    EXPECT_EQ(state->CheckInterval, 10);
    EXPECT_TRUE(state->SmartCheck);
    EXPECT_EQ(form->POP3->timeout(), 10);

    // stored returns an optional, so these comparisons also prove that the key exists.
    EXPECT_EQ(stored("Interval"), "10");
    EXPECT_EQ(stored("Timeout"), "10");
    EXPECT_EQ(stored("SmartCheck"), "1");
    EXPECT_EQ(stored("TimeSyncType"), "NT");
    EXPECT_EQ(stored("RandomWisdomInterval"), "2");
    for (int i = 0; i < 9; ++i) {
        EXPECT_EQ(stored(QStringLiteral("Speech%1").arg(i)), SettingsWindow::DefaultSpeech[i]) << i;
        EXPECT_EQ(state->SpeechTexts[i], SettingsWindow::DefaultSpeech[i]);
    }
    // Unchanged controls run nothing, so nothing is stored for them.
    for (const char* k : {"ExtraType", "CheckExtra", "AutoCheck", "AutoStart", "CheckOnStartup", "TimeSyncEnable",
                          "MailProgram", "TimeSyncInterval"})
        EXPECT_FALSE(stored(QString::fromLatin1(k)).has_value()) << k;
    EXPECT_FALSE(QFile::exists(autostartEntry()));
    // The timers depend on options that are off by default. The next test stores AutoCheck,
    // RandomWisdom and TimeSyncEnable as 1 and expects all three to run.
    EXPECT_FALSE(form->checkTimer->isActive());
    EXPECT_FALSE(form->quoteTimer->isActive());
    EXPECT_FALSE(form->timeSyncTimer->isActive());
}

TEST_F(LoadSettingsTest, StoredOptionsAreAppliedToControlsTimersAndCopies)
{
    // Values that differ from the defaults show that the load really applied them, such as
    // Interval 25 instead of 10 and SmartCheck 0 instead of 1. The trailing comma, the path with a
    // blank and the negative Ypos must also survive being written back.
    const std::map<QString, QString> values = {
        {"CheckOnStartup", "1"}, {"RandomWisdom", "1"}, {"RandomWisdomInterval", "3"}, {"CheckExtra", "1"},
        {"ExtraType", "OUTLOOK"}, {"AutoCheck", "1"}, {"SmartCheck", "0"}, {"AutoTell", "1"}, {"AutoHide", "1"},
        {"AlwaysShow", "1"}, {"Interval", "25"}, {"MailProgram", "/usr/bin/mail client"}, {"MAPIusername", "Work"},
        {"Timeout", "30"}, {"Speech4", "Look,"}, {"TimeServer", "pdc"}, {"TimeSyncInterval", "300"},
        {"TimeSyncEnable", "1"}, {"TimeSyncType", "Internet"}, {"TimeServerInternet", "time.example.org"},
        {"Xpos", "640"}, {"Ypos", "-20"}, {"Anim3", "Think"}};
    for (const auto& [k, v] : values)
        store(k, v);
    fullLoad();
    EXPECT_EQ(boxes.count(), 0);
    EXPECT_TRUE(form->checkOnStartupBox->isChecked());
    EXPECT_TRUE(form->quoteTimer->isActive());
    // From slider position 3. The two counters below must start at 0, so that the first quote is
    // not timed from leftover minutes.
    EXPECT_EQ(state->QuoteIntervalMinutes, 1);
    EXPECT_EQ(state->QuoteMinutesCounted, 0);
    EXPECT_EQ(state->QuoteTargetMinutes, 0);
    EXPECT_TRUE(form->mailClientOption->isChecked());
    EXPECT_TRUE(form->checkTimer->isActive());
    EXPECT_FALSE(state->SmartCheck);
    EXPECT_TRUE(state->AutoTell && state->AutoHide && state->AlwaysShow);
    EXPECT_EQ(state->CheckInterval, 25);
    EXPECT_EQ(form->mailProgramEdit->text(), "/usr/bin/mail client");
    EXPECT_EQ(form->profileBox->currentText(), "Work");
    EXPECT_EQ(form->POP3->timeout(), 30);
    EXPECT_EQ(state->SpeechTexts[4], "Look,");
    EXPECT_EQ(form->speechEdits[4]->text(), "Look,");
    EXPECT_EQ(form->ntServerEdit->text(), "pdc");
    EXPECT_EQ(form->syncIntervalEdit->text(), "300");
    EXPECT_TRUE(form->timeSyncTimer->isActive());
    EXPECT_TRUE(form->internetServerOption->isChecked());
    EXPECT_TRUE(form->timeServerBox->isEnabled());
    EXPECT_FALSE(form->ntServerEdit->isEnabled());
    EXPECT_EQ(form->timeServerBox->currentText(), "time.example.org");
    EXPECT_EQ(state->CharacterX, 640);
    EXPECT_EQ(state->CharacterY, -20);
    EXPECT_EQ(state->RoleAnimations[3], "Think");
    // Only Anim3 was stored: the number in the key is the array index, and the other roles stay
    // empty.
    EXPECT_EQ(state->RoleAnimations[0], "");
    // Every handler stored its value again, unchanged.
    for (const auto& [k, v] : values)
        EXPECT_EQ(stored(k), v) << k.toStdString();
}

// The load stores every value again; on a later start nothing has changed,
// so the file is neither rewritten (a rename would give it a new inode) nor
// touched (its back-dated time stays).
TEST_F(LoadSettingsTest, LaterStartRewritesNothing)
{
    store("Speech4", "Look,");
    store("Xpos", "640");
    // The first load writes the defaults that are still missing, so only the file it leaves behind
    // can be expected to stay untouched.
    fullLoad();
    const QByteArray file = QFile::encodeName(nb::SettingsStore::forUser().filePath());
    // Access time, then modification time. A time far in the past makes any later write visible,
    // even one that follows within the same clock tick.
    const timespec old[2] = {{1000000000, 0}, {1000000000, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, file.constData(), old, 0), 0);
    struct stat before {};
    ASSERT_EQ(::stat(file.constData(), &before), 0);

    // Imitates a restart within one process. The window works on the state passed to it, so it is
    // destroyed before that state is replaced, and the new state exists before the new window.
    state->Exiting = true;
    form.reset();
    state = std::make_unique<ProgramState>();
    form = std::make_unique<SettingsWindow>(*state);
    fullLoad();
    // Proves that the second load really read the file, since an idle one would leave it untouched
    // as well.
    EXPECT_EQ(state->SpeechTexts[4], "Look,");
    EXPECT_EQ(state->CheckInterval, 10);
    struct stat after {};
    ASSERT_EQ(::stat(file.constData(), &after), 0);
    EXPECT_EQ(after.st_ino, before.st_ino);
    EXPECT_EQ(after.st_mtim.tv_sec, before.st_mtim.tv_sec);
}

// One edge case of the load: what is stored before, and what must hold after.
struct LoadCase
{
    const char* name;
    // Keys without a slash go to the default section; "ServerList/Server1" names another one.
    std::map<QString, QString> setup;
    // Gets the fixture for access to stored, then the state, the window and the recorded message
    // boxes.
    std::function<void(SettingsFixture&, ProgramState&, SettingsWindow&, const nb::MsgBoxInterceptor&)> check;
    // Passed to loadSettings. Rows that leave it out run the full load.
    const char* mode = "";
};

class LoadEdgeCaseTest : public SettingsFixture, public ::testing::WithParamInterface<LoadCase>
{
};

TEST_P(LoadEdgeCaseTest, Holds)
{
    const LoadCase& c = GetParam();
    for (const auto& [k, v] : c.setup) {
        // "Section/Key" for keys outside "Setup".
        const qsizetype slash = k.indexOf('/');
        // indexOf gives -1 when there is no slash. For "ServerList/Server1" it gives 10, so the
        // section is the first 10 characters and the key starts at 11.
        if (slash < 0)
            store(k, v);
        else
            store(k.mid(slash + 1), v, k.left(slash));
    }
    // A recognisable start value: a case that still finds 77 knows that the load never set the
    // position.
    state->CharacterX = 77;
    // StartingUp is set for the load alone and cleared before the check runs.
    state->StartingUp = true;
    form->loadSettings(QString::fromLatin1(c.mode));
    state->StartingUp = false;
    c.check(*this, *state, *form, boxes);
}

namespace {
void noBox(const nb::MsgBoxInterceptor& b)
{
    EXPECT_EQ(b.count(), 0);
}
// ASSERT_EQ leaves only this helper when the count is wrong, which protects last(); the calling
// case goes on with its own checks.
void oneBox(const nb::MsgBoxInterceptor& b, const char* text)
{
    ASSERT_EQ(b.count(), 1);
    EXPECT_EQ(b.last().prompt, QString::fromLatin1(text));
    EXPECT_EQ(b.last().title, "ERROR");
    EXPECT_EQ(b.last().icon(), nb::MsgBox::Exclamation);
}
} // namespace

INSTANTIATE_TEST_SUITE_P(
    Table, LoadEdgeCaseTest,
    ::testing::Values(
        LoadCase{"IntervalNotANumberEndsTheLoadSilently",
                 {{"Interval", "abc"}, {"Speech0", "Hello"}, {"TimeSyncType", "Internet"}},
                 [](SettingsFixture&, ProgramState& s, SettingsWindow& f, const nb::MsgBoxInterceptor& b) {
                     // Text that is no number ends the load at Interval without a message, so the
                     // stored Speech0 "Hello" never reaches its field or the state.
                     noBox(b);
                     EXPECT_EQ(f.intervalEdit->text(), "");
                     EXPECT_EQ(f.speechEdits[0]->text(), "");
                     EXPECT_EQ(s.SpeechTexts[0], "");
                     EXPECT_TRUE(f.internetServerOption->isChecked()); // step 26 not reached
                     EXPECT_TRUE(f.smartCheckBox->isChecked());     // steps before it were applied
                 }},
        LoadCase{"IntervalOutOfRangeIsReplacedByTen",
                 {{"Interval", "0"}},
                 [](SettingsFixture& t, ProgramState& s, SettingsWindow& f, const nb::MsgBoxInterceptor& b) {
                     // 0 is a number but below the lowest allowed value, 1. It is reported and
                     // replaced by 10 in the field, the state and the store, and the load
                     // continues, unlike with "abc".
                     oneBox(b, "<Interval> value must be numerical, between 1 and 10080!");
                     EXPECT_EQ(f.intervalEdit->text(), "10");
                     EXPECT_EQ(s.CheckInterval, 10);
                     EXPECT_EQ(t.stored("Interval"), "10");
                     EXPECT_EQ(s.SpeechTexts[8], "about"); // the load went on
                 }},
        LoadCase{"TimeoutNotANumberShowsItsMessageThenEndsTheLoad",
                 {{"Timeout", "abc"}},
                 [](SettingsFixture& t, ProgramState& s, SettingsWindow& f, const nb::MsgBoxInterceptor& b) {
                     // Timeout differs from Interval here: the bad text is reported, stays in the
                     // field and in the store, and only then ends the load. The speech texts stay
                     // empty and POP3 keeps its 10.
                     oneBox(b, "<Timeout> value must be numerical, between 1 and 60!");
                     EXPECT_EQ(f.timeoutEdit->text(), "abc");
                     EXPECT_EQ(t.stored("Timeout"), "abc");
                     EXPECT_EQ(s.SpeechTexts[0], "");
                     EXPECT_EQ(f.POP3->timeout(), 10);
                 }},
        LoadCase{"TimeoutAboveRangeBecomesTen",
                 {{"Timeout", "61"}},
                 [](SettingsFixture& t, ProgramState&, SettingsWindow& f, const nb::MsgBoxInterceptor& b) {
                     // 61 is one above the upper limit, so this row fixes where the range ends.
                     oneBox(b, "<Timeout> value must be numerical, between 1 and 60!");
                     EXPECT_EQ(f.timeoutEdit->text(), "10");
                     EXPECT_EQ(t.stored("Timeout"), "10");
                 }},
        LoadCase{"LowerCaseInternetSelectsNT",
                 {{"TimeSyncType", "internet"}},
                 [](SettingsFixture& t, ProgramState&, SettingsWindow& f, const nb::MsgBoxInterceptor& b) {
                     // The comparison is case-sensitive: "internet" is not "Internet" and falls to
                     // the NT choice, which then overwrites the stored text with "NT".
                     noBox(b);
                     EXPECT_TRUE(f.ntServerOption->isChecked());
                     EXPECT_EQ(t.stored("TimeSyncType"), "NT");
                 }},
        LoadCase{"LowerCaseExtraTypeTouchesNeither",
                 {{"ExtraType", "outlook"}},
                 [](SettingsFixture& t, ProgramState&, SettingsWindow& f, const nb::MsgBoxInterceptor&) {
                     // ExtraType has no such fallback. An unknown text selects nothing, so the
                     // option already chosen stays and the stored text is not replaced.
                     EXPECT_TRUE(f.localStoreOption->isChecked());
                     EXPECT_EQ(t.stored("ExtraType"), "outlook");
                 }},
        LoadCase{"EmptyXposLeavesThePosition",
                 {{"Xpos", ""}, {"Ypos", "5"}},
                 [](SettingsFixture&, ProgramState& s, SettingsWindow&, const nb::MsgBoxInterceptor&) {
                     // An empty position is skipped rather than treated as an error: X keeps its
                     // 77 and the load goes on to read Ypos.
                     EXPECT_EQ(s.CharacterX, 77);
                     EXPECT_EQ(s.CharacterY, 5);
                 }},
        LoadCase{"UnreadableXposEndsBeforeTheOptions",
                 {{"Xpos", "99999"}, {"AutoTell", "1"}},
                 [](SettingsFixture&, ProgramState& s, SettingsWindow& f, const nb::MsgBoxInterceptor& b) {
                     // 99999 consists of digits, yet the load cannot take it as a position. It
                     // stops silently, before AutoTell is applied.
                     noBox(b);
                     EXPECT_EQ(s.CharacterX, 77);
                     EXPECT_FALSE(f.sayDetailsBox->isChecked());
                 }},
        LoadCase{"SliderPositionOutsideRangeLeavesTheInterval",
                 {{"RandomWisdomInterval", "7"}},
                 [](SettingsFixture&, ProgramState& s, SettingsWindow& f, const nb::MsgBoxInterceptor&) {
                     // Position 7 does not exist, so the state holds 30 minutes and the slider
                     // reads 1, not the 15 and 2 that an empty store gives.
                     EXPECT_EQ(s.QuoteIntervalMinutes, 30);
                     EXPECT_EQ(f.quoteIntervalSlider->value(), 1);
                     EXPECT_TRUE(f.smartCheckBox->isChecked()); // the load went on
                 }},
        LoadCase{"UnreadableCheckBoxValueEndsTheLoad",
                 {{"AutoCheck", "yes"}, {"AutoTell", "1"}},
                 [](SettingsFixture& t, ProgramState&, SettingsWindow& f, const nb::MsgBoxInterceptor&) {
                     // "yes" is not a readable check box value and ends the load there. AutoTell
                     // is not applied, and SmartCheck lacks the default that a complete load would
                     // have stored.
                     EXPECT_FALSE(f.sayDetailsBox->isChecked());
                     EXPECT_FALSE(t.stored("SmartCheck").has_value());
                 }},
        LoadCase{"CheckOtherOffLeavesTheMapiGroupEnabled",
                 {{"CheckExtra", "0"}},
                 [](SettingsFixture&, ProgramState&, SettingsWindow& f, const nb::MsgBoxInterceptor&) {
                     // A stored 0 must not disable the group while loading, although the option it
                     // belongs to is off.
                     EXPECT_TRUE(f.otherSourcePanel->isEnabled());
                     EXPECT_TRUE(f.profileBox->isEnabled());
                 }},
        LoadCase{"LowerCaseQuickIsTheFullLoad",
                 {{"ServerList/Server1", "Home|pop.example.org|ann|secret|1"}},
                 [](SettingsFixture&, ProgramState& s, SettingsWindow& f, const nb::MsgBoxInterceptor&) {
                     // The mode is case-sensitive as well: "quick" runs the full load, which
                     // includes the accounts.
                     EXPECT_EQ(s.Accounts.Count(), 1);
                     EXPECT_EQ(f.accountBox->count(), 1);
                 },
                 "quick"},
        LoadCase{"QuickReloadLeavesTheAccounts",
                 {{"ServerList/Server1", "Home|pop.example.org|ann|secret|1"}},
                 [](SettingsFixture&, ProgramState& s, SettingsWindow& f, const nb::MsgBoxInterceptor&) {
                     // Exactly "QUICK" passes over the stored account, while ordinary options such
                     // as the interval are still loaded.
                     EXPECT_EQ(s.Accounts.Count(), 0);
                     EXPECT_EQ(f.accountBox->count(), 0);
                     EXPECT_EQ(f.intervalEdit->text(), "10");
                 },
                 "QUICK"}),
    [](const ::testing::TestParamInfo<LoadCase>& i) { return std::string(i.param.name); });

// The Accounts keys are in their own section; the table's setup writes
// "Setup" only, so the account cases store them here.
class AccountLoadTest : public SettingsFixture
{
};

// The list ends at the first record with an empty description, even if its other fields are
// filled. Server3 is therefore not read, although it is complete, and one account remains.
TEST_F(AccountLoadTest, SecondRecordWithEmptyDescriptionEndsTheAccounts)
{
    store("Server1", "Home|pop.home|ann|pw1|1", "ServerList");
    store("Server2", "|pop.work|bob|pw2|1", "ServerList");
    store("Server3", "Club|pop.club|cy|pw3|0", "ServerList");
    fullLoad();
    ASSERT_EQ(state->Accounts.Count(), 1);
    EXPECT_EQ(form->accountBox->count(), 1);
    EXPECT_EQ(form->accountBox->currentIndex(), 0);
    EXPECT_EQ(form->serverField->text(), "pop.home");
    EXPECT_EQ(form->userNameField->text(), "ann");
    EXPECT_TRUE(form->changeButton->isEnabled());
    EXPECT_TRUE(form->removeButton->isEnabled());
}

// A record may hold its password as plain text. It is taken as it is, and the next save replaces
// it by the protected form without the user doing anything.
TEST_F(AccountLoadTest, PlainPasswordIsReadAndTheNextSaveProtectsIt)
{
    store("Server1", "Home|pop.home|ann|plain secret|1", "ServerList");
    fullLoad();
    ASSERT_EQ(state->Accounts.Count(), 1);
    EXPECT_EQ(state->Accounts(1).Password, "plain secret");
    ProgramSettings::SaveAccounts(*state);
    const QString record = stored("Server1", "ServerList").value_or(QString());
    EXPECT_FALSE(record.contains("plain secret"));
    // Still five parts, so the protected password contains no bar that would split the record in
    // the wrong place.
    EXPECT_EQ(record.split('|').size(), 5);

    // A new state can only get the password from the store, which shows that the protected form
    // leads back to the same text.
    ProgramState again;
    ProgramSettings::LoadAccounts(again);
    ASSERT_EQ(again.Accounts.Count(), 1);
    EXPECT_EQ(again.Accounts(1).Password, "plain secret");
}

TEST_F(AccountLoadTest, ShrunkListKeepsOldRecordsBehindTheEndMarker)
{
    // Saves A1 to A5, so that Server5 holds a genuine record that can be moved behind the marker.
    for (int i = 1; i <= 5; ++i)
        state->Accounts.Add(Account{QStringLiteral("A%1").arg(i), "pop", "u", "p", 1});
    ProgramSettings::SaveAccounts(*state);
    const QString fifth = stored("Server5", "ServerList").value_or(QString());
    // A list that shrank before: its old fifth record lies behind the marker.
    store("Server5", "", "ServerList");
    // The store now reads A1 to A4, the empty marker in Server5 and the old record in Server6. A
    // load that ran past the marker would count five accounts instead of four.
    store("Server6", fifth, "ServerList");
    fullLoad();
    ASSERT_EQ(form->accountBox->count(), 4);
    // Each removal is saved at once.
    form->onRemoveButtonClicked();
    // The two removals take A1 and A2, so A3 and A4 move to Server1 and Server2 and the marker to
    // Server3.
    form->onRemoveButtonClicked();
    EXPECT_EQ(stored("Server3", "ServerList"), "");
    // Saving writes no further than it has to: the record in Server6 is left alone, and it does no
    // harm because a load stops at Server3.
    EXPECT_EQ(stored("Server6", "ServerList"), fifth);
    ProgramState again;
    EXPECT_EQ(ProgramSettings::LoadAccounts(again).Descriptions, (QStringList{"A3", "A4"}));
}
