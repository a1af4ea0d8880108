/*
 * Lists a Maildir's messages from file names alone. Each name is split at its first colon into the
 * unique part, which becomes the id, and the flags, which decide whether the message is skipped or
 * unread. The result is then sorted by id.
 */
#include "platform/mapi/MaildirStore.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>

namespace nb {

bool MaildirStore::isMaildir(const QString& folder)
{
    return QFileInfo(folder + QStringLiteral("/cur")).isDir() || QFileInfo(folder + QStringLiteral("/new")).isDir();
}

QList<StoredMessage> MaildirStore::messages(const QString& folder, bool unreadOnly)
{
    QList<StoredMessage> found;
    for (const char* subName : {"new", "cur"}) {
        const QString sub = QLatin1String(subName);
        const QDir dir(folder + u'/' + sub);
        const QStringList names = dir.entryList(QDir::Files | QDir::Readable);
        for (const QString& name : names) {
            if (name.startsWith(u'.'))
                continue;
            const qsizetype colon = name.indexOf(u':');
            const QString unique = colon < 0 ? name : name.left(colon);
            QString flags;
            // For "17.a.host:2,FS" the id is "17.a.host" and the flags are "FS", so in cur/ it is
            // seen; a suffix not starting with "2," leaves the flags empty, hence unread.
            if (colon >= 0 && name.mid(colon + 1).startsWith(QLatin1String("2,")))
                flags = name.mid(colon + 3);
            if (flags.contains(u'T'))
                continue;
            const bool unread = sub == QLatin1String("new") || !flags.contains(u'S');
            if (unreadOnly && !unread)
                continue;
            StoredMessage m;
            m.unread = unread;
            m.id = unique;
            m.file = dir.filePath(name);
            found.append(m);
        }
    }
    // Unique names start with the delivery time.
    std::stable_sort(found.begin(), found.end(), [](const StoredMessage& a, const StoredMessage& b) { return a.id < b.id; });
    return found;
}

} // namespace nb
