#pragma once
#include <functional>
#include <memory>

class ProgramState;
class frmDummy;
class frmMain;
namespace nb {
class AgentControl;
class NotificationArea;
}

// The program's long-lived windows, each a single instance loaded on first
// use: the hidden settings window with the outside controls it hosts, and the
// hidden tray form (which holds the new-messages window). UnloadAll is the
// exit's unload of every window in its fixed order; nothing loads afterwards.
class LoadedForms {
public:
    using AgentFactory = std::function<std::unique_ptr<nb::AgentControl>()>;

    // `makeAgent` makes the character control when frmMain loads; it may
    // throw or return null when there is none (the character load then fails).
    LoadedForms(ProgramState& state, nb::NotificationArea& area, AgentFactory makeAgent);
    ~LoadedForms();
    LoadedForms(const LoadedForms&) = delete;
    LoadedForms& operator=(const LoadedForms&) = delete;

    // Loaded (hidden) on first use; null once unloaded at the exit.
    frmMain* Main();
    frmDummy* Dummy();
    frmMain* mainIfLoaded() const { return m_main.get(); }
    frmDummy* dummyIfLoaded() const { return m_dummy.get(); }

    // The character control frmMain hosts: made when frmMain loads, released
    // when it unloads. Null when it could not be made.
    nb::AgentControl* Agent();

    // Called once right after each form has loaded, so its calls can be wired.
    std::function<void(frmMain&)> MainLoaded;
    std::function<void(frmDummy&)> DummyLoaded;
    // The exit's unload of frmCharSetup, frmLastQuote, frmQuoteList and
    // frmSpeak, run first by UnloadAll.
    std::function<void()> UnloadCharacterWindows;

    // frmAbout, frmHelp, frmServerSetup and frmStartup are modal and live only
    // while they are shown; frmCharSetup, frmLastQuote, frmQuoteList and
    // frmSpeak come with their own parts. Of the rest: frmDummy, frmMessages
    // (its unload stores its geometry), frmMain (its timers stop and its
    // controls go). The objects are deleted from the event loop, as the caller
    // may be running inside one of them.
    void UnloadAll();
    bool unloaded() const { return m_unloaded; }

private:
    ProgramState& m_state;
    nb::NotificationArea& m_area;
    AgentFactory m_makeAgent;
    std::unique_ptr<frmMain> m_main;
    std::unique_ptr<frmDummy> m_dummy;
    bool m_unloaded = false;
};
