/*
 * Builds a fixed-size white dialog whose pictures, labels, text view, link and OK button are laid
 * out once, in the constructor, at pixel positions partly measured from the window's width and
 * height. The constructor ends with onLoad, which needs versionLabel to exist already. Showing the
 * dialog centres it on the screen, and painting draws the separator at m_lineY, a layout value
 * kept from construction. The child widgets are parented to the dialog, so Qt deletes them with
 * it.
 */
#include "app/windows/AboutWindow.h"

#include "app/windows/WindowPlacement.h"
#include "app/windows/HyperlinkLabel.h"
#include "app/program/ProgramIcons.h"
#include "app/shell/ReadmeLink.h"
#include "runtime/values/Twips.h"
#include "runtime/values/VersionText.h"

#include <QLabel>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>

namespace {
QFont sansSerif(double points, bool bold = false)
{
    QFont f(QStringLiteral("MS Sans Serif"));
    // The hint steers Qt to another sans serif face where MS Sans Serif is not installed.
    f.setStyleHint(QFont::SansSerif);
    f.setPointSizeF(points);
    f.setBold(bold);
    return f;
}
} // namespace

QString AboutWindow::aboutText()
{
    const QStringList lines = {
        QStringLiteral("Nimbrelle is just a little program I felt like making."),
        QString(),
        QStringLiteral("I was always looking for freeware e-mail checkers, but never could seem to find "),
        QStringLiteral("the right one. That's when I decided to make my own."),
        QString(),
        QStringLiteral("It's far from perfect, so if you have any suggestions, or you just like the program, "),
        QStringLiteral("please let me know."),
    };
    // A newline follows each entry, the last included, so the empty entries become blank lines and
    // the seven entries give a text with seven newlines.
    QString text;
    for (const QString& l : lines)
        text += l + QLatin1Char('\n');
    return text;
}

AboutWindow::AboutWindow(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                          | Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("AboutWindow"));
    setWindowTitle(QStringLiteral("About Nimbrelle"));
    setWindowIcon(ProgramIcons::window());
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::white);
    setPalette(pal);
    // At 96 dpi a pixel is 15 twips, so 6495 by 5730 twips gives 433 by 382 pixels.
    const int w = nb::Twips::toPixelsX(6495);
    const int h = nb::Twips::toPixelsY(5730);
    setFixedSize(w, h);

    logoPicture = new QLabel(this);
    logoPicture->setPixmap(ProgramIcons::logo());
    logoPicture->setAccessibleName(QStringLiteral("Nimbrelle"));
    logoPicture->setGeometry(0, 0, 128, 47);

    titleLabel = new QLabel(QStringLiteral("Tamblix Automatic E-Mail Checking Tool"), this);
    titleLabel->setFont(sansSerif(9.75, true));
    titleLabel->setWordWrap(true);
    titleLabel->setGeometry(136, 2, w - 140, 34);
    versionLabel = new QLabel(this);
    versionLabel->setFont(sansSerif(9.75));
    versionLabel->setGeometry(136, 36, w - 140, 16);
    copyrightLabel = new QLabel(QString(), this);
    copyrightLabel->setFont(sansSerif(9.75));
    copyrightLabel->setGeometry(136, 52, w - 140, 2);

    aboutTextView = new QPlainTextEdit(this);
    aboutTextView->setReadOnly(true);
    aboutTextView->setAccessibleName(QStringLiteral("About Nimbrelle"));
    aboutTextView->setPlainText(aboutText());
    aboutTextView->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    QPalette tp = aboutTextView->palette();
    tp.setColor(QPalette::Base, Qt::white);
    tp.setColor(QPalette::Text, Qt::black);
    aboutTextView->setPalette(tp);
    aboutTextView->setFont(sansSerif(8.25));
    aboutTextView->setGeometry(8, 56, w - 16, 106);

    splashPicture = new QLabel(this);
    splashPicture->setPixmap(ProgramIcons::splash());
    splashPicture->setAccessibleName(QStringLiteral("Nimbrelle"));
    // With w at 433 the picture starts at x = 61; it ends at y = 316, four pixels above the link.
    splashPicture->setGeometry((w - 310) / 2, 166, 310, 150);

    const QUrl readme = ReadmeLink::address();
    readmeLink = new HyperlinkLabel(readme.toDisplayString(), readme, this);
    readmeLink->setAlignment(Qt::AlignCenter);
    readmeLink->setGeometry(8, 320, w - 16, 18);

    // The separator lies 36 pixels above the bottom edge and the button starts 30 above it: with h
    // at 382 the line is at 346 and the button runs from 352 to 376.
    m_lineY = h - 36;
    okButton = new QPushButton(QStringLiteral("OK"), this);
    okButton->setDefault(true);
    okButton->setAutoDefault(true);
    okButton->setGeometry(w - 90, h - 30, 82, 24);
    connect(okButton, &QPushButton::clicked, this, &AboutWindow::onOkButtonClicked);

    onLoad();
}

void AboutWindow::onLoad()
{
    versionLabel->setText(QStringLiteral("Version ") + nb::VersionText::program());
}

void AboutWindow::onOkButtonClicked()
{
    // Escape reaches here too: QDialog rejects on Escape, and accept or
    // reject both close the box.
    accept();
}

void AboutWindow::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    WindowPlacement::centreOnScreen(this);
}

void AboutWindow::paintEvent(QPaintEvent* event)
{
    QDialog::paintEvent(event);
    // A sunken separator: light line over a dark one.
    QPainter p(this);
    // The order matters: the light pen is two pixels wide and can touch row m_lineY, which the
    // one-pixel dark line drawn afterwards then covers.
    p.setPen(QPen(QColor(0xE0, 0xE0, 0xE0), 2));
    p.drawLine(8, m_lineY + 1, width() - 8, m_lineY + 1);
    p.setPen(QPen(QColor(0x40, 0x40, 0x40), 1));
    p.drawLine(8, m_lineY, width() - 8, m_lineY);
}
