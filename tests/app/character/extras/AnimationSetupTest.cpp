// AnimationSetupWindow: its lists from the character's animations, the stored and
// default choices, Test, Apply's check and what it stores, and the unload.
#include "app/character/AnimationSetupWindow.h"
#include "app/windows/SettingsWindow.h"
#include "tests/app/character/extras/CharacterFixture.h"
#include "tests/support/TestSupport.h"

#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QTest>

namespace {

// The tests count on seven role boxes. Box i belongs to the setting "Anim" plus i and to
// state.RoleAnimations[i].
class CharSetupTest : public CharacterFixture {
protected:
    QStringList selections(AnimationSetupWindow& w) const
    {
        QStringList out;
        for (QComboBox* c : w.roleBoxes)
            out << (c->currentIndex() < 0 ? QStringLiteral("<none>") : c->currentText());
        return out;
    }
    const QStringList defaults{"Wave", "Congratulate", "Read", "ReadReturn", "Processing", "Announce", "RestPose"};
};

TEST_F(CharSetupTest, ListsHoldTheAnimationsAndTheStoredOrDefaultChoice)
{
    loadCharacter();
    // Both settings are stored before AnimationSetup() is called, because the window picks its
    // choices while it loads.
    store(QStringLiteral("Anim1"), QStringLiteral("Idle1_1"));
    store(QStringLiteral("Anim4"), QStringLiteral("NoSuchAnimation"));
    AnimationSetupWindow& w = windows.AnimationSetup();
    EXPECT_EQ(w.windowTitle(), QStringLiteral("Character Setup"));
    for (QComboBox* c : w.roleBoxes) {
        // loadCharacter puts an empty entry at each end of CharacterAnimations. Neither is
        // offered, so index 0 is already "Wave" and eight entries run from 0 to 7.
        ASSERT_EQ(c->count(), 8);
        EXPECT_EQ(c->itemText(0), QStringLiteral("Wave"));
        EXPECT_EQ(c->itemText(7), QStringLiteral("Idle1_1"));
    }
    // Slot 1 takes its stored name. Slot 4 has a stored name that is not in the list, so it stays
    // unselected and does not fall back to "Processing". The other slots have nothing stored and
    // show their defaults.
    EXPECT_EQ(selections(w),
              (QStringList{"Wave", "Idle1_1", "Read", "ReadReturn", "<none>", "Announce", "RestPose"}));
    w.show();
    w.grab().save(nbtest::outputDir(QStringLiteral("character")) + QStringLiteral("/AnimationSetupWindow.png"));
}

TEST_F(CharSetupTest, ApplyRefusesUntilEverySlotIsChosen)
{
    loadCharacter();
    store(QStringLiteral("Anim4"), QStringLiteral("NoSuchAnimation"));
    AnimationSetupWindow& w = windows.AnimationSetup();
    w.applyButton->click();
    ASSERT_EQ(boxes.count(), 1);
    EXPECT_EQ(boxes.last().prompt, QStringLiteral("Not all animations have been set!"));
    EXPECT_EQ(boxes.last().title, QStringLiteral("Warning"));
    EXPECT_EQ(boxes.last().icon(), nb::MsgBox::Exclamation);
    // Slot 0 had a valid choice and still was not written: the check covers all slots before
    // anything is stored, so a refusal leaves no half-saved set.
    EXPECT_EQ(stored(QStringLiteral("Anim0")), QStringLiteral("<absent>"));
    EXPECT_EQ(windows.animationSetupIfLoaded(), &w);

    // Index 7 is "Idle1_1" and fills the only empty slot, so the next click passes the check.
    w.roleBoxes[4]->setCurrentIndex(7);
    genie()->visible = true;
    genie()->name = QStringLiteral("Nimby");
    w.applyButton->click();
    EXPECT_EQ(stored(QStringLiteral("Anim4")), QStringLiteral("Idle1_1"));
    // A default that nobody touched is stored as well, not only the slot changed by hand.
    EXPECT_EQ(stored(QStringLiteral("Anim6")), QStringLiteral("RestPose"));
    EXPECT_EQ(state.RoleAnimations[4], QStringLiteral("Idle1_1"));
    EXPECT_EQ(state.RoleAnimations[0], QStringLiteral("Wave"));
    EXPECT_EQ(log.last(), QStringLiteral("Stop"));
    EXPECT_EQ(forms.Settings()->characterNameLabel->text(), QStringLiteral("NIMBY"));
    // Apply has unloaded the window, so w is not used after the second click.
    EXPECT_EQ(windows.animationSetupIfLoaded(), nullptr);
}

TEST_F(CharSetupTest, DefaultsKeepTheChoiceWhereTheNameIsMissing)
{
    loadCharacter();
    // With the empty ends left out, the boxes hold Wave, Read and Spin at 0, 1 and 2. Index 2
    // below is therefore "Spin", which is no slot's default, and a box that still shows it was
    // left alone.
    state.CharacterAnimations = {QString(), "Wave", "Read", "Spin", QString()};
    AnimationSetupWindow& w = windows.AnimationSetup();
    w.LoadAnimations();
    for (QComboBox* c : w.roleBoxes)
        c->setCurrentIndex(2);
    w.defaultsButton->click();
    // Only the defaults of slots 0 and 2, "Wave" and "Read", are in the short list. The other five
    // slots find no match and keep "Spin".
    EXPECT_EQ(selections(w), (QStringList{"Wave", "Spin", "Read", "Spin", "Spin", "Spin", "Spin"}));
    EXPECT_EQ(stored(QStringLiteral("Anim0")), QStringLiteral("<absent>"));
}

TEST_F(CharSetupTest, CloseBoxCancelsButFillsEmptySlotsWithRestPose)
{
    loadCharacter();
    state.RoleAnimations = {"", "Mine", "", "", "", "", ""};
    AnimationSetupWindow& w = windows.AnimationSetup();
    // Changes the box but not the state, so that "Mine" surviving below proves the choice was
    // dropped.
    w.roleBoxes[1]->setCurrentIndex(7);
    w.close();
    EXPECT_EQ(windows.animationSetupIfLoaded(), nullptr);
    EXPECT_EQ(state.RoleAnimations[0], QStringLiteral("RestPose"));
    EXPECT_EQ(state.RoleAnimations[1], QStringLiteral("Mine"));
    EXPECT_EQ(state.RoleAnimations[6], QStringLiteral("RestPose"));
    EXPECT_EQ(stored(QStringLiteral("Anim1")), QStringLiteral("<absent>"));
}

TEST_F(CharSetupTest, EscapeUnloadsLikeTheCloseBox)
{
    loadCharacter();
    state.RoleAnimations = {"", "Mine", "", "", "", "", ""};
    AnimationSetupWindow& w = windows.AnimationSetup();
    w.show();
    QTest::keyClick(&w, Qt::Key_Escape);
    EXPECT_EQ(windows.animationSetupIfLoaded(), nullptr) << "unloaded, not only hidden";
    EXPECT_EQ(state.RoleAnimations[0], QStringLiteral("RestPose"));
    EXPECT_EQ(state.RoleAnimations[1], QStringLiteral("Mine"));
    EXPECT_EQ(stored(QStringLiteral("Anim1")), QStringLiteral("<absent>"));
}

TEST_F(CharSetupTest, TestShowsOrStopsThenPlays)
{
    loadCharacter();
    AnimationSetupWindow& w = windows.AnimationSetup();
    w.testButtons[2]->click();
    // Slot 2 holds its default, "Read". The character is still hidden here, so it is shown before
    // it plays; the next click finds it visible and stops it instead.
    EXPECT_EQ(log, (QStringList{"Show", "Play Read"}));
    log.clear();
    w.roleBoxes[0]->setCurrentIndex(-1);
    w.testButtons[0]->click(); // nothing chosen: the character refuses, the program goes on
    EXPECT_EQ(log, (QStringList{"Stop", "Play "}));
    log.clear();
    state.CharacterLoaded = false;
    w.testButtons[1]->click();
    EXPECT_TRUE(log.isEmpty());
}

TEST_F(CharSetupTest, ChooseCharacterShowsItAndOpensTheChooser)
{
    loadCharacter();
    AnimationSetupWindow& w = windows.AnimationSetup();
    w.chooseCharacterButton->click();
    EXPECT_EQ(log, (QStringList{"Show", "DefaultCharacterProperties"}));
}

TEST_F(CharSetupTest, NoAnimationsLeaveTheListsEmpty)
{
    loadCharacter();
    // Only the two empty end entries remain, and neither may become a list item.
    state.CharacterAnimations = {QString(), QString()};
    AnimationSetupWindow& w = windows.AnimationSetup();
    for (QComboBox* c : w.roleBoxes)
        EXPECT_EQ(c->count(), 0);
}

} // namespace
