/*
 * Keeps a client's characters by ID and owns them. Load finds a manifest, builds the character,
 * lets onLoaded connect it and only then stores it; Unload shuts it down and parks it in
 * m_unloaded until a zero timer clears that list from the event loop. Errors are thrown as
 * AgentError.
 */
#include "platform/agent/LoadedCharacters.h"

#include "platform/agent/AgentError.h"
#include "platform/agent/AgentOptions.h"
#include "platform/agent/DesktopCharacter.h"

#include <QFileInfo>

namespace nb {

LoadedCharacters::LoadedCharacters(CharacterLibrary library, AgentOptions& options, QObject* parent)
    : QObject(parent), m_library(std::move(library)), m_options(options)
{
    m_sweep.setSingleShot(true);
    m_sweep.setInterval(0);
    connect(&m_sweep, &QTimer::timeout, this, [this] { m_unloaded.clear(); });
}

// Defined here because destroying the unique pointers needs the full DesktopCharacter type, which
// the header only declares.
LoadedCharacters::~LoadedCharacters() = default;

CharacterManifest LoadedCharacters::defaultCharacter() const
{
    CharacterManifest m;
    const QString chosen = m_options.defaultCharacter();
    // A stored choice that is no longer installed falls through to the first installed character.
    if (!chosen.isEmpty() && m_library.find(chosen, &m))
        return m;
    const QList<CharacterManifest> all = m_library.installed();
    if (all.isEmpty())
        throw AgentError(AgentError::NoCharacterInstalled,
                         QStringLiteral("No character is installed (searched %1).").arg(m_library.searchPaths().join(QStringLiteral(", "))));
    return all.first();
}

void LoadedCharacters::Load(const QString& characterID, const QString& file)
{
    if (characterID.isEmpty())
        throw AgentError(AgentError::InvalidValue, QStringLiteral("A character needs an ID."));
    if (m_items.count(characterID))
        throw AgentError(AgentError::CharacterIDInUse, QStringLiteral("A character is loaded as \"%1\" already.").arg(characterID));
    CharacterManifest m;
    if (file.isEmpty()) {
        m = defaultCharacter();
    } else {
        QString error;
        if (!m.read(file, &error))
            throw AgentError(AgentError::BrokenCharacter, QStringLiteral("The character %1 cannot be loaded: %2").arg(file, error));
    }
    // The third argument records that no file was given, which is what replaceDefaults later goes
    // by. During onLoaded the character is not yet in m_items, so Item and Contains do not find
    // it; if the callback throws, nothing stays loaded.
    auto c = std::make_unique<DesktopCharacter>(characterID, m, file.isEmpty(), m_options);
    if (onLoaded)
        onLoaded(*c);
    m_items.emplace(characterID, std::move(c));
}

AgentCharacter& LoadedCharacters::Item(const QString& characterID)
{
    auto it = m_items.find(characterID);
    if (it == m_items.end())
        throw AgentError(AgentError::UnknownCharacterID, QStringLiteral("No character is loaded as \"%1\".").arg(characterID));
    return *it->second;
}

bool LoadedCharacters::Contains(const QString& characterID) const
{
    return m_items.count(characterID) != 0;
}

// An unknown ID is ignored, unlike in Item, which throws.
void LoadedCharacters::Unload(const QString& characterID)
{
    auto it = m_items.find(characterID);
    if (it == m_items.end())
        return;
    it->second->shutdown();
    // Ownership moves before the erase, so the object outlives its map entry and the ID can be
    // loaded again at once.
    m_unloaded.push_back(std::move(it->second));
    m_items.erase(it);
    m_sweep.start();
}

// The pointers are borrowed: do not keep them past an Unload and the return to the event loop.
std::vector<DesktopCharacter*> LoadedCharacters::characters() const
{
    std::vector<DesktopCharacter*> out;
    for (const auto& [id, c] : m_items)
        out.push_back(c.get());
    return out;
}

void LoadedCharacters::replaceDefaults(const CharacterManifest& manifest)
{
    for (auto& [id, c] : m_items)
        if (c->isDefault())
            c->replaceCharacter(manifest);
}

} // namespace nb
