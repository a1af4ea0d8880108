#pragma once
#include "app/core/GlimmetPanel.h"

#include <QWidget>
#include <array>
#include <cstdint>
#include <functional>
#include <memory>

class ProgramState;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QSlider;
class QTabBar;
class QTimer;

namespace nb {
class AgentControl;
class MapiMessages;
class MapiSession;
class Pop3Control;
class SystemClock;
class Winsock;
}

// The settings window. Loaded hidden at start-up and kept until the exit, it
// also hosts the program's outside controls and its four timers; other parts
// of the program read several settings straight from its controls.
//
// Assigning a value to one of its controls runs that control's change handler
// only when the value changes, before the assignment returns (Qt's signals
// behave so); the settings load relies on it.
class frmMain : public QWidget
{
    Q_OBJECT
public:
    explicit frmMain(ProgramState& state, QWidget* parent = nullptr);
    ~frmMain() override;

    ProgramState& State;

    // --- pages ------------------------------------------------------------
    QTabBar* TabStrip1 = nullptr;
    std::array<std::unique_ptr<GlimmetPanel>, 5> Glimmet; // one per tab
    std::unique_ptr<GlimmetPanel> fraMAPI;
    std::unique_ptr<GlimmetPanel> fraRandom;

    // --- Mail Accounts ----------------------------------------------------
    QComboBox* cmbServerList = nullptr;
    QLabel* txtServer = nullptr;
    QLabel* txtUsername = nullptr;
    QPushButton* cmdAdd = nullptr;
    QPushButton* cmdRemove = nullptr;
    QPushButton* cmdChange = nullptr;
    QCheckBox* chkExtra = nullptr;
    QRadioButton* optMAPI = nullptr;
    QRadioButton* optOutlook = nullptr;
    QComboBox* txtMAPIusername = nullptr;

    // --- Options ----------------------------------------------------------
    QCheckBox* chkAutoCheck = nullptr;
    QLineEdit* txtInterval = nullptr;
    QLineEdit* txtTimeout = nullptr;
    QCheckBox* chkAutoStart = nullptr;
    QCheckBox* chkCheckOnStart = nullptr;
    QCheckBox* chkCheckCon = nullptr;
    QCheckBox* chkRandomWisdom = nullptr;
    QSlider* sliRandom = nullptr;
    QLineEdit* txtEmailProgram = nullptr;
    QPushButton* cmdBrowse = nullptr;
    QLabel* Picture1 = nullptr;

    // --- Character --------------------------------------------------------
    QPushButton* cmdSetupChar = nullptr;
    QLabel* lblCharname = nullptr;
    QCheckBox* chkAlwaysShowAgent = nullptr;
    QCheckBox* chkAutoHideAgent = nullptr;
    QCheckBox* chkAutoTell = nullptr;

    // --- Speech -----------------------------------------------------------
    std::array<QLineEdit*, 9> txtSpeech{};
    QPushButton* cmdDefSpeech = nullptr;
    QComboBox* cmbVoiceID = nullptr;

    // --- TimeSync ---------------------------------------------------------
    QCheckBox* chkSync = nullptr;
    QPushButton* cmdSyncNow = nullptr;
    QRadioButton* optNTsync = nullptr;
    QRadioButton* optInternetSync = nullptr;
    QLineEdit* txtTimeServer = nullptr;
    QComboBox* cmbTimeServerList = nullptr;
    QLineEdit* txtTimeSyncInterval = nullptr;
    QLabel* Picture2 = nullptr;

    // --- timers (all off at first) ----------------------------------------
    QTimer* Timer = nullptr;       // 60,000 ms: automatic mail check
    QTimer* tmrRandom = nullptr;   // 60,000 ms: random quotes
    QTimer* tmrSilly = nullptr;    //  4,000 ms: silly mode
    QTimer* tmrTimeSync = nullptr; // 60,000 ms: clock synchronisation

    // --- outside controls -------------------------------------------------
    // The POP3 control (port 110, time-out 10 until the settings say else).
    nb::Pop3Control* POP3 = nullptr;
    // Puts another POP3 control in place (tests); the window owns it.
    void setPOP3(std::unique_ptr<nb::Pop3Control> control);
    // The POP3 control shared with a caller that must outlive the window
    // while a call runs: an exit finished inside the control's network wait
    // unloads the window, and the control must not go in the middle of it.
    std::shared_ptr<nb::Pop3Control> sharedPOP3() const { return m_pop3; }
    // The character control; the character is loaded under the ID "Genie".
    nb::AgentControl* Agent = nullptr;
    // Hosts the character control (the window owns it from then on).
    void setAgent(std::unique_ptr<nb::AgentControl> control);
    // The MAPI controls over the local mail stores (owned by the window).
    nb::MapiSession* MAPISession = nullptr;
    nb::MapiMessages* MAPIMessages = nullptr;
    // The connection to the Internet time server.
    nb::Winsock* wsTimeSync = nullptr;
    // The clock the time synchronisation sets; tests put a recording one in
    // place (the window owns it).
    nb::SystemClock* Clock = nullptr;
    void setClock(std::unique_ptr<nb::SystemClock> clock);

    // Actions that other windows provide; unset means nothing happens.
    std::function<void()> ShowAbout;     // Picture1
    std::function<void()> SetupCharacter; // "Character &Setup"
    std::function<void()> SyncNow;        // "Synchronize Now"

    // --- handlers -----------------------------------------------------------
    void Form_Load();
    void Form_Resize();
    void TabStrip1_Click();
    void Picture1_Click();

    void chkExtra_Click();
    void optMAPI_Click();
    void optOutlook_Click();
    void chkAutoCheck_Click();
    void chkAutoStart_Click();
    void chkCheckOnStart_Click();
    void chkCheckCon_Click();
    void chkRandomWisdom_Click();
    void sliRandom_Change();
    void chkAlwaysShowAgent_Click();
    void chkAutoHideAgent_Click();
    void chkAutoTell_Click();
    void chkSync_Click();
    void optNTsync_Click();
    void optInternetSync_Click();

    void txtInterval_Change();
    void txtTimeout_Change();
    void txtEmailProgram_Change();
    void txtTimeServer_Change();
    void txtTimeSyncInterval_Change();
    void txtTimeSyncInterval_LostFocus();
    void cmbTimeServerList_Change();
    void cmbTimeServerList_Click();
    void txtSpeech_Change(int Index);
    void cmdDefSpeech_Click();
    void cmbVoiceID_Click();
    void cmdSetupChar_Click();
    void cmdSyncNow_Click();
    void cmdBrowse_Click();
    void SaveTimeSyncInterval();

    void cmbServerList_Click();
    void cmdAdd_Click();
    void cmdChange_Click();
    void cmdRemove_Click();

    // Empties the Internet time-server list (storing nothing) and fills it
    // from "TimeServers.txt" beside the program, one host a line.
    void LoadTimeServers();

    // Check boxes as numbers: 0 unticked, 1 ticked.
    static int16_t value(const QCheckBox* box);
    static void setValue(QCheckBox* box, int16_t v);

    static inline const std::array<QString, 9> DefaultSpeech = {
        QStringLiteral("Hi, I will be checking your e-mail for you."),
        QStringLiteral("Goodbye! See you next time!"),
        QStringLiteral("You have no new messages!"),
        QStringLiteral("You have 1 new message!"),
        QStringLiteral("You have"),
        QStringLiteral("new messages!"),
        QStringLiteral("Message"),
        QStringLiteral("is from"),
        QStringLiteral("about"),
    };

    // The text boxes' back colour and the profile box's disabled one.
    static constexpr uint32_t EditColour = 0x00C0E0FF;
    static constexpr uint32_t ListColour = 0x00C0C0FF;
    static constexpr uint32_t ButtonFace = 0x8000000F;

protected:
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildMailAccounts(QWidget* page);
    void buildOptions(QWidget* page);
    void buildCharacter(QWidget* page);
    void buildSpeech(QWidget* page);
    void buildTimeSync(QWidget* page);
    void connectHandlers();
    void showOnlyPage(int index);
    void nameControls();
    void restartQuoteCountdown();
    void setBackColour(QWidget* w, uint32_t ole);
    void focusBackIfVisible(QWidget* w);

    std::shared_ptr<nb::Pop3Control> m_pop3;
    std::unique_ptr<nb::AgentControl> m_agent;
    std::unique_ptr<nb::SystemClock> m_clock;
    std::unique_ptr<nb::MapiSession> m_mapiSession;
    std::unique_ptr<nb::MapiMessages> m_mapiMessages;
    bool m_placed = false; // centred on the screen when first shown
};

// Switches a timer the way the classic Enabled property does: switching on a
// running timer does not restart its count.
void setTimerEnabled(QTimer* timer, bool on);
