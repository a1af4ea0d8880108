/*
 * Sets up the clock sync tests: the environment points into a temporary home before the program
 * state and settings window are built, and a recording clock replaces the window's own. Tests then
 * choose a server, start a sync and wait for the connection to close.
 */
#include "ClockSyncFixture.h"

#include "platform/winsock/Winsock.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QLineEdit>
#include <QRadioButton>
#include <QTest>

ScopedEnv::ScopedEnv(const char* name, const QString& value)
    : m_name(name)
    , m_old(qgetenv(name))
    , m_had(qEnvironmentVariableIsSet(name))
{
    qputenv(name, value.toUtf8());
}

ScopedEnv::~ScopedEnv()
{
    // A variable that was unset is removed again, since restoring it as empty would not be the
    // same.
    if (m_had)
        qputenv(m_name.constData(), m_old);
    else
        qunsetenv(m_name.constData());
}

ClockSyncFixture::ClockSyncFixture()
    : xdg("XDG_CONFIG_HOME", home.path() + QStringLiteral("/config"))
    , dbus("DBUS_SESSION_BUS_ADDRESS", QStringLiteral("unix:path=") + home.path() + QStringLiteral("/no-bus"))
{
    EXPECT_TRUE(registry.registerLibraries(QCoreApplication::applicationDirPath(), {QStringLiteral("glimmet")}));
    state = std::make_unique<ProgramState>();
    form = std::make_unique<SettingsWindow>(*state);
    auto recording = std::make_unique<RecordingClock>();
    // The form takes ownership, so this plain pointer is valid only while the form lives.
    clock = recording.get();
    form->setClock(std::move(recording));
}

ClockSyncFixture::~ClockSyncFixture()
{
    // Exiting is set before the window goes, and the window goes before the state it refers to.
    state->Exiting = true;
    form.reset();
}

void ClockSyncFixture::useInternet(const QString& host)
{
    form->internetServerOption->setChecked(true);
    form->timeServerBox->setEditText(host);
}

void ClockSyncFixture::useNT(const QString& server)
{
    form->ntServerOption->setChecked(true);
    form->ntServerEdit->setText(server);
}

bool ClockSyncFixture::waitForRequestEnd(int ms)
{
    // Returns true at once if the connection is already closed, so start the request first.
    return QTest::qWaitFor([&] { return form->timeConnection->State() == nb::Winsock::sckClosed; }, ms);
}
