#pragma once
#include "platform/mapi/StoredMessage.h"
#include <QList>
#include <QStringList>

namespace nb {

// The local mail stores the MAPI layer offers as profiles, in this order:
//   "Maildir"        ~/Maildir
//   <account>        each Maildir under $XDG_DATA_HOME/mail (the account
//                    folder itself, or its Inbox / INBOX)
//   "Local Mailbox"  the mbox at $MAIL
//   <profile name>   each desktop mail client profile: its Inbox mailboxes
// Each name is offered once (case ignored; the first wins). A profile name
// that is an absolute path names a Maildir folder or an mbox file directly.
class MailStoreProfiles
{
public:
    struct Profile
    {
        QString name;
        QStringList maildirs;
        QStringList mboxes;
    };

    static QList<Profile> all();
    // An empty name picks the first profile. False when nothing matches.
    static bool find(const QString& name, Profile& out);
    static QList<StoredMessage> messages(const Profile& profile, bool unreadOnly);
};

} // namespace nb
