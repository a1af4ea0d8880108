#pragma once
#include "platform/mapi/MailStoreProfiles.h"
#include <QString>
#include <cstdint>

namespace nb {

// The MAPI session control: signs on to one profile of the local mail stores
// (MailStoreProfiles) and hands out a session handle for the messages
// control. Nothing is opened for writing; signing on only finds the store.
class MapiSession
{
public:
    MapiSession() = default;
    ~MapiSession();
    MapiSession(const MapiSession&) = delete;
    MapiSession& operator=(const MapiSession&) = delete;

    void setUserName(const QString& profile) { m_userName = profile; }
    QString userName() const { return m_userName; }

    // Signs off an earlier session first. An empty name picks the first
    // profile; an unknown one leaves the session handle 0.
    void SignOn();
    // 0 while not signed on.
    int32_t SessionID() const { return m_sessionId; }
    void SignOff();

    // The profile a live handle stands for; false for 0 or a handle whose
    // session has signed off.
    static bool profileOf(int32_t sessionId, MailStoreProfiles::Profile& out);

private:
    QString m_userName;
    int32_t m_sessionId = 0;
};

} // namespace nb
