#pragma once
#include <QDialog>

class HyperlinkLabel;
class QLabel;
class QPlainTextEdit;
class QPushButton;

// The about box: logo, title, version, a few words from the author.
// Enter and Escape close it.
class AboutWindow : public QDialog {
    Q_OBJECT
public:
    explicit AboutWindow(QWidget* parent = nullptr);

    QLabel* logoPicture = nullptr;
    QLabel* titleLabel = nullptr;
    QLabel* versionLabel = nullptr;
    QLabel* copyrightLabel = nullptr;
    QPlainTextEdit* aboutTextView = nullptr;
    QLabel* splashPicture = nullptr;
    HyperlinkLabel* readmeLink = nullptr;
    QPushButton* okButton = nullptr;

    static QString aboutText();

protected:
    void showEvent(QShowEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void onLoad();
    void onOkButtonClicked();
    int m_lineY = 0;
};
