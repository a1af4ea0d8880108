/*
 * Covers registry-style paths in three steps: a root name becomes a handle, a path is split into
 * root and rest, and the keys below a path are listed. The listing tests create mail stores or
 * directories under a home directory first, because the profile keys are derived from what is
 * found there. Paths that cannot be read give an empty list, not an error.
 */
#include "tests/platform/mapi/MailStoreFixture.h"

#include "app/settings/SettingsKeys.h"

#include <QDir>

namespace {

QStringList names(const KeyedCollection<QString>& list)
{
    QStringList out;
    for (const QString& n : list)
        out.append(n);
    return out;
}

} // namespace

TEST(SettingsKeys, RootNames)
{
    // Root names must match exactly: lower case, a short form or a trailing blank gives 0.
    const struct {
        const char* name;
        uint32_t handle;
    } cases[] = {
        {"HKEY_CLASSES_ROOT", 0x80000000}, {"HKEY_CURRENT_USER", 0x80000001},   {"HKEY_LOCAL_MACHINE", 0x80000002},
        {"HKEY_USERS", 0x80000003},        {"HKEY_PERFORMANCE_DATA", 0x80000004}, {"HKEY_CURRENT_CONFIG", 0x80000005},
        {"HKEY_DYN_DATA", 0x80000006},     {"hkey_current_user", 0},             {"HKCU", 0},
        {"", 0},                           {"HKEY_CURRENT_USER ", 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(uint32_t(ProgramSettings::GetRootKey(QString::fromLatin1(c.name))), c.handle) << c.name;
}

TEST(SettingsKeys, SplitKeyPath)
{
    // There are three outcomes. A known root is cut off and its handle returned; an unknown name
    // beginning with HKEY_ is cut off too but gives 0; a path without that upper-case prefix, or
    // with a trailing backslash, leaves both arguments as they were.
    const struct {
        const char* path;
        const char* rest;
        uint32_t root; // starting from 7
    } cases[] = {
        {"HKEY_CURRENT_USER\\SOFTWARE\\X", "SOFTWARE\\X", 0x80000001},
        {"HKEY_LOCAL_MACHINE", "", 0x80000002},
        {"HKEY_NOTHING\\A", "A", 0},
        {"hkey_current_user\\SOFTWARE", "hkey_current_user\\SOFTWARE", 7},
        {"HKEY_CURRENT_USER\\SOFTWARE\\", "HKEY_CURRENT_USER\\SOFTWARE\\", 7},
        {"SOFTWARE\\X", "SOFTWARE\\X", 7},
        {"", "", 7},
    };
    for (const auto& c : cases) {
        QString path = QString::fromLatin1(c.path);
        // No row expects 7 as a handle, so finding it afterwards means that root was not written.
        int32_t root = 7;
        ProgramSettings::SplitKeyPath(path, root);
        EXPECT_EQ(path, QString::fromLatin1(c.rest)) << c.path;
        // Root handles have the top bit set and are negative as int32_t, so they are compared as
        // unsigned.
        EXPECT_EQ(uint32_t(root), c.root) << c.path;
    }
}

using EnumSubKeysTest = MailStoreFixture;

TEST_F(EnumSubKeysTest, NoProfiles)
{
    EXPECT_EQ(ProgramSettings::EnumSubKeys(ProgramSettings::MapiProfilesPath).Count(), 0);
}

TEST_F(EnumSubKeysTest, ThreeProfilesByPositionAndName)
{
    makeMaildir(QStringLiteral("Maildir"));
    write(QStringLiteral("spool/user"), mboxEntry(message("x")));
    thunderbird("[Profile0]\nName=default-release\nPath=p\n");
    const KeyedCollection<QString> list = ProgramSettings::EnumSubKeys(ProgramSettings::MapiProfilesPath);
    ASSERT_EQ(list.Count(), 3);
    EXPECT_EQ(names(list), (QStringList{"Maildir", "Local Mailbox", "default-release"}));
    // Names are looked up without regard to case and return the original spelling; positions start
    // at 1.
    EXPECT_EQ(list.Item(QStringLiteral("LOCAL MAILBOX")), QStringLiteral("Local Mailbox"));
    EXPECT_EQ(list.Item(3), QStringLiteral("default-release"));
    // The same order at every listing.
    EXPECT_EQ(names(ProgramSettings::EnumSubKeys(ProgramSettings::MapiProfilesPath)), names(list));
}

TEST_F(EnumSubKeysTest, PathsThatNameNoReadableKey)
{
    // With a store present, the empty results below come from the paths and not from a lack of
    // profiles.
    makeMaildir(QStringLiteral("Maildir"));
    for (const char* p : {"hkey_current_user\\SOFTWARE\\Microsoft", "HKEY_CURRENT_USER\\SOFTWARE\\",
                          "SOFTWARE\\Microsoft", "HKEY_NONE\\SOFTWARE", "HKEY_CURRENT_USER\\Missing", ""})
        EXPECT_EQ(ProgramSettings::EnumSubKeys(QString::fromLatin1(p)).Count(), 0) << p;
    // A root alone lists the root itself.
    EXPECT_EQ(names(ProgramSettings::EnumSubKeys(QStringLiteral("HKEY_CURRENT_USER"))), QStringList{"SOFTWARE"});
}

TEST_F(EnumSubKeysTest, LongestKeyName)
{
    // The key is a directory here, and 255 characters is the usual file system limit for one name.
    // It must come back uncut.
    const QString name(255, u'k');
    QDir().mkpath(home() + QStringLiteral("/.config/Nimbrelle/Registry/HKEY_CURRENT_USER/Long/") + name);
    const KeyedCollection<QString> list = ProgramSettings::EnumSubKeys(QStringLiteral("HKEY_CURRENT_USER\\Long"));
    ASSERT_EQ(list.Count(), 1);
    EXPECT_EQ(list.Item(1), name);
}
