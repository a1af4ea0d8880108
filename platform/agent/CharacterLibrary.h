#pragma once
#include "platform/agent/CharacterManifest.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace nb {

// The characters installed in a list of folders: every subfolder with a
// readable manifest. A folder earlier in the list wins for an identifier that
// appears twice; broken characters are left out of the list.
class CharacterLibrary
{
public:
    explicit CharacterLibrary(QStringList searchPaths);

    // Sorted by name.
    QList<CharacterManifest> installed() const;
    // By identifier (any case, braces optional); false when not installed.
    bool find(const QString& identifier, CharacterManifest* out) const;

    const QStringList& searchPaths() const { return m_paths; }

private:
    QStringList m_paths;
};

} // namespace nb
