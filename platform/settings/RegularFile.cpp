#include "platform/settings/RegularFile.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace nb::RegularFile {

namespace {

void fail(QString* error, const QString& reason)
{
    if (error)
        *error = reason;
}

QString notRegular(const QString& path)
{
    return QStringLiteral("%1 is not a regular file").arg(path);
}

// A descriptor of the regular file at `path`, or -1.
int openRegular(const QString& path, QString* error)
{
    if (error)
        error->clear();
    // Non-blocking: opening a FIFO for reading would otherwise wait for a
    // writer for ever.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        if (errno != ENOENT && errno != ENOTDIR)
            fail(error, QStringLiteral("cannot open %1").arg(path));
        return -1;
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        fail(error, notRegular(path));
        return -1;
    }
    // Reads of a regular file never wait; the flag is cleared all the same
    // so the descriptor behaves as an ordinary one.
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags >= 0)
        ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    return fd;
}

} // namespace

bool absentOrRegular(const QString& path, QString* error)
{
    if (error)
        error->clear();
    struct stat st {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return errno == ENOENT || errno == ENOTDIR;
    if (S_ISREG(st.st_mode))
        return true;
    fail(error, notRegular(path));
    return false;
}

bool open(QFile& file, QString* error)
{
    const int fd = openRegular(file.fileName(), error);
    if (fd < 0)
        return false;
    if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        fail(error, QStringLiteral("cannot open %1").arg(file.fileName()));
        return false;
    }
    return true;
}

std::optional<QByteArray> read(const QString& path, qint64 cap, QString* error)
{
    const int fd = openRegular(path, error);
    if (fd < 0) {
        if (error && error->isEmpty())
            fail(error, QStringLiteral("cannot open %1").arg(path));
        return std::nullopt;
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0 || st.st_size > cap) {
        ::close(fd);
        fail(error, QStringLiteral("%1 is too large").arg(path));
        return std::nullopt;
    }
    // The file may grow while it is read: the cap applies to what is read.
    QByteArray data(qsizetype(st.st_size), Qt::Uninitialized);
    qsizetype have = 0;
    for (;;) {
        if (have == data.size()) {
            if (data.size() > cap)
                break;
            data.resize(qMin<qint64>(cap + 1, qMax<qint64>(4096, qint64(data.size()) * 2)));
        }
        const ssize_t n = ::read(fd, data.data() + have, size_t(data.size() - have));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        have += n;
    }
    ::close(fd);
    if (have > cap) {
        fail(error, QStringLiteral("%1 is too large").arg(path));
        return std::nullopt;
    }
    data.resize(have);
    return data;
}

} // namespace nb::RegularFile
