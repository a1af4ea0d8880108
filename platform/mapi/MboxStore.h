#pragma once
#include "platform/mapi/StoredMessage.h"
#include <QList>

namespace nb {

// The messages of an mbox file, read as a stream: only each message's header
// is looked at, so a mailbox of any size takes little memory. A message
// starts at a "From " line at the start of the file or after an empty line.
// It is known by its Message-ID, or, without one, by a hash of its header,
// so the ID survives other messages being added or removed. Read: a Status
// header with R, or X-Mozilla-Status with the read bit; messages marked
// deleted (X-Mozilla-Status 0x0008, X-Status D) are left out.
class MboxStore
{
public:
    static QList<StoredMessage> messages(const QString& file, bool unreadOnly);
};

} // namespace nb
