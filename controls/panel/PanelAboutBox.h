#pragma once
#include <QDialog>

class QLabel;
class QPushButton;

// The library's about box: its picture, title, version, description, legal
// notice and contact lines, closed with OK (Enter and Esc press it).
class PanelAboutBox : public QDialog {
    Q_OBJECT
public:
    explicit PanelAboutBox(QWidget* parent = nullptr);

    // Loads the box, shows it modally and returns once it is closed.
    static void showModal(QWidget* parent);

    static QString versionText();

    QLabel* titleLabel = nullptr;
    QLabel* versionLabel = nullptr;
    QLabel* descriptionLabel = nullptr;
    QLabel* copyrightLabel = nullptr;
    QLabel* addressLabel = nullptr;
    QLabel* disclaimerLabel = nullptr;
    QLabel* Image1 = nullptr;
    QPushButton* okButton = nullptr;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void onLoad();
    void onOkButtonClicked();
    QLabel* label(int left, int top, int width, int height, double points);
};
