// SpeakWindow: Enter has the character speak the typed text and keeps it
// selected in the text box; nothing else leaves the box.
#include "app/character/SpeakWindow.h"
#include "tests/app/character/extras/CharacterFixture.h"
#include "tests/support/TestSupport.h"

#include <QLineEdit>
#include <QTest>
#include <QTimer>

namespace {

// Types into the dialog's text box and compares `log`, the requests that reached the character
// control, with what the keys should cause. Each test loads the character first. Most then use
// open(), which shows the dialog without blocking; the Escape test goes through ShowSpeak, which
// returns only once the dialog is closed.
class SpeakDialogTest : public CharacterFixture {
protected:
    SpeakWindow& open()
    {
        SpeakWindow& w = windows.Speak();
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
    SpeakWindow& w = open();
    EXPECT_EQ(w.windowTitle(), QStringLiteral("Let Character Speak"));
    QTest::keyClicks(w.textEdit, QStringLiteral("Hello there"));
    QTest::keyClick(w.textEdit, Qt::Key_Return);
    QTest::keyClick(w.textEdit, Qt::Key_Enter);
    // Return and the keypad's Enter each speak the kept text. Show comes once, since the character
    // is already visible at the second key.
    EXPECT_EQ(log, (QStringList{"Show", "Speak Hello there", "Speak Hello there"}));
    EXPECT_EQ(w.textEdit->text(), QStringLiteral("Hello there"));
    settle();
    EXPECT_EQ(w.textEdit->selectedText(), QStringLiteral("Hello there"));
    // Qt reports no focus widget while the application has no active window.
    if (w.isActiveWindow()) {
        EXPECT_EQ(QApplication::focusWidget(), w.textEdit);
    }
    // Typing replaces the selected text.
    QTest::keyClicks(w.textEdit, QStringLiteral("Bye"));
    EXPECT_EQ(w.textEdit->text(), QStringLiteral("Bye"));
    w.grab().save(nbtest::outputDir(QStringLiteral("character")) + QStringLiteral("/SpeakWindow.png"));
}

TEST_F(SpeakDialogTest, EnterOnAnEmptyBoxOnlyShowsTheCharacter)
{
    loadCharacter();
    SpeakWindow& w = open();
    QTest::keyClick(w.textEdit, Qt::Key_Return);
    // An empty text causes no Speak request, unlike the quote timer, which does speak an empty
    // quote.
    EXPECT_EQ(log, QStringList{"Show"});
    EXPECT_TRUE(w.textEdit->text().isEmpty());
}

TEST_F(SpeakDialogTest, TabKeepsTheFocusInTheBoxWithTheTextSelected)
{
    loadCharacter();
    genie()->visible = true;
    SpeakWindow& w = open();
    if (!w.isActiveWindow())
        GTEST_SKIP() << "no active window on this platform";
    // The second box that only hands the focus back is hidden: no screen
    // reader finds it outside the dialog.
    EXPECT_FALSE(w.focusTrap->isVisible());
    for (const Qt::Key key : {Qt::Key_Tab, Qt::Key_Backtab}) {
        // setText clears the selection, so the selected text found below must come from handling
        // the key.
        w.textEdit->setText(QStringLiteral("typed"));
        QTest::keyClick(w.textEdit, key);
        settle();
        EXPECT_EQ(QApplication::focusWidget(), w.textEdit);
        EXPECT_EQ(w.textEdit->selectedText(), QStringLiteral("typed"));
        EXPECT_EQ(w.textEdit->text(), QStringLiteral("typed"));
    }
}

TEST_F(SpeakDialogTest, EscapeClosesAndUnloadsLikeTheCloseBox)
{
    loadCharacter();
    bool closed = false;
    // Queued before ShowSpeak because that call blocks; the timer then fires inside the dialog's
    // own event loop. A failed ASSERT leaves only this lambda, and `closed` stays false.
    QTimer::singleShot(0, [&] {
        SpeakWindow* w = windows.speakIfLoaded();
        ASSERT_NE(w, nullptr);
        ASSERT_TRUE(w->isVisible());
        QTest::keyClicks(w->textEdit, QStringLiteral("typed"));
        QTest::keyClick(w->textEdit, Qt::Key_Escape);
        closed = !w->isVisible();
        if (w->isVisible())
            w->reject(); // never leave a modal dialog behind
    });
    windows.ShowSpeak();
    EXPECT_TRUE(closed);
    EXPECT_EQ(windows.speakIfLoaded(), nullptr) << "unloaded, not only hidden";
    // The typed text is dropped: closing sends neither Speak nor Show.
    EXPECT_TRUE(log.isEmpty()) << log.join(',').toStdString();
}

TEST_F(SpeakDialogTest, RefusedSpeechLeavesTheDialogWorking)
{
    loadCharacter();
    agent()->refuse = {QStringLiteral("Speak")};
    SpeakWindow& w = open();
    w.textEdit->setText(QStringLiteral("x"));
    QTest::keyClick(w.textEdit, Qt::Key_Return);
    // The refused Speak leaves no entry, while the Show before it went through.
    EXPECT_EQ(log, QStringList{"Show"});
    EXPECT_EQ(w.textEdit->text(), QStringLiteral("x"));
}

} // namespace
