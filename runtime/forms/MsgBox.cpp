/*
 * Shows a message box and returns the button chosen, or lets an installed hook answer in its
 * place. show() packs its arguments into a Box; without a hook it maps the button set and icon to
 * QMessageBox's values, runs the dialog modally and maps the clicked button back with answerFor().
 * The hook is one setting shared by the whole process and is not locked.
 */
#include "runtime/forms/MsgBox.h"
#include <QMessageBox>
#include <QPushButton>

namespace nb {

namespace {
MsgBox::Hook& currentHook()
{
    static MsgBox::Hook hook;
    return hook;
}

// first, second and third are the buttons the default-button flags refer to; NoButton fills the
// places a smaller set leaves free.
struct ButtonSet {
    QMessageBox::StandardButtons buttons;
    QMessageBox::StandardButton first, second, third;
};

ButtonSet buttonsFor(int set)
{
    using B = QMessageBox;
    switch (set) {
    case MsgBox::OkCancel: return {B::Ok | B::Cancel, B::Ok, B::Cancel, B::NoButton};
    case MsgBox::AbortRetryIgnore: return {B::Abort | B::Retry | B::Ignore, B::Abort, B::Retry, B::Ignore};
    case MsgBox::YesNoCancel: return {B::Yes | B::No | B::Cancel, B::Yes, B::No, B::Cancel};
    case MsgBox::YesNo: return {B::Yes | B::No, B::Yes, B::No, B::NoButton};
    case MsgBox::RetryCancel: return {B::Retry | B::Cancel, B::Retry, B::Cancel, B::NoButton};
    default: return {B::Ok, B::Ok, B::NoButton, B::NoButton};
    }
}

int answerFor(int standardButton)
{
    switch (standardButton) {
    case QMessageBox::Ok: return MsgBox::Ok;
    case QMessageBox::Cancel: return MsgBox::Cancel;
    case QMessageBox::Abort: return MsgBox::Abort;
    case QMessageBox::Retry: return MsgBox::Retry;
    case QMessageBox::Ignore: return MsgBox::Ignore;
    case QMessageBox::Yes: return MsgBox::Yes;
    case QMessageBox::No: return MsgBox::No;
    default: return MsgBox::Cancel;
    }
}

QMessageBox::Icon iconFor(int icon)
{
    switch (icon) {
    case MsgBox::Critical: return QMessageBox::Critical;
    case MsgBox::Question: return QMessageBox::Question;
    case MsgBox::Exclamation: return QMessageBox::Warning;
    case MsgBox::Information: return QMessageBox::Information;
    default: return QMessageBox::NoIcon;
    }
}
} // namespace

MsgBox::Hook MsgBox::setHook(Hook hook)
{
    // The move leaves the old object's content unspecified, so the next line has to assign it; an
    // empty hook brings the dialog back.
    Hook previous = std::move(currentHook());
    currentHook() = std::move(hook);
    return previous;
}

int MsgBox::show(const QString& prompt, int buttons, const QString& title, QWidget* parent)
{
    Box box{prompt, buttons, title.isEmpty() ? DefaultTitle : title};
    // The hook's number is returned as it is, without passing through answerFor().
    if (currentHook())
        return currentHook()(box);

    const ButtonSet set = buttonsFor(box.buttonSet());
    QMessageBox mb(iconFor(box.icon()), box.title, prompt, set.buttons, parent);
    QMessageBox::StandardButton def = set.first;
    // A flag counts only if the set has such a button: DefaultButton3 on OkCancel finds NoButton
    // and goes on to the next test, with first as the last resort.
    if ((buttons & DefaultButton3) && set.third != QMessageBox::NoButton)
        def = set.third;
    else if ((buttons & DefaultButton2) && set.second != QMessageBox::NoButton)
        def = set.second;
    mb.setDefaultButton(def);
    mb.exec();
    QAbstractButton* clicked = mb.clickedButton();
    if (!clicked) // closed without a button: the escape button's answer
        return answerFor(set.buttons.testFlag(QMessageBox::Cancel) ? QMessageBox::Cancel : set.first);
    return answerFor(mb.standardButton(clicked));
}

} // namespace nb
