#pragma once
#include "app/character/CharacterWindows.h"
#include "app/character/RandomDraw.h"
#include "app/program/ProgramWindows.h"
#include "app/program/ProgramState.h"
#include "runtime/component/TemporaryComponentRegistry.h"
#include "runtime/forms/MsgBoxInterceptor.h"
#include "tests/app/character/ProgramFixture.h"
#include "tests/app/character/RecordingAgent.h"

#include <QTemporaryDir>
#include <deque>
#include <gtest/gtest.h>
#include <memory>

// Readable failures.
inline void PrintTo(const QString& s, std::ostream* os)
{
    *os << '"' << s.toStdString() << '"';
}

// Random numbers a test chooses; Randomize is recorded.
class ScriptedRandom : public RandomDraw {
public:
    std::deque<double> next;
    int randomized = 0;
    void Randomize() override { ++randomized; }
    double Rnd() override
    {
        if (next.empty())
            return 0.0;
        const double r = next.front();
        next.pop_front();
        return r;
    }
};

// A fresh user, the program's state with the character "Genie" loaded on a
// recording character control (hosted by SettingsWindow on first use), and the
// character's windows. Message boxes are recorded.
class CharacterFixture : public ::testing::Test {
protected:
    CharacterFixture();
    ~CharacterFixture() override;

    // Loads "Genie" and sets Character, CharacterLoaded, CharacterWidth/Height and
    // CharacterAnimations as the character load does.
    void loadCharacter();
    // Writes `bytes` as the quotes file and indexes it.
    void writeQuotes(const QByteArray& bytes);
    void settle();
    bool waitFor(const std::function<bool()>& done, int ms = 3000);
    RecordingAgent::Character* genie() const { return m_agent ? m_agent->genie() : nullptr; }
    RecordingAgent* agent() const { return m_agent; }
    void store(const QString& key, const QString& value);
    QString stored(const QString& key) const;

    QTemporaryDir home;
    ScopedEnv xdgConfig;
    nb::TemporaryComponentRegistry registry;
    nb::MsgBoxInterceptor boxes;
    AcceptingArea area;
    QStringList log;
    ProgramState state;
    ProgramWindows forms;
    CharacterWindows windows;

private:
    QPointer<RecordingAgent> m_agent;
};
