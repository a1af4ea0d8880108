#pragma once
#include "platform/agent/AgentCharacter.h"

#include <QString>

namespace nb {

// The characters a client has loaded, each under an ID of its own choosing.
class AgentCharacters
{
public:
    virtual ~AgentCharacters() = default;

    // Loads a character under characterID. With no file the user's default
    // character is loaded; a file names a character folder or its manifest.
    // Throws AgentError: NoCharacterInstalled, BrokenCharacter,
    // CharacterIDInUse.
    virtual void Load(const QString& characterID, const QString& file = QString()) = 0;
    // Throws UnknownCharacterID. The reference is valid until Unload.
    virtual AgentCharacter& Item(const QString& characterID) = 0;
    virtual bool Contains(const QString& characterID) const = 0;
    // Frees the character: its window closes, its queue is dropped and it
    // raises no more events. Unknown IDs are ignored.
    virtual void Unload(const QString& characterID) = 0;
};

} // namespace nb
