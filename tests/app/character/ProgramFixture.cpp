/*
 * Builds the surroundings of a program test: a temporary home, redirected environment variables
 * and a program wired to test doubles. The program is made on the first call of program() and its
 * control later, through a factory that reads the test's settings at that moment. Waiting is done
 * by pumping the event loop, which also carries the recorded character's queued requests.
 */
#include "tests/app/character/ProgramFixture.h"

#include "app/program/ProgramExit.h"
#include "app/settings/ProgramSettings.h"
#include "platform/settings/SettingsStore.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QSettings>
#include <QThread>

// The old value is read in the initializers, before the body overwrites it. m_had keeps a variable
// that was set but empty apart from one that was not set at all.
ScopedEnv::ScopedEnv(const char* name, const QString& value)
    : m_name(name)
    , m_old(qgetenv(name))
    , m_had(qEnvironmentVariableIsSet(name))
{
    qputenv(name, value.toUtf8());
}

ScopedEnv::~ScopedEnv()
{
    if (m_had)
        qputenv(m_name.constData(), m_old);
    else
        qunsetenv(m_name.constData());
}

namespace {
QString scratch()
{
    const QString shm = QStringLiteral("/dev/shm");
    return (QFileInfo(shm).isWritable() ? shm : QDir::tempPath()) + QStringLiteral("/nb-program-XXXXXX");
}
} // namespace

// home is declared before the variables that use its path, so it is created first and removed
// after they have been restored.
ProgramFixture::ProgramFixture()
    : home(scratch())
    , xdgConfig("XDG_CONFIG_HOME", home.path() + QStringLiteral("/config"))
    , xdgData("XDG_DATA_HOME", home.path() + QStringLiteral("/data"))
    , dbus("DBUS_SESSION_BUS_ADDRESS", QStringLiteral("unix:path=") + home.path() + QStringLiteral("/no-bus"))
{
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, home.path() + QStringLiteral("/qt"));
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, home.path() + QStringLiteral("/qt"));
    registry.registerLibraries(QCoreApplication::applicationDirPath(),
                               {QStringLiteral("glimmet"), QStringLiteral("zephcase")});
}

ProgramFixture::~ProgramFixture()
{
    if (m_program) {
        // Set before the events are run, so handlers that fire during the teardown find the
        // program already exiting.
        m_program->State.Exiting = true;
        settle();
        m_program.reset();
    }
    settle();
}

Program& ProgramFixture::program()
{
    if (!m_program) {
        Program::Options o;
        o.area = &area;
        o.connection = &connection;
        o.makeAgent = [this]() -> std::unique_ptr<nb::AgentControl> {
            if (agentMissing)
                return nullptr;
            auto a = std::make_unique<RecordingAgent>(agentLog);
            if (prepareAgent)
                prepareAgent(*a);
            // Noted before ownership passes to the program. The QPointer turns null by itself once
            // the control is destroyed.
            m_agent = a.get();
            return a;
        };
        o.showSplash = [] {};
        o.showHelp = [this] { ++helpShown; };
        o.instanceFolder = home.path() + QStringLiteral("/instance");
        m_program = std::make_unique<Program>(o);
        // Counts the process end instead of carrying it out, so the test can go on and look at the
        // result.
        m_program->Exit().EndProcess = [this] { ++ended; };
    }
    return *m_program;
}

bool ProgramFixture::start()
{
    return program().Main();
}

bool ProgramFixture::waitFor(const std::function<bool()>& done, int ms)
{
    QElapsedTimer t;
    t.start();
    // The condition is tested before the clock, so one that already holds succeeds even with ms at
    // 0.
    while (!done()) {
        if (t.elapsed() > ms)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(1);
    }
    return true;
}

void ProgramFixture::settle()
{
    // Handlers may queue further work, hence several rounds. Deferred deletes are sent explicitly
    // because processEvents() alone does not run them outside a running event loop.
    for (int i = 0; i < 5; ++i) {
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

void ProgramFixture::store(const QString& key, const QString& value, const QString& section)
{
    ASSERT_TRUE(ProgramSettings::WriteSetting(section, key, value));
}

QString ProgramFixture::stored(const QString& key, const QString& section) const
{
    return ProgramSettings::ReadSetting(section, key, QStringLiteral("<absent>"));
}

// For example, n = 1 with "a", "h", "u", "p" and 1 is written to key Server1 as "a|h|u|p|1".
void ProgramFixture::storeAccount(int n, const QString& description, const QString& server, const QString& user,
                                  const QString& password, int include)
{
    store(QStringLiteral("Server%1").arg(n),
          QStringList{description, server, user, password, QString::number(include)}.join(QLatin1Char('|')),
          QStringLiteral("ServerList"));
}
