/*
 * Mounts a tmpfs of the given size on a folder when the object is made and detaches it when the
 * object goes. Filling, freeing and remounting act on that same folder, and a failed mount leaves
 * its cause in m_reason.
 */
#include "tests/support/SmallDisk.h"

#include <QDir>
#include <QFile>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/mount.h>
#include <unistd.h>

namespace nbtest {

namespace {
QString fillerPath(const QString& folder)
{
    return folder + QStringLiteral("/.filler");
}
} // namespace

SmallDisk::SmallDisk(const QString& folder, int kib)
    : m_folder(folder)
{
    QDir().mkpath(folder);
    if (::geteuid() != 0) {
        m_reason = QStringLiteral("mounting a small disk needs root");
        return;
    }
    const QByteArray options = "size=" + QByteArray::number(kib) + "k,mode=0755";
    if (::mount("tmpfs", QFile::encodeName(folder).constData(), "tmpfs", MS_NOSUID | MS_NODEV, options.constData()) != 0) {
        m_reason = QStringLiteral("mount: ") + QString::fromLocal8Bit(std::strerror(errno));
        return;
    }
    m_mounted = true;
}

SmallDisk::~SmallDisk()
{
    // MNT_DETACH takes the mount out of the tree even while a file in it is still open, where a
    // plain unmount would fail as busy.
    if (m_mounted)
        ::umount2(QFile::encodeName(m_folder).constData(), MNT_DETACH);
}

bool SmallDisk::makeReadOnly()
{
    return m_mounted
        && ::mount("tmpfs", QFile::encodeName(m_folder).constData(), "tmpfs",
                   MS_REMOUNT | MS_RDONLY | MS_NOSUID | MS_NODEV, nullptr) == 0;
}

bool SmallDisk::fill()
{
    const int fd = ::open(QFile::encodeName(fillerPath(m_folder)).constData(), O_WRONLY | O_CREAT | O_APPEND, 0600);
    if (fd < 0)
        return false;
    char block[4096];
    std::memset(block, 'x', sizeof block);
    // Whole blocks first, then single bytes for the last partial block.
    while (::write(fd, block, sizeof block) > 0) {
    }
    while (::write(fd, block, 1) > 0) {
    }
    // errno belongs to the single-byte write that failed last, so it is read before close can
    // change it.
    const bool full = errno == ENOSPC;
    ::close(fd);
    return full;
}

void SmallDisk::free()
{
    QFile::remove(fillerPath(m_folder));
}

} // namespace nbtest
