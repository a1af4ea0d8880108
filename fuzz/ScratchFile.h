#pragma once
// A file of this process's own that the targets write each input into, for
// the readers that take a path.
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>
#include <unistd.h>

namespace nbfuzz {

inline QString scratchFolder()
{
    static const QString folder = [] {
        // A memory file system, where it is there: the settings store syncs
        // every write to disk.
        const QFileInfo shm(QStringLiteral("/dev/shm"));
        const QString base = shm.isDir() && shm.isWritable() ? shm.filePath() : QDir::tempPath();
        const QString f = base + QStringLiteral("/nimbrelle-fuzz-") + QString::number(::getpid());
        QDir().mkpath(f);
        return f;
    }();
    return folder;
}

inline QString writeScratch(const QString& name, const QByteArray& bytes)
{
    const QString path = scratchFolder() + u'/' + name;
    QFile f(path);
    if (f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        f.write(bytes);
    return path;
}

} // namespace nbfuzz
