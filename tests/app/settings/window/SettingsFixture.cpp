/*
 * Gives each test a user of its own: a temporary folder, environment variables pointing into it, a
 * program state and a settings window. The environment is changed before the window is built, so
 * that all settings go to the temporary folder. Nothing is loaded here; a test fills the store
 * first and then calls fullLoad() or quickLoad().
 */
#include "SettingsFixture.h"

#include "platform/settings/SettingsStore.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QSettings>
#include <QTest>

// A null value removes the variable, while an empty one sets it to the empty text. m_had is kept
// because qgetenv() gives an empty result both for an unset variable and for an empty one.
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

namespace {
// The store syncs every write to disk; a memory file system keeps the many
// small writes of these tests quick.
QString scratchTemplate()
{
    const QFileInfo shm(QStringLiteral("/dev/shm"));
    const QString base = shm.isDir() && shm.isWritable() ? shm.filePath() : QDir::tempPath();
    return base + QStringLiteral("/nb-settings-XXXXXX");
}

// Qt keeps its own settings (the file dialog's state) under a path it fixes
// on first use; point it at a folder of this run that outlives the
// application object.
class QtOwnSettings : public ::testing::Environment
{
public:
    void SetUp() override
    {
        static QTemporaryDir dir(scratchTemplate());
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, dir.path());
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, dir.path());
    }
};
// Registered while static objects are set up, before the tests run. Google Test owns the object
// and deletes it.
[[maybe_unused]] ::testing::Environment* const qtOwnSettings = ::testing::AddGlobalTestEnvironment(new QtOwnSettings);

} // namespace

SettingsFixture::SettingsFixture()
    : home(scratchTemplate())
    , xdg("XDG_CONFIG_HOME", home.path() + QStringLiteral("/config"))
    , dbus("DBUS_SESSION_BUS_ADDRESS", QStringLiteral("unix:path=") + home.path() + QStringLiteral("/no-bus"))
{
    // EXPECT is used because ASSERT returns from its function, which a constructor does not allow.
    EXPECT_TRUE(registry.registerLibraries(QCoreApplication::applicationDirPath(), {QStringLiteral("glimmet")}));
    state = std::make_unique<ProgramState>();
    // None of the slider positions 1, 2 and 3 gives 30 (they give 60, 15 and 1), so a test can
    // tell whether the load set the interval.
    state->QuoteIntervalMinutes = 30;
    form = std::make_unique<SettingsWindow>(*state);
}

SettingsFixture::~SettingsFixture()
{
    // The window accepts being closed only while Exiting is set. It goes before the state it works
    // on.
    state->Exiting = true;
    form.reset();
}

void SettingsFixture::store(const QString& key, const QString& value, const QString& section)
{
    ASSERT_TRUE(ProgramSettings::WriteSetting(section, key, value));
}

std::optional<QString> SettingsFixture::stored(const QString& key, const QString& section) const
{
    return nb::SettingsStore::forUser().value(section, key);
}

void SettingsFixture::fullLoad()
{
    state->StartingUp = true;
    form->loadSettings(QString());
    state->StartingUp = false;
}

void SettingsFixture::quickLoad()
{
    form->loadSettings(QStringLiteral("QUICK"));
}

void SettingsFixture::showWindow()
{
    // Focus and mouse tests need a window that is really on screen. A failed ASSERT leaves only
    // this function, not the calling test.
    form->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
    form->activateWindow();
    QTest::qWait(10);
}

QString SettingsFixture::autostartEntry() const
{
    return home.path() + QStringLiteral("/config/autostart/Nimbrelle.desktop");
}
