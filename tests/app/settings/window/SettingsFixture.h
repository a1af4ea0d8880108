#pragma once
#include "tests/support/StallDetector.h"
#include "app/program/ProgramState.h"
#include "app/windows/SettingsWindow.h"
#include "app/settings/ProgramSettings.h"
#include "platform/pop3/Pop3Control.h"
#include "runtime/component/TemporaryComponentRegistry.h"
#include "runtime/forms/MsgBoxInterceptor.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>
#include <optional>

// Sets an environment variable for the life of the object.
class EnvOverride
{
public:
    EnvOverride(const char* name, const QString& value);
    ~EnvOverride();

private:
    QByteArray m_name;
    QByteArray m_old;
    bool m_had;
};

// A fresh user (config home in a temporary folder), a program state and the
// settings window on it; message boxes are recorded, not shown.
class SettingsFixture : public ::testing::Test
{
public:
    SettingsFixture();
    ~SettingsFixture() override;

    void store(const QString& key, const QString& value, const QString& section = QStringLiteral("Setup"));
    std::optional<QString> stored(const QString& key, const QString& section = QStringLiteral("Setup")) const;
    void fullLoad();
    void quickLoad();
    void showWindow();
    QString autostartEntry() const;

    // Made first and gone last: the whole test runs under it.
    nbtest::StallDetector stalls;
    QTemporaryDir home;
    EnvOverride xdg;
    EnvOverride dbus; // no keyring: the key file in the temporary config home
    nb::TemporaryComponentRegistry registry;
    nb::MsgBoxInterceptor boxes;
    std::unique_ptr<ProgramState> state;
    std::unique_ptr<SettingsWindow> form;
};
