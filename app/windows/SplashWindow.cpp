/*
 * Builds the start-up splash window, sizes it to its picture and closes it on a timer or a click.
 * The constructor creates the children and then calls onLoad, which fills them and starts the
 * timer. An event filter on the picture label turns its resizes and left-button releases into
 * calls of the window's own handlers. Both ways of closing stop the timer and end the dialog as
 * Accepted.
 */
#include "app/windows/SplashWindow.h"

#include "app/windows/WindowPlacement.h"
#include "app/windows/GradientBanner.h"
#include "app/program/ProgramIcons.h"
#include "runtime/values/Twips.h"
#include "runtime/values/VersionText.h"

#include <QLabel>
#include <QMouseEvent>

SplashWindow::SplashWindow(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint)
{
    setObjectName(QStringLiteral("SplashWindow"));
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::white);
    setPalette(pal);

    banner = new GradientBanner(this);
    banner->setColors(0x80000002u, 0x00FFFFFFu, 0x80000007u);
    QFont f(QStringLiteral("MS Sans Serif"));
    f.setStyleHint(QFont::SansSerif);
    f.setPointSizeF(12);
    f.setBold(true);
    banner->setFont(f);
    banner->setGeometry(0, 0, nb::Twips::toPixelsX(4785), nb::Twips::toPixelsY(375));

    pictureFrame = new QWidget(this);
    pictureFrame->setAutoFillBackground(true);
    pictureFrame->setPalette(pal);
    splashPicture = new QLabel(pictureFrame);
    splashPicture->installEventFilter(this);

    closeTimer.setInterval(DisplayMs);
    // The timer repeats, so the closing handlers must stop it; otherwise done() would be called
    // again every 1,500 ms.
    closeTimer.setSingleShot(false);
    connect(&closeTimer, &QTimer::timeout, this, &SplashWindow::onCloseTimerTimeout);

    onLoad();
}

void SplashWindow::onLoad()
{
    banner->setText(QStringLiteral("Tamblix Nimbrelle v") + nb::VersionText::program());
    // Sized to its picture: the resize handler sizes the window.
    const QPixmap pm = ProgramIcons::splash();
    splashPicture->setPixmap(pm);
    splashPicture->setGeometry(0, 0, pm.width(), pm.height());
    pictureFrame->setGeometry(0, banner->height(), pm.width(), pm.height());
    banner->raise();
    // A widget not yet shown gets its resize event only on showing, so the window is sized here
    // directly.
    onPictureResized();
    // The time counts from construction, not from the moment the window appears.
    closeTimer.start();
}

void SplashWindow::onPictureResized()
{
    setFixedSize(splashPicture->size());
}

void SplashWindow::onCloseTimerTimeout()
{
    closeTimer.stop();
    done(QDialog::Accepted);
}

void SplashWindow::onPictureClicked()
{
    closeTimer.stop();
    done(QDialog::Accepted);
}

bool SplashWindow::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == splashPicture) {
        if (event->type() == QEvent::Resize)
            onPictureResized();
        else if (event->type() == QEvent::MouseButtonRelease
                 && static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton)
            onPictureClicked();
    }
    // The events are only observed; the label still receives them afterwards.
    return QDialog::eventFilter(watched, event);
}

void SplashWindow::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    WindowPlacement::centreOnScreen(this);
}
