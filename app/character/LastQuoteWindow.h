#pragma once
#include <QWidget>

class CharacterWindowHost;
class QPlainTextEdit;

// "Characters Last Quote": the text of the quote last spoken, or of the quote
// last clicked in the quote list. Stays above all windows while loaded.
class LastQuoteWindow : public QWidget {
    Q_OBJECT
public:
    explicit LastQuoteWindow(CharacterWindowHost& host);
    ~LastQuoteWindow() override;

    QPlainTextEdit* quoteView = nullptr;

    void onLoad();
    // Stores the position; runs once.
    void onUnload();
    void onQuoteViewDoubleClicked();

protected:
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    CharacterWindowHost& m_host;
    bool m_unloaded = false;
};
