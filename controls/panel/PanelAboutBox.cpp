/*
 * Shows a modal about box with a small drawn picture, the library's name, version and description,
 * and an OK button. The constructor lays the controls out from measures in twips and then calls
 * onLoad, which fills in the texts; paintEvent adds a separator line. Callers go through
 * showModal, which creates the box, centres it, waits for it to close and deletes it.
 */
#include "controls/panel/PanelAboutBox.h"
#include "controls/panel/GlimmetIds.h"
#include "runtime/values/Twips.h"
#include <QGuiApplication>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QScreen>

namespace {

// Horizontal and vertical measures are converted separately, since the two resolutions can differ.
int px(double twips) { return nb::Twips::toPixelsX(twips); }
int py(double twips) { return nb::Twips::toPixelsY(twips); }

// The library's 16 x 16 picture: a small etched panel with a meter.
QPixmap libraryPicture()
{
    QImage img(16, 16, QImage::Format_RGB32);
    img.fill(QColor(0xC0, 0xC0, 0xC0));
    QPainter p(&img);
    p.setPen(QColor(0x80, 0x80, 0x80));
    p.drawRect(1, 3, 13, 9);
    p.setPen(Qt::white);
    // The same frame again, one pixel right and down in white. It is drawn second, so white wins
    // where the two cross, and the pair looks etched.
    p.drawRect(2, 4, 13, 9);
    // Five bars one pixel wide at x 4, 6, 8, 10 and 12; the first three are blue, as if lit, and
    // the last two grey.
    for (int i = 0; i < 5; ++i)
        p.fillRect(4 + 2 * i, 6, 1, 5, i < 3 ? QColor(0, 0, 0x80) : QColor(0x80, 0x80, 0x80));
    // Painting must be finished before the image is turned into a pixmap.
    p.end();
    return QPixmap::fromImage(img);
}

} // namespace

PanelAboutBox::PanelAboutBox(QWidget* parent) : QDialog(parent)
{
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowCloseButtonHint);
    setFixedSize(px(5655), py(3690));
    setModal(true);

    Image1 = new QLabel(this);
    Image1->setGeometry(px(180), py(180), px(690), py(690));
    Image1->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    Image1->setPixmap(libraryPicture());

    titleLabel = label(1050, 240, 3885, 420, 14.25);
    // Starts from the font label() has set, so the family and the 14.25 points are kept.
    QFont title = titleLabel->font();
    title.setBold(true);
    title.setItalic(true);
    titleLabel->setFont(title);
    QPalette blue = titleLabel->palette();
    blue.setColor(QPalette::WindowText, QColor(0, 0, 0xFF));
    titleLabel->setPalette(blue);

    versionLabel = label(1050, 645, 3885, 225, 8.25);
    descriptionLabel = label(1050, 990, 3885, 270, 8.25);
    copyrightLabel = label(1035, 1350, 3885, 270, 8.25);
    addressLabel = label(1035, 1665, 3885, 720, 8.25);
    disclaimerLabel = label(255, 2535, 3825, 1050, 8.25);
    // The warning is one long string without line breaks, so it needs wrapping to fit the label.
    disclaimerLabel->setWordWrap(true);
    disclaimerLabel->setText(QStringLiteral(
        "Warning: this program is protected by copyright law. Unauthorized reproduction or distribution of this "
        "program, or any portion of it, may result in severe civil and criminal penalties."));

    okButton = new QPushButton(QStringLiteral("OK"), this);
    okButton->setGeometry(px(4185), py(3240), px(1260), py(345));
    QFont small(QStringLiteral("Arial"));
    small.setPointSizeF(8.25);
    okButton->setFont(small);
    okButton->setDefault(true);
    okButton->setAutoDefault(true);
    connect(okButton, &QPushButton::clicked, this, &PanelAboutBox::onOkButtonClicked);

    // Comes last because it writes to labels created above.
    onLoad();
}

QLabel* PanelAboutBox::label(int left, int top, int width, int height, double points)
{
    auto* l = new QLabel(this);
    l->setGeometry(px(left), py(top), px(width), py(height));
    l->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    QFont f(QStringLiteral("Arial"));
    f.setPointSizeF(points);
    l->setFont(f);
    // Black is set explicitly, so the text does not take its colour from the application's
    // palette; the title replaces it with blue afterwards.
    QPalette pal = l->palette();
    pal.setColor(QPalette::WindowText, Qt::black);
    l->setPalette(pal);
    return l;
}

QString PanelAboutBox::versionText()
{
    return QStringLiteral("Version %1.%2.%3").arg(NB_VERSION_MAJOR).arg(NB_VERSION_MINOR).arg(NB_VERSION_PATCH);
}

void PanelAboutBox::onLoad()
{
    versionLabel->setText(versionText());
    titleLabel->setText(GlimmetIds::TypeLibName);
    descriptionLabel->setText(GlimmetIds::Description);
    setWindowTitle(QStringLiteral("About ") + GlimmetIds::TypeLibName);
    copyrightLabel->setText(QStringLiteral("Copyright \u00A9 2026 the Nimbrelle developers"));
    addressLabel->setText(QStringList{QStringLiteral("The Nimbrelle project"),
                                    QStringLiteral("Panel/meter control library"),
                                    QStringLiteral("Report problems to the project")}
                            .join(QLatin1Char('\n')));
}

void PanelAboutBox::onOkButtonClicked() { accept(); }

void PanelAboutBox::paintEvent(QPaintEvent* event)
{
    QDialog::paintEvent(event);
    // The etched separator: a grey line with a white one just below it.
    QPainter p(this);
    // QRect includes both corner points, so equal y values give a line one pixel high. The + 1 in
    // the next call likewise makes the white line end in the same column as the grey one.
    p.fillRect(QRect(QPoint(px(225), py(2430)), QPoint(px(5450), py(2430))), QColor(0x80, 0x80, 0x80));
    p.fillRect(QRect(px(240), py(2445), px(5450) - px(240) + 1, 2), Qt::white);
}

void PanelAboutBox::showModal(QWidget* parent)
{
    // A child of the host's window, so it goes when that window goes while it
    // is open; hence on the heap behind a guard, never on the stack.
    const QPointer<PanelAboutBox> box = new PanelAboutBox(parent ? parent->window() : nullptr);
    // With no screen reported, the box stays where the window system puts it.
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        QRect frame = box->frameGeometry();
        frame.moveCenter(screen->availableGeometry().center());
        box->move(frame.topLeft());
    }
    // Runs its own event loop until the box closes, and the parent window may be destroyed
    // meanwhile, taking the box with it. The QPointer is then null, and deleting null does
    // nothing.
    box->exec();
    delete box.data();
}
