/*
 * Keeps the commands in a vector of unique_ptr, so a reference handed out by Add() or Item()
 * survives the vector's growth and ends with the command's removal. Names are looked up one by one
 * through find(), and changes to the list are passed on through the optional changed callback.
 */
#include "platform/agent/CharacterCommands.h"

#include "platform/agent/AgentError.h"

#include <algorithm>

namespace nb {

AgentCommand* CharacterCommands::find(const QString& name) const
{
    for (const auto& c : m_items)
        if (c->Name() == name)
            return c.get();
    return nullptr;
}

AgentCommand& CharacterCommands::Add(const QString& name, const QString& caption, const QString& voice, bool enabled,
                                     bool visible)
{
    if (name.isEmpty())
        throw AgentError(AgentError::InvalidValue, QStringLiteral("A command needs a name."));
    if (find(name))
        throw AgentError(AgentError::CommandNameInUse, QStringLiteral("A command named \"%1\" exists already.").arg(name));
    m_items.push_back(std::make_unique<CharacterCommand>(name, caption, voice, enabled, visible));
    // Called once the list is up to date, so the callback already sees the new command.
    if (changed)
        changed();
    return *m_items.back();
}

AgentCommand& CharacterCommands::Item(const QString& name)
{
    if (AgentCommand* c = find(name))
        return *c;
    throw AgentError(AgentError::UnknownCommand, QStringLiteral("There is no command named \"%1\".").arg(name));
}

void CharacterCommands::Remove(const QString& name)
{
    // An unknown name removes nothing, yet changed is still called.
    m_items.erase(std::remove_if(m_items.begin(), m_items.end(), [&](const auto& c) { return c->Name() == name; }),
                  m_items.end());
    if (changed)
        changed();
}

void CharacterCommands::RemoveAll()
{
    m_items.clear();
    if (changed)
        changed();
}

// The pointers belong to the list and must not be kept past a removal.
std::vector<const AgentCommand*> CharacterCommands::menuCommands() const
{
    std::vector<const AgentCommand*> out;
    for (const auto& c : m_items)
        if (c->Enabled() && c->Visible())
            out.push_back(c.get());
    return out;
}

} // namespace nb
