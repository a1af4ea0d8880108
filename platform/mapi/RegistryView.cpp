/*
 * Answers open, list and close calls on a key tree merged from two sources: names computed from
 * the mail store profiles, and folders on disk. RegOpenKeyEx() turns a parent handle and subkey
 * into a root plus path, accepts it if either source knows it, and files it under a new handle.
 * RegEnumKeyEx() merges the names of both sources at a handle's first listing and then answers
 * from that list until RegCloseKey() drops it. The handle table is one process-wide object without
 * a lock, so calls must not run at the same time.
 */
#include "platform/mapi/RegistryView.h"

#include "platform/mapi/MailStoreProfiles.h"

#include <QDir>
#include <QHash>
#include <QStandardPaths>

#include <algorithm>
#include <optional>

namespace nb {

const QString RegistryView::MapiProfilesKey =
    QStringLiteral("SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion\\Windows Messaging Subsystem\\Profiles");

namespace {


QString rootName(uint32_t root)
{
    switch (root) {
    case 0x80000000: return QStringLiteral("HKEY_CLASSES_ROOT");
    case 0x80000001: return QStringLiteral("HKEY_CURRENT_USER");
    case 0x80000002: return QStringLiteral("HKEY_LOCAL_MACHINE");
    case 0x80000003: return QStringLiteral("HKEY_USERS");
    case 0x80000004: return QStringLiteral("HKEY_PERFORMANCE_DATA");
    case 0x80000005: return QStringLiteral("HKEY_CURRENT_CONFIG");
    case 0x80000006: return QStringLiteral("HKEY_DYN_DATA");
    default: return QString();
    }
}

// What a handle stands for. An unset names means not listed yet, which differs from an empty list:
// that is a key known to have no subkeys.
struct OpenKey
{
    uint32_t root = 0;
    QStringList path; // components below the root
    std::optional<QStringList> names;
};

struct Keys
{
    QHash<uint32_t, OpenKey> open;
    // The next handle number to try. It moves on after each open, so a closed number is not handed
    // out again until the range has wrapped.
    uint32_t next = 0x100;
};

Keys& keys()
{
    static Keys k;
    return k;
}

QStringList mapiPath()
{
    return RegistryView::MapiProfilesKey.split(u'\\');
}

// The entry of dir whose name equals name without regard to case.
std::optional<QString> entryNamed(const QDir& dir, const QString& name)
{
    for (const QString& e : dir.entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden))
        if (e.compare(name, Qt::CaseInsensitive) == 0)
            return e;
    return std::nullopt;
}

// Compares the first n components only. A list shorter than n never matches, and n = 0 matches any
// two lists.
bool samePath(const QStringList& a, const QStringList& b, qsizetype n)
{
    if (a.size() < n || b.size() < n)
        return false;
    for (qsizetype i = 0; i < n; ++i)
        if (a.at(i).compare(b.at(i), Qt::CaseInsensitive) != 0)
            return false;
    return true;
}

// The store folder of a key, when it has one.
std::optional<QDir> folderOf(uint32_t root, const QStringList& path)
{
    QDir dir(RegistryView::storeFolder());
    // An unknown root has an empty name, which no folder entry equals, so the lookup ends here.
    const std::optional<QString> r = entryNamed(dir, rootName(root));
    if (!r)
        return std::nullopt;
    dir = QDir(dir.filePath(*r));
    for (const QString& c : path) {
        const std::optional<QString> e = entryNamed(dir, c);
        if (!e)
            return std::nullopt;
        // Steps down by the spelling found on disk, not the one asked for, because the file system
        // may tell case apart.
        dir = QDir(dir.filePath(*e));
    }
    return dir;
}

QStringList profileNames()
{
    QStringList names;
    for (const MailStoreProfiles::Profile& p : MailStoreProfiles::all())
        names.append(p.name);
    return names;
}

// Keys served by the MAPI layer: those on the way to the profiles key, the
// key itself and one key per profile.
bool served(uint32_t root, const QStringList& path)
{
    if (root != RegistryView::CurrentUser)
        return false;
    const QStringList m = mapiPath();
    // The profiles key has six components. SOFTWARE\Microsoft is a prefix of it and so exists even
    // with no folder on disk.
    if (path.size() <= m.size())
        return samePath(path, m, path.size());
    if (path.size() == m.size() + 1 && samePath(path, m, m.size())) {
        for (const QString& n : profileNames())
            if (n.compare(path.last(), Qt::CaseInsensitive) == 0)
                return true;
    }
    return false;
}

QStringList servedNames(uint32_t root, const QStringList& path)
{
    if (root != RegistryView::CurrentUser)
        return {};
    const QStringList m = mapiPath();
    // A key above the profiles key has one computed subkey, the next component: for
    // SOFTWARE\Microsoft that is Windows NT.
    if (path.size() < m.size() && samePath(path, m, path.size()))
        return {m.at(path.size())};
    if (path.size() == m.size() && samePath(path, m, m.size()))
        return profileNames();
    return {};
}

} // namespace

QString RegistryView::storeFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + QStringLiteral("/Nimbrelle/Registry");
}

int32_t RegistryView::RegOpenKeyEx(uint32_t parent, const QString& subKey, uint32_t options, uint32_t access,
                                   uint32_t& key)
{
    Q_UNUSED(options);
    key = 0;
    // Refuses any access bit within 0x000F003F that KeyRead lacks: 0x20006 leaves 0x6 and is
    // denied, 0x20019 leaves 0. Bits outside that mask are ignored.
    if (access & ~KeyRead & 0x000F003F)
        return AccessDenied;
    OpenKey k;
    if (!rootName(parent).isEmpty()) {
        k.root = parent;
    } else {
        const auto it = keys().open.constFind(parent);
        if (it == keys().open.cend())
            return InvalidHandle;
        k.root = it->root;
        // The parent's names are not copied, so the new handle makes its own listing. The path is
        // a copy too, and the parent may be closed first.
        k.path = it->path;
    }
    // An empty subKey opens a second, independent handle to the parent key itself.
    if (!subKey.isEmpty()) {
        const QStringList parts = subKey.split(u'\\');
        // A leading, trailing or doubled backslash gives an empty component, and the key counts as
        // not found.
        for (const QString& p : parts)
            if (p.isEmpty())
                return FileNotFound;
        k.path += parts;
    }
    if (!served(k.root, k.path) && !folderOf(k.root, k.path))
        return FileNotFound;
    Keys& all = keys();
    // Handles stay between 0x100 and 0x7FFFFFFF, so none can be mistaken for a predefined root. At
    // 0x80000000 the search wraps to 0x100 and skips numbers still open.
    while (all.open.contains(all.next) || all.next == 0 || all.next >= 0x80000000)
        all.next = all.next >= 0x80000000 ? 0x100 : all.next + 1;
    key = all.next++;
    all.open.insert(key, k);
    return Success;
}

int32_t RegistryView::RegEnumKeyEx(uint32_t key, uint32_t index, QString& name)
{
    OpenKey* k = nullptr;
    // A predefined root can be listed without being opened. This entry lasts for one call only, so
    // a root's names are gathered again each time.
    OpenKey rootKey;
    if (!rootName(key).isEmpty()) {
        rootKey.root = key;
        k = &rootKey;
    } else {
        auto it = keys().open.find(key);
        if (it == keys().open.end())
            return InvalidHandle;
        // Points into the hash, which is valid because nothing is inserted or removed before the
        // return.
        k = &*it;
    }
    if (!k->names) {
        QStringList names = servedNames(k->root, k->path);
        if (const std::optional<QDir> dir = folderOf(k->root, k->path)) {
            QStringList stored = dir->entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden);
            std::sort(stored.begin(), stored.end(),
                      [](const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) < 0; });
            // Computed names come first and folders follow in sorted order, minus those already
            // present: Work with folders alpha and work gives Work, alpha.
            for (const QString& s : stored) {
                const bool have = std::any_of(names.cbegin(), names.cend(), [&](const QString& n) {
                    return n.compare(s, Qt::CaseInsensitive) == 0;
                });
                if (!have)
                    names.append(s);
            }
        }
        k->names = names;
    }
    if (index >= uint32_t(k->names->size()))
        return NoMoreItems;
    name = k->names->at(index);
    return Success;
}

int32_t RegistryView::RegCloseKey(uint32_t key)
{
    if (!rootName(key).isEmpty())
        return Success;
    // Closing the same handle twice gives InvalidHandle the second time, as the first call removed
    // it.
    return keys().open.remove(key) ? Success : InvalidHandle;
}

} // namespace nb
