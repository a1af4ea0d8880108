#pragma once
#include <QByteArray>
#include <QDateTime>
#include <QString>

namespace nb {

// The Date header of a message (RFC 5322, with the obsolete forms: zone names,
// two-digit years, comments, missing weekday or seconds).
class MailDate
{
public:
    // Invalid when the text is not such a date.
    static QDateTime parse(const QByteArray& raw);
    // The instant in the user's local time in a readable form; the header as
    // written when it cannot be read as a date.
    static QString display(const QByteArray& raw);
};

} // namespace nb
