#pragma once
#include "platform/mapi/StoredMessage.h"
#include <QList>

namespace nb {

// The messages of a Maildir folder (new/ and cur/), oldest delivery first.
// A message is known by its unique name (the file name before its ":2,"
// flags), which stays the same when the reader moves or flags it. Unread:
// in new/, or in cur/ without the S (seen) flag; trashed (T) messages are
// left out. Files are only listed, never opened.
class MaildirStore
{
public:
    static bool isMaildir(const QString& folder);
    static QList<StoredMessage> messages(const QString& folder, bool unreadOnly);
};

} // namespace nb
