/*
 * Shows a fixed-size help dialog with two lines of introduction and five links to README sections.
 * The constructor first gets a frame from makeFrame(), either a hosted panel or a plain one, then
 * stacks the labels and links in it from top to bottom with a running y position. Everything is
 * placed once, in pixels; showing the dialog only centres it.
 */
#include "app/windows/HelpWindow.h"

#include "app/windows/WindowPlacement.h"
#include "app/windows/HyperlinkLabel.h"
#include "app/program/ProgramIcons.h"
#include "app/shell/ReadmeLink.h"
#include "app/windows/StoredControl.h"
#include "runtime/values/RuntimeError.h"
#include "runtime/values/Twips.h"

#include <QFrame>
#include <QLabel>

#include <utility>

namespace {
const QString GlimmetClassId = QStringLiteral("{16D74CFA-5315-4E38-9B01-90411B342F87}");

// The style hint lets Qt choose another sans serif face where this one is not installed. The
// fractional size needs setPointSizeF, as setPointSize takes whole points.
QFont sansSerif825()
{
    QFont f(QStringLiteral("MS Sans Serif"));
    f.setStyleHint(QFont::SansSerif);
    f.setPointSizeF(8.25);
    return f;
}
} // namespace

HelpWindow::HelpWindow(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                          | Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("HelpWindow"));
    setWindowTitle(QStringLiteral("Tamblix Nimbrelle Help"));
    setWindowIcon(ProgramIcons::window());
    setFixedSize(nb::Twips::toPixelsX(6495), nb::Twips::toPixelsY(3255));

    // The frame comes first because it is the parent of the labels and links, and its width sets
    // their room. A margin of 120 twips is left on each side: 6495 - 2 * 120 = 6255.
    frame = makeFrame();
    frame->setGeometry(nb::Twips::toPixelsX(120), nb::Twips::toPixelsY(120), nb::Twips::toPixelsX(6255),
                        nb::Twips::toPixelsY(3015));
    const int fw = frame->width();

    // Sound and a keyring are optional, as the README says.
    introLabel = new QLabel(QStringLiteral("On Linux Nimbrelle needs speech and a notification-area host; sound and a "
                                       "keyring are optional."),
                        frame);
    linksLabel = new QLabel(QStringLiteral("The links below tell you what to install and how to set it up :"), frame);
    int y = 12;
    for (QLabel* l : {introLabel, linksLabel}) {
        l->setFont(sansSerif825());
        l->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
        l->setWordWrap(true);
        l->setGeometry(8, y, fw - 16, 32);
        y += 36;
    }
    // Each link opens the README's section on that need.
    const std::pair<QString, QString> links[] = {
        {QStringLiteral("Speech: espeak-ng and its voice data"), ReadmeLink::NeedsSpeech},
        {QStringLiteral("A notification-area (tray) host"), ReadmeLink::NeedsTrayHost},
        {QStringLiteral("Sound: PulseAudio or PipeWire"), ReadmeLink::NeedsSound},
        {QStringLiteral("A keyring for the password key (Secret Service)"), ReadmeLink::NeedsKeyring},
        {QStringLiteral("Speech input: hold Scroll Lock (or choose the character's \"Listen\") and say a "
                        "command such as \"check mail\""),
         ReadmeLink::NeedsSpeechInput},
    };
    // The two labels moved y from 12 to 48 to 84, so the first link starts at 88.
    y += 4;
    // The count must match both the table above and the size of helpLinks.
    for (int i = 0; i < 5; ++i) {
        auto* link = new HyperlinkLabel(links[i].first, ReadmeLink::address(links[i].second), frame);
        link->setObjectName(QStringLiteral("helpLinks%1").arg(i + 1));
        link->setFont(sansSerif825());
        link->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
        // A text wider than the frame wraps instead of running past its edge.
        const int room = fw - 16;
        // Wrapping is still off here, so this gives the width of the text on one line, which the
        // test below needs.
        link->adjustSize();
        if (link->width() > room) {
            link->setWordWrap(true);
            link->setFixedWidth(room);
            // Asked for after wrapping is switched on, so that it covers all the wrapped lines.
            link->setFixedHeight(link->heightForWidth(room));
        }
        link->move((fw - link->width()) / 2, y);
        // Steps by the real height, so a wrapped link pushes the following ones down instead of
        // overlapping them.
        y += link->height() + 6;
        helpLinks[i] = link;
    }
}

// Releases the panel while the dialog is still whole; QDialog's destructor deletes the remaining
// child widgets later.
HelpWindow::~HelpWindow()
{
    m_panel.reset();
}

// Returns the hosted panel's widget, or a sunken box when making it raises a RuntimeError. If
// create() throws, m_panel stays null and hostsPanel() answers false. Both kinds get the same
// object name, so a lookup by name finds either.
QWidget* HelpWindow::makeFrame()
{
    try {
        m_panel = StoredControl::create(GlimmetClassId, QStringLiteral("glimmet"),
                                        QStringLiteral(":/nimbrelle/forms/HelpWindow.frame.bag"), this);
        m_panel->widget()->setObjectName(QStringLiteral("frame"));
        return m_panel->widget();
    } catch (const nb::RuntimeError&) {
    }
    auto* frame = new QFrame(this);
    frame->setFrameStyle(QFrame::Box | QFrame::Sunken);
    frame->setObjectName(QStringLiteral("frame"));
    return frame;
}

void HelpWindow::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    WindowPlacement::centreOnScreen(this);
}
