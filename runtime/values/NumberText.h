#pragma once
#include <QStringView>
#include <cstdint>
#include <optional>

namespace nb {

// How a text reads as a whole number: an optional sign, decimal digits and an
// optional decimal fraction, blanks allowed around it; the value is rounded to
// the nearest whole number, halves to the even neighbour.
class NumberText {
public:
    enum class Status { Number, NotANumber, OutOfRange };

    struct Int16 {
        Status status = Status::NotANumber;
        int16_t value = 0; // valid only when status is Number
        bool ok() const { return status == Status::Number; }
    };

    // The value of the text, unrounded (infinite when it has more digits than a
    // double holds); nullopt when it is not a number.
    static std::optional<double> parse(QStringView text);

    // A setting read as a signed 16-bit number. Anything that is not a number
    // or lies outside -32768..32767 is not a number for the caller.
    static Int16 toInt16(QStringView text);

    // Same as toInt16, for callers that only ask "number or not".
    static std::optional<int16_t> readInt16(QStringView text);
};

} // namespace nb
