/*
 * Gives each test its own settings, quotes file and program windows under a temporary home, with a
 * recording agent in place of a real character control. A test shapes the state and settings
 * first, then opens a window and compares the calls gathered in the shared log. The agent is made
 * by the factory passed to the program's windows and belongs to its receiver; the fixture keeps
 * only a guarded pointer.
 */
#include "tests/app/character/extras/CharacterFixture.h"

#include "app/character/Quotes.h"
#include "app/windows/SettingsWindow.h"
#include "app/settings/ProgramSettings.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QSettings>
#include <QThread>

// Members are built in the header's order: home exists before its path enters XDG_CONFIG_HOME, and
// the variable is set before forms and windows are built.
CharacterFixture::CharacterFixture()
    : xdgConfig("XDG_CONFIG_HOME", home.path() + QStringLiteral("/config"))
    , forms(state, area,
            [this]() -> std::unique_ptr<nb::AgentControl> {
                auto a = std::make_unique<RecordingAgent>(log);
                m_agent = a.get();
                // What the character's IdleStart and Hide handlers do to the idle flag.
                QObject::connect(a.get(), &nb::AgentControl::IdleStart, [this] { state.CharacterIdle = true; });
                QObject::connect(a.get(), &nb::AgentControl::Hide, [this] { state.CharacterIdle = true; });
                return a;
            })
    , windows(state, forms)
{
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, home.path() + QStringLiteral("/qt"));
    registry.registerLibraries(QCoreApplication::applicationDirPath(), {QStringLiteral("glimmet")});
    state.QuotesFile = home.filePath(QStringLiteral("quotes.txt"));
}

CharacterFixture::~CharacterFixture()
{
    // Unloads while the state and forms that the windows refer to still exist; members are
    // destroyed only after this body.
    windows.UnloadAll();
    settle();
}

void CharacterFixture::loadCharacter()
{
    nb::AgentControl* a = forms.Agent();
    ASSERT_NE(a, nullptr);
    a->Characters().Load(QStringLiteral("Genie"));
    state.Character = &a->Characters().Item(QStringLiteral("Genie"));
    state.CharacterLoaded = true;
    state.CharacterWidth = state.Character->Width();
    state.CharacterHeight = state.Character->Height();
    state.CharacterAnimations = QStringList{QString()};
    for (const QString& n : state.Character->AnimationNames())
        state.CharacterAnimations << n;
    state.CharacterAnimations << QString();
    // Drops the calls made while loading, so tests can compare the whole log.
    log.clear();
}

void CharacterFixture::writeQuotes(const QByteArray& bytes)
{
    QFile f(state.QuotesFile);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
    f.close();
    // The index holds line numbers of this file, so it is rebuilt with every rewrite.
    state.QuoteIndex = Quotes::LoadQuoteIndex(Quotes::path(state.QuotesFile));
}

void CharacterFixture::settle()
{
    for (int i = 0; i < 5; ++i) {
        QCoreApplication::processEvents();
        // processEvents alone can leave deferred deletes waiting, so they are sent explicitly.
        // Several rounds catch events posted by the deletes themselves.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

bool CharacterFixture::waitFor(const std::function<bool()>& done, int ms)
{
    QElapsedTimer t;
    t.start();
    while (!done()) {
        if (t.elapsed() > ms)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(1);
    }
    return true;
}

void CharacterFixture::store(const QString& key, const QString& value)
{
    ProgramSettings::WriteSetting(QStringLiteral("Setup"), key, value);
}

QString CharacterFixture::stored(const QString& key) const
{
    return ProgramSettings::ReadSetting(QStringLiteral("Setup"), key, QStringLiteral("<absent>"));
}
