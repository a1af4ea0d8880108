#pragma once
#include <QStringView>
#include <cstdint>

namespace nb {

// The check a numeric text box makes on every change: an empty text is left
// alone, a text that is not a number is refused as it stands, a number outside
// the allowed range (or beyond 16 bits) is replaced, anything else is taken.
class TextBoxNumber {
public:
    enum class Verdict { Empty, NotANumber, OutOfRange, Accepted };

    struct Result {
        Verdict verdict = Verdict::Empty;
        int16_t value = 0; // the rounded value when Accepted
    };

    static Result check(QStringView text, int32_t low, int32_t high);
};

} // namespace nb
