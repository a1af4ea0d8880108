/*
 * Serves message values by position in a list taken at Fetch. The session handle is resolved to a
 * profile at that moment, so a later sign-off leaves the fetched list in place. The getters other
 * than MsgID go through details(), which reads the current message once and keeps it until the
 * index or the list changes.
 */
#include "platform/mapi/MapiMessages.h"

#include "platform/mapi/MailStoreProfiles.h"
#include "platform/mapi/MapiSession.h"
#include "platform/mapi/MessageDetailsReader.h"

namespace nb {

void MapiMessages::Fetch()
{
    m_messages.clear();
    // No message is current after a fetch, so setMsgIndex must be called again before values can
    // be read.
    m_index = -1;
    m_details.reset();
    MailStoreProfiles::Profile p;
    if (MapiSession::profileOf(m_sessionId, p))
        m_messages = MailStoreProfiles::messages(p, m_unreadOnly);
}

void MapiMessages::setMsgIndex(int32_t index)
{
    if (index != m_index)
        m_details.reset();
    m_index = index;
}

QString MapiMessages::MsgID() const
{
    if (m_index < 0 || m_index >= m_messages.size())
        return QString();
    return m_messages.at(m_index).id;
}

const MessageDetails* MapiMessages::details()
{
    if (m_index < 0 || m_index >= m_messages.size())
        return nullptr;
    if (!m_details)
        m_details = MessageDetailsReader::read(m_messages.at(m_index));
    // The pointer is good only until the next Fetch or a setMsgIndex to another index.
    return &*m_details;
}

QString MapiMessages::MsgOrigDisplayName()
{
    const MessageDetails* d = details();
    return d ? d->senderName : QString();
}

QString MapiMessages::MsgSubject()
{
    const MessageDetails* d = details();
    return d ? d->subject : QString();
}

QString MapiMessages::MsgDateReceived()
{
    const MessageDetails* d = details();
    return d ? d->dateReceived : QString();
}

QString MapiMessages::MsgNoteText()
{
    const MessageDetails* d = details();
    return d ? d->noteText : QString();
}

int32_t MapiMessages::AttachmentCount()
{
    const MessageDetails* d = details();
    return d ? d->attachmentCount : 0;
}

} // namespace nb
