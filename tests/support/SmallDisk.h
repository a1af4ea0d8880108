#pragma once
#include <QString>

namespace nbtest {

// A tiny memory file system mounted on an (empty) folder for the life of the
// object, so a test can fill it and see what a full disk does to a save.
// Mounting needs root; without it isMounted() is false and the test skips.
class SmallDisk
{
public:
    explicit SmallDisk(const QString& folder, int kib = 256);
    ~SmallDisk();
    SmallDisk(const SmallDisk&) = delete;
    SmallDisk& operator=(const SmallDisk&) = delete;

    bool isMounted() const { return m_mounted; }
    QString reason() const { return m_reason; }
    // Writes a filler file until the disk is full.
    bool fill();
    // Removes the filler again.
    void free();
    // Mounts it again read-only: no file in it can be made or changed.
    bool makeReadOnly();

private:
    QString m_folder;
    QString m_reason;
    bool m_mounted = false;
};

} // namespace nbtest
