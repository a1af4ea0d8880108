#pragma once
#include "app/clocksync/TimeSyncControls.h"
#include "app/windows/FieldColours.h"
#include "app/windows/HostedPanel.h"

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
class SettingsWindow : public QWidget, public TimeSyncControls
{
    Q_OBJECT
public:
    explicit SettingsWindow(ProgramState& state, QWidget* parent = nullptr);
    ~SettingsWindow() override;


    // --- pages ------------------------------------------------------------
    QTabBar* pageTabs = nullptr;
    std::array<std::unique_ptr<HostedPanel>, 5> pagePanels; // one per tab
    std::unique_ptr<HostedPanel> otherSourcePanel;
    std::unique_ptr<HostedPanel> quoteIntervalPanel;

    // --- Mail Accounts ----------------------------------------------------
    QComboBox* accountBox = nullptr;
    QLabel* serverField = nullptr;
    QLabel* userNameField = nullptr;
    QPushButton* addButton = nullptr;
    QPushButton* removeButton = nullptr;
    QPushButton* changeButton = nullptr;
    QCheckBox* checkOtherBox = nullptr;
    QRadioButton* localStoreOption = nullptr;
    QRadioButton* mailClientOption = nullptr;
    QComboBox* profileBox = nullptr;

    // --- Options ----------------------------------------------------------
    QCheckBox* autoCheckBox = nullptr;
    QLineEdit* intervalEdit = nullptr;
    QLineEdit* timeoutEdit = nullptr;
    QCheckBox* autoLoadBox = nullptr;
    QCheckBox* checkOnStartupBox = nullptr;
    QCheckBox* smartCheckBox = nullptr;
    QCheckBox* randomQuotesBox = nullptr;
    QSlider* quoteIntervalSlider = nullptr;
    QLineEdit* mailProgramEdit = nullptr;
    QPushButton* browseButton = nullptr;
    QLabel* optionsPicture = nullptr;

    // --- Character --------------------------------------------------------
    QPushButton* characterSetupButton = nullptr;
    QLabel* characterNameLabel = nullptr;
    QCheckBox* alwaysShowBox = nullptr;
    QCheckBox* autoHideBox = nullptr;
    QCheckBox* sayDetailsBox = nullptr;

    // --- Speech -----------------------------------------------------------
    std::array<QLineEdit*, 9> speechEdits{};
    QPushButton* speechDefaultsButton = nullptr;
    QComboBox* voiceBox = nullptr;

    // --- TimeSync ---------------------------------------------------------
    QCheckBox* timeSyncBox = nullptr;
    QPushButton* syncNowButton = nullptr;
    QRadioButton* internetServerOption = nullptr; // and the controls of TimeSyncControls
    QLabel* timeSyncPicture = nullptr;

    // --- timers (all off at first) ----------------------------------------
    QTimer* checkTimer = nullptr;       // 60,000 ms: automatic mail check
    QTimer* quoteTimer = nullptr;   // 60,000 ms: random quotes
    QTimer* sillyTimer = nullptr;    //  4,000 ms: silly mode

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
    // The clock (see TimeSyncControls); the window owns it.
    void setClock(std::unique_ptr<nb::SystemClock> clock);

    // Actions that other windows provide; unset means nothing happens.
    std::function<void()> ShowAbout;     // optionsPicture
    std::function<void()> SetupCharacter; // "Character &Setup"

    // --- handlers -----------------------------------------------------------
    void onLoad();
    void onResize();
    void onPageTabsClicked();
    void onPictureClicked();

    void onCheckOtherBoxClicked();
    void onLocalStoreOptionClicked();
    void onMailClientOptionClicked();
    void onAutoCheckBoxClicked();
    void onAutoLoadBoxClicked();
    void onCheckOnStartupBoxClicked();
    void onSmartCheckBoxClicked();
    void onRandomQuotesBoxClicked();
    void onQuoteIntervalSliderChanged();
    void onAlwaysShowBoxClicked();
    void onAutoHideBoxClicked();
    void onSayDetailsBoxClicked();
    void onTimeSyncBoxClicked();
    void onNtServerOptionClicked();
    void onInternetServerOptionClicked();

    void onIntervalEditChanged();
    void onTimeoutEditChanged();
    void onMailProgramEditChanged();
    void onNtServerEditChanged();
    void onSyncIntervalEditChanged();
    void onSyncIntervalEditFocusOut();
    void onTimeServerBoxChanged();
    void onTimeServerBoxClicked();
    void onSpeechEditsChanged(int Index);
    void onSpeechDefaultsButtonClicked();
    void onVoiceBoxClicked();
    void onCharacterSetupButtonClicked();
    void onSyncNowButtonClicked();
    void onBrowseButtonClicked();
    void SaveTimeSyncInterval();

    void onAccountBoxClicked();
    void onAddButtonClicked();
    void onChangeButtonClicked();
    void onRemoveButtonClicked();

    // Fills the window and the program-wide copies from the store.
    // Mode "QUICK" (exactly) is the reload when the window closes; anything else
    // is the full load of start-up, which also reads the accounts, the character
    // position and the animation slots. Stops silently at a stored number that
    // cannot be read, leaving what it applied so far.
    void loadSettings(const QString& mode);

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
    static constexpr uint32_t EditColour = FieldColours::Edit;
    static constexpr uint32_t ListColour = FieldColours::List;
    static constexpr uint32_t ButtonFace = FieldColours::ButtonFace;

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
