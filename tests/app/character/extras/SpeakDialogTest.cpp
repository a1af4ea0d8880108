// frmSpeak: Enter has the character speak the typed text and keeps it
// selected in the text box; nothing else leaves the box.
#include "app/character/frmSpeak.h"
#include "tests/app/character/extras/CharacterFixture.h"
#include "tests/support/TestSupport.h"

#include <QLineEdit>
#include <QTest>

namespace {

class SpeakDialogTest : public CharacterFixture {
protected:
    frmSpeak& open()
    {
        frmSpeak& w = windows.Speak();
        w.show();
        w.activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&w));
        (void)QTest::qWaitForWindowActive(&w, 500);
        return w;
    }
};

TEST_F(SpeakDialogTest, EnterSpeaksTheTextAndKeepsItSelected)
{
    loadCharacter();
    frmSpeak& w = open();
    EXPECT_EQ(w.windowTitle(), QStringLiteral("Let Character Speak"));
    QTest::keyClicks(w.txtText, QStringLiteral("Hello there"));
    QTest::keyClick(w.txtText, Qt::Key_Return);
    QTest::keyClick(w.txtText, Qt::Key_Enter);
    EXPECT_EQ(log, (QStringList{"Show", "Speak Hello there", "Speak Hello there"}));
    EXPECT_EQ(w.txtText->text(), QStringLiteral("Hello there"));
    settle();
    EXPECT_EQ(w.txtText->selectedText(), QStringLiteral("Hello there"));
    if (w.isActiveWindow()) {
        EXPECT_EQ(QApplication::focusWidget(), w.txtText);
    }
    // Typing replaces the selected text.
    QTest::keyClicks(w.txtText, QStringLiteral("Bye"));
    EXPECT_EQ(w.txtText->text(), QStringLiteral("Bye"));
    w.grab().save(nbtest::outputDir(QStringLiteral("character")) + QStringLiteral("/frmSpeak.png"));
}

TEST_F(SpeakDialogTest, EnterOnAnEmptyBoxOnlyShowsTheCharacter)
{
    loadCharacter();
    frmSpeak& w = open();
    QTest::keyClick(w.txtText, Qt::Key_Return);
    EXPECT_EQ(log, QStringList{"Show"});
    EXPECT_TRUE(w.txtText->text().isEmpty());
}

TEST_F(SpeakDialogTest, DummyHandsTheFocusBackAndEscapeKeepsTheDialog)
{
    loadCharacter();
    genie()->visible = true;
    frmSpeak& w = open();
    if (!w.isActiveWindow())
        GTEST_SKIP() << "no active window on this platform";
    w.txtText->setText(QStringLiteral("typed"));
    w.txtDummy->setFocus();
    settle();
    EXPECT_EQ(QApplication::focusWidget(), w.txtText);
    EXPECT_EQ(w.txtText->selectedText(), QStringLiteral("typed"));
    QTest::keyClick(&w, Qt::Key_Escape);
    EXPECT_TRUE(w.isVisible());
}

TEST_F(SpeakDialogTest, RefusedSpeechLeavesTheDialogWorking)
{
    loadCharacter();
    agent()->refuse = {QStringLiteral("Speak")};
    frmSpeak& w = open();
    w.txtText->setText(QStringLiteral("x"));
    QTest::keyClick(w.txtText, Qt::Key_Return);
    EXPECT_EQ(log, QStringList{"Show"});
    EXPECT_EQ(w.txtText->text(), QStringLiteral("x"));
}

} // namespace
