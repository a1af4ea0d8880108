/*
 * Turns a name from a character's manifest into a canonical path inside the character folder, and
 * reads files up to a cap. The root is made canonical once, so resolve() can compare it as text
 * with the canonical path of each file.
 */
#include "platform/agent/CharacterFiles.h"
#include "platform/settings/RegularFile.h"

#include <QDir>
#include <QFileInfo>
#include <sys/stat.h>

namespace nb {

namespace {

void fail(QString* error, const QString& reason)
{
    if (error)
        *error = reason;
}

} // namespace

CharacterFiles::CharacterFiles(const QString& folder) : m_root(QFileInfo(folder).canonicalFilePath()) {}

std::optional<QString> CharacterFiles::resolve(const QString& name, qint64 cap, QString* error) const
{
    // Any two dots in a row are refused, so a plain name such as "a..b.svg" fails too.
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
    // The slash keeps out sibling folders: with the root /c/ann, /c/anna/x.svg would pass a bare
    // prefix test.
    if (!path.startsWith(m_root + QLatin1Char('/'))) {
        fail(error, QStringLiteral("\"%1\" leads out of the character folder").arg(name));
        return std::nullopt;
    }
    // stat() does not open the file, so a FIFO cannot block here.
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
    return RegularFile::read(path, cap, error);
}

} // namespace nb
