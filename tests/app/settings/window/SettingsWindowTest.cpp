/*
 * Works the settings window as a user does, with clicks, keys and focus changes, and checks that
 * each change reaches the store, the program state and the timers. SetUp() loads the defaults
 * first, so each test starts from known values and an empty message record. Tests that depend on
 * focus or real input call showWindow() and then openPage() for the page that holds the control.
 * Checks with many inputs are tables, and some of those name the control by a pointer to member.
 */
#include "SettingsFixture.h"

#include "runtime/values/OleColor.h"
#include "tests/support/TestSupport.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSet>
#include <QSlider>
#include <QTabBar>
#include <QTest>
#include <QTimer>

namespace {

// A value that cannot be translated gives an invalid colour, so the comparison fails instead of
// reading an empty optional.
QColor ole(uint32_t c)
{
    return nb::OleColor::translate(c).value_or(QColor());
}

} // namespace

class SettingsWindowTest : public SettingsFixture
{
public:
    void SetUp() override
    {
        // The load is done here and not in the base fixture, because the load tests must fill the
        // store before it.
        fullLoad();
        // Messages from the load must not count towards those a test expects.
        boxes.clear();
    }
    // Switches pages with a real click on the tab, then checks that the strip followed.
    void openPage(int tab)
    {
        QTest::mouseClick(form->pageTabs, Qt::LeftButton, {}, form->pageTabs->tabRect(tab).center());
        ASSERT_EQ(form->pageTabs->currentIndex(), tab);
    }
    void click(QAbstractButton* b)
    {
        // A check box reacts only on its mark and text, not on the empty space to the right. A
        // point near the left edge hits it whatever its width.
        QTest::mouseClick(b, Qt::LeftButton, {}, QPoint(6, b->height() / 2));
    }
    void leaveFocusTo(QWidget* w)
    {
        w->setFocus(Qt::TabFocusReason);
        // The second pass handles work queued during the first, before the caller looks at the
        // focus.
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
    }
};

// --- interval and time-out checks ---------------------------------------------

struct NumberCase
{
    const char* text;
    const char* shown;  // the box afterwards
    // Stays at the "10" from SetUp() when the input is not stored.
    const char* stored; // the key afterwards
    int messages;
    int applied; // CheckInterval or the POP3 time-out afterwards
};

class IntervalCheck : public SettingsWindowTest, public ::testing::WithParamInterface<NumberCase>
{
};

TEST_P(IntervalCheck, ChecksStoresAndReturnsTheFocus)
{
    const NumberCase& c = GetParam();
    showWindow();
    openPage(1);
    // The focus is put elsewhere first, so finding it in the interval box afterwards is the work
    // of the check.
    form->timeoutEdit->setFocus();
    form->intervalEdit->setText(QString::fromLatin1(c.text));
    EXPECT_EQ(form->intervalEdit->text(), QString::fromLatin1(c.shown));
    EXPECT_EQ(stored("Interval"), QString::fromLatin1(c.stored));
    EXPECT_EQ(state->CheckInterval, c.applied);
    ASSERT_EQ(boxes.count(), c.messages);
    // last() needs at least one recorded message, so the text is compared only in cases that
    // expect one.
    if (c.messages) {
        EXPECT_EQ(boxes.last().prompt, "<Interval> value must be numerical, between 1 and 10080!");
        EXPECT_EQ(boxes.last().title, "ERROR");
        EXPECT_EQ(boxes.last().icon(), nb::MsgBox::Exclamation);
        EXPECT_TRUE(form->intervalEdit->hasFocus());
    }
}

// Numbers outside 1 to 10080 bring a message and are replaced by 10. Text that is no number brings
// the message too but stays in the box, and the store keeps 10. The empty box passes silently and
// stores nothing. Fractions are stored as typed, spaces included, and rounded for use with halves
// going to the even number: 7.5 gives 8 and 2.5 gives 2.
INSTANTIATE_TEST_SUITE_P(Table, IntervalCheck,
                         ::testing::Values(NumberCase{"0", "10", "10", 1, 10}, NumberCase{"10080", "10080", "10080", 0, 10080},
                                           NumberCase{"10081", "10", "10", 1, 10}, NumberCase{"70000", "10", "10", 1, 10},
                                           NumberCase{"abc", "abc", "10", 1, 10}, NumberCase{"", "", "10", 0, 10},
                                           NumberCase{" 7.5 ", " 7.5 ", " 7.5 ", 0, 8},
                                           NumberCase{"2.5", "2.5", "2.5", 0, 2}));

class TimeoutCheck : public SettingsWindowTest, public ::testing::WithParamInterface<NumberCase>
{
};

// The window stays hidden here, as the time-out's checks on box, store and POP3 control do not
// depend on focus.
TEST_P(TimeoutCheck, ChecksStoresAndSetsThePop3Control)
{
    const NumberCase& c = GetParam();
    form->timeoutEdit->setText(QString::fromLatin1(c.text));
    EXPECT_EQ(form->timeoutEdit->text(), QString::fromLatin1(c.shown));
    EXPECT_EQ(stored("Timeout"), QString::fromLatin1(c.stored));
    EXPECT_EQ(form->POP3->timeout(), c.applied);
    ASSERT_EQ(boxes.count(), c.messages);
    if (c.messages) {
        EXPECT_EQ(boxes.last().prompt, "<Timeout> value must be numerical, between 1 and 60!");
    }
}

// 1 and 60 are the limits and are accepted; 0 and 61 lie just outside and become 10. "x1" stays in
// the box, while store and control keep the last good value.
INSTANTIATE_TEST_SUITE_P(Table, TimeoutCheck,
                         ::testing::Values(NumberCase{"60", "60", "60", 0, 60}, NumberCase{"61", "10", "10", 1, 10},
                                           NumberCase{"0", "10", "10", 1, 10}, NumberCase{"x1", "x1", "10", 1, 10},
                                           NumberCase{"1", "1", "1", 0, 1}));

// The message comes whether or not the window is shown; only moving the focus depends on it being
// visible.
TEST_F(SettingsWindowTest, HiddenWindowKeepsTheFocusWhereItIs)
{
    form->intervalEdit->setText(QStringLiteral("abc"));
    EXPECT_EQ(boxes.count(), 1);
    EXPECT_FALSE(form->intervalEdit->hasFocus());
}

// The store is written at each change of the text, not when the box is left, so typing 25 stores 2
// on the way.
TEST_F(SettingsWindowTest, TypingIntoAnEmptiedIntervalBoxStoresEveryKeystroke)
{
    showWindow();
    openPage(1);
    QTest::mouseClick(form->intervalEdit, Qt::LeftButton);
    QTest::keyClick(form->intervalEdit, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(form->intervalEdit, Qt::Key_Delete);
    EXPECT_EQ(form->intervalEdit->text(), "");
    // The empty box neither stores nor complains. Otherwise a user who clears it to type a new
    // number would get a message first.
    EXPECT_EQ(stored("Interval"), "10");
    QTest::keyClick(form->intervalEdit, '2');
    EXPECT_EQ(stored("Interval"), "2");
    QTest::keyClick(form->intervalEdit, '5');
    EXPECT_EQ(stored("Interval"), "25");
    EXPECT_EQ(state->CheckInterval, 25);
    EXPECT_EQ(boxes.count(), 0);
}

// --- sync interval ------------------------------------------------------------

struct SyncCase
{
    const char* text;
    bool message;
};

class SyncIntervalCheck : public SettingsWindowTest, public ::testing::WithParamInterface<SyncCase>
{
};

// Unlike the interval and time-out boxes, this one stores any text at once, even an invalid one,
// and checks the range only when the focus leaves.
TEST_P(SyncIntervalCheck, IsStoredAtOnceAndCheckedWhenTheFocusLeaves)
{
    const SyncCase& c = GetParam();
    showWindow();
    openPage(4);
    // The box must hold the focus first, or moving it to the server box would not count as leaving
    // this one.
    form->syncIntervalEdit->setFocus(Qt::TabFocusReason);
    QCoreApplication::processEvents();
    form->syncIntervalEdit->setText(QString::fromLatin1(c.text));
    EXPECT_EQ(stored("TimeSyncInterval"), QString::fromLatin1(c.text));
    EXPECT_EQ(boxes.count(), 0);
    leaveFocusTo(form->ntServerEdit);
    ASSERT_EQ(boxes.count(), c.message ? 1 : 0);
    if (c.message) {
        EXPECT_EQ(boxes.last().prompt, "Invalid Interval-value (10-10000)");
        EXPECT_EQ(boxes.last().title, nb::MsgBox::DefaultTitle);
        EXPECT_EQ(boxes.last().icon(), nb::MsgBox::Exclamation);
        // The focus comes back and the wrong text is kept, so that the user can correct it.
        EXPECT_TRUE(form->syncIntervalEdit->hasFocus());
        EXPECT_EQ(form->syncIntervalEdit->text(), QString::fromLatin1(c.text));
    } else {
        EXPECT_TRUE(form->ntServerEdit->hasFocus());
    }
}

// 10 and 10000 are still accepted. An empty box is an error here, whereas the interval box lets it
// pass.
INSTANTIATE_TEST_SUITE_P(Table, SyncIntervalCheck,
                         ::testing::Values(SyncCase{"5", true}, SyncCase{"10", false}, SyncCase{"10000", false},
                                           SyncCase{"10001", true}, SyncCase{"", true}, SyncCase{"abc", true}));

// --- speech ---------------------------------------------------------------------

TEST_F(SettingsWindowTest, DefaultsPutAllNineTextsBackAndStoreThem)
{
    // All nine texts are changed first, so that the button has something to put back in each box.
    for (int i = 0; i < 9; ++i)
        form->speechEdits[i]->setText(QStringLiteral("x%1").arg(i));
    EXPECT_EQ(stored("Speech2"), "x2");
    showWindow();
    openPage(3);
    QTest::mouseClick(form->speechDefaultsButton, Qt::LeftButton);
    for (int i = 0; i < 9; ++i) {
        EXPECT_EQ(form->speechEdits[i]->text(), SettingsWindow::DefaultSpeech[i]);
        EXPECT_EQ(state->SpeechTexts[i], SettingsWindow::DefaultSpeech[i]);
        EXPECT_EQ(stored(QStringLiteral("Speech%1").arg(i)), SettingsWindow::DefaultSpeech[i]);
    }
    // This box stays hidden even with its page on top, although its text is reset and stored like
    // the others.
    EXPECT_FALSE(form->speechEdits[2]->isVisible());
}

// An empty speech text is a valid value and is stored as such, whereas an empty interval leaves
// the old value in the store.
TEST_F(SettingsWindowTest, EmptiedSpeechBoxStoresTheEmptyText)
{
    showWindow();
    openPage(3);
    QTest::mouseClick(form->speechEdits[1], Qt::LeftButton);
    QCoreApplication::processEvents();
    QTest::keyClick(form->speechEdits[1], Qt::Key_Backspace); // the whole text is selected
    EXPECT_EQ(form->speechEdits[1]->text(), "");
    EXPECT_EQ(stored("Speech1"), "");
    EXPECT_EQ(state->SpeechTexts[1], "");
}

TEST_F(SettingsWindowTest, TextBoxSelectsItsWholeTextOnFocus)
{
    showWindow();
    openPage(1);
    form->mailProgramEdit->setText(QStringLiteral("/usr/bin/thunderbird"));
    // The click lands inside the text, where it would normally just place the cursor.
    QTest::mouseClick(form->mailProgramEdit, Qt::LeftButton, {}, QPoint(20, 5));
    QCoreApplication::processEvents();
    EXPECT_EQ(form->mailProgramEdit->selectedText(), "/usr/bin/thunderbird");
}

// The list is filled and can be changed in code, but without a character to speak there is nothing
// to switch and no message appears.
TEST_F(SettingsWindowTest, HiddenVoiceListWithoutCharacterDoesNothing)
{
    EXPECT_FALSE(form->voiceBox->isVisible());
    EXPECT_EQ(form->voiceBox->count(), 11);
    EXPECT_EQ(form->voiceBox->itemText(0), "Adult Female #1");
    EXPECT_EQ(form->voiceBox->itemText(10), "Naoko, Japanese");
    EXPECT_EQ(form->voiceBox->currentIndex(), -1);
    // Two different entries, so that the selection changes each time.
    form->voiceBox->setCurrentIndex(10);
    form->voiceBox->setCurrentIndex(3);
    EXPECT_EQ(boxes.count(), 0);
}

// --- option controls --------------------------------------------------------------

struct FlagCase
{
    const char* name;
    // The table is built before any window exists, so it names the control by a pointer to member,
    // which the test applies to its own window.
    QCheckBox* SettingsWindow::*box;
    const char* key;
    bool ProgramState::*flag;
    int tab;
};

class FlagBox : public SettingsWindowTest, public ::testing::WithParamInterface<FlagCase>
{
};

// The box is off after the default load, so the first click ticks it and the second unticks it.
TEST_P(FlagBox, TickAndUntickStoreAndSetTheFlag)
{
    const FlagCase& c = GetParam();
    showWindow();
    openPage(c.tab);
    // unique_ptr has no ->* operator, hence the call to get().
    QCheckBox* box = form.get()->*c.box;
    click(box);
    EXPECT_EQ(stored(QString::fromLatin1(c.key)), "1");
    EXPECT_TRUE(state.get()->*c.flag);
    click(box);
    EXPECT_EQ(stored(QString::fromLatin1(c.key)), "0");
    EXPECT_FALSE(state.get()->*c.flag);
}

INSTANTIATE_TEST_SUITE_P(Table, FlagBox,
                         ::testing::Values(FlagCase{"SayDetails", &SettingsWindow::sayDetailsBox, "AutoTell", &ProgramState::AutoTell, 2},
                                           FlagCase{"AutoHide", &SettingsWindow::autoHideBox, "AutoHide", &ProgramState::AutoHide, 2},
                                           FlagCase{"AlwaysShow", &SettingsWindow::alwaysShowBox, "AlwaysShow",
                                                    &ProgramState::AlwaysShow, 2}),
                         [](const auto& i) { return std::string(i.param.name); });

struct TimerCase
{
    const char* name;
    QCheckBox* SettingsWindow::*box;
    const char* key;
    QTimer* SettingsWindow::*timer;
    int tab;
};

class TimerBox : public SettingsWindowTest, public ::testing::WithParamInterface<TimerCase>
{
};

// The timer must follow the box both ways: running after the tick, stopped after the untick.
TEST_P(TimerBox, SwitchesItsTimer)
{
    const TimerCase& c = GetParam();
    showWindow();
    openPage(c.tab);
    click(form.get()->*c.box);
    EXPECT_EQ(stored(QString::fromLatin1(c.key)), "1");
    EXPECT_TRUE((form.get()->*c.timer)->isActive());
    click(form.get()->*c.box);
    EXPECT_EQ(stored(QString::fromLatin1(c.key)), "0");
    EXPECT_FALSE((form.get()->*c.timer)->isActive());
}

// Key and control need not share a name: the random quotes are stored as "RandomWisdom" and the
// time sync as "TimeSyncEnable".
INSTANTIATE_TEST_SUITE_P(Table, TimerBox,
                         ::testing::Values(TimerCase{"AutoCheck", &SettingsWindow::autoCheckBox, "AutoCheck", &SettingsWindow::checkTimer, 1},
                                           TimerCase{"RandomQuotes", &SettingsWindow::randomQuotesBox, "RandomWisdom",
                                                     &SettingsWindow::quoteTimer, 1},
                                           TimerCase{"TimeSync", &SettingsWindow::timeSyncBox, "TimeSyncEnable", &SettingsWindow::timeSyncTimer, 4}),
                         [](const auto& i) { return std::string(i.param.name); });

TEST_F(SettingsWindowTest, TimersHaveTheirIntervalsAndStartOff)
{
    // A window that has loaded nothing shows the timers as the constructor leaves them. The state
    // is declared first so that it outlives the window.
    ProgramState fresh;
    SettingsWindow f(fresh);
    EXPECT_EQ(f.checkTimer->interval(), 60000);
    EXPECT_EQ(f.quoteTimer->interval(), 60000);
    EXPECT_EQ(f.sillyTimer->interval(), 4000);
    EXPECT_EQ(f.timeSyncTimer->interval(), 60000);
    for (QTimer* t : {f.checkTimer, f.quoteTimer, f.sillyTimer, f.timeSyncTimer})
        EXPECT_FALSE(t->isActive());
    // Set before the end of the scope, where the window is destroyed.
    fresh.Exiting = true;
}

// The click writes only the store. Closing the window loads the settings again, and that brings
// the new value into the state.
TEST_F(SettingsWindowTest, SmartCheckFollowsOnlyWhenTheWindowCloses)
{
    ASSERT_TRUE(state->SmartCheck);
    showWindow();
    openPage(1);
    click(form->smartCheckBox);
    EXPECT_EQ(stored("SmartCheck"), "0");
    EXPECT_TRUE(state->SmartCheck);
    form->close();
    EXPECT_FALSE(state->SmartCheck);
}

TEST_F(SettingsWindowTest, RandomQuotesAndSliderRestartTheCountdown)
{
    showWindow();
    openPage(1);
    // Any value other than 0 will do; finding 0 afterwards shows that the countdown began again.
    state->QuoteMinutesCounted = 9;
    click(form->randomQuotesBox);
    EXPECT_EQ(state->QuoteMinutesCounted, 0);
    // The target is random, so only its range can be checked: with the default of 15 minutes it
    // lies from 0 to 14.
    EXPECT_GE(state->QuoteTargetMinutes, 0);
    EXPECT_LT(state->QuoteTargetMinutes, state->QuoteIntervalMinutes);
    EXPECT_TRUE(form->quoteTimer->isActive());

    state->QuoteMinutesCounted = 9;
    form->quoteIntervalSlider->setFocus();
    // One step from the default position 2 to 3, which means 1 minute and so leaves 0 as the only
    // possible target. Home goes to position 1, which means 60.
    QTest::keyClick(form->quoteIntervalSlider, Qt::Key_Right);
    EXPECT_EQ(form->quoteIntervalSlider->value(), 3);
    EXPECT_EQ(stored("RandomWisdomInterval"), "3");
    EXPECT_EQ(state->QuoteIntervalMinutes, 1);
    EXPECT_EQ(state->QuoteMinutesCounted, 0);
    EXPECT_EQ(state->QuoteTargetMinutes, 0);
    QTest::keyClick(form->quoteIntervalSlider, Qt::Key_Home);
    EXPECT_EQ(state->QuoteIntervalMinutes, 60);
    EXPECT_EQ(stored("RandomWisdomInterval"), "1");
}

TEST_F(SettingsWindowTest, EveryCloseRestartsTheQuoteCountdown)
{
    form->quoteIntervalSlider->setValue(3);
    // Set after the slider has moved, because moving it resets the counter by itself; only the
    // close can bring it back to 0 here.
    state->QuoteMinutesCounted = 5;
    form->close();
    EXPECT_EQ(state->QuoteMinutesCounted, 0);
    EXPECT_EQ(state->QuoteIntervalMinutes, 1);
}

TEST_F(SettingsWindowTest, CheckOtherSwitchesTheMapiGroupAndColours)
{
    // The group starts enabled although its check box is off: only the box's handler switches it,
    // and that has not run yet.
    EXPECT_TRUE(form->otherSourcePanel->isEnabled());
    const QColor initial = form->profileBox->palette().color(QPalette::Base);
    // The list's first colour is neither taken from nor equal to the one the handler sets, so the
    // change below is visible.
    EXPECT_NE(initial, ole(SettingsWindow::EditColour));
    showWindow();
    click(form->checkOtherBox);
    EXPECT_EQ(stored("CheckExtra"), "1");
    EXPECT_TRUE(form->otherSourcePanel->isEnabled());
    EXPECT_TRUE(form->profileBox->isEnabled());
    EXPECT_EQ(form->profileBox->palette().color(QPalette::Base), ole(SettingsWindow::EditColour));
    click(form->checkOtherBox);
    EXPECT_EQ(stored("CheckExtra"), "0");
    EXPECT_FALSE(form->otherSourcePanel->isEnabled());
    EXPECT_FALSE(form->profileBox->isEnabled());
    EXPECT_EQ(form->profileBox->palette().color(QPalette::Base), ole(SettingsWindow::ButtonFace));
}

TEST_F(SettingsWindowTest, OptionButtonsStoreTheirValueAndSwitchTheServerBoxes)
{
    showWindow();
    // The other option is already chosen by default, and clicking a chosen option changes nothing,
    // so this one has to come first. The same holds for the two server options below.
    click(form->mailClientOption);
    EXPECT_EQ(stored("ExtraType"), "OUTLOOK");
    click(form->localStoreOption);
    EXPECT_EQ(stored("ExtraType"), "MAPI");

    openPage(4);
    click(form->internetServerOption);
    EXPECT_EQ(stored("TimeSyncType"), "Internet");
    EXPECT_FALSE(form->ntServerEdit->isEnabled());
    EXPECT_TRUE(form->timeServerBox->isEnabled());
    click(form->ntServerOption);
    EXPECT_EQ(stored("TimeSyncType"), "NT");
    EXPECT_TRUE(form->ntServerEdit->isEnabled());
    EXPECT_FALSE(form->timeServerBox->isEnabled());
}

TEST_F(SettingsWindowTest, TimeServerBoxesStoreWhatIsTypedOrPicked)
{
    showWindow();
    openPage(4);
    QTest::keyClicks(form->ntServerEdit, QStringLiteral("pdc01"));
    EXPECT_EQ(stored("TimeServer"), "pdc01");
    // The Internet server box is disabled until its option is chosen, and a disabled box takes no
    // keys.
    click(form->internetServerOption);
    form->timeServerBox->addItems({QStringLiteral("time.a.org"), QStringLiteral("time.b.org")});
    form->timeServerBox->lineEdit()->clear();
    QTest::keyClicks(form->timeServerBox->lineEdit(), QStringLiteral("my.clock"));
    EXPECT_EQ(stored("TimeServerInternet"), "my.clock");
    form->timeServerBox->setFocus();
    QTest::keyClick(form->timeServerBox, Qt::Key_Down);
    // Which entry the Down key picks depends on where the list stood, so the store is compared
    // with the box. The next check makes sure that something was picked at all.
    EXPECT_EQ(stored("TimeServerInternet"), form->timeServerBox->currentText());
    EXPECT_NE(stored("TimeServerInternet"), "my.clock");
}

// --- window ---------------------------------------------------------------------

TEST_F(SettingsWindowTest, CaptionBorderAndSize)
{
    EXPECT_EQ(form->windowTitle(), "Tamblix E-Mail Checker");
    EXPECT_TRUE(form->windowFlags() & Qt::WindowMinimizeButtonHint);
    EXPECT_FALSE(form->windowFlags() & Qt::WindowMaximizeButtonHint);
    // Equal minimum and maximum sizes are what keeps the window from being resized.
    EXPECT_EQ(form->minimumSize(), form->maximumSize());
    QStringList tabs;
    for (int i = 0; i < form->pageTabs->count(); ++i)
        tabs << form->pageTabs->tabText(i);
    EXPECT_EQ(tabs, (QStringList{"Mail Accounts", "Options", "Character", "Speech", "TimeSync"}));
    EXPECT_EQ(form->characterNameLabel->text(), "<None>");
    // The ampersand marks the shortcut letter and is part of the text, though not shown as such.
    EXPECT_EQ(form->characterSetupButton->text(), "Character &Setup");
    EXPECT_EQ(form->syncNowButton->text(), "Synchronize Now");
    EXPECT_EQ(form->browseButton->text(), "...");
}

TEST_F(SettingsWindowTest, TabStripBringsItsPageToTheFront)
{
    showWindow();
    // Jumps forwards and backwards, so that a page has to come to the front from below others on
    // either side.
    for (int tab : {3, 1, 4, 0, 2}) {
        openPage(tab);
        QWidget* page = form->pagePanels[tab]->widget();
        const QPoint centre = page->geometry().center();
        // childAt() gives the topmost widget at a point. If another page still covered this one,
        // the hit would be that page or something on it.
        QWidget* hit = form->childAt(centre);
        ASSERT_NE(hit, nullptr);
        EXPECT_TRUE(hit == page || page->isAncestorOf(hit)) << tab;
    }
}

// Tab walks only the page on top (and the tab strip); Space on every stop
// changes nothing stored for a covered page's option.
TEST_F(SettingsWindowTest, KeyboardReachesOnlyThePageOnTop)
{
    showWindow();
    // Without an active window there is no focus widget, and the walk could not start.
    ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
    for (int tab : {0, 1, 2, 3, 4}) {
        openPage(tab);
        QWidget* top = form->pagePanels[tab]->widget();
        form->pageTabs->setFocus(Qt::TabFocusReason);
        // The walk ends when a widget comes round a second time; 60 steps are only the upper
        // bound.
        QSet<QWidget*> seen;
        int onTop = 0;
        for (int step = 0; step < 60; ++step) {
            QWidget* focus = QApplication::focusWidget();
            ASSERT_NE(focus, nullptr) << "tab " << tab << " step " << step;
            if (seen.contains(focus))
                break;
            seen.insert(focus);
            // The tab strip is a permitted stop but does not count as a control of the page.
            if (focus != form->pageTabs) {
                EXPECT_TRUE(top->isAncestorOf(focus))
                    << "tab " << tab << " reaches " << focus->objectName().toStdString() << " on a covered page";
                ++onTop;
            }
            QTest::keyClick(focus, Qt::Key_Tab);
        }
        // Without this a page where nothing takes the focus would pass, as no wrong stop would be
        // seen either.
        EXPECT_GT(onTop, 0) << "tab " << tab << ": no control of the page on top takes the focus";
    }

    // The start-up check box lies on the second page; with the first on top
    // no key reaches it.
    openPage(0);
    // Usually empty, since the default load stores nothing for this box. The later comparison also
    // notices a key that has newly appeared.
    const auto before = stored(QStringLiteral("CheckOnStartup"));
    const bool ticked = form->checkOnStartupBox->isChecked();
    form->pageTabs->setFocus(Qt::TabFocusReason);
    for (int step = 0; step < 40; ++step) {
        QWidget* focus = QApplication::focusWidget();
        ASSERT_NE(focus, nullptr);
        // Options only: the push buttons open modal dialogs.
        if (qobject_cast<QCheckBox*>(focus) || qobject_cast<QRadioButton*>(focus))
            QTest::keyClick(focus, Qt::Key_Space);
        // The focus is asked for again, because the Space key may have switched controls on or
        // off.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    }
    EXPECT_EQ(form->checkOnStartupBox->isChecked(), ticked);
    EXPECT_EQ(stored(QStringLiteral("CheckOnStartup")), before);
}

// Closing stores the profile name, loads the settings again and hides the window, but refuses the
// close itself until the program is exiting.
TEST_F(SettingsWindowTest, CloseStoresProfileReloadsAndHides)
{
    showWindow();
    form->profileBox->setEditText(QStringLiteral("Office"));
    // Typing alone does not store the profile name, unlike the other boxes.
    EXPECT_FALSE(stored("MAPIusername").has_value());
    // The invalid text stays in the box while the store keeps 10, so the reload on closing must
    // bring "10" back, and without a second message.
    form->intervalEdit->setText(QStringLiteral("abc"));
    boxes.clear();
    EXPECT_FALSE(form->close());
    EXPECT_FALSE(form->isVisible());
    EXPECT_EQ(stored("MAPIusername"), "Office");
    EXPECT_EQ(form->intervalEdit->text(), "10");
    EXPECT_EQ(boxes.count(), 0);

    // While starting up the profile name is not stored.
    state->StartingUp = true;
    form->profileBox->setEditText(QStringLiteral("Other"));
    form->close();
    // "Other" was typed but must not replace the name stored by the earlier close.
    EXPECT_EQ(stored("MAPIusername"), "Office");
    state->StartingUp = false;

    // Only now does close() return true, which lets the window really go.
    state->Exiting = true;
    form->show();
    EXPECT_TRUE(form->close());
}

TEST_F(SettingsWindowTest, MinimisingHidesAndSetupShowsItNormalAgain)
{
    showWindow();
    form->setWindowState(Qt::WindowMinimized);
    QCoreApplication::processEvents();
    EXPECT_FALSE(form->isVisible());
    // Hiding does not clear the minimised state, so it is reset before the window is shown again.
    form->setWindowState(Qt::WindowNoState);
    form->show();
    EXPECT_TRUE(form->isVisible());
    EXPECT_FALSE(form->isMinimized());
}

TEST_F(SettingsWindowTest, ScreenshotOfEveryPage)
{
    // SetUp() has already loaded an empty list. The account is stored and loaded again, so that
    // the first page has something to show.
    store("Server1", "Home|pop.example.org|ann|pw|1", "ServerList");
    fullLoad();
    showWindow();
    const QString dir = nbtest::outputDir(QStringLiteral("settings"));
    for (int tab = 0; tab < 5; ++tab) {
        openPage(tab);
        QCoreApplication::processEvents();
        const QString file = QStringLiteral("%1/SettingsWindow-page%2.png").arg(dir).arg(tab);
        // The pictures are for looking at: the test checks that each one could be saved and
        // compares it with nothing.
        ASSERT_TRUE(form->grab().save(file)) << file.toStdString();
    }
}

TEST_F(SettingsWindowTest, PagesAndFramesArePanelControls)
{
    for (const auto& page : form->pagePanels)
        EXPECT_TRUE(page->isHosted());
    EXPECT_TRUE(form->otherSourcePanel->isHosted());
    EXPECT_TRUE(form->quoteIntervalPanel->isHosted());
    // A null pixmap would mean that the picture of the options page was not loaded.
    EXPECT_FALSE(form->optionsPicture->pixmap().isNull());
}

TEST_F(SettingsWindowTest, TabOrderFollowsTheOptionsPage)
{
    showWindow();
    openPage(1);
    form->autoCheckBox->setFocus(Qt::TabFocusReason);
    QList<QWidget*> chain;
    // Six Tab presses from the automatic check box, which is the start and so not in the list
    // itself. The order is what keyboard users meet, so a control added between these needs its
    // place in the chain.
    for (int i = 0; i < 6; ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        chain << QApplication::focusWidget();
    }
    EXPECT_EQ(chain, (QList<QWidget*>{form->intervalEdit, form->timeoutEdit, form->autoLoadBox, form->checkOnStartupBox,
                                      form->smartCheckBox, form->randomQuotesBox}));
}
