#pragma once
#include <QDialog>
#include <memory>

class CharacterWindowHost;
class HostedPanel;
class QLineEdit;

// "Let Character Speak": Enter in the text box has the character speak the
// text; the text stays, selected whole, to be spoken again or typed over.
class SpeakWindow : public QDialog {
    Q_OBJECT
public:
    explicit SpeakWindow(CharacterWindowHost& host);
    ~SpeakWindow() override;

    std::unique_ptr<HostedPanel> framePanel;
    QLineEdit* textEdit = nullptr;
    QLineEdit* focusTrap = nullptr;

    void onLoad();
    // Nothing to keep: the typed text goes with the window.
    void onUnload() {}
    void onTextEditFocusIn();
    void onFocusTrapFocusIn();
    // Enter: show the character, speak the text when there is one, keep the text.
    void onTextEditEntered();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    CharacterWindowHost& m_host;
};
