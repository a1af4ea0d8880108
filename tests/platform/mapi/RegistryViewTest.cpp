/*
 * Tests of the registry calls that show mail stores as subkeys of the MAPI profiles key and
 * folders under the home as stored keys. The two listing() helpers open a key, enumerate it by
 * index and close it, so most checks compare a list of names. The tests cover the merging of
 * served and stored keys, the rejection of malformed paths and the life of a handle.
 */
#include "MailStoreFixture.h"

#include "platform/mapi/RegistryView.h"

#include <QDir>

using namespace nb;

namespace {

QStringList listing(uint32_t key)
{
    QStringList names;
    QString name;
    // Enumeration ends at the first result other than Success. A bad handle therefore gives an
    // empty list, just like a key without subkeys.
    for (uint32_t i = 0; RegistryView::RegEnumKeyEx(key, i, name) == RegistryView::Success; ++i)
        names.append(name);
    return names;
}

QStringList listing(uint32_t root, const QString& path)
{
    uint32_t key = 0;
    // The marker keeps a key that cannot be opened apart from one that opens but has no subkeys,
    // which gives an empty list.
    if (RegistryView::RegOpenKeyEx(root, path, 0, RegistryView::KeyRead, key) != RegistryView::Success)
        return {QStringLiteral("<not opened>")};
    const QStringList names = listing(key);
    EXPECT_EQ(RegistryView::RegCloseKey(key), RegistryView::Success);
    return names;
}

} // namespace

using RegistryViewTest = MailStoreFixture;

TEST_F(RegistryViewTest, ProfilesKeyListsTheStores)
{
    makeMaildir(QStringLiteral("Maildir"));
    write(QStringLiteral("spool/user"), mboxEntry(message("x")));
    const uint32_t hkcu = RegistryView::CurrentUser;
    EXPECT_EQ(listing(hkcu, RegistryView::MapiProfilesKey), (QStringList{"Maildir", "Local Mailbox"}));
    // Key names ignore case; the keys on the way are there too.
    EXPECT_EQ(listing(hkcu, RegistryView::MapiProfilesKey.toLower()), (QStringList{"Maildir", "Local Mailbox"}));
    EXPECT_EQ(listing(hkcu, QStringLiteral("Software\\Microsoft")), QStringList{"Windows NT"});
    // The root handle can be enumerated directly, without opening it first.
    EXPECT_EQ(listing(hkcu), QStringList{"SOFTWARE"});
    // A profile's own key opens and has no subkeys, while the unknown name below does not open at
    // all.
    EXPECT_EQ(listing(hkcu, RegistryView::MapiProfilesKey + QStringLiteral("\\MAILDIR")), QStringList{});
    EXPECT_EQ(listing(hkcu, RegistryView::MapiProfilesKey + QStringLiteral("\\Nobody")),
              QStringList{"<not opened>"});
    // Only the current user has them.
    EXPECT_EQ(listing(0x80000002, RegistryView::MapiProfilesKey), QStringList{"<not opened>"});
}

TEST_F(RegistryViewTest, StoredKeysAndBadRequests)
{
    const QString base = RegistryView::storeFolder();
    EXPECT_EQ(base, home() + QStringLiteral("/.config/Nimbrelle/Registry"));
    // A stored key is a folder, and mkpath() makes its parents too, so Software and Microsoft
    // become keys along the way.
    for (const char* k : {"HKEY_CURRENT_USER/Software/Zeta", "HKEY_CURRENT_USER/Software/alpha",
                          "HKEY_CURRENT_USER/Software/Microsoft/Office", "HKEY_LOCAL_MACHINE/SYSTEM"})
        QDir().mkpath(base + u'/' + QLatin1String(k));
    // A plain file among the folders must not be listed as a key.
    write(QStringLiteral(".config/Nimbrelle/Registry/HKEY_CURRENT_USER/Software/file-not-key"), "x");
    // This folder really exists two levels above HKEY_CURRENT_USER, so the "..\..\outside" request
    // below fails because the path is refused, not because nothing is there.
    QDir().mkpath(home() + QStringLiteral("/.config/Nimbrelle/outside"));

    const uint32_t hkcu = RegistryView::CurrentUser;
    // The stored keys in name order, merged with the served one.
    EXPECT_EQ(listing(hkcu, QStringLiteral("SOFTWARE")), (QStringList{"Microsoft", "alpha", "Zeta"}));
    EXPECT_EQ(listing(hkcu, QStringLiteral("software\\microsoft")), (QStringList{"Windows NT", "Office"}));
    EXPECT_EQ(listing(0x80000002), QStringList{"SYSTEM"});

    uint32_t key = 0;
    // Parent steps, an empty part in the middle, a trailing separator and a missing name all give
    // the same result, and key stays 0.
    for (const char* bad : {"..\\..\\outside", "Software\\..", "Software\\\\alpha", "Software\\", "Nothing"}) {
        EXPECT_EQ(RegistryView::RegOpenKeyEx(hkcu, QString::fromUtf8(bad), 0, RegistryView::KeyRead, key),
                  RegistryView::FileNotFound)
            << bad;
        EXPECT_EQ(key, 0u);
    }
    // The key exists, so the refusal comes from the access asked for, which is not KeyRead.
    EXPECT_EQ(RegistryView::RegOpenKeyEx(hkcu, QStringLiteral("Software"), 0, 0xF003F, key),
              RegistryView::AccessDenied);
    EXPECT_EQ(RegistryView::RegOpenKeyEx(0x1234, QStringLiteral("Software"), 0, RegistryView::KeyRead, key),
              RegistryView::InvalidHandle);
    QString name;
    EXPECT_EQ(RegistryView::RegEnumKeyEx(0x1234, 0, name), RegistryView::InvalidHandle);
    EXPECT_EQ(RegistryView::RegCloseKey(0x1234), RegistryView::InvalidHandle);

    // A key opened below an open key; a closed handle is gone.
    ASSERT_EQ(RegistryView::RegOpenKeyEx(hkcu, QStringLiteral("Software"), 0, RegistryView::KeyRead, key), 0);
    uint32_t sub = 0;
    // An opened key serves as the parent here, so the path is relative to it and the merged
    // listing is the same as by the full path.
    ASSERT_EQ(RegistryView::RegOpenKeyEx(key, QStringLiteral("Microsoft"), 0, RegistryView::KeyRead, sub), 0);
    EXPECT_EQ(listing(sub), (QStringList{"Windows NT", "Office"}));
    EXPECT_EQ(RegistryView::RegCloseKey(sub), 0);
    EXPECT_EQ(RegistryView::RegCloseKey(key), 0);
    EXPECT_EQ(RegistryView::RegEnumKeyEx(key, 0, name), RegistryView::InvalidHandle);
}
