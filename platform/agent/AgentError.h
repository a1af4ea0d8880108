#pragma once
#include "runtime/values/RuntimeError.h"

namespace nb {

// What every failing call of the character component throws: no character
// installed, a broken character, an unknown character ID, a refused request
// (an unknown animation, a size below one pixel, a call on an unloaded
// character). It is a RuntimeError, so the program's error handlers catch it
// like any other object error; Number is one of the values below.
class AgentError : public RuntimeError
{
public:
    static constexpr int32_t NoCharacterInstalled = ObjectErrorBase + 0x0201;
    static constexpr int32_t BrokenCharacter = ObjectErrorBase + 0x0202;
    static constexpr int32_t UnknownCharacterID = ObjectErrorBase + 0x0203;
    static constexpr int32_t CharacterIDInUse = ObjectErrorBase + 0x0204;
    static constexpr int32_t UnknownAnimation = ObjectErrorBase + 0x0205;
    static constexpr int32_t InvalidValue = ObjectErrorBase + 0x0206;
    static constexpr int32_t UnknownCommand = ObjectErrorBase + 0x0207;
    static constexpr int32_t CommandNameInUse = ObjectErrorBase + 0x0208;

    AgentError(int32_t number, const QString& description)
        : RuntimeError(number, QStringLiteral("Agent"), description)
    {
    }
};

} // namespace nb
