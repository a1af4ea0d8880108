/*
 * Shows a frameless splash window sized to its picture and closes it with Accepted, either when
 * the timer fires or when the left button is released over the picture. The constructor does all
 * the loading and starts the timer, so the display time counts from construction and not from the
 * first show.
 */
#include "app/core/frmStartup.h"

#include "app/core/FormPlacement.h"
#include "app/core/GradientBanner.h"
#include "app/core/ProgramIcons.h"
#include "runtime/values/Twips.h"
#include "runtime/values/VersionText.h"

#include <QLabel>
#include <QMouseEvent>

frmStartup::frmStartup(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint)
{
    setObjectName(QStringLiteral("frmStartup"));
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::white);
    setPalette(pal);

    asxStartup = new GradientBanner(this);
    asxStartup->setColors(0x80000002u, 0x00FFFFFFu, 0x80000007u);
    QFont f(QStringLiteral("MS Sans Serif"));
    f.setStyleHint(QFont::SansSerif);
    f.setPointSizeF(12);
    f.setBold(true);
    asxStartup->setFont(f);
    asxStartup->setGeometry(0, 0, nb::Twips::toPixelsX(4785), nb::Twips::toPixelsY(375));

    Picture2 = new QWidget(this);
    Picture2->setAutoFillBackground(true);
    Picture2->setPalette(pal);
    Picture1 = new QLabel(Picture2);
    Picture1->installEventFilter(this);

    tmrStartup.setInterval(DisplayMs);
    tmrStartup.setSingleShot(false);
    connect(&tmrStartup, &QTimer::timeout, this, &frmStartup::tmrStartup_Timer);

    Form_Load();
}

void frmStartup::Form_Load()
{
    asxStartup->setText(QStringLiteral("Tamblix Nimbrelle v") + nb::VersionText::program());
    // Sized to its picture: the resize handler sizes the window.
    const QPixmap pm = ProgramIcons::splash();
    Picture1->setPixmap(pm);
    Picture1->setGeometry(0, 0, pm.width(), pm.height());
    Picture2->setGeometry(0, asxStartup->height(), pm.width(), pm.height());
    asxStartup->raise();
    // Called directly because Qt holds back the resize event of a hidden widget until it is shown.
    // The window thus has its final size before the show handler centres it.
    Picture1_Resize();
    tmrStartup.start();
}

void frmStartup::Picture1_Resize()
{
    setFixedSize(Picture1->size());
}

void frmStartup::tmrStartup_Timer()
{
    // The timer repeats, so without the stop it would end the dialog again at each further
    // interval while the object lives.
    tmrStartup.stop();
    done(QDialog::Accepted);
}

void frmStartup::Picture1_Click()
{
    tmrStartup.stop();
    done(QDialog::Accepted);
}

bool frmStartup::eventFilter(QObject* watched, QEvent* event)
{
    // The label has no click signal of its own, so its events are watched here. They are still
    // passed on afterwards.
    if (watched == Picture1) {
        if (event->type() == QEvent::Resize)
            Picture1_Resize();
        else if (event->type() == QEvent::MouseButtonRelease
                 && static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton)
            Picture1_Click();
    }
    return QDialog::eventFilter(watched, event);
}

void frmStartup::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    FormPlacement::centreOnScreen(this);
}
