#pragma once
#include "platform/outlook/OutlookFolder.h"
#include <QString>
#include <memory>

namespace nb {

// The "MAPI" namespace of the desktop mail client: Logon picks the profile
// of that name (case ignored), or the default profile when the name is empty
// or unknown; only the inbox (folder 6) is there.
class OutlookNamespace
{
public:
    static constexpr int32_t FolderInbox = 6;

    void Logon(const QString& profile);
    // Null for another folder or before a log-on that found a profile.
    std::shared_ptr<OutlookFolder> GetDefaultFolder(int32_t folder) const;
    void Logoff();

    bool loggedOn() const { return m_loggedOn; }
    QString profileFolder() const { return m_profileFolder; }

private:
    bool m_loggedOn = false;
    QString m_profileFolder;
};

} // namespace nb
