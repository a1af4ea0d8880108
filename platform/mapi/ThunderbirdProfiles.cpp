#include "platform/mapi/ThunderbirdProfiles.h"
#include "platform/settings/RegularFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>

namespace nb {

namespace {

struct Section
{
    QString name;
    QHash<QString, QString> values;
};

// profiles.ini is plain key=value lines under [Section] headers; it is read
// by hand so nothing is ever written back to it.
QList<Section> readIni(const QString& path)
{
    QList<Section> sections;
    QFile f(path);
    if (!RegularFile::open(f) || f.size() > 1024 * 1024)
        return sections;
    const QStringList lines = QString::fromUtf8(f.readAll()).split(u'\n');
    for (QString line : lines) {
        line = line.trimmed();
        if (line.isEmpty() || line.startsWith(u';') || line.startsWith(u'#'))
            continue;
        if (line.startsWith(u'[') && line.endsWith(u']')) {
            sections.append(Section{line.mid(1, line.size() - 2), {}});
            continue;
        }
        const qsizetype eq = line.indexOf(u'=');
        if (eq > 0 && !sections.isEmpty())
            sections.last().values.insert(line.left(eq).trimmed(), line.mid(eq + 1).trimmed());
    }
    return sections;
}

} // namespace

QString ThunderbirdProfiles::iniFile()
{
    return QDir::homePath() + QStringLiteral("/.thunderbird/profiles.ini");
}

QList<ThunderbirdProfiles::Profile> ThunderbirdProfiles::profiles()
{
    const QString ini = iniFile();
    const QDir base = QFileInfo(ini).absoluteDir();
    const QList<Section> sections = readIni(ini);
    QList<Profile> list;
    QString installDefault;
    int marked = -1;
    for (const Section& s : sections) {
        // The first install section with a non-empty Default wins; later ones are not looked at.
        if (s.name.startsWith(QLatin1String("Install"), Qt::CaseInsensitive) && installDefault.isEmpty())
            installDefault = s.values.value(QStringLiteral("Default"));
        if (!s.name.startsWith(QLatin1String("Profile"), Qt::CaseInsensitive))
            continue;
        const QString path = s.values.value(QStringLiteral("Path"));
        const QString name = s.values.value(QStringLiteral("Name"));
        if (path.isEmpty() || name.isEmpty())
            continue;
        Profile p;
        p.name = name;
        // A missing IsRelative counts as relative. Both forms are cleaned so that the folder can
        // be compared as text below.
        p.folder = s.values.value(QStringLiteral("IsRelative"), QStringLiteral("1")) == QLatin1String("1")
                       ? QDir::cleanPath(base.filePath(path))
                       : QDir::cleanPath(path);
        // The size before the append is the index this profile will get. Sections skipped above do
        // not count, so it is not the section's number.
        if (s.values.value(QStringLiteral("Default")) == QLatin1String("1") && marked < 0)
            marked = int(list.size());
        list.append(p);
    }
    int chosen = -1;
    if (!installDefault.isEmpty()) {
        // Resolved and cleaned like the relative folders: with base /home/u/.thunderbird,
        // Profiles/a becomes /home/u/.thunderbird/Profiles/a.
        const QString wanted = QDir::cleanPath(base.filePath(installDefault));
        for (int i = 0; i < list.size() && chosen < 0; ++i)
            if (list.at(i).folder == wanted)
                chosen = i;
    }
    // Also reached when the install default names a folder that no listed profile has.
    if (chosen < 0)
        chosen = marked >= 0 ? marked : (list.isEmpty() ? -1 : 0);
    if (chosen >= 0)
        list[chosen].isDefault = true;
    return list;
}

bool ThunderbirdProfiles::find(const QString& name, Profile& out, bool fallBackToDefault)
{
    const QList<Profile> list = profiles();
    for (const Profile& p : list) {
        // An empty name is never compared, so it can only lead to the default profile.
        if (!name.isEmpty() && p.name.compare(name, Qt::CaseInsensitive) == 0) {
            out = p;
            return true;
        }
    }
    if (!fallBackToDefault)
        return false;
    for (const Profile& p : list) {
        if (p.isDefault) {
            out = p;
            return true;
        }
    }
    return false;
}

QStringList ThunderbirdProfiles::inboxFiles(const QString& profileFolder)
{
    QStringList files;
    // The two stores spell the inbox file differently, which matters where file names are
    // case-sensitive.
    const struct {
        const char* store;
        const char* inbox;
    } kinds[] = {{"Mail", "Inbox"}, {"ImapMail", "INBOX"}};
    for (const auto& k : kinds) {
        const QDir dir(profileFolder + u'/' + QLatin1String(k.store));
        // A missing store folder lists no accounts and adds nothing.
        for (const QString& account : dir.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name)) {
            const QFileInfo inbox(dir.filePath(account) + u'/' + QLatin1String(k.inbox));
            if (inbox.isFile())
                files.append(inbox.filePath());
        }
    }
    return files;
}

} // namespace nb
