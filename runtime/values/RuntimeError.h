#pragma once
#include <QString>
#include <cstdint>
#include <exception>

namespace nb {

// The runtime's numbered error: what a failing statement raises and what an
// error handler inspects. Numbers follow the classic runtime's table.
class RuntimeError : public std::exception {
public:
    static constexpr int32_t InvalidCall = 5;
    static constexpr int32_t Overflow = 6;
    static constexpr int32_t SubscriptOutOfRange = 9;
    static constexpr int32_t DivisionByZero = 11;
    static constexpr int32_t TypeMismatch = 13;
    // Base of the numbers that objects raise for their own errors.
    static constexpr int32_t ObjectErrorBase = -2147221504; // 0x80040000

    RuntimeError(int32_t number, QString source, QString description);
    // An error of the runtime itself, with its standard description.
    explicit RuntimeError(int32_t number);

    int32_t Number;
    QString Source;
    QString Description;

    const char* what() const noexcept override;

    static QString standardDescription(int32_t number);

private:
    QByteArray m_what;
};

} // namespace nb
