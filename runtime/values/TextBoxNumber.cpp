/*
 * Turns a text into a verdict by reading it as a rounded 16-bit number, then applying the caller's
 * limits.
 */
#include "runtime/values/TextBoxNumber.h"
#include "runtime/values/NumberText.h"

namespace nb {

TextBoxNumber::Result TextBoxNumber::check(QStringView text, int32_t low, int32_t high)
{
    // Blanks alone are not Empty; they come out as NotANumber.
    if (text.isEmpty())
        return {Verdict::Empty, 0};
    const NumberText::Int16 n = NumberText::toInt16(text);
    switch (n.status) {
    case NumberText::Status::NotANumber:
        return {Verdict::NotANumber, 0};
    case NumberText::Status::OutOfRange:
        return {Verdict::OutOfRange, 0};
    case NumberText::Status::Number:
        break;
    }
    // The limits, both inclusive, meet the rounded value: with high 10, "10.5" becomes 10 and is
    // accepted.
    if (n.value < low || n.value > high)
        return {Verdict::OutOfRange, 0};
    return {Verdict::Accepted, n.value};
}

} // namespace nb
