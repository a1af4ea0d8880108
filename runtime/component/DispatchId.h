#pragma once
#include <cstdint>

namespace nb {

// A member of a control's dispatch interface is reached by its number; the
// numbers are fixed when the library is built and shared with every host.
using DispId = int32_t;

// How a dispatch member is invoked.
enum class InvokeKind {
    PropertyGet,
    PropertyPut,
    PropertyPutRef, // assigning an object (a font) by reference
    Method,
};

// Well-known dispatch numbers.
struct StandardDispId {
    static constexpr DispId Unknown = -1;
    static constexpr DispId AboutBox = -552;
};

} // namespace nb
