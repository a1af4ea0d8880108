#pragma once
#include <QAccessible>
#include <QString>

class QLabel;
class QWidget;

namespace nb {

// Puts the program's own accessible interfaces in place of Qt's where Qt's
// mislead a screen reader: combo boxes named after their label (Qt names
// them after the chosen entry on Linux, and lists a closed or hidden combo
// box's entries as showing), tab bars whose current tab is marked focused
// only while the tab bar has the focus, read-only fields that also give
// their value, decorative pictures that are left out. Called before the
// first window is made; the functions below call it too.
void installAccessibleInterfaces();

// A picture that only decorates: screen readers skip it.
void markDecorative(QWidget* widget);

// Gives a plain widget the role screen readers should hear for it. Qt reports
// every widget without an interface of its own as a "filler": a top-level
// QWidget window would not be read as a window, a framed area not as a
// group. Set before the widget is first shown (Qt keeps an interface once
// made); only for widgets whose class adds no accessible interface of its own.
void setAccessibleRole(QWidget* widget, QAccessible::Role role);

// Tells screen readers about a text that appeared in `source` without the
// focus moving there (a live region): the widget's accessible name becomes
// the text and the change is announced.
void announceText(QWidget* source, const QString& text);

// Names `field` after the label beside it, as a screen reader reads it: the
// label becomes the field's buddy (its mnemonic moves the focus there) and
// its text without the trailing colon and the '&' marks is the field's
// accessible name. `description` adds what the label does not say (a unit).
// A QLabel field is read as a read-only text field: its caption as its name,
// its text as its value.
void nameByLabel(QLabel* label, QWidget* field, const QString& description = QString());

// The label's text as a name: no '&' marks, no trailing " :".
QString labelName(const QString& text);

} // namespace nb
