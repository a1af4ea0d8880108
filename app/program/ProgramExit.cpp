/*
 * Runs the program's exit, at once or after a farewell. Three entry points lead to unloadCharacter
 * and then finishFromSave; ExitProgram may return early with a Hide pending and leaves the rest to
 * FinishExit or ExitAtOnce. m_finished lets the finishing steps run only once.
 */
#include "app/program/ProgramExit.h"

#include "runtime/forms/IgnoreErrors.h"
#include "app/character/ProgramCharacter.h"
#include "app/program/ProgramWindows.h"
#include "app/program/ProgramState.h"
#include "app/tray/TrayWindow.h"
#include "app/settings/ProgramSettings.h"
#include "platform/agent/AgentCharacter.h"
#include "platform/agent/AgentControl.h"

#include <sys/resource.h>
#include <unistd.h>

#include <cstdio>

using nb::attempt;

ProgramExit::ProgramExit(ProgramState& state, ProgramWindows& forms)
    : EndProcess(&ProgramExit::endProcessNow)
    , m_state(state)
    , m_forms(forms)
{
}

void ProgramExit::endProcessNow()
{
    // _exit does not flush stdio buffers, so output still waiting would be lost without this.
    std::fflush(nullptr);
    ::_exit(0);
}

void ProgramExit::SuppressFaultDialogs()
{
    const rlimit none{0, 0};
    ::setrlimit(RLIMIT_CORE, &none);
}

void ProgramExit::ExitProgram()
{
    if (m_finished)
        return;
    m_state.Exiting = true;
    if (m_state.CharacterLoaded && m_state.Character) {
        nb::AgentCharacter* c = m_state.Character;
        // Stays false if the query fails, and the exit then finishes without a farewell.
        bool visible = false;
        attempt([&] { visible = c->Visible(); });
        if (visible) {
            attempt([&] { c->Stop(); });
            attempt([&] { c->Play(m_state.roleAnimation(0)); });
            attempt([&] {
                if (!m_state.SpeechTexts[1].isEmpty())
                    c->Speak(m_state.SpeechTexts[1]);
            });
            // Only a hide that was taken raises the event that finishes the
            // exit; a refused one must not leave the program waiting for it.
            bool hideQueued = false;
            attempt([&] {
                c->Hide();
                hideQueued = true;
            });
            if (hideQueued)
                return;
        }
    }
    unloadCharacter();
    finishFromSave();
}

void ProgramExit::FinishExit()
{
    if (m_finished)
        return;
    unloadCharacter();
    finishFromSave();
}

void ProgramExit::ExitAtOnce()
{
    if (m_finished)
        return;
    m_state.Exiting = true;
    unloadCharacter();
    finishFromSave();
}

void ProgramExit::unloadCharacter()
{
    if (!m_state.CharacterLoaded)
        return;
    // Cleared before Unload, because the agent control owns the character and the pointer would
    // dangle afterwards.
    m_state.Character = nullptr;
    attempt([&] {
        if (nb::AgentControl* agent = m_forms.Agent())
            agent->Characters().Unload(ProgramCharacter::CharacterID);
    });
}

void ProgramExit::finishFromSave()
{
    // Set first, so that an exit call made while the windows unload returns at once.
    m_finished = true;
    attempt([&] { ProgramSettings::SaveAccounts(m_state); });
    attempt([&] {
        // trayIfLoaded is used because Tray() could load the window just to remove its icon.
        if (TrayWindow* tray = m_forms.trayIfLoaded())
            tray->RemoveSystemTray();
    });
    attempt([&] { m_forms.UnloadAll(); });
    attempt([] { SuppressFaultDialogs(); });
    if (EndProcess)
        EndProcess();
}
