#include "app/character/SillyMode.h"

#include "app/character/RandomDraw.h"
#include "app/character/SillyActions.h"
#include "app/core/LoadedForms.h"
#include "app/core/frmDummy.h"
#include "app/core/frmMain.h"

#include <QAction>
#include <QTimer>

void SillyMode::EndSillyMode(LoadedForms& forms)
{
    if (frmDummy* tray = forms.Dummy())
        tray->mnuSilly->setChecked(false);
    if (frmMain* main = forms.Main())
        setTimerEnabled(main->tmrSilly, false);
}

void SillyMode::StartSillyMode(LoadedForms& forms)
{
    if (frmMain* main = forms.Main()) {
        RandomDraw random;
        if (SillyActions(main->State, random).StartSillyMode())
            setTimerEnabled(main->tmrSilly, true);
    }
}

void SillyMode::tmrSilly_Timer(LoadedForms& forms)
{
    if (frmMain* main = forms.Main()) {
        RandomDraw random;
        SillyActions(main->State, random).tmrSilly_Timer();
    }
}
