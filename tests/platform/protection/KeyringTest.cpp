// Runs inside with-keyring.sh: a real Secret Service must answer here.
#include "platform/protection/DataProtection.h"
#include "platform/protection/KeyFileStore.h"
#include "platform/protection/KeyringKeyStore.h"
#include "platform/protection/PasswordField.h"
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using nb::KeyringKeyStore;
using Status = nb::SecretKeyStore::Status;

// The name pair here differs from the one the user protection uses, so clearing the entry cannot
// take that key away.
TEST(Keyring, KeyRoundTripsThroughTheSecretService)
{
    KeyringKeyStore keyring(QStringLiteral("Nimbrelle-test"), QStringLiteral("roundtrip"));
    // Must succeed whether or not an entry exists: a first run finds none, an aborted one may have
    // left its key behind.
    ASSERT_TRUE(keyring.remove());
    EXPECT_EQ(keyring.read().status, Status::NotFound);
    // The explicit length keeps the leading zero byte; read as a C string the key would be empty.
    // 0xfe and 0xff are never valid UTF-8, so a store that passed the key through text would spoil
    // it.
    const QByteArray key("\x00\x01\xfe\xff 32 bytes of key material....", 32);
    ASSERT_TRUE(keyring.write(key));
    const auto back = keyring.read();
    ASSERT_EQ(back.status, Status::Found);
    EXPECT_EQ(back.key, key);
    ASSERT_TRUE(keyring.remove());
    EXPECT_EQ(keyring.read().status, Status::NotFound);
}

TEST(Keyring, UserProtectionKeepsItsKeyInTheKeyringNotInAFile)
{
    QTemporaryDir config;
    KeyringKeyStore("Nimbrelle", "password-key").remove();
    QString field;
    {
        // This instance ends with the block, so the later one has to fetch the key from the
        // keyring instead of sharing it in memory.
        auto p = nb::DataProtection::forUser(config.path());
        const auto f = nb::PasswordField::toField(QStringLiteral("s3cret|pw"), *p);
        ASSERT_TRUE(f);
        field = *f;
    }
    EXPECT_FALSE(QFile::exists(config.filePath("key")));
    EXPECT_EQ(KeyringKeyStore("Nimbrelle", "password-key").read().status, Status::Found);
    auto later = nb::DataProtection::forUser(config.path());
    EXPECT_EQ(nb::PasswordField::fromField(field, *later), QStringLiteral("s3cret|pw"));

    // The keyring holds the key, never the password.
    QDirIterator it(qEnvironmentVariable("XDG_DATA_HOME"), QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        QFile f(it.next());
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        const QByteArray all = f.readAll();
        EXPECT_FALSE(all.contains("s3cret")) << it.filePath().toStdString();
        // The same word as UTF-16LE, the form in which passwords are protected: six characters
        // less the last zero byte make 11. The escapes have three octal digits so that the '3'
        // stays a character of its own.
        EXPECT_FALSE(all.contains(QByteArray("s\0003\000c\000r\000e\000t", 11))) << it.filePath().toStdString();
    }
}

TEST(Keyring, FileKeyOfAnEarlierRunWithoutKeyringMovesIn)
{
    QTemporaryDir config;
    KeyringKeyStore("Nimbrelle", "password-key").remove();
    // A null keyring sends the key straight to the file that forUser() looks at for this folder.
    nb::DataProtection offline(nullptr, std::make_unique<nb::KeyFileStore>(config.filePath("key")));
    const QString field = *nb::PasswordField::toField(QStringLiteral("old"), offline);
    ASSERT_TRUE(QFile::exists(config.filePath("key")));

    auto online = nb::DataProtection::forUser(config.path());
    EXPECT_EQ(nb::PasswordField::fromField(field, *online), QStringLiteral("old"));
    ASSERT_TRUE(nb::PasswordField::toField(QStringLiteral("new"), *online));
    EXPECT_FALSE(QFile::exists(config.filePath("key")));
    // Only the keyring can supply the key now, so opening the old field shows that the old key
    // itself moved in and was not replaced by a new one.
    auto again = nb::DataProtection::forUser(config.path());
    EXPECT_EQ(nb::PasswordField::fromField(field, *again), QStringLiteral("old"));
}
