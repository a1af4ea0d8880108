/*
 * Keeps a process-wide table from session handle to profile. SignOn adds a copy under a new
 * handle, SignOff removes it, and profileOf lets other code reach the profile by number alone.
 */
#include "platform/mapi/MapiSession.h"

#include <QHash>

namespace nb {

namespace {

// Live sessions of the process, as the message store keeps them.
struct Sessions
{
    QHash<int32_t, MailStoreProfiles::Profile> open;
    int32_t next = 0x1000;
};

Sessions& sessions()
{
    static Sessions s;
    return s;
}

} // namespace

MapiSession::~MapiSession()
{
    SignOff();
}

void MapiSession::SignOn()
{
    SignOff();
    MailStoreProfiles::Profile p;
    // On failure the handle stays 0, as SignOff has just left it.
    if (!MailStoreProfiles::find(m_userName, p))
        return;
    Sessions& s = sessions();
    if (s.next <= 0)
        s.next = 0x1000;
    m_sessionId = s.next++;
    s.open.insert(m_sessionId, p);
}

void MapiSession::SignOff()
{
    if (m_sessionId != 0)
        sessions().open.remove(m_sessionId);
    m_sessionId = 0;
}

bool MapiSession::profileOf(int32_t sessionId, MailStoreProfiles::Profile& out)
{
    const auto it = sessions().open.constFind(sessionId);
    if (it == sessions().open.cend())
        return false;
    out = *it;
    return true;
}

} // namespace nb
