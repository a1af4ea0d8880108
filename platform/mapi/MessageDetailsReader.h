#pragma once
#include "platform/mapi/StoredMessage.h"

namespace nb {

// Reads the shown values of one stored message: the sender's display name
// (its address when it has none), the decoded subject, the date in the
// user's local time, the text body and the number of attachments. Reads at
// most MaxBytes of the message; a file that cannot be read gives empty values.
class MessageDetailsReader
{
public:
    static constexpr qint64 MaxBytes = 64LL * 1024 * 1024;

    static MessageDetails read(const StoredMessage& message);
    // The display name of a From value (decoded), else its address.
    static QString displayName(const QString& from);
};

} // namespace nb
