#pragma once
#include <QDialog>

class QLabel;
class QPushButton;

// The library's about box: its picture, title, version, description, legal
// notice and contact lines, closed with OK (Enter and Esc press it).
class frmAbout : public QDialog {
    Q_OBJECT
public:
    explicit frmAbout(QWidget* parent = nullptr);

    // Loads the box, shows it modally and returns once it is closed.
    static void showModal(QWidget* parent);

    static QString versionText();

    QLabel* lblTitle = nullptr;
    QLabel* lblVersion = nullptr;
    QLabel* lblDescription = nullptr;
    QLabel* lblCopyright = nullptr;
    QLabel* lblAddress = nullptr;
    QLabel* lblDisclaimer = nullptr;
    QLabel* Image1 = nullptr;
    QPushButton* cmdOK = nullptr;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void Form_Load();
    void cmdOK_Click();
    QLabel* label(int left, int top, int width, int height, double points);
};
