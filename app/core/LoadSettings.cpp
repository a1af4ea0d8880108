/*
 * Fills the settings window and the program state from stored settings, in numbered steps. Any
 * mode but QUICK first loads the accounts, character position and animation slots; the common
 * steps then run in both cases. Many values go into a control first, and several state flags are
 * read back from that control, so window and state agree. A number that cannot be read throws
 * Unreadable, which ends the load at that step.
 */
#include "app/core/LoadSettings.h"

#include "app/core/ProgramState.h"
#include "app/core/frmMain.h"
#include "app/core/modReg.h"
#include "platform/pop3/Pop3Control.h"
#include "platform/settings/SettingsStore.h"
#include "runtime/values/NumberText.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QRadioButton>
#include <QSlider>
#include <QRandomGenerator>
#include <QTimer>

namespace modReg {

namespace {

const QString Setup = QStringLiteral("Setup");

// A stored number the load cannot read ends the load.
struct Unreadable {};

// Converts or throws, so no caller goes on with a bad number. If Interval in step 17 is
// unreadable, steps 6 to 16 stay applied and 18 to 28 never run.
int16_t number(const QString& text)
{
    const auto v = nb::NumberText::toInt16(text);
    if (!v.ok())
        throw Unreadable{};
    return v.value;
}

int16_t readNumber(const QString& key, const QString& def)
{
    return number(ReadSetting(Setup, key, def));
}

void loadCheckBox(QCheckBox* box, const QString& key, const QString& def)
{
    frmMain::setValue(box, readNumber(key, def));
}

void fullLoadSteps(ProgramState& state, frmMain& form)
{
    // 1-2: accounts (the combo is not emptied).
    const ServerListLoad accounts = LoadServerList(state);
    {
        // Adding to an empty combo makes Qt select entry 0 and signal it. The blocker and the
        // restored index hold that back, so the selection is left to step 3.
        const QSignalBlocker quiet(form.cmbServerList);
        const int before = form.cmbServerList->currentIndex();
        form.cmbServerList->addItems(accounts.Descriptions);
        form.cmbServerList->setCurrentIndex(before);
    }
    // 3: selecting the first entry shows it and enables Change and Remove.
    if (form.cmbServerList->count() > 0) {
        // setCurrentIndex(0) signals nothing when the index is already 0, as it can be on a
        // repeated full load, so the handler is called directly then. After a first fill the index
        // is -1 and the change itself signals.
        if (form.cmbServerList->currentIndex() == 0)
            form.cmbServerList_Click();
        else
            form.cmbServerList->setCurrentIndex(0);
    }
    // 4: character position; an empty value leaves it.
    const QString x = ReadSetting(Setup, QStringLiteral("Xpos"));
    if (!x.isEmpty())
        state.CharXpos = number(x);
    const QString y = ReadSetting(Setup, QStringLiteral("Ypos"));
    if (!y.isEmpty())
        state.CharYpos = number(y);
    // 5: role animation slots.
    for (int i = 0; i <= 6; ++i)
        state.Anim[i] = ReadSetting(Setup, QStringLiteral("Anim%1").arg(i), QString());
}

void commonSteps(ProgramState& state, frmMain& form)
{
    // 6
    loadCheckBox(form.chkCheckOnStart, QStringLiteral("CheckOnStartup"), QStringLiteral("0"));
    // 7: the timer is switched on here, never off.
    loadCheckBox(form.chkRandomWisdom, QStringLiteral("RandomWisdom"), QStringLiteral("0"));
    if (frmMain::value(form.chkRandomWisdom) == 1)
        setTimerEnabled(form.tmrRandom, true);
    // 8: a position outside 1..3 is not given to the slider and leaves the
    // quote interval as it was.
    const int16_t position = readNumber(QStringLiteral("RandomWisdomInterval"), QStringLiteral("2"));
    if (position >= form.sliRandom->minimum() && position <= form.sliRandom->maximum())
        form.sliRandom->setValue(position);
    switch (position) {
    case 1:
        state.WisdomInterval = 60;
        break;
    case 2:
        state.WisdomInterval = 15;
        break;
    case 3:
        state.WisdomInterval = 1;
        break;
    default:
        break;
    }
    state.WisdomCounter = 0;
    // The first target is drawn below the interval: 15 gives 0 to 14, and 1 gives 0. bounded needs
    // a positive limit, so an interval of 0 or less takes 0 instead.
    state.WisdomTarget = state.WisdomInterval > 0 ? static_cast<int16_t>(QRandomGenerator::global()->bounded(
                                                        int(state.WisdomInterval)))
                                                  : 0;
    // 9
    loadCheckBox(form.chkExtra, QStringLiteral("CheckExtra"), QStringLiteral("0"));
    // 10: case-sensitive; anything else touches neither button.
    const QString extra = ReadSetting(Setup, QStringLiteral("ExtraType"));
    if (extra == QLatin1String("MAPI"))
        form.optMAPI->setChecked(true);
    else if (extra == QLatin1String("OUTLOOK"))
        form.optOutlook->setChecked(true);
    // 11
    loadCheckBox(form.chkAutoCheck, QStringLiteral("AutoCheck"), QStringLiteral("0"));
    // Unlike the timer in step 7, this one follows its box both ways, so a later load can switch
    // it off.
    setTimerEnabled(form.Timer, frmMain::value(form.chkAutoCheck) != 0);
    // 12-15
    loadCheckBox(form.chkCheckCon, QStringLiteral("SmartCheck"), QStringLiteral("1"));
    // This flag and the three below come from the box, not from the stored number, so they match
    // what the window shows.
    state.SmartCheck = frmMain::value(form.chkCheckCon) != 0;
    loadCheckBox(form.chkAutoTell, QStringLiteral("AutoTell"), QStringLiteral("0"));
    state.AutoTell = frmMain::value(form.chkAutoTell) != 0;
    loadCheckBox(form.chkAutoHideAgent, QStringLiteral("AutoHide"), QStringLiteral("0"));
    state.AutoHide = frmMain::value(form.chkAutoHideAgent) != 0;
    loadCheckBox(form.chkAlwaysShowAgent, QStringLiteral("AlwaysShow"), QStringLiteral("0"));
    state.AlwaysShow = frmMain::value(form.chkAlwaysShowAgent) != 0;
    // 16
    loadCheckBox(form.chkAutoStart, QStringLiteral("AutoStart"), QStringLiteral("0"));
    // 17
    state.CheckInterval = readNumber(QStringLiteral("Interval"), QStringLiteral("10"));
    form.txtInterval->setText(QString::number(state.CheckInterval));
    // 18-19
    form.txtEmailProgram->setText(ReadSetting(Setup, QStringLiteral("MailProgram"), QString()));
    form.txtMAPIusername->setEditText(ReadSetting(Setup, QStringLiteral("MAPIusername"), QString()));
    // 20: the box's text, after its handler may have replaced it.
    form.txtTimeout->setText(ReadSetting(Setup, QStringLiteral("Timeout"), QStringLiteral("10")));
    // An unreadable timeout throws here: setTimeout is not called and steps 21 to 28 do not run.
    const int16_t timeout = number(form.txtTimeout->text());
    if (form.POP3)
        form.POP3->setTimeout(timeout);
    // 21-22
    for (int i = 0; i <= 8; ++i)
        state.Speech[i] = ReadSetting(Setup, QStringLiteral("Speech%1").arg(i), frmMain::DefaultSpeech[i]);
    // A second loop, so all nine texts are in the state before a box's handler can run.
    for (int i = 0; i <= 8; ++i)
        form.txtSpeech[i]->setText(state.Speech[i]);
    // 23-25
    form.txtTimeServer->setText(ReadSetting(Setup, QStringLiteral("TimeServer")));
    form.txtTimeSyncInterval->setText(ReadSetting(Setup, QStringLiteral("TimeSyncInterval"), QStringLiteral("240")));
    loadCheckBox(form.chkSync, QStringLiteral("TimeSyncEnable"), QStringLiteral("0"));
    // 26: case-sensitive.
    if (ReadSetting(Setup, QStringLiteral("TimeSyncType"), QStringLiteral("NT")) == QLatin1String("Internet")) {
        form.optInternetSync->setChecked(true);
        form.cmbTimeServerList->setEnabled(true);
    } else {
        // Any type but the exact word "Internet" lands here, "internet" included. Each branch
        // enables its own field and does not itself disable the other.
        form.optNTsync->setChecked(true);
        form.txtTimeServer->setEnabled(true);
    }
    // 27-28
    form.LoadTimeServers();
    // Set after the list is filled, so the stored server is the text shown even when the list does
    // not contain it.
    form.cmbTimeServerList->setEditText(ReadSetting(Setup, QStringLiteral("TimeServerInternet")));
}

} // namespace

void LoadSettings(ProgramState& state, frmMain& form, const QString& mode)
{
    // Each control's handler stores the value it is given; on a first start
    // that is every default. One rewrite of the store for all of them.
    const nb::SettingsStore::WriteBatch oneWrite;
    try {
        // The comparison is case-sensitive: an empty mode or "quick" gives a full load.
        if (mode != QLatin1String("QUICK"))
            fullLoadSteps(state, form);
        commonSteps(state, form);
    } catch (const Unreadable&) {
        // Silent: what was applied stays applied.
    } catch (const std::exception&) {
    }
}

} // namespace modReg
