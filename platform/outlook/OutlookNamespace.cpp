/*
 * Keeps the chosen profile's folder between log-on and log-off, and builds a new inbox listing
 * from it at each request.
 */
#include "platform/outlook/OutlookNamespace.h"

#include "platform/mapi/ThunderbirdProfiles.h"

namespace nb {

void OutlookNamespace::Logon(const QString& profile)
{
    // Dropped first, so a failed log-on does not leave the earlier profile in use.
    Logoff();
    ThunderbirdProfiles::Profile p;
    if (!ThunderbirdProfiles::find(profile, p, true))
        return;
    m_loggedOn = true;
    m_profileFolder = p.folder;
}

std::shared_ptr<OutlookFolder> OutlookNamespace::GetDefaultFolder(int32_t folder) const
{
    if (!m_loggedOn || folder != FolderInbox)
        return nullptr;
    return std::make_shared<OutlookFolder>(ThunderbirdProfiles::inboxFiles(m_profileFolder));
}

void OutlookNamespace::Logoff()
{
    m_loggedOn = false;
    m_profileFolder.clear();
}

} // namespace nb
