#pragma once
#include "RecordingClock.h"
#include "app/clocksync/TimeSync.h"
#include "app/program/ProgramState.h"
#include "app/windows/SettingsWindow.h"
#include "runtime/component/TemporaryComponentRegistry.h"
#include "runtime/forms/MsgBoxInterceptor.h"
#include "tests/support/StallDetector.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>

// Sets an environment variable for the life of the object.
class ScopedEnv
{
public:
    ScopedEnv(const char* name, const QString& value);
    ~ScopedEnv();

private:
    QByteArray m_name;
    QByteArray m_old;
    bool m_had;
};

// A fresh user, the settings window with a recording clock in place of the
// real one, and message boxes recorded instead of shown.
class ClockSyncFixture : public ::testing::Test
{
public:
    ClockSyncFixture();
    ~ClockSyncFixture() override;

    void useInternet(const QString& host);
    void useNT(const QString& server);
    // Processes events until the time-server connection is closed again.
    bool waitForRequestEnd(int ms = 5000);

    // Made first and gone last: the whole test runs under it.
    nbtest::StallDetector stalls;
    QTemporaryDir home;
    ScopedEnv xdg;
    ScopedEnv dbus;
    nb::TemporaryComponentRegistry registry;
    nb::MsgBoxInterceptor boxes;
    std::unique_ptr<ProgramState> state;
    std::unique_ptr<SettingsWindow> form;
    RecordingClock* clock = nullptr;
};
