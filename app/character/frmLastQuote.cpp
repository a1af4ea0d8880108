/*
 * Shows a single quote in a fixed-size, read-only window that remembers its place. Form_Load, run
 * at the end of the constructor, reads the quote from the file and restores the position. The
 * close box and a double click on the text both ask CharacterForms to unload the window, while
 * Form_Unload stores the position. Other code can replace the text through txtQuote, as
 * frmQuoteList does.
 */
#include "app/character/frmLastQuote.h"

#include "app/character/CharacterForms.h"
#include "app/character/Quotes.h"
#include "app/character/WindowPosition.h"
#include "app/core/ProgramState.h"
#include "runtime/forms/Accessibility.h"
#include "runtime/values/OleColor.h"
#include "runtime/values/Twips.h"

#include <QCloseEvent>
#include <QPlainTextEdit>

frmLastQuote::frmLastQuote(CharacterForms& forms)
    : QWidget(nullptr, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                           Qt::MSWindowsFixedSizeDialogHint)
    , m_forms(forms)
{
    setObjectName(QStringLiteral("frmLastQuote"));
    nb::setAccessibleRole(this, QAccessible::Window);
    setWindowTitle(QStringLiteral("Characters Last Quote"));
    setFixedSize(nb::Twips::toPixelsX(6255), nb::Twips::toPixelsY(2655));

    txtQuote = new QPlainTextEdit(this);
    txtQuote->setObjectName(QStringLiteral("txtQuote"));
    txtQuote->setAccessibleName(QStringLiteral("Last Quote"));
    txtQuote->setReadOnly(true);
    txtQuote->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    txtQuote->setGeometry(0, 0, width(), height());
    QPalette p = txtQuote->palette();
    p.setColor(QPalette::Base, *nb::OleColor::translate(0x00C0FFC0));
    // OLE colours hold blue, green and red from high to low, so 0x00400000 is a dark blue, not a
    // dark red.
    p.setColor(QPalette::Text, *nb::OleColor::translate(0x00400000));
    txtQuote->setPalette(p);
    QFont f(QStringLiteral("MS Sans Serif"));
    f.setPointSizeF(9.75);
    txtQuote->setFont(f);
    // Mouse events of a scrolling text widget arrive at its viewport, so a filter on txtQuote
    // itself would miss the double click.
    txtQuote->viewport()->installEventFilter(this);

    Form_Load();
}

frmLastQuote::~frmLastQuote() = default;

void frmLastQuote::Form_Load()
{
    // Above all windows until it is unloaded.
    setWindowFlag(Qt::WindowStaysOnTopHint, true);
    const ProgramState& s = m_forms.State;
    // A line number of zero or less leaves the box empty and the file unread.
    if (s.LastQuoteLine > 0)
        txtQuote->setPlainText(Quotes::GetQuote(Quotes::path(s.QuotesFile), s.LastQuoteLine));
    WindowPosition::apply(this, QStringLiteral("LastQuoteLeft"), QStringLiteral("LastQuoteTop"), 100, 100);
}

void frmLastQuote::Form_Unload()
{
    if (m_unloaded)
        return;
    m_unloaded = true;
    WindowPosition::store(this, QStringLiteral("LastQuoteLeft"), QStringLiteral("LastQuoteTop"));
}

void frmLastQuote::txtQuote_DblClick()
{
    m_forms.UnloadLastQuote();
}

void frmLastQuote::closeEvent(QCloseEvent* event)
{
    event->accept();
    m_forms.UnloadLastQuote();
}

bool frmLastQuote::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == txtQuote->viewport() && event->type() == QEvent::MouseButtonDblClick) {
        txtQuote_DblClick();
        // Consumed, so the text box does not go on to select the word under the mouse.
        return true;
    }
    return QWidget::eventFilter(watched, event);
}
