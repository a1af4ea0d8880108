/*
 * Turns the silly-mode timer on and off and passes its ticks to SillyActions. Each call works on
 * the State of SettingsWindow, so a run carries over from tick to tick without an object of its
 * own. When a window is not there, its part is skipped.
 */
#include "app/character/SillyMode.h"

#include "app/character/RandomDraw.h"
#include "app/character/SillyActions.h"
#include "app/program/ProgramWindows.h"
#include "app/tray/TrayWindow.h"
#include "app/windows/SettingsWindow.h"

#include <QAction>
#include <QTimer>

void SillyMode::EndSillyMode(ProgramWindows& forms)
{
    if (TrayWindow* tray = forms.Tray())
        tray->sillyModeAction->setChecked(false);
    if (SettingsWindow* main = forms.Settings())
        setTimerEnabled(main->sillyTimer, false);
}

void SillyMode::StartSillyMode(ProgramWindows& forms)
{
    if (SettingsWindow* main = forms.Settings()) {
        RandomDraw random;
        if (SillyActions(main->State, random).StartSillyMode())
            setTimerEnabled(main->sillyTimer, true);
    }
}

void SillyMode::onSillyTimerTimeout(ProgramWindows& forms)
{
    if (SettingsWindow* main = forms.Settings()) {
        // Declared first because SillyActions keeps a reference to it.
        RandomDraw random;
        SillyActions(main->State, random).onSillyTimerTimeout();
    }
}
