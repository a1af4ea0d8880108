/*
 * Gives access to the files of one folder in two steps, both limited by a size cap. resolve()
 * turns a name into a canonical path inside the folder, and read() loads a path. read() repeats
 * the type and size checks because the file may have changed in between. Failures return nullopt,
 * with the reason in error if the caller passed one.
 */
#include "platform/agent/CharacterFiles.h"

#include <QDir>
#include <QFileInfo>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace nb {

namespace {

void fail(QString* error, const QString& reason)
{
    if (error)
        *error = reason;
}

} // namespace

// Empty when the folder does not exist, which resolve() tests for.
CharacterFiles::CharacterFiles(const QString& folder) : m_root(QFileInfo(folder).canonicalFilePath()) {}

std::optional<QString> CharacterFiles::resolve(const QString& name, qint64 cap, QString* error) const
{
    // Two dots are refused anywhere, so a name like "a..b.png" fails too.
    if (name.isEmpty() || QDir::isAbsolutePath(name) || name.contains(QLatin1String(".."))) {
        fail(error, QStringLiteral("bad file name \"%1\"").arg(name));
        return std::nullopt;
    }
    if (m_root.isEmpty()) {
        fail(error, QStringLiteral("the character folder is not there"));
        return std::nullopt;
    }
    // Canonical: a link inside the folder pointing out of it is outside.
    const QFileInfo info(QDir(m_root).filePath(name));
    const QString path = info.canonicalFilePath();
    if (path.isEmpty()) {
        fail(error, QStringLiteral("missing file \"%1\"").arg(name));
        return std::nullopt;
    }
    // The slash matters: without it, root "/c/cat" would also accept "/c/cat2/x".
    if (!path.startsWith(m_root + QLatin1Char('/'))) {
        fail(error, QStringLiteral("\"%1\" leads out of the character folder").arg(name));
        return std::nullopt;
    }
    struct stat st {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0 || !S_ISREG(st.st_mode)) {
        fail(error, QStringLiteral("\"%1\" is not a regular file").arg(name));
        return std::nullopt;
    }
    if (st.st_size > cap) {
        fail(error, QStringLiteral("\"%1\" is too large").arg(name));
        return std::nullopt;
    }
    return path;
}

std::optional<QByteArray> CharacterFiles::read(const QString& path, qint64 cap, QString* error)
{
    // Non-blocking: opening a FIFO for reading would otherwise wait for a
    // writer for ever.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        fail(error, QStringLiteral("cannot open %1").arg(path));
        return std::nullopt;
    }
    struct stat st {};
    // Asked of the open descriptor, so the answer is about the very file that is read below.
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        fail(error, QStringLiteral("%1 is not a regular file").arg(path));
        return std::nullopt;
    }
    if (st.st_size > cap) {
        ::close(fd);
        fail(error, QStringLiteral("%1 is too large").arg(path));
        return std::nullopt;
    }
    // The file may grow while it is read: the cap applies to what is read.
    QByteArray data(qsizetype(st.st_size), Qt::Uninitialized);
    qsizetype have = 0;
    for (;;) {
        // A full buffer does not prove the end of the file, so it grows and reads again. With a
        // cap of 10000, a file of 3000 bytes grows the buffer to 6000, and the next read returns
        // 0. The limit of cap + 1 leaves one byte to tell a file over the cap from one exactly at
        // it.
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
    // Cuts off the tail that was never filled.
    data.resize(have);
    return data;
}

} // namespace nb
