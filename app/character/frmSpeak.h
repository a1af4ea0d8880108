#pragma once
#include <QDialog>
#include <memory>

class CharacterForms;
class GlimmetPanel;
class QLineEdit;

// "Let Character Speak": Enter in the text box has the character speak the
// text; the text stays, selected whole, to be spoken again or typed over.
class frmSpeak : public QDialog {
    Q_OBJECT
public:
    explicit frmSpeak(CharacterForms& forms);
    ~frmSpeak() override;

    std::unique_ptr<GlimmetPanel> Glimmet1;
    QLineEdit* txtText = nullptr;
    QLineEdit* txtDummy = nullptr;

    void Form_Load();
    // Nothing to keep: the typed text goes with the window.
    void Form_Unload() {}
    void txtText_GotFocus();
    void txtDummy_GotFocus();
    // Enter: show the character, speak the text when there is one, keep the text.
    void txtText_Enter();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    CharacterForms& m_forms;
};
