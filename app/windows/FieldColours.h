#pragma once
#include <cstdint>

// The colours of the settings window's fields, shared with its dialogs (as
// system colour or 0x00BBGGRR values).
namespace FieldColours {
constexpr uint32_t Edit = 0x00C0E0FF;       // text boxes
constexpr uint32_t List = 0x00C0C0FF;       // the profile box, disabled
constexpr uint32_t ButtonFace = 0x8000000F; // the profile box, enabled
} // namespace FieldColours
