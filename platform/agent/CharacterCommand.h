/*
 * Holds one command's texts and flags in plain fields. The setters change their field and tell
 * nobody, so CharacterCommands::changed does not run for them.
 */
#pragma once
#include "platform/agent/AgentCommand.h"

namespace nb {

// A command as the character keeps it.
class CharacterCommand : public AgentCommand
{
public:
    // The voice caption starts as a copy of the caption, taken from m_caption because the
    // parameter has been moved from by then.
    CharacterCommand(QString name, QString caption, QString voice, bool enabled, bool visible)
        : m_name(std::move(name)), m_caption(std::move(caption)), m_voiceCaption(m_caption), m_voice(std::move(voice)),
          m_enabled(enabled), m_visible(visible)
    {
    }

    QString Name() const override { return m_name; }
    QString Caption() const override { return m_caption; }
    // The voice caption keeps its old text.
    void setCaption(const QString& caption) override { m_caption = caption; }
    QString VoiceCaption() const override { return m_voiceCaption; }
    void setVoiceCaption(const QString& voiceCaption) override { m_voiceCaption = voiceCaption; }
    QString Voice() const override { return m_voice; }
    void setVoice(const QString& voice) override { m_voice = voice; }
    bool Enabled() const override { return m_enabled; }
    void setEnabled(bool enabled) override { m_enabled = enabled; }
    bool Visible() const override { return m_visible; }
    void setVisible(bool visible) override { m_visible = visible; }

private:
    // Members are initialized in this order, so m_caption must stay before m_voiceCaption.
    QString m_name, m_caption, m_voiceCaption, m_voice;
    bool m_enabled, m_visible;
};

} // namespace nb
