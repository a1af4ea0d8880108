#pragma once
#include <QDialog>
#include <array>
#include <memory>

class HyperlinkLabel;
class QLabel;
class StoredControl;

// Tells the user what the program needs installed, with links to where
// that is described. Closed with its close box.
class HelpWindow : public QDialog {
    Q_OBJECT
public:
    explicit HelpWindow(QWidget* parent = nullptr);
    ~HelpWindow() override;

    // A Glimmet panel made from its stored bag; a plain etched frame when the
    // panel library cannot be had.
    QWidget* frame = nullptr;
    bool hostsPanel() const { return m_panel != nullptr; }
    QLabel* introLabel = nullptr;
    QLabel* linksLabel = nullptr;
    std::array<HyperlinkLabel*, 5> helpLinks{}; // readmeLink .. asxLabel5

protected:
    void showEvent(QShowEvent* event) override;

private:
    QWidget* makeFrame();
    std::unique_ptr<StoredControl> m_panel;
};
