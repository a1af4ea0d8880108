/*
 * Exercises message boxes by two routes: an interceptor object that answers in place of a real box
 * and records the calls, and a real modal QMessageBox driven from a timer. MsgBox::show blocks
 * while a real box is up, so the code that presses a button has to be scheduled before the call.
 * In that route a BoxSeen is filled from the timer callback and read once show has returned.
 */
#include "runtime/forms/MsgBox.h"
#include "runtime/forms/MsgBoxInterceptor.h"
#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

using nb::MsgBox;

TEST(MsgBoxHook, RecordsTheBoxAndGivesTheChosenAnswer)
{
    // The chosen answer comes back for as long as this object lives, even for the second box
    // below, whose flags ask for no No button.
    nb::MsgBoxInterceptor boxes(MsgBox::No);
    EXPECT_EQ(MsgBox::show(QStringLiteral("Quit?"), MsgBox::YesNo | MsgBox::Question, QStringLiteral("Warning")),
              MsgBox::No);
    EXPECT_EQ(MsgBox::show(QStringLiteral("Missing data!"), MsgBox::Exclamation), MsgBox::No);
    ASSERT_EQ(boxes.count(), 2);
    EXPECT_EQ(boxes.boxes()[0].title, QStringLiteral("Warning"));
    // One flags value carries both buttons and icon; YesNo | Question has to split back into its
    // two halves.
    EXPECT_EQ(boxes.boxes()[0].buttonSet(), MsgBox::YesNo);
    EXPECT_EQ(boxes.boxes()[0].icon(), MsgBox::Question);
    EXPECT_EQ(boxes.last().prompt, QStringLiteral("Missing data!"));
    EXPECT_EQ(boxes.last().title, QStringLiteral("Nimbrelle")); // no title of its own
    EXPECT_EQ(boxes.last().icon(), MsgBox::Exclamation);
}

TEST(MsgBoxHook, NestedInterceptorsRestoreTheOuterOne)
{
    nb::MsgBoxInterceptor outer;
    {
        // The answer is worked out per box here. Both boxes go to the inner interceptor alone,
        // which is why the outer count is 1 at the end and not 3.
        nb::MsgBoxInterceptor inner([](const MsgBox::Box& b) { return b.prompt == "a" ? MsgBox::Yes : MsgBox::No; });
        EXPECT_EQ(MsgBox::show(QStringLiteral("a"), MsgBox::YesNo), MsgBox::Yes);
        EXPECT_EQ(MsgBox::show(QStringLiteral("b"), MsgBox::YesNo), MsgBox::No);
        EXPECT_EQ(inner.count(), 2);
    }
    EXPECT_EQ(MsgBox::show(QStringLiteral("c")), MsgBox::Ok);
    ASSERT_EQ(outer.count(), 1);
    EXPECT_EQ(outer.last().prompt, QStringLiteral("c"));
}

namespace {
// Acts on the real modal box as soon as it is up; records what it showed.
struct BoxSeen {
    QString title, text;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QStringList buttons;
    QString defaultButton;
};

// Polls every 10 ms, since nothing can run after show until the box closes. The act function is
// copied into the callback, but seen is held by reference and must outlive the timer.
void whenBoxShows(BoxSeen& seen, const std::function<void(QMessageBox*)>& act)
{
    auto* poll = new QTimer;
    QObject::connect(poll, &QTimer::timeout, poll, [poll, &seen, act] {
        auto* mb = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!mb || !mb->isVisible())
            return;
        // Stopped before act runs, so the box is handled once. The timer is deleted later because
        // its own signal is still being delivered.
        poll->stop();
        poll->deleteLater();
        seen.title = mb->windowTitle();
        seen.text = mb->text();
        seen.icon = mb->icon();
        for (QAbstractButton* b : mb->buttons())
            seen.buttons << b->text().remove(u'&');
        // Button order depends on the platform style, so the texts are sorted, and the mnemonic
        // '&' is dropped above, to compare with a fixed list.
        seen.buttons.sort();
        if (mb->defaultButton())
            seen.defaultButton = mb->defaultButton()->text().remove(u'&');
        // Last, because act may close the box and its state has to be read before that.
        act(mb);
    });
    poll->start(10);
}
} // namespace

TEST(MsgBoxReal, ShowsTitleIconButtonsAndReturnsTheClickedButton)
{
    BoxSeen seen;
    whenBoxShows(seen, [](QMessageBox* mb) { mb->button(QMessageBox::No)->click(); });
    // DefaultButton2 means the second of Yes, No, Cancel, hence the "No" expected as default
    // below.
    const int answer = MsgBox::show(QStringLiteral("Another instance of Nimbrelle is already running!"),
                                    MsgBox::YesNoCancel | MsgBox::Exclamation | MsgBox::DefaultButton2,
                                    QStringLiteral("Warning"));
    EXPECT_EQ(answer, MsgBox::No);
    EXPECT_EQ(seen.title, QStringLiteral("Warning"));
    EXPECT_EQ(seen.text, QStringLiteral("Another instance of Nimbrelle is already running!"));
    EXPECT_EQ(seen.icon, QMessageBox::Warning);
    EXPECT_EQ(seen.buttons, QStringList({"Cancel", "No", "Yes"}));
    EXPECT_EQ(seen.defaultButton, QStringLiteral("No"));
}

struct EscapeCase {
    int buttons;
    int answer;
};
class MsgBoxEscape : public ::testing::TestWithParam<EscapeCase> {};

TEST_P(MsgBoxEscape, EscapeGivesCancelOrTheOnlyButton)
{
    BoxSeen seen;
    whenBoxShows(seen, [](QMessageBox* mb) { QTest::keyClick(mb, Qt::Key_Escape); });
    // With OkOnly, Escape gives Ok, the single button; the other rows have a Cancel button and
    // give Cancel.
    EXPECT_EQ(MsgBox::show(QStringLiteral("x"), GetParam().buttons | MsgBox::Information), GetParam().answer);
    EXPECT_EQ(seen.title, QStringLiteral("Nimbrelle"));
    EXPECT_EQ(seen.icon, QMessageBox::Information);
}

INSTANTIATE_TEST_SUITE_P(Table, MsgBoxEscape, ::testing::Values(
    EscapeCase{MsgBox::OkOnly, MsgBox::Ok}, EscapeCase{MsgBox::OkCancel, MsgBox::Cancel},
    EscapeCase{MsgBox::YesNoCancel, MsgBox::Cancel}, EscapeCase{MsgBox::RetryCancel, MsgBox::Cancel}));
