#pragma once
#include <QString>
#include <cstdint>

// The four enumerations of the type library. Their member names, spaces and
// all, are what a property browser shows; memberName() gives them.
enum class QmBorderStyles : int32_t {
    NoBorder = 0,    // "No Border"
    Single = 1,      // "Single"
    ThinRaised = 2,  // "Thin Raised"
    ThickRaised = 3, // "Thick Raised"
    ThinInset = 4,   // "Thin Inset"
    ThickInset = 5,  // "Thick Inset"
    Etched = 6,      // "Etched"
    Bump = 7,        // "Bump"
};

enum class TextAlign : int32_t {
    LeftTop = 0,
    LeftMiddle = 1,
    LeftBottom = 2,
    CenterTop = 3,
    CenterMiddle = 4,
    CenterBottom = 5,
    RightTop = 6,
    RightMiddle = 7,
    RightBottom = 8,
};

enum class TextTypes : int32_t {
    UserDefined = 0, // "User Defined"
    CurrentDate = 1, // "Current Date"
    CurrentTime = 2, // "Current Time"
};

enum class FloodTypes : int32_t {
    None = 0,
    LeftToRight = 1,
    RightToLeft = 2,
    TopToBottom = 3,
    BottomToTop = 4,
    Windows95 = 5,
};

struct GlimmetEnums {
    // The member's name as the type library carries it; empty for a value
    // that is not a member.
    static QString memberName(QmBorderStyles v);
    static QString memberName(TextAlign v);
    static QString memberName(TextTypes v);
    static QString memberName(FloodTypes v);
};
