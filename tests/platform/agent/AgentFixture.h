/*
 * Gives each agent test a fresh agent whose options file lies in a temporary folder, with a log
 * already connected to its signals. A test loads a character, acts on it, then uses waitFor to
 * turn the event loop until the expected text is in the log. A second agent from makeAgent shares
 * the options file, and so can play another client.
 */
#pragma once
#include "tests/support/StallDetector.h"
#include "platform/agent/AgentError.h"
#include "platform/agent/DesktopAgent.h"
#include "platform/agent/DesktopCharacter.h"
#include "tests/support/TestSupport.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QSettings>
#include <QStringList>
#include <QTemporaryDir>
#include <QTest>
#include <functional>
#include <gtest/gtest.h>
#include <memory>

namespace nbtest {

inline QString shippedCharacters()
{
    return QDir(sourceDir()).filePath(QStringLiteral("resources/characters"));
}

// Every event of a control, in the order it arrived, as readable text.
class AgentEventLog
{
public:
    explicit AgentEventLog(nb::AgentControl& agent)
    {
        QObject::connect(&agent, &nb::AgentControl::Command, [this](const nb::AgentUserInput& in) {
            add(QStringLiteral("Command %1 voice=%2").arg(in.Name, in.Voice));
        });
        QObject::connect(&agent, &nb::AgentControl::IdleStart, [this](const QString& id) { add("IdleStart " + id); });
        QObject::connect(&agent, &nb::AgentControl::Hide, [this](const QString& id, int16_t cause) {
            add(QStringLiteral("Hide %1 %2").arg(id).arg(cause));
        });
        // The last two arguments are left out, so the text ends after the first two numbers, as in
        // "DragComplete Genie 1 0".
        QObject::connect(&agent, &nb::AgentControl::DragComplete, [this](const QString& id, int16_t b, int16_t s, int16_t, int16_t) {
            add(QStringLiteral("DragComplete %1 %2 %3").arg(id).arg(b).arg(s));
        });
        QObject::connect(&agent, &nb::AgentControl::DblClick, [this](const QString& id, int16_t b, int16_t, int16_t, int16_t) {
            add(QStringLiteral("DblClick %1 %2").arg(id).arg(b));
        });
        QObject::connect(&agent, &nb::AgentControl::DefaultCharacterChange, [this](const QString& guid) {
            add("DefaultCharacterChange " + guid);
        });
    }
    void add(const QString& e) { events << e; }
    QStringList events;
};

// Runs the event loop until the condition holds; false after the time-out.
inline bool waitFor(const std::function<bool()>& done, int ms = 10000)
{
    QDeadlineTimer deadline(ms);
    // The condition is tested before the deadline, so one that already holds succeeds even with a
    // time-out of 0.
    while (!done()) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        // processEvents returns at once when nothing is pending; this pause keeps the loop from
        // spinning.
        QTest::qWait(5);
    }
    return true;
}

class AgentTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(tmp.isValid());
        agent = makeAgent();
        log = std::make_unique<AgentEventLog>(*agent);
    }
    void TearDown() override
    {
        log.reset();
        agent.reset();
    }
    std::unique_ptr<nb::DesktopAgent> makeAgent(QStringList paths = {})
    {
        // An empty list stands for the shipped characters.
        if (paths.isEmpty())
            paths << shippedCharacters();
        return std::make_unique<nb::DesktopAgent>(paths, optionsFile());
    }
    QString optionsFile() const { return tmp.filePath(QStringLiteral("config/Nimbrelle/agent.conf")); }
    // The id is only a key: with no file named, the default character is loaded, so "Genie"
    // appears in events while Name() gives "Nimby" until another default is stored. The cast to a
    // reference throws if the item is of another type.
    nb::DesktopCharacter& load(const QString& id = QStringLiteral("Genie"))
    {
        agent->Characters().Load(id);
        return dynamic_cast<nb::DesktopCharacter&>(agent->Characters().Item(id));
    }
    // Speech off and balloon on keep tests quiet and quick to judge.
    void quiet()
    {
        QSettings s(optionsFile(), QSettings::IniFormat);
        s.setValue(QStringLiteral("Output/Speech"), false);
        s.sync();
    }

    // Made first and gone last: the whole test runs under it.
    StallDetector stalls;
    // Declared before the agent, so the folder outlives it.
    QTemporaryDir tmp;
    std::unique_ptr<nb::DesktopAgent> agent;
    std::unique_ptr<AgentEventLog> log;
};

} // namespace nbtest
