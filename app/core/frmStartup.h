#pragma once
#include <QDialog>
#include <QTimer>

class GradientBanner;
class QLabel;

// The splash window shown while the program starts: the banner with the
// version and a picture. It closes itself after 1,500 ms or at a click on
// the picture.
class frmStartup : public QDialog {
    Q_OBJECT
public:
    static constexpr int DisplayMs = 1500;

    explicit frmStartup(QWidget* parent = nullptr);

    GradientBanner* asxStartup = nullptr;
    QWidget* Picture2 = nullptr;
    QLabel* Picture1 = nullptr;
    QTimer tmrStartup;

    void tmrStartup_Timer();
    void Picture1_Click();

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Form_Load();
    void Picture1_Resize();
};
