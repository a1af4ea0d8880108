#pragma once
#include "platform/agent/AgentCommands.h"

#include <QString>
#include <QStringList>
#include <cstdint>

namespace nb {

// A loaded character. See AgentControl.h for how its requests queue up.
// Every call may throw AgentError.
class AgentCharacter
{
public:
    virtual ~AgentCharacter() = default;

    // --- queued requests: each returns at once --------------------------
    virtual void Show() = 0;
    virtual void Hide() = 0;
    // An animation by one of the names of AnimationNames() (compared without
    // regard to case); an unknown name throws UnknownAnimation.
    virtual void Play(const QString& animation) = 0;
    // One sentence, said in the voice of LanguageID with a word balloon.
    virtual void Speak(const QString& text) = 0;
    // Walks to the screen position (pixels) of the character's top-left
    // corner; when hidden it is placed there at once.
    virtual void MoveTo(int16_t x, int16_t y) = 0;

    // Ends the current request and drops every queued one. Not queued.
    virtual void Stop() = 0;

    // --- properties: act at once ----------------------------------------
    virtual int16_t Left() const = 0;
    virtual void setLeft(int16_t x) = 0;
    virtual int16_t Top() const = 0;
    virtual void setTop(int16_t y) = 0;
    // Pixels; 1 or more (InvalidValue otherwise). The artwork is drawn sharp
    // at any size.
    virtual int16_t Width() const = 0;
    virtual void setWidth(int16_t width) = 0;
    virtual int16_t Height() const = 0;
    virtual void setHeight(int16_t height) = 0;

    // True from a Show (as soon as it is requested) until a Hide has been
    // carried out.
    virtual bool Visible() const = 0;
    virtual QString Name() const = 0;
    virtual QString Description() const = 0;
    // The character's identifier (a brace-enclosed UUID), as the default
    // character change reports it.
    virtual QString GUID() const = 0;
    // The speech language: 1033 English, 1049 Russian (InvalidValue for any
    // language that has no voice).
    virtual int32_t LanguageID() const = 0;
    virtual void setLanguageID(int32_t languageID) = 0;
    // The animation names in the character's own order.
    virtual QStringList AnimationNames() const = 0;
    virtual AgentCommands& Commands() = 0;
};

} // namespace nb
