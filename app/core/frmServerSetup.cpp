/*
 * Shows one mail account in a modal dialog and writes it back to the settings window's account
 * list. The constructor builds the boxes and buttons inside a frame, and OK does the storing: an
 * enabled description box means a new account is appended, a disabled one means the selected
 * account is overwritten. List and combo box are matched by position, so both change together and
 * in the same order. The list is changed first, then the row is selected again, then the whole
 * list is saved, and the dialog closes last.
 */
#include "app/core/frmServerSetup.h"
#include "runtime/forms/Accessibility.h"

#include "runtime/forms/TwipsGeometry.h"
#include "app/core/ProgramState.h"
#include "app/core/frmMain.h"
#include "app/core/modReg.h"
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

// Changes just the palette's Base role, which a line edit uses as its background. A colour value
// that does not translate leaves the widget as it was.
void colour(QWidget* w, uint32_t ole)
{
    if (const auto c = nb::OleColor::translate(ole, w->palette())) {
        QPalette p = w->palette();
        p.setColor(QPalette::Base, *c);
        w->setPalette(p);
    }
}

} // namespace

frmServerSetup::frmServerSetup(frmMain& owner)
    : QDialog(&owner)
    , m_main(owner)
{
    setObjectName(QStringLiteral("frmServerSetup"));
    setWindowTitle(QStringLiteral("Setup POP3-Server"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                   Qt::MSWindowsFixedSizeDialogHint);
    setModal(true);
    setFont(owner.font());
    setFixedSize(nb::Twips::toPixelsX(4620), nb::Twips::toPixelsY(2820));

    Glimmet1 = std::make_unique<GlimmetPanel>(this, QStringLiteral("Glimmet1"),
                                              QStringLiteral(":/nimbrelle/forms/frmServerSetup.Glimmet1.bag"));
    nb::placeTwips(Glimmet1->widget(), 120, 60, 4380, 2640);
    QWidget* fra = Glimmet1->widget();

    // Makes one label and box pair and returns the box. The label sits 30 twips lower than its box
    // so that the texts line up: for "Username" at 1050 the label starts at 1080. Positions count
    // from the frame, the parent of both, not from the dialog.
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
    txtDescription = row(QStringLiteral("Description"), QStringLiteral("Description :"), 330);
    txtPOP3Server = row(QStringLiteral("POP3Server"), QStringLiteral("POP3-Server :"), 690);
    txtUsername = row(QStringLiteral("Username"), QStringLiteral("Username :"), 1050);
    txtPassword = row(QStringLiteral("Password"), QStringLiteral("Password :"), 1410);
    txtPassword->setEchoMode(QLineEdit::Password);
    // Character 42 is the asterisk, which replaces the style's own masking character.
    txtPassword->setStyleSheet(QStringLiteral("lineedit-password-character: 42;"));
    colour(txtDescription, 0x00C0FFFF);
    for (QLineEdit* e : {txtPOP3Server, txtUsername, txtPassword})
        colour(e, frmMain::EditColour);

    chkInclude = new QCheckBox(QStringLiteral("Include in CheckMail"), fra);
    chkInclude->setObjectName(QStringLiteral("chkInclude"));
    nb::placeTwips(chkInclude, 1560, 1800, 2640, 255);

    cmdOK = new QPushButton(QStringLiteral("&Ok"), fra);
    cmdOK->setObjectName(QStringLiteral("cmdOK"));
    nb::placeTwips(cmdOK, 1560, 2160, 1200, 345);
    cmdCancel = new QPushButton(QStringLiteral("&Cancel"), fra);
    cmdCancel->setObjectName(QStringLiteral("cmdCancel"));
    nb::placeTwips(cmdCancel, 3000, 2160, 1200, 345);
    // Neither button answers Enter.
    for (QPushButton* b : {cmdOK, cmdCancel}) {
        // Push buttons inside a QDialog are auto-default from the start, so this has to be
        // switched off by hand.
        b->setAutoDefault(false);
        b->setDefault(false);
    }

    // The frame's bold caption font is its own, not its controls'.
    QFont own = font();
    own.setWeight(font().weight()); // explicit, so the frame's bold is not inherited
    own.setItalic(font().italic());
    // Must come after the last control is created: the search finds just the children that exist
    // now, and one added later would inherit the frame's bold.
    for (QWidget* w : fra->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        w->setFont(own);

    setTabOrder(txtDescription, txtPOP3Server);
    setTabOrder(txtPOP3Server, txtUsername);
    setTabOrder(txtUsername, txtPassword);
    setTabOrder(txtPassword, chkInclude);
    setTabOrder(chkInclude, cmdOK);
    setTabOrder(cmdOK, cmdCancel);

    for (QLineEdit* e : {txtDescription, txtPOP3Server, txtUsername, txtPassword})
        e->installEventFilter(this);
    connect(cmdOK, &QPushButton::clicked, this, [this] { cmdOK_Click(); });
    connect(cmdCancel, &QPushButton::clicked, this, [this] { cmdCancel_Click(); });
}

frmServerSetup::~frmServerSetup() = default;

void frmServerSetup::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    if (QScreen* s = screen())
        move(s->availableGeometry().center() - rect().center());
}

// QDialog would reject on Escape and press a default button on Enter. Both keys end here,
// accepted, so that they do not travel on to a parent either; other keys keep their usual
// handling.
void frmServerSetup::keyPressEvent(QKeyEvent* event)
{
    // Escape and Enter press no button here.
    if (event->key() == Qt::Key_Escape || event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

bool frmServerSetup::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::FocusIn) {
        // Selects the whole text when a box gets the focus. The call is queued because a mouse
        // click gives the focus first and then places the cursor, which would clear a selection
        // made at once.
        if (auto* e = qobject_cast<QLineEdit*>(watched))
            QMetaObject::invokeMethod(e, &QLineEdit::selectAll, Qt::QueuedConnection);
    }
    return QDialog::eventFilter(watched, event);
}

void frmServerSetup::cmdOK_Click()
{
    // One empty box is enough to stop here with the dialog still open and nothing stored. The
    // focus goes to the server box whichever box was empty.
    if (txtDescription->text().isEmpty() || txtPOP3Server->text().isEmpty() || txtUsername->text().isEmpty() ||
        txtPassword->text().isEmpty()) {
        nb::MsgBox::show(QStringLiteral("Missing data!"), nb::MsgBox::Exclamation, QStringLiteral("ERROR"), this);
        txtPOP3Server->setFocus(Qt::OtherFocusReason);
        return;
    }
    ProgramState& state = m_main.State;
    QComboBox* combo = m_main.cmbServerList;
    try {
        if (txtDescription->isEnabled()) {
            SList a;
            a.Description = txtDescription->text();
            a.Server = txtPOP3Server->text();
            a.Username = txtUsername->text();
            a.Password = txtPassword->text();
            a.Include = chkInclude->isChecked() ? 1 : 0;
            // The entry joins the list before its row is selected, so a handler that runs on the
            // selection already finds it.
            state.ServerList.Add(a);
            {
                // Selecting the new last entry below runs the handler once.
                const QSignalBlocker quiet(combo);
                combo->addItem(a.Description);
                // Adding to an empty combo box makes row 0 current by itself. For the first
                // account the selection below would then be 0 again, no change and no signal;
                // going back to -1 first makes it a real change.
                combo->setCurrentIndex(-1);
            }
            combo->setCurrentIndex(combo->count() - 1);
        } else {
            const int p = combo->currentIndex();
            // The combo box counts from 0 and the list from 1, so row 0 edits ServerList(1). The
            // reference writes straight into the list, and the description keeps its old value.
            SList& a = state.ServerList(p + 1);
            a.Server = txtPOP3Server->text();
            a.Username = txtUsername->text();
            a.Password = txtPassword->text();
            a.Include = chkInclude->isChecked() ? 1 : 0;
            {
                const QSignalBlocker quiet(combo);
                // Selecting the row that is already current signals nothing. Leaving it silently
                // and returning to it makes the handler run once, after the account has its new
                // values.
                combo->setCurrentIndex(-1);
            }
            combo->setCurrentIndex(p);
        }
        // The account stays in the list for this run (the save at exit tries
        // again); the user learns that it is not on disk yet.
        if (!modReg::SaveServerList(state))
            nb::MsgBox::show(modReg::NotSavedMessage, nb::MsgBox::Exclamation, QStringLiteral("ERROR"), this);
    } catch (const std::exception&) {
        // The dialog closes without the save; what changed stays changed.
    }
    // Also reached after a failed save or an exception, so an accepted result does not prove that
    // the account is on disk.
    accept();
}

// Needs no undo, since the list is not touched before OK.
void frmServerSetup::cmdCancel_Click()
{
    reject();
}
