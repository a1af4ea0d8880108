#include "app/character/SpeakWindow.h"

#include "runtime/forms/IgnoreErrors.h"
#include "runtime/forms/TwipsGeometry.h"
#include "app/character/CharacterWindowHost.h"
#include "app/windows/WindowPlacement.h"
#include "app/windows/HostedPanel.h"
#include "app/program/ProgramState.h"
#include "platform/agent/AgentCharacter.h"
#include "runtime/values/OleColor.h"
#include "runtime/values/Twips.h"

#include <QKeyEvent>
#include <QLineEdit>

void initCharacterForms()
{
    // The static variable makes the registration run once, however many windows call this.
    // Resources linked in from a static library need it, or their paths may not be found.
    static const bool done = [] {
        Q_INIT_RESOURCE(nb_forms_character);
        return true;
    }();
    (void)done;
}

using nb::attempt;

SpeakWindow::SpeakWindow(CharacterWindowHost& host)
    : QDialog(nullptr, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                           Qt::MSWindowsFixedSizeDialogHint)
    , m_host(host)
{
    initCharacterForms();
    setObjectName(QStringLiteral("SpeakWindow"));
    setWindowTitle(QStringLiteral("Let Character Speak"));
    setFixedSize(nb::Twips::toPixelsX(5910), nb::Twips::toPixelsY(825));

    framePanel = std::make_unique<HostedPanel>(this, QStringLiteral("framePanel"),
                                              QStringLiteral(":/nimbrelle/forms/SpeakWindow.frame.bag"));
    nb::placeTwips(framePanel->widget(), 60, 60, 5790, 675);
    textEdit = new QLineEdit(framePanel->widget());
    textEdit->setObjectName(QStringLiteral("textEdit"));
    // Its label is the frame's caption.
    textEdit->setAccessibleName(QStringLiteral("Text That Character Must Speak"));
    nb::placeTwips(textEdit, 120, 270, 5550, 285);
    // The frame's bold caption font is its own, not the text box's.
    QFont own = font();
    own.setWeight(font().weight());
    own.setItalic(font().italic());
    textEdit->setFont(own);
    if (const auto c = nb::OleColor::translate(0x00C0E0FF, textEdit->palette())) {
        QPalette p = textEdit->palette();
        p.setColor(QPalette::Base, *c);
        textEdit->setPalette(p);
    }
    // Below the visible client area, and hidden: a screen reader must not
    // find a second text box outside the dialog. Tab in the text box does
    // what the focus reaching it would do (eventFilter).
    focusTrap = new QLineEdit(QStringLiteral("dummy"), this);
    focusTrap->setObjectName(QStringLiteral("focusTrap"));
    nb::placeTwips(focusTrap, 120, 1200, 1000, 285);
    focusTrap->hide();
    textEdit->installEventFilter(this);
    focusTrap->installEventFilter(this);

    onLoad();
}

SpeakWindow::~SpeakWindow() = default;

void SpeakWindow::onLoad()
{
    setModal(true);
}

void SpeakWindow::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    WindowPlacement::centreOnScreen(this);
    textEdit->setFocus();
}

void SpeakWindow::onTextEditFocusIn()
{
    // Queued, because a mouse press that brings the focus is handled after the focus event and
    // would clear a selection made now.
    QMetaObject::invokeMethod(textEdit, &QLineEdit::selectAll, Qt::QueuedConnection);
}

void SpeakWindow::onFocusTrapFocusIn()
{
    textEdit->setFocus();
}

void SpeakWindow::onTextEditEntered()
{
    ProgramState& s = m_host.state();
    nb::AgentCharacter* c = s.CharacterLoaded ? s.Character : nullptr;
    if (c) {
        attempt([&] {
            if (!c->Visible())
                c->Show();
        });
        if (!textEdit->text().isEmpty())
            attempt([&] { c->Speak(textEdit->text()); });
    }
    // The focus stays in the box with the text selected, as after the trap.
    textEdit->setFocus();
    textEdit->selectAll();
}

bool SpeakWindow::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::FocusIn) {
        if (watched == textEdit)
            onTextEditFocusIn();
        else if (watched == focusTrap)
            onFocusTrapFocusIn();
    } else if (watched == textEdit && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            onTextEditEntered();
            return true; // consumed: nothing inserted, no beep
        }
        // The only other stop in the Tab order hands the focus straight back.
        if ((key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab) &&
            !(key->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) {
            onFocusTrapFocusIn();
            onTextEditFocusIn();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void SpeakWindow::keyPressEvent(QKeyEvent* event)
{
    // Escape closes the dialog as its close box does (QDialog rejects).
    QDialog::keyPressEvent(event);
}
