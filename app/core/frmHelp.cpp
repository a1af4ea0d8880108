/*
 * Builds a fixed-size help dialog that presents five speech and agent components as links. The
 * constructor gets a frame from makeFrame, then stacks two centred text labels and the five links
 * inside it, moving one running y position downwards. The links differ only in text and object
 * name; they share a single target address. The dialog is centred again each time it receives a
 * show event.
 */
#include "app/core/frmHelp.h"

#include "app/core/FormPlacement.h"
#include "app/core/HyperlinkLabel.h"
#include "app/core/ProgramIcons.h"
#include "app/core/ReadmeLink.h"
#include "app/core/StoredControl.h"
#include "runtime/values/RuntimeError.h"
#include "runtime/values/Twips.h"

#include <QFrame>
#include <QLabel>

namespace {
const QString GlimmetClassId = QStringLiteral("{16D74CFA-5315-4E38-9B01-90411B342F87}");

QFont sansSerif825()
{
    QFont f(QStringLiteral("MS Sans Serif"));
    // Where the named face is not installed, the hint steers Qt's font matching towards another
    // sans-serif face.
    f.setStyleHint(QFont::SansSerif);
    f.setPointSizeF(8.25);
    return f;
}
} // namespace

frmHelp::frmHelp(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                          | Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("frmHelp"));
    setWindowTitle(QStringLiteral("Tamblix Nimbrelle Help"));
    setWindowIcon(ProgramIcons::window());
    setFixedSize(nb::Twips::toPixelsX(6495), nb::Twips::toPixelsY(3255));

    Frame1 = makeFrame();
    Frame1->setGeometry(nb::Twips::toPixelsX(120), nb::Twips::toPixelsY(120), nb::Twips::toPixelsX(6255),
                        nb::Twips::toPixelsY(3015));
    const int fw = Frame1->width();

    Label1 = new QLabel(
        QStringLiteral("In order for Nimbrelle to work properly, you must have installed Microsoft Agent."), Frame1);
    Label2 = new QLabel(QStringLiteral("You can download the necessary programs by using the links below :"), Frame1);
    // From here y is in pixels, not twips: the labels land at 12 and 48, and the first link at 84
    // + 4 = 88.
    int y = 12;
    for (QLabel* l : {Label1, Label2}) {
        l->setFont(sansSerif825());
        l->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
        l->setWordWrap(true);
        l->setGeometry(8, y, fw - 16, 32);
        y += 36;
    }
    const QString texts[] = {
        QStringLiteral("Microsoft Agent Core Components"),
        QStringLiteral("Lernout & Hauspie TruVoice Text-to-Speech Engine"),
        QStringLiteral("Microsoft Speech Recognition Engine"),
        QStringLiteral("Microsoft Speech Control Panel"),
        QStringLiteral("Microsoft Agent Characters"),
    };
    // Every link leads to the README's account of what stands in for these
    // on Linux.
    const QUrl target = ReadmeLink::address(ReadmeLink::NeedsOnLinux);
    y += 4;
    for (int i = 0; i < 5; ++i) {
        auto* link = new HyperlinkLabel(texts[i], target, Frame1);
        link->setObjectName(QStringLiteral("asxLabel%1").arg(i + 1));
        link->setFont(sansSerif825());
        // The link needs its final width before the move below can centre it.
        link->adjustSize();
        link->move((fw - link->width()) / 2, y);
        y += link->height() + 6;
        asxLabel[i] = link;
    }
}

frmHelp::~frmHelp()
{
    m_panel.reset();
}

QWidget* frmHelp::makeFrame()
{
    // A panel that cannot be created must not keep the dialog from opening: a RuntimeError falls
    // through to a plain sunken QFrame with the same object name.
    try {
        m_panel = StoredControl::create(GlimmetClassId, QStringLiteral("glimmet"),
                                        QStringLiteral(":/nimbrelle/forms/frmHelp.Frame1.bag"), this);
        m_panel->widget()->setObjectName(QStringLiteral("Frame1"));
        return m_panel->widget();
    } catch (const nb::RuntimeError&) {
    }
    auto* frame = new QFrame(this);
    frame->setFrameStyle(QFrame::Box | QFrame::Sunken);
    frame->setObjectName(QStringLiteral("Frame1"));
    return frame;
}

void frmHelp::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    FormPlacement::centreOnScreen(this);
}
