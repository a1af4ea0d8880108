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
class frmMessages;
class QAction;
class QMenu;

// The hidden tray form: owns the notification-area icon, its five pictures
// and the tray menu. The rest of the program changes the icon only through
// InitSystemTray, NormalTrayIcon, CheckingTrayIcon, NewMailTrayIcon and
// RemoveSystemTray. A menu action runs inside the icon's mouse-up event, so
// clicks on the icon are dropped until it has finished.
class frmDummy : public QWidget {
    Q_OBJECT
public:
    // What the menu starts elsewhere in the program; Main wires them. One
    // left unset does nothing (the windows of the speak dialog, the quote
    // windows and silly mode come with the character).
    struct TrayMenuCalls {
        std::function<void()> CheckMail;
        std::function<void()> ExitProgram;
        std::function<void()> LaunchMailProgram;
        std::function<void()> ShowSetup;      // frmMain in its normal state, shown without waiting
        std::function<void()> ShowSpeak;      // frmSpeak, modal
        std::function<void()> StartSillyMode;
        std::function<void()> StopSillyMode;  // what switching off does after the mark is gone
        std::function<void()> ShowLastQuote;  // frmLastQuote, without waiting
        std::function<void()> ShowQuoteList;  // frmQuoteList, without waiting
        std::function<bool()> CharacterVisible;
        std::function<void()> CharacterStop;
        std::function<void()> CharacterHide;
    };

    explicit frmDummy(ProgramState& state, nb::NotificationArea& area = nb::NotificationArea::desktop(),
                      QWidget* parent = nullptr);
    ~frmDummy() override;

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
    std::array<QIcon, 5> picLib;
    nb::ImageList ilIcons;
    std::unique_ptr<nb::MenuImages> MenuIcons;

    QMenu* mnuSysTray = nullptr;
    QAction* mnuHelp = nullptr;
    QAction* mnuAbout = nullptr;
    QAction* br1 = nullptr;
    QMenu* mnuCharSettings = nullptr;
    QAction* mnuSpeak = nullptr;
    QAction* mnuSilly = nullptr;
    QAction* mnuLastQuote = nullptr;
    QAction* mnuShowAllQuotes = nullptr;
    QAction* br2 = nullptr;
    QAction* mnuCheckNow = nullptr;
    QAction* br5 = nullptr;
    QAction* mnuShow = nullptr;
    QAction* mnuLaunch = nullptr;
    QAction* br4 = nullptr;
    QAction* mnuSetup = nullptr;
    QAction* br3 = nullptr;
    QAction* mnuExit = nullptr;
    QAction* br7 = nullptr;
    QAction* mnuCancel = nullptr;

    // The new-messages window, loaded on first use and kept until this form goes.
    frmMessages& Messages();
    frmMessages* messagesIfLoaded() const { return m_messages.get(); }

    void Tray_MouseUp(qint16 button);
    void mnuHelp_Click();
    void mnuAbout_Click();
    void mnuSpeak_Click();
    void mnuSilly_Click(bool markNow);
    void mnuLastQuote_Click();
    void mnuShowAllQuotes_Click();
    void mnuCheckNow_Click();
    void mnuShow_Click();
    void mnuLaunch_Click();
    void mnuSetup_Click();
    void mnuExit_Click();

    // Where the tray menu opens (at the mouse pointer).
    QPoint menuPosition() const;

private:
    void Form_Load();
    void buildMenu();
    // The common steps of the three state changes: Add, then Modify.
    void showState(int picture, const QString& tooltip);
    void releaseTray();

    ProgramState& m_state;
    nb::NotificationArea& m_area;
    QPointer<TrayIcon> m_tray;
    std::unique_ptr<frmMessages> m_messages;
};
