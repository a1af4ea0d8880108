#pragma once
#include <QWidget>

class CharacterForms;
class QListWidget;

// "Quotes Collection": every quote of the quotes file as it is now; a click
// puts the quote into frmLastQuote.
class frmQuoteList : public QWidget {
    Q_OBJECT
public:
    explicit frmQuoteList(CharacterForms& forms);
    ~frmQuoteList() override;

    QListWidget* lbQuotes = nullptr;

    void Form_Load();
    void Form_Resize();
    // Unloads frmLastQuote, then stores the position; runs once.
    void Form_Unload();
    void lbQuotes_Click();

protected:
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    CharacterForms& m_forms;
    bool m_unloaded = false;
};
