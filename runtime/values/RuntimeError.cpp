/*
 * Builds the message bytes once, at construction, so what() only hands out a pointer that lives as
 * long as the error. Changing Number or Description later does not change that message.
 */
#include "runtime/values/RuntimeError.h"

namespace nb {

// m_what is declared last and so built last, from the Description member, as the parameter has
// been moved from. Number 9 gives "Subscript out of range (9)".
RuntimeError::RuntimeError(int32_t number, QString source, QString description)
    : Number(number), Source(std::move(source)), Description(std::move(description)),
      m_what(QString(QStringLiteral("%1 (%2)")).arg(Description).arg(Number).toUtf8())
{
}

RuntimeError::RuntimeError(int32_t number)
    : RuntimeError(number, QStringLiteral("Nimbrelle"), standardDescription(number))
{
}

const char* RuntimeError::what() const noexcept
{
    return m_what.constData();
}

QString RuntimeError::standardDescription(int32_t number)
{
    switch (number) {
    case InvalidCall: return QStringLiteral("Invalid procedure call or argument");
    case Overflow: return QStringLiteral("Overflow");
    case SubscriptOutOfRange: return QStringLiteral("Subscript out of range");
    case DivisionByZero: return QStringLiteral("Division by zero");
    case TypeMismatch: return QStringLiteral("Type mismatch");
    default: return QStringLiteral("Application-defined or object-defined error");
    }
}

} // namespace nb
