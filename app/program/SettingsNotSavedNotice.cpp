/*
 * Registers a handler with the settings store that turns the first failed write into one queued
 * message box and ignores the later ones.
 */
#include "app/program/SettingsNotSavedNotice.h"

#include "app/settings/ProgramSettings.h"
#include "platform/settings/SettingsStore.h"
#include "runtime/forms/MsgBox.h"

#include <QCoreApplication>
#include <QMetaObject>

SettingsNotSavedNotice::SettingsNotSavedNotice()
    : m_told(std::make_shared<std::atomic<bool>>(false))
{
    // Weak, so a handler called after the object is gone finds no flag and does nothing.
    std::weak_ptr<std::atomic<bool>> told = m_told;
    nb::SettingsStore::setWriteFailedHandler([told](const QString& why) {
        const std::shared_ptr<std::atomic<bool>> flag = told.lock();
        // exchange returns the old value: false for the first failure, true for each later one,
        // even with several threads.
        if (!flag || flag->exchange(true))
            return;
        QCoreApplication* app = QCoreApplication::instance();
        if (!app)
            return;
        const QString text = message(why);
        QMetaObject::invokeMethod(app, [text] { nb::MsgBox::show(text, nb::MsgBox::Exclamation); },
                                  Qt::QueuedConnection);
    });
}

SettingsNotSavedNotice::~SettingsNotSavedNotice()
{
    nb::SettingsStore::setWriteFailedHandler({});
}

QString SettingsNotSavedNotice::message(const QString& why)
{
    return ProgramSettings::NotSavedMessage + QStringLiteral("\n\n") + why
        + QStringLiteral(".\n\nChanges made now are lost when Nimbrelle ends.");
}
