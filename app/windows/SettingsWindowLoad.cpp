/*
 * Reads the stored settings into the settings window's controls and copies many of them into
 * ProgramState. loadSettings runs fullLoadSteps, unless the mode is QUICK, and then commonSteps.
 * Setting a control can run its change handler before the next line is reached, so the order of
 * the steps matters. A stored value needed as a number goes through number(), whose Unreadable
 * exception skips the remaining steps and ends in loadSettings.
 */
#include "app/windows/SettingsWindow.h"

#include "app/program/ProgramState.h"
#include "app/settings/ProgramSettings.h"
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

namespace ProgramSettings {

namespace {

const QString Setup = QStringLiteral("Setup");

// A stored number the load cannot read ends the load.
struct Unreadable {};

int16_t number(const QString& text)
{
    // The failure travels as an exception, so the step functions need not check a result after
    // each read.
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
    // The number is read before the box is touched, so an unreadable value leaves the box as it
    // was.
    SettingsWindow::setValue(box, readNumber(key, def));
}

void fullLoadSteps(ProgramState& state, SettingsWindow& form)
{
    // 1-2: accounts (the combo is not emptied).
    const AccountListLoad accounts = LoadAccounts(state);
    {
        // Adding entries to an empty combo box selects the first one by itself. With signals
        // blocked and the old index put back (-1 for an empty box), no handler runs here and step
        // 3 makes the selection.
        const QSignalBlocker quiet(form.accountBox);
        const int before = form.accountBox->currentIndex();
        form.accountBox->addItems(accounts.Descriptions);
        form.accountBox->setCurrentIndex(before);
    }
    // 3: selecting the first entry shows it and enables Change and Remove.
    if (form.accountBox->count() > 0) {
        // setCurrentIndex(0) signals nothing when entry 0 is already current, so the handler is
        // then called directly.
        if (form.accountBox->currentIndex() == 0)
            form.onAccountBoxClicked();
        else
            form.accountBox->setCurrentIndex(0);
    }
    // 4: character position; an empty value leaves it.
    const QString x = ReadSetting(Setup, QStringLiteral("Xpos"));
    if (!x.isEmpty())
        state.CharacterX = number(x);
    // X is already applied at this point: an unreadable Ypos keeps the new X, but skips the
    // animation slots and all of commonSteps.
    const QString y = ReadSetting(Setup, QStringLiteral("Ypos"));
    if (!y.isEmpty())
        state.CharacterY = number(y);
    // 5: role animation slots.
    for (int i = 0; i <= 6; ++i)
        state.RoleAnimations[i] = ReadSetting(Setup, QStringLiteral("Anim%1").arg(i), QString());
}

void commonSteps(ProgramState& state, SettingsWindow& form)
{
    // 6
    loadCheckBox(form.checkOnStartupBox, QStringLiteral("CheckOnStartup"), QStringLiteral("0"));
    // 7: the timer is switched on here, never off.
    loadCheckBox(form.randomQuotesBox, QStringLiteral("RandomWisdom"), QStringLiteral("0"));
    if (SettingsWindow::value(form.randomQuotesBox) == 1)
        setTimerEnabled(form.quoteTimer, true);
    // 8: a position outside 1..3 is not given to the slider and leaves the
    // quote interval as it was.
    const int16_t position = readNumber(QStringLiteral("RandomWisdomInterval"), QStringLiteral("2"));
    // QSlider would clamp an outside number to its nearest end and so show a position that was not
    // stored.
    if (position >= form.quoteIntervalSlider->minimum() && position <= form.quoteIntervalSlider->maximum())
        form.quoteIntervalSlider->setValue(position);
    // A slider already at this position emits nothing, so the interval is set here without
    // counting on its handler.
    switch (position) {
    case 1:
        state.QuoteIntervalMinutes = 60;
        break;
    case 2:
        state.QuoteIntervalMinutes = 15;
        break;
    case 3:
        state.QuoteIntervalMinutes = 1;
        break;
    default:
        break;
    }
    // Each load that gets this far, a quick one too, starts the quote countdown afresh.
    state.QuoteMinutesCounted = 0;
    // bounded() excludes its limit: an interval of 15 draws a target of 0 to 14, an interval of 1
    // gives 0. It needs a positive limit, hence the test for zero and below.
    state.QuoteTargetMinutes = state.QuoteIntervalMinutes > 0 ? static_cast<int16_t>(QRandomGenerator::global()->bounded(
                                                        int(state.QuoteIntervalMinutes)))
                                                  : 0;
    // 9
    loadCheckBox(form.checkOtherBox, QStringLiteral("CheckExtra"), QStringLiteral("0"));
    // 10: case-sensitive; anything else touches neither button.
    const QString extra = ReadSetting(Setup, QStringLiteral("ExtraType"));
    if (extra == QLatin1String("MAPI"))
        form.localStoreOption->setChecked(true);
    else if (extra == QLatin1String("OUTLOOK"))
        form.mailClientOption->setChecked(true);
    // 11
    loadCheckBox(form.autoCheckBox, QStringLiteral("AutoCheck"), QStringLiteral("0"));
    // Unlike the quote timer in step 7, this one is switched off as well when its box is unticked.
    setTimerEnabled(form.checkTimer, SettingsWindow::value(form.autoCheckBox) != 0);
    // 12-15
    loadCheckBox(form.smartCheckBox, QStringLiteral("SmartCheck"), QStringLiteral("1"));
    // In this group State is copied from the box after it is set, so the two agree whatever the
    // handler did.
    state.SmartCheck = SettingsWindow::value(form.smartCheckBox) != 0;
    loadCheckBox(form.sayDetailsBox, QStringLiteral("AutoTell"), QStringLiteral("0"));
    state.AutoTell = SettingsWindow::value(form.sayDetailsBox) != 0;
    loadCheckBox(form.autoHideBox, QStringLiteral("AutoHide"), QStringLiteral("0"));
    state.AutoHide = SettingsWindow::value(form.autoHideBox) != 0;
    loadCheckBox(form.alwaysShowBox, QStringLiteral("AlwaysShow"), QStringLiteral("0"));
    state.AlwaysShow = SettingsWindow::value(form.alwaysShowBox) != 0;
    // 16
    loadCheckBox(form.autoLoadBox, QStringLiteral("AutoStart"), QStringLiteral("0"));
    // 17
    state.CheckInterval = readNumber(QStringLiteral("Interval"), QStringLiteral("10"));
    form.intervalEdit->setText(QString::number(state.CheckInterval));
    // 18-19
    form.mailProgramEdit->setText(ReadSetting(Setup, QStringLiteral("MailProgram"), QString()));
    form.profileBox->setEditText(ReadSetting(Setup, QStringLiteral("MAPIusername"), QString()));
    // 20: the box's text, after its handler may have replaced it.
    form.timeoutEdit->setText(ReadSetting(Setup, QStringLiteral("Timeout"), QStringLiteral("10")));
    // Read even when no POP3 control is in place, so an unreadable time-out ends the load before
    // the speech and time steps either way.
    const int16_t timeout = number(form.timeoutEdit->text());
    if (form.POP3)
        form.POP3->setTimeout(timeout);
    // 21-22
    for (int i = 0; i <= 8; ++i)
        state.SpeechTexts[i] = ReadSetting(Setup, QStringLiteral("Speech%1").arg(i), SettingsWindow::DefaultSpeech[i]);
    // A second loop, so that all nine texts are in State before the first setText can run a
    // handler.
    for (int i = 0; i <= 8; ++i)
        form.speechEdits[i]->setText(state.SpeechTexts[i]);
    // 23-25
    form.ntServerEdit->setText(ReadSetting(Setup, QStringLiteral("TimeServer")));
    // Passed on as text without number(), so the load itself does not check that it is numeric.
    form.syncIntervalEdit->setText(ReadSetting(Setup, QStringLiteral("TimeSyncInterval"), QStringLiteral("240")));
    loadCheckBox(form.timeSyncBox, QStringLiteral("TimeSyncEnable"), QStringLiteral("0"));
    // 26: case-sensitive.
    if (ReadSetting(Setup, QStringLiteral("TimeSyncType"), QStringLiteral("NT")) == QLatin1String("Internet")) {
        form.internetServerOption->setChecked(true);
        // Enabled explicitly, because a button that is already checked sends no signal and its
        // handler would not run.
        form.timeServerBox->setEnabled(true);
    } else {
        form.ntServerOption->setChecked(true);
        form.ntServerEdit->setEnabled(true);
    }
    // 27-28
    form.LoadTimeServers();
    // Comes after the list is emptied and refilled, so the stored host is what the box shows in
    // the end.
    form.timeServerBox->setEditText(ReadSetting(Setup, QStringLiteral("TimeServerInternet")));
}

} // namespace

} // namespace ProgramSettings

// The settings load, kept apart from the window's controls and handlers.
void SettingsWindow::loadSettings(const QString& mode)
{
    // Each control's handler stores the value it is given; on a first start
    // that is every default. One rewrite of the store for all of them.
    const nb::SettingsStore::WriteBatch oneWrite;
    // The batch is declared outside the try and so lasts until after the catch, covering a load
    // that was cut short too.
    try {
        if (mode != QLatin1String("QUICK"))
            ProgramSettings::fullLoadSteps(State, *this);
        ProgramSettings::commonSteps(State, *this);
    } catch (const ProgramSettings::Unreadable&) {
        // Silent: what was applied stays applied.
    } catch (const std::exception&) {
    }
}
