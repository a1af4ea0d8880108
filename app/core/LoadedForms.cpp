/*
 * Creates the settings window and the tray form on first request and takes them down at exit.
 * UnloadAll sets m_unloaded, after which nothing is created and, once the pointers are released,
 * Main, Dummy and Agent return null. Each loaded callback runs after its window is stored, so it
 * may ask for that window again without a second load.
 */
#include "app/core/LoadedForms.h"

#include "app/core/ProgramState.h"
#include "app/core/frmDummy.h"
#include "app/core/frmMain.h"
#include "app/core/frmMessages.h"
#include "platform/agent/AgentControl.h"

#include <QTimer>

LoadedForms::LoadedForms(ProgramState& state, nb::NotificationArea& area, AgentFactory makeAgent)
    : m_state(state)
    , m_area(area)
    , m_makeAgent(std::move(makeAgent))
{
}

LoadedForms::~LoadedForms()
{
    // The tray form first: its new-messages window reads the state on unload.
    m_dummy.reset();
    m_main.reset();
}

frmMain* LoadedForms::Main()
{
    if (!m_main && !m_unloaded) {
        m_main = std::make_unique<frmMain>(m_state);
        // A factory that throws or returns null leaves frmMain loaded without a character control.
        try {
            if (m_makeAgent)
                if (auto agent = m_makeAgent())
                    m_main->setAgent(std::move(agent));
        } catch (...) {
        }
        if (MainLoaded)
            MainLoaded(*m_main);
    }
    return m_main.get();
}

frmDummy* LoadedForms::Dummy()
{
    if (!m_dummy && !m_unloaded) {
        m_dummy = std::make_unique<frmDummy>(m_state, m_area);
        if (DummyLoaded)
            DummyLoaded(*m_dummy);
    }
    return m_dummy.get();
}

nb::AgentControl* LoadedForms::Agent()
{
    frmMain* main = Main();
    return main ? main->Agent : nullptr;
}

void LoadedForms::UnloadAll()
{
    if (m_unloaded)
        return;
    // Set before any step, so a step that calls Main or Dummy cannot load a window, and a nested
    // UnloadAll returns at once.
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
            frmMessages* w = m_dummy->messagesIfLoaded();
            if (w->Form_Unload())
                w->hide();
        });
    if (m_main)
        attempt([&] {
            for (QTimer* t : {m_main->Timer, m_main->tmrRandom, m_main->tmrSilly, m_main->tmrTimeSync})
                if (t)
                    t->stop();
            m_main->close();
            m_main->hide();
        });
    // The character control goes with frmMain.
    m_state.Character = nullptr;
    // release empties the pointer now, so dummyIfLoaded gives null while the object lives on until
    // the event loop deletes it.
    if (m_dummy)
        m_dummy.release()->deleteLater();
    if (m_main)
        m_main.release()->deleteLater();
}
