/*
 * Builds the modal form for one mail account and writes what the user typed into the shared
 * account list. The constructor lays out four text rows, a check box and two buttons inside a
 * hosted panel; mouse clicks and the Enter and Escape keys all end in the same two button
 * handlers. OK checks the fields, adds or changes an account, re-selects its entry in the caller's
 * combo box so that the box reports a change, then saves and closes. The enabled state of the
 * description box decides between adding and changing, so it must be set before the dialog is
 * used.
 */
#include "app/windows/AccountDialog.h"
#include "runtime/forms/Accessibility.h"

#include "runtime/forms/TwipsGeometry.h"
#include "app/program/ProgramState.h"
#include "app/windows/FieldColours.h"
#include "app/settings/ProgramSettings.h"
#include "runtime/forms/MsgBox.h"
#include "runtime/values/OleColor.h"
#include "runtime/values/Twips.h"

#include <QCheckBox>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>

namespace {

// Sets the field's background (the Base role). When the value translates to no colour, the widget
// keeps the palette it had.
void colour(QWidget* w, uint32_t ole)
{
    if (const auto c = nb::OleColor::translate(ole, w->palette())) {
        QPalette p = w->palette();
        p.setColor(QPalette::Base, *c);
        w->setPalette(p);
    }
}

} // namespace

// Only references to the state and the combo box are kept, so both must outlive the dialog.
AccountDialog::AccountDialog(QWidget& owner, ProgramState& state, QComboBox& accountBox)
    : QDialog(&owner)
    , m_state(state)
    , m_accountBox(accountBox)
{
    setObjectName(QStringLiteral("AccountDialog"));
    setWindowTitle(QStringLiteral("Setup POP3-Server"));
    // CustomizeWindowHint drops the default title bar buttons, so only the title and the close box
    // named here are asked for.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                   Qt::MSWindowsFixedSizeDialogHint);
    setModal(true);
    setFont(owner.font());
    setFixedSize(nb::Twips::toPixelsX(4620), nb::Twips::toPixelsY(2820));

    framePanel = std::make_unique<HostedPanel>(this, QStringLiteral("framePanel"),
                                              QStringLiteral(":/nimbrelle/forms/AccountDialog.frame.bag"));
    nb::placeTwips(framePanel->widget(), 120, 60, 4380, 2640);
    QWidget* fra = framePanel->widget();

    // Makes one label and text box pair at a height in twips and returns the box. The label sits
    // 30 twips lower than the box, and callers step by 360: 330, 690, 1050, 1410.
    auto row = [fra](const QString& name, const QString& caption, int top) {
        auto* l = new QLabel(caption, fra);
        l->setObjectName(QStringLiteral("lbl") + name);
        nb::placeTwips(l, 180, top + 30, 1320, 255);
        auto* e = new QLineEdit(fra);
        e->setObjectName(QStringLiteral("txt") + name);
        nb::placeTwips(e, 1560, top, 2640, 285);
        nb::nameByLabel(l, e);
        return e;
    };
    descriptionEdit = row(QStringLiteral("Description"), QStringLiteral("Description :"), 330);
    serverEdit = row(QStringLiteral("POP3Server"), QStringLiteral("POP3-Server :"), 690);
    userNameEdit = row(QStringLiteral("Username"), QStringLiteral("Username :"), 1050);
    passwordEdit = row(QStringLiteral("Password"), QStringLiteral("Password :"), 1410);
    passwordEdit->setEchoMode(QLineEdit::Password);
    // 42 is the character code of the asterisk, shown in place of the style's own password dot.
    passwordEdit->setStyleSheet(QStringLiteral("lineedit-password-character: 42;"));
    // Read as 0x00BBGGRR this is red FF, green FF, blue C0, a pale yellow that sets the
    // description apart from the other three boxes.
    colour(descriptionEdit, 0x00C0FFFF);
    for (QLineEdit* e : {serverEdit, userNameEdit, passwordEdit})
        colour(e, FieldColours::Edit);

    includeBox = new QCheckBox(QStringLiteral("Include in CheckMail"), fra);
    includeBox->setObjectName(QStringLiteral("includeBox"));
    nb::placeTwips(includeBox, 1560, 1800, 2640, 255);

    // Shown for an account whose last log-in had no TLS.
    clearTextLabel = new QLabel(QStringLiteral("Password sent unencrypted"), fra);
    clearTextLabel->setObjectName(QStringLiteral("lblClearText"));
    clearTextLabel->setWordWrap(true);
    clearTextLabel->setToolTip(QStringLiteral("The last check logged in to this server without TLS: the password "
                                              "went over the network unencrypted."));
    // Fills the label column beside the check box and the buttons, from 1800 down to 2505 twips,
    // where OK and Cancel end too.
    nb::placeTwips(clearTextLabel, 180, 1800, 1320, 705);
    clearTextLabel->hide();

    okButton = new QPushButton(QStringLiteral("&Ok"), fra);
    okButton->setObjectName(QStringLiteral("okButton"));
    nb::placeTwips(okButton, 1560, 2160, 1200, 345);
    cancelButton = new QPushButton(QStringLiteral("&Cancel"), fra);
    cancelButton->setObjectName(QStringLiteral("cancelButton"));
    nb::placeTwips(cancelButton, 3000, 2160, 1200, 345);
    // Enter is OK, or Cancel when Cancel has the focus; Escape is Cancel
    // (keyPressEvent). No default-button frame moves between them.
    for (QPushButton* b : {okButton, cancelButton}) {
        // Buttons in a QDialog are auto-default unless told otherwise, and would then take the
        // default frame along with the focus.
        b->setAutoDefault(false);
        b->setDefault(false);
    }

    // The frame's bold caption font is its own, not its controls'.
    QFont own = font();
    own.setWeight(font().weight()); // explicit, so the frame's bold is not inherited
    own.setItalic(font().italic());
    // Has to come after the last control is made, since it reaches just the children that exist by
    // now.
    for (QWidget* w : fra->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        w->setFont(own);

    setTabOrder(descriptionEdit, serverEdit);
    setTabOrder(serverEdit, userNameEdit);
    setTabOrder(userNameEdit, passwordEdit);
    setTabOrder(passwordEdit, includeBox);
    setTabOrder(includeBox, okButton);
    setTabOrder(okButton, cancelButton);

    for (QLineEdit* e : {descriptionEdit, serverEdit, userNameEdit, passwordEdit})
        e->installEventFilter(this);
    connect(okButton, &QPushButton::clicked, this, [this] { onOkButtonClicked(); });
    connect(cancelButton, &QPushButton::clicked, this, [this] { onCancelButtonClicked(); });
}

AccountDialog::~AccountDialog() = default;

// Centres on the part of the screen that task bars leave free, each time the dialog is shown.
void AccountDialog::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    if (QScreen* s = screen())
        move(s->availableGeometry().center() - rect().center());
}

void AccountDialog::keyPressEvent(QKeyEvent* event)
{
    // Enter on the number pad arrives with KeypadModifier set, so that one is masked out; with
    // Ctrl, Alt or Shift held the key goes to QDialog.
    if (event->modifiers() & ~Qt::KeypadModifier) {
        QDialog::keyPressEvent(event);
        return;
    }
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        event->accept();
        (focusWidget() == cancelButton ? cancelButton : okButton)->click();
        return;
    }
    if (event->key() == Qt::Key_Escape) {
        event->accept();
        cancelButton->click();
        return;
    }
    QDialog::keyPressEvent(event);
}

// Selects the whole text when a field gets the focus. The call is queued because a mouse click
// goes on to place the cursor after the focus event, which would undo a selection made at once.
// The event itself is passed on.
bool AccountDialog::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::FocusIn) {
        if (auto* e = qobject_cast<QLineEdit*>(watched))
            QMetaObject::invokeMethod(e, &QLineEdit::selectAll, Qt::QueuedConnection);
    }
    return QDialog::eventFilter(watched, event);
}

void AccountDialog::onOkButtonClicked()
{
    // Only truly empty fields are refused; a single space counts as text. The dialog stays open
    // and nothing has been changed yet.
    if (descriptionEdit->text().isEmpty() || serverEdit->text().isEmpty() || userNameEdit->text().isEmpty() ||
        passwordEdit->text().isEmpty()) {
        nb::MsgBox::show(QStringLiteral("Missing data!"), nb::MsgBox::Exclamation, QStringLiteral("ERROR"), this);
        serverEdit->setFocus(Qt::OtherFocusReason);
        return;
    }
    ProgramState& state = m_state;
    QComboBox* combo = &m_accountBox;
    try {
        if (descriptionEdit->isEnabled()) {
            Account a;
            a.Description = descriptionEdit->text();
            a.Server = serverEdit->text();
            a.Username = userNameEdit->text();
            a.Password = passwordEdit->text();
            a.Include = includeBox->isChecked() ? 1 : 0;
            state.Accounts.Add(a);
            {
                // Selecting the new last entry below runs the handler once.
                const QSignalBlocker quiet(combo);
                combo->addItem(a.Description);
                // The first item added to an empty box is selected by Qt itself. Without this
                // reset, selecting index 0 below would then be no change and send no signal.
                combo->setCurrentIndex(-1);
            }
            combo->setCurrentIndex(combo->count() - 1);
        } else {
            // The box counts from 0 and the account list from 1, so entry 2 is Accounts(3). An
            // entry must be selected here.
            const int p = combo->currentIndex();
            // A reference, so the assignments change the listed account itself. Its description
            // stays, as does the entry's text in the box.
            Account& a = state.Accounts(p + 1);
            a.Server = serverEdit->text();
            a.Username = userNameEdit->text();
            a.Password = passwordEdit->text();
            a.Include = includeBox->isChecked() ? 1 : 0;
            {
                const QSignalBlocker quiet(combo);
                // Selecting p while p is current would signal nothing. Going through -1 with
                // signals blocked makes the next call a real change, so listeners see the new
                // values.
                combo->setCurrentIndex(-1);
            }
            combo->setCurrentIndex(p);
        }
        // The account stays in the list for this run (the save at exit tries
        // again); the user learns that it is not on disk yet.
        if (!ProgramSettings::SaveAccounts(state))
            nb::MsgBox::show(ProgramSettings::NotSavedMessage, nb::MsgBox::Exclamation, QStringLiteral("ERROR"), this);
    } catch (const std::exception&) {
        // The dialog closes without the save; what changed stays changed.
    }
    accept();
}

// Leaves the account list and the combo box untouched, since the fields are copied only on OK.
void AccountDialog::onCancelButtonClicked()
{
    reject();
}
