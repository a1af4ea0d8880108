#pragma once
#include "platform/agent/AgentCommands.h"
#include "platform/agent/CharacterCommand.h"

#include <functional>
#include <memory>
#include <vector>

namespace nb {

// A character's command list in insertion order.
class CharacterCommands : public AgentCommands
{
public:
    AgentCommand& Add(const QString& name, const QString& caption, const QString& voice, bool enabled = true,
                      bool visible = true) override;
    AgentCommand& Item(const QString& name) override;
    int32_t Count() const override { return int32_t(m_items.size()); }
    void Remove(const QString& name) override;
    void RemoveAll() override;

    // The commands the pop-up menu lists: enabled and visible, in order.
    std::vector<const AgentCommand*> menuCommands() const;

    // Called after a command was added or removed.
    std::function<void()> changed;

private:
    AgentCommand* find(const QString& name) const;

    std::vector<std::unique_ptr<CharacterCommand>> m_items;
};

} // namespace nb
