/*
 * Gives the settings tests a main window whose configuration lives under the fixture's own home
 * directory. The constructor redirects the environment before it creates the state and the form,
 * so that neither reads the user's settings. The helpers write and read single settings and run
 * the program's full or quick load.
 */
#include "SettingsFixture.h"

#include "platform/settings/SettingsStore.h"

#include <QTest>

// The old value is read before the new one is set. A null string removes the variable, while an
// empty one sets it to nothing; the destructor keeps the same distinction.
EnvOverride::EnvOverride(const char* name, const QString& value)
    : m_name(name)
    , m_old(qgetenv(name))
    , m_had(qEnvironmentVariableIsSet(name))
{
    if (value.isNull())
        qunsetenv(name);
    else
        qputenv(name, value.toUtf8());
}

EnvOverride::~EnvOverride()
{
    if (m_had)
        qputenv(m_name.constData(), m_old);
    else
        qunsetenv(m_name.constData());
}

SettingsFixture::SettingsFixture()
    : xdg("XDG_CONFIG_HOME", home.path() + QStringLiteral("/config"))
    , dbus("DBUS_SESSION_BUS_ADDRESS", QStringLiteral("unix:path=") + home.path() + QStringLiteral("/no-bus"))
{
    state = std::make_unique<ProgramState>();
    state->WisdomInterval = 30;
    form = std::make_unique<frmMain>(*state);
}

SettingsFixture::~SettingsFixture()
{
    state->Exiting = true;
    // The form was built on a reference to the state, so it is destroyed while the state still
    // exists.
    form.reset();
}

void SettingsFixture::store(const QString& key, const QString& value, const QString& section)
{
    ASSERT_TRUE(modReg::WriteSetting(section, key, value));
}

std::optional<QString> SettingsFixture::stored(const QString& key, const QString& section) const
{
    return nb::SettingsStore::forUser().value(section, key);
}

void SettingsFixture::fullLoad()
{
    // The flag covers just the load, so what a test does afterwards counts as normal running.
    state->StartingUp = true;
    modReg::LoadSettings(*state, *form, QString());
    state->StartingUp = false;
}

void SettingsFixture::quickLoad()
{
    modReg::LoadSettings(*state, *form, QStringLiteral("QUICK"));
}

void SettingsFixture::showWindow()
{
    form->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
    form->activateWindow();
    QTest::qWait(10);
}

QString SettingsFixture::autostartEntry() const
{
    return home.path() + QStringLiteral("/config/autostart/Nimbrelle.desktop");
}
