#pragma once
#include <QString>
#include <atomic>
#include <memory>

// Tells the user, once per run, that a setting did not reach the disk and
// where it was to go: without it a read-only config folder turns every
// change into one that is silently lost at the end of the run. Every failed
// write of the settings store comes here; the message waits for the event
// loop, so the write that failed (a click, a keystroke) is never held up.
class SettingsNotSavedNotice {
public:
    SettingsNotSavedNotice();
    ~SettingsNotSavedNotice();
    SettingsNotSavedNotice(const SettingsNotSavedNotice&) = delete;
    SettingsNotSavedNotice& operator=(const SettingsNotSavedNotice&) = delete;

    // The text shown for a failure described by `why`.
    static QString message(const QString& why);

private:
    std::shared_ptr<std::atomic<bool>> m_told;
};
