#pragma once
#include <QDialog>
#include <QTimer>

class GradientBanner;
class QLabel;

// The splash window shown while the program starts: the banner with the
// version and a picture. It closes itself after 1,500 ms or at a click on
// the picture.
class SplashWindow : public QDialog {
    Q_OBJECT
public:
    static constexpr int DisplayMs = 1500;

    explicit SplashWindow(QWidget* parent = nullptr);

    GradientBanner* banner = nullptr;
    QWidget* pictureFrame = nullptr;
    QLabel* splashPicture = nullptr;
    QTimer closeTimer;

    void onCloseTimerTimeout();
    void onPictureClicked();

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void onLoad();
    void onPictureResized();
};
