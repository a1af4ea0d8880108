#pragma once
#include "platform/mapi/StoredMessage.h"
#include <QList>
#include <cstdint>
#include <optional>

namespace nb {

// The MAPI messages control over a signed-on session:
//
//   setSessionID(session.SessionID()); setFetchUnreadOnly(true); Fetch();
//   for (i = 0; i < MsgCount(); ++i) { setMsgIndex(i); MsgID(); ... }
//
// Fetch only lists the messages (a Maildir's file names, an mbox's headers);
// a message's other values are read from its store when first asked for
// after setMsgIndex, one message at a time. Without a live session, or with
// an index outside the fetched set, the values are empty and the count 0.
class MapiMessages
{
public:
    void setSessionID(int32_t id) { m_sessionId = id; }
    int32_t sessionID() const { return m_sessionId; }
    void setFetchUnreadOnly(bool on) { m_unreadOnly = on; }
    bool fetchUnreadOnly() const { return m_unreadOnly; }

    void Fetch();
    int32_t MsgCount() const { return int32_t(m_messages.size()); }
    void setMsgIndex(int32_t index);
    int32_t msgIndex() const { return m_index; }

    QString MsgID() const;
    QString MsgOrigDisplayName();
    QString MsgSubject();
    QString MsgDateReceived();
    QString MsgNoteText();
    int32_t AttachmentCount();

private:
    const MessageDetails* details();

    int32_t m_sessionId = 0;
    bool m_unreadOnly = false;
    QList<StoredMessage> m_messages;
    int32_t m_index = -1;
    std::optional<MessageDetails> m_details; // of the current message
};

} // namespace nb
