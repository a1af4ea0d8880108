#pragma once
#include <QString>
#include <QStringList>
#include <cstdint>

namespace nb {

// A read-only view of a per-user key hierarchy, with the three calls a key
// listing needs. Each predefined root (HKEY_CLASSES_ROOT = 0x80000000 ...
// HKEY_DYN_DATA = 0x80000006) is a folder of $XDG_CONFIG_HOME/Nimbrelle/
// Registry named after the root; a key is a folder, its subkeys the folders
// in it. Names are matched without regard to case by looking among the
// folder's entries, so no key name can lead outside the hierarchy.
//
// The MAPI profiles key of the current user (MapiProfilesKey, and the keys
// above it) is served by the MAPI layer: its subkeys are the local mail
// store profiles found (MailStoreProfiles).
class RegistryView
{
public:
    static constexpr int32_t Success = 0;
    static constexpr int32_t FileNotFound = 2;
    static constexpr int32_t AccessDenied = 5;
    static constexpr int32_t InvalidHandle = 6;
    static constexpr int32_t NoMoreItems = 259;
    static constexpr uint32_t KeyRead = 0x20019;
    static constexpr uint32_t CurrentUser = 0x80000001;

    static const QString MapiProfilesKey;

    // Opens the key subKey below the open key (or root) parent. Only read
    // access can be had.
    static int32_t RegOpenKeyEx(uint32_t parent, const QString& subKey, uint32_t options, uint32_t access,
                                uint32_t& key);
    // The name of subkey number index (0-based); the names of a key are read
    // once, at its first listing, and kept in name order until it is closed.
    static int32_t RegEnumKeyEx(uint32_t key, uint32_t index, QString& name);
    static int32_t RegCloseKey(uint32_t key);

    static QString storeFolder();
};

} // namespace nb
