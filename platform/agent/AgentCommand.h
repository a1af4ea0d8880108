#pragma once
#include <QString>

namespace nb {

// One command of a character: listed under its Caption in the character's
// pop-up menu while Enabled and Visible; Voice is the text it answers to when
// spoken (e.g. "check mail"), VoiceCaption how voice input names it.
class AgentCommand
{
public:
    virtual ~AgentCommand() = default;

    virtual QString Name() const = 0;
    virtual QString Caption() const = 0;
    virtual void setCaption(const QString& caption) = 0;
    virtual QString VoiceCaption() const = 0;
    virtual void setVoiceCaption(const QString& voiceCaption) = 0;
    virtual QString Voice() const = 0;
    virtual void setVoice(const QString& voice) = 0;
    virtual bool Enabled() const = 0;
    virtual void setEnabled(bool enabled) = 0;
    virtual bool Visible() const = 0;
    virtual void setVisible(bool visible) = 0;
};

} // namespace nb
