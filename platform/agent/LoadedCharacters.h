#pragma once
#include "platform/agent/AgentCharacters.h"
#include "platform/agent/CharacterLibrary.h"

#include <QObject>
#include <QTimer>
#include <functional>
#include <map>
#include <memory>
#include <vector>

namespace nb {

class AgentOptions;
class DesktopCharacter;

// The characters one client has loaded, by ID. An unloaded character is
// freed from the event loop, so an event handler may unload the character
// whose event it is handling.
class LoadedCharacters : public QObject, public AgentCharacters
{
    Q_OBJECT
public:
    LoadedCharacters(CharacterLibrary library, AgentOptions& options, QObject* parent = nullptr);
    ~LoadedCharacters() override;

    void Load(const QString& characterID, const QString& file = QString()) override;
    AgentCharacter& Item(const QString& characterID) override;
    bool Contains(const QString& characterID) const override;
    void Unload(const QString& characterID) override;

    // The character that stands for the user's default: the stored choice
    // when installed, otherwise the first installed one. Throws AgentError.
    CharacterManifest defaultCharacter() const;
    const CharacterLibrary& library() const { return m_library; }
    // Characters loaded without a file become the given one.
    void replaceDefaults(const CharacterManifest& manifest);

    // The loaded characters, in ID order.
    std::vector<DesktopCharacter*> characters() const;

    // Called with every character as it is loaded, to connect its events.
    std::function<void(DesktopCharacter&)> onLoaded;

private:
    CharacterLibrary m_library;
    AgentOptions& m_options;
    std::map<QString, std::unique_ptr<DesktopCharacter>> m_items;
    std::vector<std::unique_ptr<DesktopCharacter>> m_unloaded;
    QTimer m_sweep;
};

} // namespace nb
