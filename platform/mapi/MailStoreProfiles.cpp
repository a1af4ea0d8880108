/*
 * Finds mail stores on the machine and turns a chosen one into a message list. all() probes the
 * known places afresh on each call, and addOnce drops repeated names. find() resolves a name
 * against that list, or a path directly, and messages() hands the chosen profile's folders and
 * files to MaildirStore and MboxStore.
 */
#include "platform/mapi/MailStoreProfiles.h"

#include "platform/mapi/MaildirStore.h"
#include "platform/mapi/MboxStore.h"
#include "platform/mapi/ThunderbirdProfiles.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace nb {

namespace {

QString dataHome()
{
    const QString xdg = qEnvironmentVariable("XDG_DATA_HOME");
    return QDir::isAbsolutePath(xdg) ? xdg : QDir::homePath() + QStringLiteral("/.local/share");
}

void addOnce(QList<MailStoreProfiles::Profile>& list, const MailStoreProfiles::Profile& p)
{
    // An empty name could not be asked for, since find() takes it to mean the first profile.
    if (p.name.isEmpty() || p.name.contains(u'\\'))
        return;
    // With ~/Maildir present, an account folder called "maildir" is dropped here.
    for (const auto& q : list)
        if (q.name.compare(p.name, Qt::CaseInsensitive) == 0)
            return;
    list.append(p);
}

} // namespace

QList<MailStoreProfiles::Profile> MailStoreProfiles::all()
{
    QList<Profile> list;
    const QString home = QDir::homePath() + QStringLiteral("/Maildir");
    if (MaildirStore::isMaildir(home))
        addOnce(list, Profile{QStringLiteral("Maildir"), {home}, {}});

    const QDir xdg(dataHome() + QStringLiteral("/mail"));
    for (const QString& account : xdg.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name)) {
        const QString folder = xdg.filePath(account);
        // The first candidate that is a Maildir wins, so an account that is one itself and also
        // has an Inbox yields one profile.
        for (const QString& candidate : {folder, folder + QStringLiteral("/Inbox"), folder + QStringLiteral("/INBOX")}) {
            if (MaildirStore::isMaildir(candidate)) {
                addOnce(list, Profile{account, {candidate}, {}});
                break;
            }
        }
    }

    const QString mail = qEnvironmentVariable("MAIL");
    if (!mail.isEmpty() && QFileInfo(mail).isFile())
        addOnce(list, Profile{QStringLiteral("Local Mailbox"), {}, {mail}});

    for (const ThunderbirdProfiles::Profile& t : ThunderbirdProfiles::profiles())
        addOnce(list, Profile{t.name, {}, ThunderbirdProfiles::inboxFiles(t.folder)});
    return list;
}

bool MailStoreProfiles::find(const QString& name, Profile& out)
{
    if (QDir::isAbsolutePath(name)) {
        const QFileInfo info(name);
        if (info.isDir() && MaildirStore::isMaildir(name)) {
            out = Profile{name, {name}, {}};
            return true;
        }
        if (info.isFile()) {
            out = Profile{name, {}, {name}};
            return true;
        }
        // A path that is no store fails here and is not looked up as a profile name.
        return false;
    }
    const QList<Profile> list = all();
    for (const Profile& p : list) {
        if (name.isEmpty() || p.name.compare(name, Qt::CaseInsensitive) == 0) {
            out = p;
            return true;
        }
    }
    return false;
}

QList<StoredMessage> MailStoreProfiles::messages(const Profile& profile, bool unreadOnly)
{
    // Maildir messages come before mbox ones; the joined list is not sorted again by date.
    QList<StoredMessage> list;
    for (const QString& m : profile.maildirs)
        list += MaildirStore::messages(m, unreadOnly);
    for (const QString& m : profile.mboxes)
        list += MboxStore::messages(m, unreadOnly);
    return list;
}

} // namespace nb
