#pragma once
#include "platform/tray/ImageList.h"
#include "platform/tray/MenuImages.h"
#include "platform/tray/NotificationArea.h"

#include <QIcon>
#include <QPointer>
#include <QWidget>
#include <array>
#include <functional>
#include <memory>

class ProgramState;
class TrayIcon;
class NewMessagesWindow;
class QAction;
class QMenu;

// The hidden tray window: owns the notification-area icon, its five pictures
// and the tray menu. The rest of the program changes the icon only through
// InitSystemTray, NormalTrayIcon, CheckingTrayIcon, NewMailTrayIcon and
// RemoveSystemTray. A menu action runs inside the icon's mouse-up event, so
// clicks on the icon are dropped until it has finished.
class TrayWindow : public QWidget {
    Q_OBJECT
public:
    // What the menu starts elsewhere in the program; Main wires them. One
    // left unset does nothing (the windows of the speak dialog, the quote
    // windows and silly mode come with the character).
    struct TrayMenuCalls {
        std::function<void()> CheckMail;
        std::function<void()> ExitProgram;
        std::function<void()> LaunchMailProgram;
        std::function<void()> ShowSetup;      // SettingsWindow in its normal state, shown without waiting
        std::function<void()> ShowSpeak;      // SpeakWindow, modal
        std::function<void()> StartSillyMode;
        std::function<void()> StopSillyMode;  // what switching off does after the mark is gone
        std::function<void()> ShowLastQuote;  // LastQuoteWindow, without waiting
        std::function<void()> ShowQuoteList;  // QuoteListWindow, without waiting
        std::function<bool()> CharacterVisible;
        std::function<void()> CharacterStop;
        std::function<void()> CharacterHide;
    };

    explicit TrayWindow(ProgramState& state, nb::NotificationArea& area = nb::NotificationArea::desktop(),
                      QWidget* parent = nullptr);
    ~TrayWindow() override;

    // Picture index of each state.
    static constexpr int PicIdle = 0;
    static constexpr int PicChecking = 1;
    static constexpr int PicNewMail = 2;
    static constexpr int PicOnline = 3;
    static constexpr int PicOffline = 4;

    // The four state changes end quietly at the first error (no icon object,
    // a TrayState without a picture); RemoveSystemTray releases the icon
    // object even when the removal fails.
    void InitSystemTray();
    void NormalTrayIcon();
    void CheckingTrayIcon();
    void NewMailTrayIcon();
    void RemoveSystemTray();

    TrayMenuCalls Calls;

    TrayIcon* Tray() const;
    std::array<QIcon, 5> trayPictures;
    nb::ImageList menuPictures;
    std::unique_ptr<nb::MenuImages> menuImages;

    QMenu* trayMenu = nullptr;
    QAction* helpAction = nullptr;
    QAction* aboutAction = nullptr;
    QAction* separator1 = nullptr;
    QMenu* characterMenu = nullptr;
    QAction* speakAction = nullptr;
    QAction* sillyModeAction = nullptr;
    QAction* lastQuoteAction = nullptr;
    QAction* allQuotesAction = nullptr;
    QAction* separator2 = nullptr;
    QAction* checkNowAction = nullptr;
    QAction* separator5 = nullptr;
    QAction* showMessagesAction = nullptr;
    QAction* launchAction = nullptr;
    QAction* separator4 = nullptr;
    QAction* setupAction = nullptr;
    QAction* separator3 = nullptr;
    QAction* exitAction = nullptr;
    QAction* separator7 = nullptr;
    QAction* cancelAction = nullptr;

    // The new-messages window, loaded on first use and kept until this form goes.
    NewMessagesWindow& Messages();
    NewMessagesWindow* messagesIfLoaded() const { return m_messages.get(); }

    void onTrayMouseUp(qint16 button);
    void onHelpActionClicked();
    void onAboutActionClicked();
    void onSpeakActionClicked();
    void onSillyModeActionClicked(bool markNow);
    void onLastQuoteActionClicked();
    void onAllQuotesActionClicked();
    void onCheckNowActionClicked();
    void onShowMessagesActionClicked();
    void onLaunchActionClicked();
    void onSetupActionClicked();
    void onExitActionClicked();

    // Where the tray menu opens (at the mouse pointer).
    QPoint menuPosition() const;

private:
    void onLoad();
    void buildMenu();
    // The common steps of the three state changes: Add, then Modify.
    void showState(int picture, const QString& tooltip);
    void releaseTray();

    ProgramState& m_state;
    nb::NotificationArea& m_area;
    QPointer<TrayIcon> m_tray;
    std::unique_ptr<NewMessagesWindow> m_messages;
};
