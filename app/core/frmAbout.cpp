/*
 * Lays out a fixed-size white dialog in code and paints one separator line above its OK button.
 * The constructor converts the size from twips, places every child at pixel positions derived from
 * it, and calls Form_Load last to fill in the version. Showing the dialog centres it, and painting
 * uses the line height that the constructor stored in m_lineY.
 */
#include "app/core/frmAbout.h"

#include "app/core/FormPlacement.h"
#include "app/core/HyperlinkLabel.h"
#include "app/core/ProgramIcons.h"
#include "app/core/ReadmeLink.h"
#include "runtime/values/Twips.h"
#include "runtime/values/VersionText.h"

#include <QLabel>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>

namespace {
QFont sansSerif(double points, bool bold = false)
{
    // Where this font is not installed, the style hint makes Qt choose another sans serif face.
    QFont f(QStringLiteral("MS Sans Serif"));
    f.setStyleHint(QFont::SansSerif);
    f.setPointSizeF(points);
    f.setBold(bold);
    return f;
}
} // namespace

// Joins the lines with a newline after each one, the last included, so seven entries give seven
// newlines. The empty entries become the blank lines between paragraphs.
QString frmAbout::aboutText()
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
    QString text;
    for (const QString& l : lines)
        text += l + QLatin1Char('\n');
    return text;
}

frmAbout::frmAbout(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                          | Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("frmAbout"));
    setWindowTitle(QStringLiteral("About Nimbrelle"));
    setWindowIcon(ProgramIcons::window());
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::white);
    setPalette(pal);
    // At 96 dpi a pixel is 15 twips, which makes the box 433 by 382 pixels. The children's widths
    // follow w, but most of their tops are plain pixel numbers, so a change of height moves only
    // the separator and the button.
    const int w = nb::Twips::toPixelsX(6495);
    const int h = nb::Twips::toPixelsY(5730);
    setFixedSize(w, h);

    Picture1 = new QLabel(this);
    Picture1->setPixmap(ProgramIcons::logo());
    Picture1->setAccessibleName(QStringLiteral("Nimbrelle"));
    Picture1->setGeometry(0, 0, 128, 47);

    lblTitle = new QLabel(QStringLiteral("Tamblix Automatic E-Mail Checking Tool"), this);
    lblTitle->setFont(sansSerif(9.75, true));
    lblTitle->setWordWrap(true);
    lblTitle->setGeometry(136, 2, w - 140, 34);
    lblVersion = new QLabel(this);
    lblVersion->setFont(sansSerif(9.75));
    lblVersion->setGeometry(136, 36, w - 140, 16);
    Label2 = new QLabel(QString(), this);
    Label2->setFont(sansSerif(9.75));
    Label2->setGeometry(136, 52, w - 140, 2);

    Text1 = new QPlainTextEdit(this);
    Text1->setReadOnly(true);
    Text1->setAccessibleName(QStringLiteral("About Nimbrelle"));
    Text1->setPlainText(aboutText());
    Text1->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    // Base and text are set together; with only one of them fixed, a dark desktop theme could put
    // light text on white.
    QPalette tp = Text1->palette();
    tp.setColor(QPalette::Base, Qt::white);
    tp.setColor(QPalette::Text, Qt::black);
    Text1->setPalette(tp);
    Text1->setFont(sansSerif(8.25));
    Text1->setGeometry(8, 56, w - 16, 106);

    Picture2 = new QLabel(this);
    Picture2->setPixmap(ProgramIcons::splash());
    Picture2->setAccessibleName(QStringLiteral("Nimbrelle"));
    // Centred across the box: with w at 433 the left edge is (433 - 310) / 2 = 61. It ends at 166
    // + 150 = 316, just above the link at 320.
    Picture2->setGeometry((w - 310) / 2, 166, 310, 150);

    const QUrl readme = ReadmeLink::address();
    asxLabel1 = new HyperlinkLabel(readme.toDisplayString(), readme, this);
    asxLabel1->setAlignment(Qt::AlignCenter);
    asxLabel1->setGeometry(8, 320, w - 16, 18);

    // With h at 382 the line lies at 346, between the link, which ends at 338, and the button,
    // which starts at 352.
    m_lineY = h - 36;
    cmdOK = new QPushButton(QStringLiteral("OK"), this);
    cmdOK->setDefault(true);
    cmdOK->setAutoDefault(true);
    cmdOK->setGeometry(w - 90, h - 30, 82, 24);
    connect(cmdOK, &QPushButton::clicked, this, &frmAbout::cmdOK_Click);

    // Needs lblVersion, so it runs after the labels have been created.
    Form_Load();
}

void frmAbout::Form_Load()
{
    lblVersion->setText(QStringLiteral("Version ") + nb::VersionText::program());
}

void frmAbout::cmdOK_Click()
{
    // Escape reaches here too: QDialog rejects on Escape, and accept or
    // reject both close the box.
    accept();
}

void frmAbout::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Done on showing and not in the constructor, so the box is centred again each time it is
    // shown.
    FormPlacement::centreOnScreen(this);
}

void frmAbout::paintEvent(QPaintEvent* event)
{
    QDialog::paintEvent(event);
    // A sunken separator: light line over a dark one.
    QPainter p(this);
    // The wider light line is drawn first; the thin dark one follows so that it stays visible
    // where the two touch.
    p.setPen(QPen(QColor(0xE0, 0xE0, 0xE0), 2));
    p.drawLine(8, m_lineY + 1, width() - 8, m_lineY + 1);
    p.setPen(QPen(QColor(0x40, 0x40, 0x40), 1));
    p.drawLine(8, m_lineY, width() - 8, m_lineY);
}
