#pragma once
#include <QWidget>

class CharacterForms;
class QPlainTextEdit;

// "Characters Last Quote": the text of the quote last spoken, or of the quote
// last clicked in the quote list. Stays above all windows while loaded.
class frmLastQuote : public QWidget {
    Q_OBJECT
public:
    explicit frmLastQuote(CharacterForms& forms);
    ~frmLastQuote() override;

    QPlainTextEdit* txtQuote = nullptr;

    void Form_Load();
    // Stores the position; runs once.
    void Form_Unload();
    void txtQuote_DblClick();

protected:
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    CharacterForms& m_forms;
    bool m_unloaded = false;
};
