#pragma once
#include <QDialog>
#include <array>

class HyperlinkLabel;
class QLabel;

// Tells the user what the program needs installed, with links to where
// that is described. Closed with its close box.
class frmHelp : public QDialog {
    Q_OBJECT
public:
    explicit frmHelp(QWidget* parent = nullptr);

    QWidget* Frame1 = nullptr;
    QLabel* Label1 = nullptr;
    QLabel* Label2 = nullptr;
    std::array<HyperlinkLabel*, 5> asxLabel{}; // asxLabel1 .. asxLabel5

protected:
    void showEvent(QShowEvent* event) override;

private:
    QWidget* makeFrame();
};
