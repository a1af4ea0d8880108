#pragma once
#include <QDateTime>
#include <QString>
#include <cstdint>

namespace nb {

// Where one message of a local store is, and the ID it is known by there.
// Maildir messages are whole files (end -1); mbox messages are the bytes from
// their "From " line up to the next one.
struct StoredMessage
{
    QString id;
    QString file;
    qint64 start = 0;
    qint64 end = -1;
    bool mbox = false;
    bool unread = true;
};

// What the MAPI messages control tells of one message.
struct MessageDetails
{
    QString senderName;
    QString subject;
    QString dateReceived;
    QDateTime sent; // the Date header, else the file's time
    QString noteText;
    int32_t attachmentCount = 0;
};

} // namespace nb
