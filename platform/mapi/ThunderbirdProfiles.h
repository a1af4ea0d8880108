#pragma once
#include <QList>
#include <QString>
#include <QStringList>

namespace nb {

// The desktop mail client's profiles, from its profiles.ini in
// $HOME/.thunderbird, and each profile's inbox mailboxes. Only read.
class ThunderbirdProfiles
{
public:
    struct Profile
    {
        QString name;
        QString folder; // absolute
        bool isDefault = false;
    };

    static QString iniFile();
    // In the order of the file; the default one flagged (the install's
    // default, else the profile marked Default=1, else the first).
    static QList<Profile> profiles();
    // The profile of that name (case ignored); for an empty or unknown name
    // the default one. False when there is no profile at all.
    static bool find(const QString& name, Profile& out, bool fallBackToDefault);
    // The Inbox mbox files of the profile's accounts (Mail/*/Inbox and
    // ImapMail/*/INBOX), sorted by account folder.
    static QStringList inboxFiles(const QString& profileFolder);
};

} // namespace nb
