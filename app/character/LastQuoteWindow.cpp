/*
 * Shows one quote in a fixed-size, read-only text box that fills the window. The constructor
 * builds the box and then runs onLoad, which fetches the text by the line number in the shared
 * program state and places the window. The close box, Escape and a double-click on the text all
 * end in the host's unloadLastQuote, so the window never deletes itself. The quote list also
 * writes straight into quoteView, replacing what onLoad put there.
 */
#include "app/character/LastQuoteWindow.h"

#include "app/character/CharacterWindowHost.h"
#include "app/character/Quotes.h"
#include "app/character/WindowPosition.h"
#include "app/program/ProgramState.h"
#include "runtime/forms/Accessibility.h"
#include "runtime/values/OleColor.h"
#include "runtime/values/Twips.h"

#include <QCloseEvent>
#include <QKeyEvent>
#include <QPlainTextEdit>

LastQuoteWindow::LastQuoteWindow(CharacterWindowHost& host)
    : QWidget(nullptr, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                           Qt::MSWindowsFixedSizeDialogHint)
    , m_host(host)
{
    setObjectName(QStringLiteral("LastQuoteWindow"));
    nb::setAccessibleRole(this, QAccessible::Window);
    setWindowTitle(QStringLiteral("Characters Last Quote"));
    setFixedSize(nb::Twips::toPixelsX(6255), nb::Twips::toPixelsY(2655));

    quoteView = new QPlainTextEdit(this);
    quoteView->setObjectName(QStringLiteral("quoteView"));
    quoteView->setAccessibleName(QStringLiteral("Last Quote"));
    quoteView->setReadOnly(true);
    quoteView->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    quoteView->setGeometry(0, 0, width(), height());
    QPalette p = quoteView->palette();
    p.setColor(QPalette::Base, *nb::OleColor::translate(0x00C0FFC0));
    p.setColor(QPalette::Text, *nb::OleColor::translate(0x00400000));
    quoteView->setPalette(p);
    QFont f(QStringLiteral("MS Sans Serif"));
    f.setPointSizeF(9.75);
    quoteView->setFont(f);
    // Mouse events of a scroll area go to its viewport, so a filter on quoteView itself would miss
    // the double-click.
    quoteView->viewport()->installEventFilter(this);

    onLoad();
}

LastQuoteWindow::~LastQuoteWindow() = default;

// Called from the constructor, before the window is shown: changing a window flag on a visible
// widget would hide it. With LastQuoteLine at 0 no quote is fetched and the box stays empty.
void LastQuoteWindow::onLoad()
{
    // Above all windows until it is unloaded.
    setWindowFlag(Qt::WindowStaysOnTopHint, true);
    const ProgramState& s = m_host.state();
    if (s.LastQuoteLine > 0)
        quoteView->setPlainText(Quotes::GetQuote(Quotes::path(s.QuotesFile), s.LastQuoteLine));
    WindowPosition::apply(this, QStringLiteral("LastQuoteLeft"), QStringLiteral("LastQuoteTop"), 100, 100);
}

void LastQuoteWindow::onUnload()
{
    if (m_unloaded)
        return;
    // Set before the position is stored, so a second call returns at once and the position is
    // written a single time.
    m_unloaded = true;
    WindowPosition::store(this, QStringLiteral("LastQuoteLeft"), QStringLiteral("LastQuoteTop"));
}

void LastQuoteWindow::onQuoteViewDoubleClicked()
{
    m_host.unloadLastQuote();
}

void LastQuoteWindow::closeEvent(QCloseEvent* event)
{
    event->accept();
    m_host.unloadLastQuote();
}

bool LastQuoteWindow::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == quoteView->viewport() && event->type() == QEvent::MouseButtonDblClick) {
        onQuoteViewDoubleClicked();
        // Consumes the double-click, so the text box does not also select the word under the
        // pointer.
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

void LastQuoteWindow::keyPressEvent(QKeyEvent* event)
{
    // Escape closes the window as its close box does.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        event->accept();
        close();
        return;
    }
    QWidget::keyPressEvent(event);
}
