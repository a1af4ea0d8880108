#pragma once
#include "app/program/Program.h"
#include "platform/net/InternetConnection.h"
#include "platform/tray/NotificationArea.h"
#include "runtime/component/TemporaryComponentRegistry.h"
#include "runtime/forms/MsgBoxInterceptor.h"
#include "tests/app/character/RecordingAgent.h"
#include "tests/support/StallDetector.h"

#include <QPointer>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>

// The connectivity layer as a test sets it.
class FixedConnection : public nb::InternetConnection
{
public:
    bool connected = true;
    int32_t flags = Lan;
    int calls = 0;
    bool connectedState(int32_t& f, QString& name) override
    {
        ++calls;
        f = flags;
        name = QStringLiteral("test");
        return connected;
    }
};

// A notification area that takes every call and remembers the icon shown.
class AcceptingArea : public nb::NotificationArea
{
public:
    bool Shell_NotifyIcon(uint32_t message, const nb::NotifyIconData& data) override
    {
        if (message == NIM_DELETE)
            present = false;
        else
            present = true;
        if (message != NIM_DELETE)
            tip = data.tipText();
        messages.append(message);
        return true;
    }
    bool present = false;
    QString tip;
    QList<uint32_t> messages;
};

// Sets an environment variable for the life of the object.
class ScopedEnv
{
public:
    ScopedEnv(const char* name, const QString& value);
    ~ScopedEnv();

private:
    QByteArray m_name, m_old;
    bool m_had;
};

// A fresh user (config home in a temporary folder) and the whole program on
// doubles for the character control, the tray and the connectivity layer.
// Message boxes are recorded and answered OK; the process end is recorded.
class ProgramFixture : public ::testing::Test
{
protected:
    ProgramFixture();
    ~ProgramFixture() override;

    // Makes the program (after the test has prepared the store).
    Program& program();
    // Main() on the program.
    bool start();
    // The character control the program got (null before SettingsWindow loaded).
    RecordingAgent* agent() const { return m_agent; }
    RecordingAgent::Character* genie() const { return m_agent ? m_agent->genie() : nullptr; }
    // Runs the event loop until `done` or the time is up.
    bool waitFor(const std::function<bool()>& done, int ms = 3000);
    // Lets queued work (character requests, deferred deletes) run.
    void settle();
    void store(const QString& key, const QString& value, const QString& section = QStringLiteral("Setup"));
    QString stored(const QString& key, const QString& section = QStringLiteral("Setup")) const;
    // An account record as the store keeps it (password in clear: a plain field).
    void storeAccount(int n, const QString& description, const QString& server, const QString& user,
                      const QString& password, int include);

    // Made first and gone last: the whole test, its fixture's end included,
    // runs under it.
    nbtest::StallDetector stalls;
    QTemporaryDir home;
    ScopedEnv xdgConfig, xdgData, dbus;
    nb::TemporaryComponentRegistry registry;
    nb::MsgBoxInterceptor boxes;
    AcceptingArea area;
    FixedConnection connection;
    // Set before program() to change the character control the program gets.
    std::function<void(RecordingAgent&)> prepareAgent;
    bool agentMissing = false;
    // What the character control was asked, kept when the control has gone.
    QStringList agentLog;
    int helpShown = 0;
    int ended = 0;

private:
    std::unique_ptr<Program> m_program;
    QPointer<RecordingAgent> m_agent;
};
