/*
 * Lists the non-empty lines of the quotes file and copies the chosen one into frmLastQuote.
 * Loading has CharacterForms show that window first, then fills the list with its signals blocked,
 * so filling it does not replace the quote shown there. Each later selection goes through
 * lbQuotes_Click. The two windows also end together, because unloading this one unloads
 * frmLastQuote.
 */
#include "app/character/frmQuoteList.h"

#include "app/character/CharacterForms.h"
#include "app/character/QuoteLines.h"
#include "app/character/Quotes.h"
#include "app/character/WindowPosition.h"
#include "app/character/frmLastQuote.h"
#include "app/core/ProgramState.h"
#include "runtime/forms/Accessibility.h"
#include "runtime/values/OleColor.h"
#include "runtime/values/Twips.h"

#include <QCloseEvent>
#include <QListWidget>
#include <QPlainTextEdit>

frmQuoteList::frmQuoteList(CharacterForms& forms)
    : QWidget(nullptr, Qt::Window)
    , m_forms(forms)
{
    setObjectName(QStringLiteral("frmQuoteList"));
    nb::setAccessibleRole(this, QAccessible::Window);
    setWindowTitle(QStringLiteral("Quotes Collection"));
    // Qt holds back the resize event of a window that is not yet visible, so Form_Resize does not
    // run before lbQuotes exists.
    resize(nb::Twips::toPixelsX(8055), nb::Twips::toPixelsY(3900));

    lbQuotes = new QListWidget(this);
    lbQuotes->setObjectName(QStringLiteral("lbQuotes"));
    lbQuotes->setAccessibleName(QStringLiteral("Quotes"));
    lbQuotes->setSortingEnabled(false);
    lbQuotes->setGeometry(0, 0, width(), height());
    QPalette p = lbQuotes->palette();
    p.setColor(QPalette::Base, *nb::OleColor::translate(0x00FFFFC0));
    lbQuotes->setPalette(p);
    QFont f(QStringLiteral("MS Sans Serif"));
    f.setPointSizeF(9.75);
    lbQuotes->setFont(f);
    // Arrow keys change the selection the same way a click does.
    connect(lbQuotes, &QListWidget::currentRowChanged, this, [this] { lbQuotes_Click(); });
    // Clicking the row that is already current does not raise currentRowChanged, so this signal is
    // needed as well. A click on another row runs the handler twice, with the same result.
    connect(lbQuotes, &QListWidget::itemClicked, this, [this] { lbQuotes_Click(); });

    Form_Load();
}

frmQuoteList::~frmQuoteList() = default;

void frmQuoteList::Form_Load()
{
    m_forms.ShowLastQuote();
    WindowPosition::apply(this, QStringLiteral("QuoteListLeft"), QStringLiteral("QuoteListTop"), 150, 150);
    // Read afresh at every load; a read failure keeps the lines so far.
    QuoteLines lines(Quotes::path(m_forms.State.QuotesFile));
    QString line;
    // Lasts until the function returns, so it also covers the setCurrentRow call after the loop.
    const QSignalBlocker quiet(lbQuotes);
    while (lines.next(line))
        if (!line.isEmpty())
            lbQuotes->addItem(line);
    lbQuotes->setCurrentRow(-1);
}

void frmQuoteList::Form_Resize()
{
    if (isMinimized())
        return;
    // The list fills the client area.
    lbQuotes->setGeometry(0, 0, std::max(0, width()), std::max(0, height()));
}

void frmQuoteList::Form_Unload()
{
    if (m_unloaded)
        return;
    m_unloaded = true;
    m_forms.UnloadLastQuote();
    WindowPosition::store(this, QStringLiteral("QuoteListLeft"), QStringLiteral("QuoteListTop"));
}

void frmQuoteList::lbQuotes_Click()
{
    const int i = lbQuotes->currentRow();
    // No current row, so the quote on show stays as it is.
    if (i < 0)
        return;
    const QString text = lbQuotes->item(i)->text();
    // Loads frmLastQuote when it is not loaded, but does not show it.
    m_forms.LastQuote().txtQuote->setPlainText(text);
}

void frmQuoteList::closeEvent(QCloseEvent* event)
{
    event->accept();
    m_forms.UnloadQuoteList();
}

void frmQuoteList::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    Form_Resize();
}
