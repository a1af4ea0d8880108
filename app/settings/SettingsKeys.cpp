/*
 * Resolves a path text in two stages: the root name becomes a predefined handle, then the
 * remainder is opened and its subkeys are read by rising index. A root of 0 means that no known
 * root was named, and it ends the listing before the registry is called.
 */
#include "app/settings/SettingsKeys.h"

#include "platform/mapi/RegistryView.h"

namespace ProgramSettings {

int32_t GetRootKey(const QString& name)
{
    static const char* const names[] = {
        "HKEY_CLASSES_ROOT", "HKEY_CURRENT_USER",    "HKEY_LOCAL_MACHINE", "HKEY_USERS",
        "HKEY_PERFORMANCE_DATA", "HKEY_CURRENT_CONFIG", "HKEY_DYN_DATA",
    };
    // The position in the table gives the handle, so the order of the names matters:
    // HKEY_LOCAL_MACHINE at index 2 gives 0x80000002.
    for (uint32_t i = 0; i < std::size(names); ++i)
        if (name == QLatin1String(names[i]))
            return int32_t(0x80000000u + i);
    return 0;
}

void SplitKeyPath(QString& path, int32_t& root)
{
    const qsizetype slash = path.indexOf(u'\\');
    if (!path.startsWith(QLatin1String("HKEY_")) || path.endsWith(u'\\'))
        return;
    // Only the first backslash splits: "HKEY_USERS\A\B" leaves "A\B" as the rest.
    if (slash >= 0) {
        root = GetRootKey(path.left(slash));
        path = path.mid(slash + 1);
    } else {
        root = GetRootKey(path);
        path.clear();
    }
}

KeyedCollection<QString> EnumSubKeys(const QString& path)
{
    KeyedCollection<QString> list;
    int32_t root = 0;
    QString rest = path;
    SplitKeyPath(rest, root);
    if (root == 0)
        return list;

    // With an empty rest the predefined root itself is listed; it was not opened here, so it is
    // not closed either.
    uint32_t key = uint32_t(root);
    bool opened = false;
    if (!rest.isEmpty()) {
        if (nb::RegistryView::RegOpenKeyEx(uint32_t(root), rest, 0, nb::RegistryView::KeyRead, key) != 0)
            return list;
        opened = true;
    }
    for (uint32_t index = 0;; ++index) {
        QString name;
        const int32_t result = nb::RegistryView::RegEnumKeyEx(key, index, name);
        // Any other failure ends the listing with the names read so far
        // rather than losing them all.
        if (result != nb::RegistryView::Success)
            break;
        const qsizetype nul = name.indexOf(QChar(0));
        if (nul >= 0)
            name.truncate(nul);
        if (!name.isEmpty() && !list.Contains(name))
            list.Add(name, name);
    }
    if (opened)
        nb::RegistryView::RegCloseKey(key);
    return list;
}

} // namespace ProgramSettings
