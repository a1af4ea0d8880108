/*
 * Runs a small modal dialog in which Enter makes the loaded character speak the typed text. An
 * event filter on the two line edits drives it: focus reaching txtText selects its text, focus
 * reaching txtDummy goes straight back to txtText, and Enter calls txtText_Enter. The character is
 * looked up in ProgramState at every Enter and not kept, so the dialog follows a character that is
 * loaded or unloaded meanwhile.
 */
#include "app/character/frmSpeak.h"

#include "runtime/forms/IgnoreErrors.h"
#include "runtime/forms/TwipsGeometry.h"
#include "app/character/CharacterForms.h"
#include "app/core/FormPlacement.h"
#include "app/core/GlimmetPanel.h"
#include "app/core/ProgramState.h"
#include "platform/agent/AgentCharacter.h"
#include "runtime/values/OleColor.h"
#include "runtime/values/Twips.h"

#include <QKeyEvent>
#include <QLineEdit>

// The static initialiser registers the resources once, whichever dialog is built first.
// Q_INIT_RESOURCE cannot be used inside a namespace, so this stays a global function.
void initCharacterForms()
{
    static const bool done = [] {
        Q_INIT_RESOURCE(nb_forms_character);
        return true;
    }();
    (void)done;
}

using nb::attempt;

frmSpeak::frmSpeak(CharacterForms& forms)
    : QDialog(nullptr, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                           Qt::MSWindowsFixedSizeDialogHint)
    , m_forms(forms)
{
    initCharacterForms();
    setObjectName(QStringLiteral("frmSpeak"));
    setWindowTitle(QStringLiteral("Let Character Speak"));
    setFixedSize(nb::Twips::toPixelsX(5910), nb::Twips::toPixelsY(825));

    Glimmet1 = std::make_unique<GlimmetPanel>(this, QStringLiteral("Glimmet1"),
                                              QStringLiteral(":/nimbrelle/forms/frmSpeak.Glimmet1.bag"));
    nb::placeTwips(Glimmet1->widget(), 60, 60, 5790, 675);
    txtText = new QLineEdit(Glimmet1->widget());
    txtText->setObjectName(QStringLiteral("txtText"));
    // Its label is the frame's caption.
    txtText->setAccessibleName(QStringLiteral("Text That Character Must Speak"));
    nb::placeTwips(txtText, 120, 270, 5550, 285);
    // The frame's bold caption font is its own, not the text box's.
    QFont own = font();
    // Makes weight and slant explicit in the font, so they are not inherited from the frame.
    own.setWeight(font().weight());
    own.setItalic(font().italic());
    txtText->setFont(own);
    if (const auto c = nb::OleColor::translate(0x00C0E0FF, txtText->palette())) {
        QPalette p = txtText->palette();
        p.setColor(QPalette::Base, *c);
        txtText->setPalette(p);
    }
    // Below the visible client area: it only hands the focus back.
    txtDummy = new QLineEdit(QStringLiteral("dummy"), this);
    txtDummy->setObjectName(QStringLiteral("txtDummy"));
    txtDummy->setAccessibleName(QStringLiteral("Text That Character Must Speak"));
    // The window is 825 twips high, so a top edge of 1200 is out of sight. Hiding the box instead
    // would not work, because Qt gives no focus to a hidden widget.
    nb::placeTwips(txtDummy, 120, 1200, 1000, 285);
    // Tab in txtText goes to txtDummy and from there back, which selects the text again.
    setTabOrder(txtText, txtDummy);
    txtText->installEventFilter(this);
    txtDummy->installEventFilter(this);

    Form_Load();
}

frmSpeak::~frmSpeak() = default;

void frmSpeak::Form_Load()
{
    setModal(true);
}

void frmSpeak::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    FormPlacement::centreOnScreen(this);
    txtText->setFocus();
}

void frmSpeak::txtText_GotFocus()
{
    // Queued so that it runs after the event that brought the focus. With a mouse click, the press
    // handled next would set the cursor and clear a selection made at once.
    QMetaObject::invokeMethod(txtText, &QLineEdit::selectAll, Qt::QueuedConnection);
}

void frmSpeak::txtDummy_GotFocus()
{
    txtText->setFocus();
}

void frmSpeak::txtText_Enter()
{
    ProgramState& s = m_forms.State;
    // Without a loaded character nothing is shown or spoken, but the text is still selected again
    // below.
    nb::AgentCharacter* c = s.CharacterLoaded ? s.Character : nullptr;
    if (c) {
        attempt([&] {
            if (!c->Visible())
                c->Show();
        });
        // An empty box still brings up a hidden character; only Speak is skipped.
        if (!txtText->text().isEmpty())
            attempt([&] { c->Speak(txtText->text()); });
    }
    // Sends the focus on a round trip: txtDummy hands it back, and its return to txtText queues
    // the selection.
    txtDummy->setFocus();
    // Also when the window is not active and no focus change arrives.
    txtText->setFocus();
    txtText->selectAll();
}

bool frmSpeak::eventFilter(QObject* watched, QEvent* event)
{
    // Focus events are only observed here. They go on to the line edit, which needs them for its
    // own cursor handling.
    if (event->type() == QEvent::FocusIn) {
        if (watched == txtText)
            txtText_GotFocus();
        else if (watched == txtDummy)
            txtDummy_GotFocus();
    } else if (watched == txtText && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        // Qt reports the main Enter key as Key_Return and the one on the keypad as Key_Enter.
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            txtText_Enter();
            return true; // consumed: nothing inserted, no beep
        }
    }
    return QDialog::eventFilter(watched, event);
}

void frmSpeak::keyPressEvent(QKeyEvent* event)
{
    // Without buttons Escape closes nothing; the close box does.
    if (event->key() == Qt::Key_Escape) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}
