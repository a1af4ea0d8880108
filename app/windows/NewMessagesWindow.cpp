#include "app/windows/NewMessagesWindow.h"

#include "app/program/ProgramIcons.h"
#include "app/program/ProgramState.h"
#include "app/windows/StoredControl.h"
#include "app/windows/WindowPlacement.h"
#include "app/settings/ProgramSettings.h"
#include "runtime/forms/Accessibility.h"
#include "runtime/values/NumberText.h"
#include "runtime/values/Rounding.h"
#include "runtime/values/OleColor.h"
#include "runtime/values/RuntimeError.h"
#include "runtime/values/Twips.h"

#include <QCloseEvent>
#include <QEventLoop>
#include <QHelpEvent>
#include <QGuiApplication>
#include <QHeaderView>
#include <QLabel>
#include <QPlainTextEdit>
#include <QScreen>
#include <QStyle>
#include <QTableWidget>
#include <QTimer>
#include <QToolTip>
#include <QVBoxLayout>

#include <cmath>
#include <optional>

namespace {
const QString Setup = QStringLiteral("Setup");
// The container control of the Zephcase library.
const QString ZephContainerClassId = QStringLiteral("{5E2C7A10-3B4D-4F21-9C6E-0A8B7D3E1F01}");
const QString ZephcaseLibrary = QStringLiteral("zephcase");
constexpr int Columns = 5;
// What the window's frame and caption take on the classic desktop, in twips;
// the outer container is the window's outer size less these.
constexpr double FrameWidthTwips = 90;
constexpr double FrameHeightTwips = 465;

// Beyond this many twips (some 600,000 pixels) a stored length is no place
// on any desktop, but a damaged value.
constexpr double LengthBoundTwips = 1.0e7;
// The smallest outer size a stored one is taken at; below it the window is
// too small to use and opens at its default size.
constexpr int MinimumOuterWidthTwips = 1500;
constexpr int MinimumOuterHeightTwips = 1200;
constexpr int DefaultWidthTwips = 7000;
constexpr int DefaultHeightTwips = 4000;

// A stored length in twips, whole values as written (also beyond 16 bits, a
// window on a wide desktop), a fraction rounded; the default when the stored
// text is no number or an absurd one.
int storedTwips(const QString& key, int def)
{
    const QString text = ProgramSettings::ReadSetting(Setup, key, QString::number(def));
    const std::optional<double> v = nb::NumberText::parse(text);
    if (!v || !std::isfinite(*v) || std::fabs(*v) > LengthBoundTwips)
        return def;
    return int(nb::Rounding::roundHalfEven(*v));
}

QString lengthText(double twips)
{
    return QString::number(twips, 'g', 15);
}

QWidget* frameWith(QWidget* parent, QWidget* child, QLabel** captionOut, const QString& caption)
{
    auto* frame = new QWidget(parent);
    auto* lay = new QVBoxLayout(frame);
    lay->setContentsMargins(2, 2, 2, 2);
    lay->setSpacing(2);
    auto* label = new QLabel(caption, frame);
    QFont f(QStringLiteral("MS Sans Serif"), 9);
    f.setPointSizeF(9.75);
    f.setBold(true);
    label->setFont(f);
    lay->addWidget(label);
    child->setParent(frame);
    lay->addWidget(child, 1);
    if (captionOut)
        *captionOut = label;
    return frame;
}
} // namespace

NewMessagesWindow::NewMessagesWindow(ProgramState& state, std::function<void()> normalTrayIcon, QWidget* parent)
    : QWidget(parent, Qt::Window)
    , m_state(state)
    , m_normalTrayIcon(std::move(normalTrayIcon))
{
    setObjectName(QStringLiteral("NewMessagesWindow"));
    nb::setAccessibleRole(this, QAccessible::Window);
    setWindowTitle(QStringLiteral("New Messages"));
    setWindowIcon(ProgramIcons::window());

    messageList = new QTableWidget(0, Columns);
    messageList->setObjectName(QStringLiteral("messageList"));
    messageList->setHorizontalHeaderLabels({QStringLiteral("From"), QStringLiteral("Subject"), QStringLiteral("Date"),
                                           QStringLiteral("Size"), QStringLiteral("Att.count")});
    messageList->verticalHeader()->hide();
    messageList->verticalHeader()->setDefaultSectionSize(messageList->fontMetrics().height() + 6);
    messageList->setEditTriggers(QAbstractItemView::NoEditTriggers);
    messageList->setSelectionMode(QAbstractItemView::SingleSelection);
    messageList->setWordWrap(false);
    messageList->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    messageList->horizontalHeader()->setStretchLastSection(false);
    // Cells too narrow for their text show it whole as a tooltip.
    messageList->viewport()->installEventFilter(this);
    connect(messageList, &QTableWidget::cellClicked, this, [this](int row, int) { onMessageListItemClicked(row); });
    connect(messageList, &QTableWidget::currentCellChanged, this, [this](int row, int, int oldRow, int) {
        if (row >= 0 && row != oldRow)
            onMessageListItemClicked(row);
    });

    bodyView = new QPlainTextEdit;
    bodyView->setObjectName(QStringLiteral("bodyView"));
    bodyView->setAccessibleName(QStringLiteral("Message Content"));
    bodyView->setReadOnly(true);
    bodyView->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    QPalette pal = bodyView->palette();
    pal.setColor(QPalette::Base, nb::OleColor::translate(0x00C0E0FFu).value_or(QColor(0xFF, 0xE0, 0xC0)));
    pal.setColor(QPalette::Text, Qt::black);
    bodyView->setPalette(pal);
    QFont mono(QStringLiteral("Courier New"));
    mono.setStyleHint(QFont::TypeWriter);
    mono.setPointSizeF(9.75);
    bodyView->setFont(mono);

    if (!createContainers())
        createStandIns();

    onLoad();
}

NewMessagesWindow::~NewMessagesWindow()
{
    // Inner containers first: they live inside the outer one's window.
    m_zephBottom.reset();
    m_zephTop.reset();
    m_zephMain.reset();
}

bool NewMessagesWindow::createContainers()
{
    try {
        auto main = StoredControl::create(ZephContainerClassId, ZephcaseLibrary,
                                          QStringLiteral(":/nimbrelle/forms/NewMessagesWindow.mainContainer.bag"), this);
        auto top = StoredControl::create(ZephContainerClassId, ZephcaseLibrary,
                                         QStringLiteral(":/nimbrelle/forms/NewMessagesWindow.topContainer.bag"), main->widget());
        auto bottom = StoredControl::create(ZephContainerClassId, ZephcaseLibrary,
                                            QStringLiteral(":/nimbrelle/forms/NewMessagesWindow.bottomContainer.bag"),
                                            main->widget());
        // Stacked in the order of their tops.
        bottom->hosted().extender().setTop(1508);
        messageList->setParent(top->widget());
        messageList->show();
        bodyView->setParent(bottom->widget());
        bodyView->show();
        m_zephMain = std::move(main);
        m_zephTop = std::move(top);
        m_zephBottom = std::move(bottom);
        mainContainer = m_zephMain->widget();
        topContainer = m_zephTop->widget();
        bottomContainer = m_zephBottom->widget();
        mainContainer->setObjectName(QStringLiteral("mainContainer"));
        topContainer->setObjectName(QStringLiteral("topContainer"));
        bottomContainer->setObjectName(QStringLiteral("bottomContainer"));
        return true;
    } catch (const nb::RuntimeError&) {
        messageList->setParent(nullptr);
        bodyView->setParent(nullptr);
        return false;
    }
}

void NewMessagesWindow::createStandIns()
{
    mainContainer = new QWidget(this);
    mainContainer->setObjectName(QStringLiteral("mainContainer"));
    auto* mainLay = new QVBoxLayout(mainContainer);
    mainLay->setContentsMargins(0, 0, 0, 0);
    topContainer = frameWith(mainContainer, messageList, &m_topCaption, QStringLiteral("Messages"));
    bottomContainer = frameWith(mainContainer, bodyView, nullptr, QStringLiteral("Message Content"));
    mainLay->addWidget(topContainer, 1);
    mainLay->addWidget(bottomContainer, 1);
}

void NewMessagesWindow::onLoad()
{
    // Grid lines and full-row selection.
    messageList->setShowGrid(true);
    messageList->setSelectionBehavior(QAbstractItemView::SelectRows);
    for (int c = 0; c < Columns; ++c) {
        const QString key = QStringLiteral("MesCol%1W").arg(c + 1);
        if (!isStored(key)) {
            messageList->setColumnWidth(c, readableColumnWidth(c));
            continue;
        }
        const int w = storedTwips(key, 500);
        messageList->setColumnWidth(c, std::max(0, nb::Twips::toPixelsX(w)));
    }
    readGeometry();
}

int NewMessagesWindow::readableColumnWidth(int column) const
{
    // What a column typically holds, so that a first opening shows both the
    // heading and the usual values whole.
    static const std::array<QString, Columns> typical = {
        QStringLiteral("Firstname Lastname-Smith"), QStringLiteral("Re: Minutes of the meeting on Tuesday"),
        QStringLiteral("Tue, 15 Dec 2026 10:30:00 +0000"), QStringLiteral("12345678"), QStringLiteral("?")};
    const QHeaderView* header = messageList->horizontalHeader();
    const QString heading = messageList->horizontalHeaderItem(column)->text();
    // The header's own size hint has its margins and the sort indicator.
    const int headingWidth = std::max(header->sectionSizeHint(column),
                                      header->fontMetrics().horizontalAdvance(heading) + 16);
    const int cellMargin = 2 * (messageList->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, messageList) + 1) + 8;
    const int contentWidth = messageList->fontMetrics().horizontalAdvance(typical.at(size_t(column))) + cellMargin;
    return std::max(headingWidth, contentWidth);
}

bool NewMessagesWindow::isStored(const QString& key)
{
    // A marker no stored text can be: the key is missing.
    const QString missing = QStringLiteral("\x01");
    return ProgramSettings::ReadSetting(Setup, key, missing) != missing;
}

void NewMessagesWindow::readGeometry()
{
    int w = storedTwips(QStringLiteral("MesWidth"), DefaultWidthTwips);
    int h = storedTwips(QStringLiteral("MesHeight"), DefaultHeightTwips);
    if (w < MinimumOuterWidthTwips)
        w = DefaultWidthTwips;
    if (h < MinimumOuterHeightTwips)
        h = DefaultHeightTwips;
    const int top = storedTwips(QStringLiteral("MesTop"), 0);
    const int left = storedTwips(QStringLiteral("MesLeft"), 0);
    // The stored lengths are those of the outer window, frame included.
    m_outer = QRect(nb::Twips::toPixelsX(left), nb::Twips::toPixelsY(top), nb::Twips::toPixelsX(w),
                    nb::Twips::toPixelsY(h));
    // Never placed by the user: the first opening is in the middle of the screen.
    if (!isStored(QStringLiteral("MesTop")) && !isStored(QStringLiteral("MesLeft")))
        if (QScreen* primary = QGuiApplication::primaryScreen())
            m_outer.moveCenter(primary->availableGeometry().center());
    keepOnScreen();
    applyOuterGeometry();
    // Until it is on the screen the window has no frame; the frame is taken
    // off the outer size once the desktop has put one around it.
    m_framePending = true;
}

void NewMessagesWindow::applyOuterGeometry()
{
    const QSize extra = frameExtra();
    resize(std::max(1, m_outer.width() - extra.width()), std::max(1, m_outer.height() - extra.height()));
    // A window's position is that of its frame.
    move(m_outer.topLeft());
}

void NewMessagesWindow::fitToFrame()
{
    if (!m_framePending || !isVisible())
        return;
    if (frameExtra().isNull()) {
        // No frame yet, or none at all (no window manager): try a while,
        // then keep the size as it is.
        if (++m_frameTries < 40)
            QTimer::singleShot(25, this, [this] { fitToFrame(); });
        else
            m_framePending = false;
        return;
    }
    m_framePending = false;
    applyOuterGeometry();
}

void NewMessagesWindow::keepOnScreen()
{
    // Larger than the whole desktop: no use beyond it.
    if (QScreen* primary = QGuiApplication::primaryScreen())
        m_outer.setSize(m_outer.size().boundedTo(primary->availableVirtualGeometry().size()));
    // Stored off every screen (a screen since removed, a far-off value): open
    // on the nearest screen rather than where nobody can reach it.
    m_outer = WindowPlacement::ontoNearestScreen(m_outer);
}

QSize NewMessagesWindow::frameExtra() const
{
    const QRect fg = frameGeometry();
    const QRect g = geometry();
    return QSize(std::max(0, fg.width() - g.width()), std::max(0, fg.height() - g.height()));
}

double NewMessagesWindow::outerWidthTwips() const { return nb::Twips::fromPixelsX(frameGeometry().width()); }
double NewMessagesWindow::outerHeightTwips() const { return nb::Twips::fromPixelsY(frameGeometry().height()); }
double NewMessagesWindow::leftTwips() const { return nb::Twips::fromPixelsX(frameGeometry().x()); }
double NewMessagesWindow::topTwips() const { return nb::Twips::fromPixelsY(frameGeometry().y()); }

void NewMessagesWindow::onResize()
{
    if (isMinimized())
        return;
    const double w = std::max(0.0, outerWidthTwips() - FrameWidthTwips);
    const double h = std::max(0.0, outerHeightTwips() - FrameHeightTwips);
    if (m_zephMain) {
        // Through the host's placement of the control.
        nb::Extender& placement = m_zephMain->hosted().extender();
        placement.setWidth(int(nb::Rounding::roundHalfEven(w)));
        placement.setHeight(int(nb::Rounding::roundHalfEven(h)));
    } else {
        mainContainer->setGeometry(0, 0, nb::Twips::toPixelsX(w), nb::Twips::toPixelsY(h));
    }
}

void NewMessagesWindow::setTopCaption(const QString& caption)
{
    try {
        if (m_zephTop)
            m_zephTop->put(QStringLiteral("Caption"), caption);
        else if (m_topCaption)
            m_topCaption->setText(caption);
    } catch (const nb::RuntimeError&) {
        // Steps of SetupForm fail on their own.
    }
    // The count is heard when the list takes the focus, too.
    messageList->setAccessibleName(caption);
}

QString NewMessagesWindow::topCaption()
{
    if (m_zephTop)
        return m_zephTop->get(QStringLiteral("Caption")).toString();
    return m_topCaption ? m_topCaption->text() : QString();
}

QString NewMessagesWindow::rowKey(int row) const
{
    const QTableWidgetItem* item = messageList->item(row, 0);
    return item ? item->data(Qt::UserRole).toString() : QString();
}

void NewMessagesWindow::setCountCaption(int n)
{
    setTopCaption(n == 1 ? QStringLiteral("There is %1 unread message").arg(n)
                         : QStringLiteral("There are %1 unread messages").arg(n));
}

void NewMessagesWindow::fillRow(int i)
{
    const NewMessage& m = m_state.NewMessages.Item(i);
    const int row = i - 1;
    auto* first = new QTableWidgetItem(m.From);
    first->setData(Qt::UserRole, QStringLiteral("K%1").arg(i));
    messageList->setItem(row, 0, first);
    messageList->setItem(row, 1, new QTableWidgetItem(m.Subject));
    messageList->setItem(row, 2, new QTableWidgetItem(m.Date));
    messageList->setItem(row, 3, new QTableWidgetItem(m.Size));
    messageList->setItem(row, 4, new QTableWidgetItem(m.AttachmentCount));
}

void NewMessagesWindow::SetupForm()
{
    const int n = m_state.NewMessages.Count();
    setCountCaption(n);
    messageList->clearContents();
    messageList->setRowCount(0);
    bodyView->clear();
    messageList->setRowCount(n);
    for (int i = 1; i <= n; ++i)
        fillRow(i);
    // The fill itself must not count as a click.
    const QSignalBlocker block(messageList);
    messageList->setCurrentCell(-1, -1);
    bodyView->clear();
}

void NewMessagesWindow::ShowAddedMessages()
{
    // While mail is pending the list only grows, so the rows shown keep
    // their positions; a shorter list is left to the next filling.
    const int n = m_state.NewMessages.Count();
    const int shown = messageList->rowCount();
    if (n <= shown)
        return;
    const QSignalBlocker block(messageList);
    messageList->setRowCount(n);
    for (int i = shown + 1; i <= n; ++i)
        fillRow(i);
    setCountCaption(n);
}

void NewMessagesWindow::onMessageListItemClicked(int row)
{
    const QString key = rowKey(row);
    if (!key.startsWith(QLatin1Char('K')))
        return;
    bool ok = false;
    const int pos = key.mid(1).toInt(&ok);
    // A row whose record has gone (the list was emptied meanwhile) shows nothing.
    if (!ok || pos < 1 || pos > m_state.NewMessages.Count())
        return;
    bodyView->setPlainText(m_state.NewMessages.Item(pos).Body);
}

void NewMessagesWindow::ShowModal()
{
    if (isVisible()) {
        raise();
        activateWindow();
        return;
    }
    setWindowModality(Qt::ApplicationModal);
    QEventLoop loop;
    connect(this, &NewMessagesWindow::hidden, &loop, &QEventLoop::quit);
    show();
    // Showing processes events, and the window may already be closed by them:
    // a loop started then would wait for a hide that has come and gone.
    if (isVisible())
        loop.exec();
    setWindowModality(Qt::NonModal);
}

bool NewMessagesWindow::onUnload()
{
    int state = 0;
    if (windowState() & Qt::WindowMinimized)
        state = 1;
    else if (windowState() & Qt::WindowMaximized)
        state = 2;
    ProgramSettings::WriteSetting(Setup, QStringLiteral("MesWinState"), QString::number(state));
    for (int c = 0; c < Columns; ++c)
        ProgramSettings::WriteSetting(Setup, QStringLiteral("MesCol%1W").arg(c + 1),
                             lengthText(nb::Twips::fromPixelsX(messageList->columnWidth(c))));
    ProgramSettings::WriteSetting(Setup, QStringLiteral("MesWidth"), lengthText(outerWidthTwips()));
    ProgramSettings::WriteSetting(Setup, QStringLiteral("MesHeight"), lengthText(outerHeightTwips()));
    ProgramSettings::WriteSetting(Setup, QStringLiteral("MesTop"), lengthText(topTwips()));
    ProgramSettings::WriteSetting(Setup, QStringLiteral("MesLeft"), lengthText(leftTwips()));
    if (m_state.Exiting)
        return true;
    m_state.NewMailPending = false;
    hide();
    if (m_normalTrayIcon)
        m_normalTrayIcon();
    return false;
}

void NewMessagesWindow::closeEvent(QCloseEvent* event)
{
    if (onUnload())
        event->accept();
    else
        event->ignore();
}

void NewMessagesWindow::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    onResize();
}

void NewMessagesWindow::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    // Restoring from minimised sizes the containers again.
    if (event->type() == QEvent::WindowStateChange)
        onResize();
}

bool NewMessagesWindow::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::ToolTip || watched != messageList->viewport())
        return QWidget::eventFilter(watched, event);
    auto* help = static_cast<QHelpEvent*>(event);
    const QModelIndex index = messageList->indexAt(help->pos());
    const QString text = index.data(Qt::DisplayRole).toString();
    const QRect cell = messageList->visualRect(index);
    // The same text margin the style leaves on each side of a cell.
    const int margin = 2 * (messageList->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, messageList) + 1);
    if (index.isValid() && messageList->fontMetrics().horizontalAdvance(text) + margin > cell.width())
        QToolTip::showText(help->globalPos(), text, messageList->viewport(), cell);
    else
        QToolTip::hideText();
    return true;
}

void NewMessagesWindow::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (m_framePending) {
        m_frameTries = 0;
        QTimer::singleShot(0, this, [this] { fitToFrame(); });
    }
}

void NewMessagesWindow::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    // Minimising is the desktop's hide, not a close.
    if (!event->spontaneous())
        emit hidden();
}
