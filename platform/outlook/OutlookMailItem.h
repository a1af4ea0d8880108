#pragma once
#include "platform/mapi/StoredMessage.h"
#include <QDateTime>
#include <optional>

namespace nb {

// One message of the inbox. Its ID and read state come from the listing;
// subject, time, sender and body are read from the mailbox on first use.
class OutlookMailItem
{
public:
    explicit OutlookMailItem(StoredMessage message) : m_message(std::move(message)) {}

    bool UnRead() const { return m_message.unread; }
    QString EntryID() const { return m_message.id; }
    QString Subject() { return details().subject; }
    QDateTime CreationTime() { return details().sent; }

    // What the safe item reads.
    const MessageDetails& details();

private:
    StoredMessage m_message;
    std::optional<MessageDetails> m_details;
};

} // namespace nb
