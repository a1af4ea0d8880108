/*
 * Lists the non-empty lines of the quotes file and copies the selected one into the last-quote
 * window. The constructor connects the list's signals and then runs onLoad, which shows that
 * window and fills the list with signals blocked. Unloading goes through the host, and onUnload
 * takes the last-quote window down as well.
 */
#include "app/character/QuoteListWindow.h"

#include "app/character/CharacterWindowHost.h"
#include "app/character/QuoteLines.h"
#include "app/character/Quotes.h"
#include "app/character/WindowPosition.h"
#include "app/character/LastQuoteWindow.h"
#include "app/program/ProgramState.h"
#include "runtime/forms/Accessibility.h"
#include "runtime/values/OleColor.h"
#include "runtime/values/Twips.h"

#include <QCloseEvent>
#include <QKeyEvent>
#include <QListWidget>
#include <QPlainTextEdit>

QuoteListWindow::QuoteListWindow(CharacterWindowHost& host)
    : QWidget(nullptr, Qt::Window)
    , m_host(host)
{
    setObjectName(QStringLiteral("QuoteListWindow"));
    nb::setAccessibleRole(this, QAccessible::Window);
    setWindowTitle(QStringLiteral("Quotes Collection"));
    resize(nb::Twips::toPixelsX(8055), nb::Twips::toPixelsY(3900));

    quoteList = new QListWidget(this);
    quoteList->setObjectName(QStringLiteral("quoteList"));
    quoteList->setAccessibleName(QStringLiteral("Quotes"));
    quoteList->setSortingEnabled(false);
    quoteList->setGeometry(0, 0, width(), height());
    QPalette p = quoteList->palette();
    p.setColor(QPalette::Base, *nb::OleColor::translate(0x00FFFFC0));
    quoteList->setPalette(p);
    QFont f(QStringLiteral("MS Sans Serif"));
    f.setPointSizeF(9.75);
    quoteList->setFont(f);
    // Arrow keys change the selection the same way a click does.
    connect(quoteList, &QListWidget::currentRowChanged, this, [this] { onQuoteListClicked(); });
    // Also needed beside currentRowChanged, which stays silent when the row clicked is already the
    // current one. A click on another row fires both and merely sets the same text twice.
    connect(quoteList, &QListWidget::itemClicked, this, [this] { onQuoteListClicked(); });

    onLoad();
}

QuoteListWindow::~QuoteListWindow() = default;

void QuoteListWindow::onLoad()
{
    m_host.showLastQuote();
    WindowPosition::apply(this, QStringLiteral("QuoteListLeft"), QStringLiteral("QuoteListTop"), 150, 150);
    // Read afresh at every load; a read failure keeps the lines so far.
    QuoteLines lines(Quotes::path(m_host.state().QuotesFile));
    QString line;
    // Until the function returns, the list sends no signals, so filling it and resetting the row
    // cannot overwrite the quote shown in the last-quote window.
    const QSignalBlocker quiet(quoteList);
    while (lines.next(line))
        if (!line.isEmpty())
            quoteList->addItem(line);
    // Starts with no current row, so even choosing the first quote counts as a change.
    quoteList->setCurrentRow(-1);
}

// A minimized window keeps the list's old geometry, and the next resize event after it is restored
// fits the list again.
void QuoteListWindow::onResize()
{
    if (isMinimized())
        return;
    // The list fills the client area.
    quoteList->setGeometry(0, 0, std::max(0, width()), std::max(0, height()));
}

void QuoteListWindow::onUnload()
{
    if (m_unloaded)
        return;
    // Set before the host is called, so a repeated unload does nothing, even one that arrives
    // during that call.
    m_unloaded = true;
    m_host.unloadLastQuote();
    WindowPosition::store(this, QStringLiteral("QuoteListLeft"), QStringLiteral("QuoteListTop"));
}

void QuoteListWindow::onQuoteListClicked()
{
    const int i = quoteList->currentRow();
    // The current row is -1 while nothing is selected, and item(-1) would give a null pointer.
    if (i < 0)
        return;
    const QString text = quoteList->item(i)->text();
    // Loads LastQuoteWindow when it is not loaded, but does not show it.
    m_host.lastQuote().quoteView->setPlainText(text);
}

// The host starts the unload, which stores the position and closes the last-quote window too.
void QuoteListWindow::closeEvent(QCloseEvent* event)
{
    event->accept();
    m_host.unloadQuoteList();
}

void QuoteListWindow::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // Child widgets here have no layout, so the list follows the window's size only through this
    // call.
    onResize();
}

void QuoteListWindow::keyPressEvent(QKeyEvent* event)
{
    // Escape closes the window as its close box does.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        event->accept();
        close();
        return;
    }
    QWidget::keyPressEvent(event);
}
