/*
 * Loads the settings and tray windows on first request and takes them down at the exit. Settings()
 * and Tray() return the same window until UnloadAll, and null afterwards. UnloadAll guards its
 * steps one by one and leaves the deletion to the event loop.
 */
#include "app/program/ProgramWindows.h"

#include "app/program/ProgramState.h"
#include "app/tray/TrayWindow.h"
#include "app/windows/SettingsWindow.h"
#include "app/windows/NewMessagesWindow.h"
#include "platform/agent/AgentControl.h"

#include <QTimer>

ProgramWindows::ProgramWindows(ProgramState& state, nb::NotificationArea& area, AgentFactory makeAgent)
    : m_state(state)
    , m_area(area)
    , m_makeAgent(std::move(makeAgent))
{
}

ProgramWindows::~ProgramWindows()
{
    // The tray window first: its new-messages window reads the state on unload.
    m_dummy.reset();
    m_main.reset();
}

SettingsWindow* ProgramWindows::Settings()
{
    if (!m_main && !m_unloaded) {
        m_main = std::make_unique<SettingsWindow>(m_state);
        // A factory that throws or returns null leaves the window usable, only without a character
        // control.
        try {
            if (m_makeAgent)
                if (auto agent = m_makeAgent())
                    m_main->setAgent(std::move(agent));
        } catch (...) {
        }
        // m_main is already set, so a hook that calls Settings() gets this window and does not
        // load a second.
        if (SettingsLoaded)
            SettingsLoaded(*m_main);
    }
    return m_main.get();
}

TrayWindow* ProgramWindows::Tray()
{
    if (!m_dummy && !m_unloaded) {
        m_dummy = std::make_unique<TrayWindow>(m_state, m_area);
        if (TrayLoaded)
            TrayLoaded(*m_dummy);
    }
    return m_dummy.get();
}

nb::AgentControl* ProgramWindows::Agent()
{
    SettingsWindow* main = Settings();
    return main ? main->Agent : nullptr;
}

void ProgramWindows::UnloadAll()
{
    if (m_unloaded)
        return;
    // Set first, so a step that calls back in can neither start a second unload nor load a window
    // anew.
    m_unloaded = true;
    auto attempt = [](const auto& step) {
        try {
            step();
        } catch (...) {
        }
    };
    if (UnloadCharacterWindows)
        attempt([&] { UnloadCharacterWindows(); });
    if (m_dummy)
        attempt([&] { m_dummy->hide(); });
    if (m_dummy && m_dummy->messagesIfLoaded())
        attempt([&] {
            NewMessagesWindow* w = m_dummy->messagesIfLoaded();
            if (w->onUnload())
                w->hide();
        });
    if (m_main)
        attempt([&] {
            for (QTimer* t : {m_main->checkTimer, m_main->quoteTimer, m_main->sillyTimer, m_main->timeSyncTimer})
                if (t)
                    t->stop();
            m_main->close();
            m_main->hide();
        });
    // The character control goes with SettingsWindow.
    m_state.Character = nullptr;
    // release() makes trayIfLoaded() null at once, while the object lives on until the event loop
    // deletes it.
    if (m_dummy)
        m_dummy.release()->deleteLater();
    if (m_main)
        m_main.release()->deleteLater();
}
