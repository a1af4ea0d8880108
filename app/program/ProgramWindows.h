#pragma once
#include <functional>
#include <memory>

class ProgramState;
class TrayWindow;
class SettingsWindow;
namespace nb {
class AgentControl;
class NotificationArea;
}

// The program's long-lived windows, each a single instance loaded on first
// use: the hidden settings window with the outside controls it hosts, and the
// hidden tray window (which holds the new-messages window). UnloadAll is the
// exit's unload of every window in its fixed order; nothing loads afterwards.
class ProgramWindows {
public:
    using AgentFactory = std::function<std::unique_ptr<nb::AgentControl>()>;

    // `makeAgent` makes the character control when SettingsWindow loads; it may
    // throw or return null when there is none (the character load then fails).
    ProgramWindows(ProgramState& state, nb::NotificationArea& area, AgentFactory makeAgent);
    ~ProgramWindows();
    ProgramWindows(const ProgramWindows&) = delete;
    ProgramWindows& operator=(const ProgramWindows&) = delete;

    // Loaded (hidden) on first use; null once unloaded at the exit.
    SettingsWindow* Settings();
    TrayWindow* Tray();
    SettingsWindow* settingsIfLoaded() const { return m_main.get(); }
    TrayWindow* trayIfLoaded() const { return m_dummy.get(); }

    // The character control SettingsWindow hosts: made when SettingsWindow loads, released
    // when it unloads. Null when it could not be made.
    nb::AgentControl* Agent();

    // Called once right after each form has loaded, so its calls can be wired.
    std::function<void(SettingsWindow&)> SettingsLoaded;
    std::function<void(TrayWindow&)> TrayLoaded;
    // The exit's unload of AnimationSetupWindow, LastQuoteWindow, QuoteListWindow and
    // SpeakWindow, run first by UnloadAll.
    std::function<void()> UnloadCharacterWindows;

    // AboutWindow, HelpWindow, AccountDialog and SplashWindow are modal and live only
    // while they are shown; AnimationSetupWindow, LastQuoteWindow, QuoteListWindow and
    // SpeakWindow come with their own parts. Of the rest: TrayWindow, NewMessagesWindow
    // (its unload stores its geometry), SettingsWindow (its timers stop and its
    // controls go). The objects are deleted from the event loop, as the caller
    // may be running inside one of them.
    void UnloadAll();
    bool unloaded() const { return m_unloaded; }

private:
    ProgramState& m_state;
    nb::NotificationArea& m_area;
    AgentFactory m_makeAgent;
    std::unique_ptr<SettingsWindow> m_main;
    std::unique_ptr<TrayWindow> m_dummy;
    bool m_unloaded = false;
};
