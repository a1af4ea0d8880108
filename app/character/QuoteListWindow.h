#pragma once
#include <QWidget>

class CharacterWindowHost;
class QListWidget;

// "Quotes Collection": every quote of the quotes file as it is now; a click
// puts the quote into LastQuoteWindow.
class QuoteListWindow : public QWidget {
    Q_OBJECT
public:
    explicit QuoteListWindow(CharacterWindowHost& host);
    ~QuoteListWindow() override;

    QListWidget* quoteList = nullptr;

    void onLoad();
    void onResize();
    // Unloads LastQuoteWindow, then stores the position; runs once.
    void onUnload();
    void onQuoteListClicked();

protected:
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    CharacterWindowHost& m_host;
    bool m_unloaded = false;
};
