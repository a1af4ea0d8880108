#pragma once
#include "platform/agent/AgentCommand.h"

#include <QString>
#include <cstdint>

namespace nb {

// A character's commands, in the order they were added (the pop-up menu's
// order). Names are unique; lookups compare them exactly.
class AgentCommands
{
public:
    virtual ~AgentCommands() = default;

    // Throws AgentError (CommandNameInUse, InvalidValue for an empty name).
    // The reference stays valid until the command is removed or the
    // character unloaded.
    virtual AgentCommand& Add(const QString& name, const QString& caption, const QString& voice,
                              bool enabled = true, bool visible = true) = 0;
    // Throws AgentError (UnknownCommand).
    virtual AgentCommand& Item(const QString& name) = 0;
    virtual int32_t Count() const = 0;
    virtual void Remove(const QString& name) = 0;
    virtual void RemoveAll() = 0;
};

} // namespace nb
