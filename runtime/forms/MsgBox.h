#pragma once
#include <QString>
#include <functional>

class QWidget;

namespace nb {

// Modal message boxes with the classic button and icon codes and answers.
// A box without a title of its own carries "Nimbrelle".
//
// Tests: install a hook with MsgBox::setHook (or use MsgBoxInterceptor) and no
// box is ever shown; the hook receives the box and returns the answer, e.g.
// MsgBox::Ok. Without a hook the box is a real modal QMessageBox.
class MsgBox {
public:
    // Buttons (add one icon).
    static constexpr int OkOnly = 0;
    static constexpr int OkCancel = 1;
    static constexpr int AbortRetryIgnore = 2;
    static constexpr int YesNoCancel = 3;
    static constexpr int YesNo = 4;
    static constexpr int RetryCancel = 5;
    // Icons.
    static constexpr int Critical = 16;
    static constexpr int Question = 32;
    static constexpr int Exclamation = 48;
    static constexpr int Information = 64;
    // Default button.
    static constexpr int DefaultButton2 = 256;
    static constexpr int DefaultButton3 = 512;

    // Answers.
    static constexpr int Ok = 1;
    static constexpr int Cancel = 2;
    static constexpr int Abort = 3;
    static constexpr int Retry = 4;
    static constexpr int Ignore = 5;
    static constexpr int Yes = 6;
    static constexpr int No = 7;

    static inline const QString DefaultTitle = QStringLiteral("Nimbrelle");

    struct Box {
        QString prompt;
        int buttons = OkOnly; // buttons + icon + default button, as passed
        QString title;        // as shown: the default title when none was given
        int buttonSet() const { return buttons & 0x0F; }
        int icon() const { return buttons & 0x70; }
    };
    using Hook = std::function<int(const Box&)>;

    // Shows the box and returns the button the user chose. Closing the box
    // without a button gives Cancel where there is one, else the only button.
    static int show(const QString& prompt, int buttons = OkOnly, const QString& title = {},
                    QWidget* parent = nullptr);

    // Replaces the real box (tests). Returns the previous hook; pass {} to restore.
    static Hook setHook(Hook hook);
};

} // namespace nb
