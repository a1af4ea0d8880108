#pragma once
#include <QDialog>

class HyperlinkLabel;
class QLabel;
class QPlainTextEdit;
class QPushButton;

// The about box: logo, title, version, a few words from the author.
// Enter and Escape close it.
class frmAbout : public QDialog {
    Q_OBJECT
public:
    explicit frmAbout(QWidget* parent = nullptr);

    QLabel* Picture1 = nullptr;
    QLabel* lblTitle = nullptr;
    QLabel* lblVersion = nullptr;
    QLabel* Label2 = nullptr;
    QPlainTextEdit* Text1 = nullptr;
    QLabel* Picture2 = nullptr;
    HyperlinkLabel* asxLabel1 = nullptr;
    QPushButton* cmdOK = nullptr;

    static QString aboutText();

protected:
    void showEvent(QShowEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void Form_Load();
    void cmdOK_Click();
    int m_lineY = 0;
};
