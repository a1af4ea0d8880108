/*
 * Scans the search folders on disk at each call and stores nothing but their paths, so a character
 * added or removed shows up at the next call. Lookup by identifier runs over the same scan and so
 * settles duplicates the same way.
 */
#include "platform/agent/CharacterLibrary.h"

#include <QDir>
#include <QSet>
#include <QUuid>
#include <algorithm>

namespace nb {

CharacterLibrary::CharacterLibrary(QStringList searchPaths) : m_paths(std::move(searchPaths)) {}

QList<CharacterManifest> CharacterLibrary::installed() const
{
    QList<CharacterManifest> out;
    QSet<QString> seen;
    for (const QString& path : m_paths) {
        const QDir dir(path);
        for (const QString& sub : dir.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name)) {
            CharacterManifest m;
            // Reading comes first because read() brings identifiers to one spelling, which makes
            // the plain string comparison enough.
            if (!m.read(dir.filePath(sub), nullptr) || seen.contains(m.identifier))
                continue;
            seen.insert(m.identifier);
            out << m;
        }
    }
    // Stable, so names equal but for case keep the search order.
    std::stable_sort(out.begin(), out.end(), [](const CharacterManifest& a, const CharacterManifest& b) {
        return a.name.compare(b.name, Qt::CaseInsensitive) < 0;
    });
    return out;
}

bool CharacterLibrary::find(const QString& identifier, CharacterManifest* out) const
{
    const QUuid wanted = QUuid::fromString(identifier);
    if (wanted.isNull())
        return false;
    for (const CharacterManifest& m : installed())
        if (QUuid::fromString(m.identifier) == wanted) {
            *out = m;
            return true;
        }
    return false;
}

} // namespace nb
