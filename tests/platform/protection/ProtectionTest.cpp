/*
 * Checks that secrets are sealed and opened with a key that lives in a keyring or, failing that,
 * in a file only its owner can read. Each DataProtection built here stands for one run of the
 * program, and what passes between runs is just the key file in the temporary folder or a key the
 * test copies from one fake keyring to the next. The tests walk through the keyring being present,
 * silent, refusing or returning later, and check where the key ends up and which data still opens.
 * The last test uses the real keyring store with no service behind it.
 */
#include "FakeKeyStore.h"
#include "platform/protection/DataProtection.h"
#include "platform/protection/KeyFileStore.h"
#include "platform/protection/KeyringKeyStore.h"
#include "tests/support/NotARegularFile.h"
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sys/stat.h>

using nb::DataProtection;
using nb::KeyFileStore;

namespace {
class Protection : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(dir.isValid()); }
    // The folders above the key do not exist at first, so the first protect() that needs the file
    // has to create them.
    QString keyPath() const { return dir.filePath("config/Nimbrelle/key"); }

    // A protection over a fake keyring (kept by the test) and the key file.
    std::unique_ptr<DataProtection> make(FakeKeyStore*& keyring)
    {
        // The DataProtection owns the fake; the pointer handed back through keyring only lets the
        // test set answers and read counters, and it dangles once that object is gone.
        auto k = std::make_unique<FakeKeyStore>();
        keyring = k.get();
        return std::make_unique<DataProtection>(std::move(k), std::make_unique<KeyFileStore>(keyPath()));
    }
    std::unique_ptr<DataProtection> withoutKeyring()
    {
        // Each call builds a new object with nothing in memory, so data opened by a second call
        // proves that the key came from the file.
        return std::make_unique<DataProtection>(nullptr, std::make_unique<KeyFileStore>(keyPath()));
    }
    QTemporaryDir dir;
    // The literal macro keeps all 8 bytes. Building the array from a plain C string would stop at
    // the first zero byte and leave only "p".
    const QByteArray secret = QByteArrayLiteral("p\0a\0s\0s\0");
};
} // namespace

TEST_F(Protection, ProtectedBytesOpenAgainAndDifferEachTime)
{
    auto p = withoutKeyring();
    const auto a = p->protect(secret), b = p->protect(secret);
    ASSERT_TRUE(a && b);
    EXPECT_NE(*a, *b); // fresh nonce
    EXPECT_FALSE(a->contains(secret));
    EXPECT_EQ(p->unprotect(*a), secret);
    EXPECT_EQ(withoutKeyring()->unprotect(*b), secret); // a later run of the program
}

TEST_F(Protection, AlteredOrForeignDataDoesNotOpen)
{
    auto p = withoutKeyring();
    const QByteArray sealed = *p->protect(secret);
    // Flipping one bit in each position in turn shows that no part of the sealed data, whatever it
    // holds, can change unnoticed.
    for (int i = 0; i < sealed.size(); ++i) {
        QByteArray bad = sealed;
        bad[i] = char(bad[i] ^ 0x01);
        EXPECT_FALSE(p->unprotect(bad)) << "byte " << i;
    }
    EXPECT_FALSE(p->unprotect(sealed.left(sealed.size() - 1)));
    EXPECT_FALSE(p->unprotect(QByteArray()));
    EXPECT_FALSE(p->unprotect(QByteArray(64, 'x')));
    // Another user: another key.
    QTemporaryDir other;
    DataProtection otherUser(nullptr, std::make_unique<KeyFileStore>(other.filePath("key")));
    EXPECT_FALSE(otherUser.unprotect(sealed));
}

TEST_F(Protection, WithoutKeyringTheKeyFileIsOwnerOnly)
{
    EXPECT_FALSE(withoutKeyring()->unprotect(QByteArray(40, 'x')));
    EXPECT_FALSE(QFile::exists(keyPath())) << "reading alone makes no key";
    // Only protect() may create a key. Had the failed unprotect() above made one, a mere read
    // would leave a key file behind.
    ASSERT_TRUE(withoutKeyring()->protect(secret));
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(keyPath()).constData(), &st), 0);
    // The mask drops the file type bits, leaving read and write for the owner and nothing for
    // group or others.
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    QFile f(keyPath());
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.size(), DataProtection::KeySize);
}

TEST_F(Protection, KeyringThatAnswersKeepsTheKeyAndNoFileIsMade)
{
    FakeKeyStore* keyring = nullptr;
    auto p = make(keyring);
    const auto sealed = p->protect(secret);
    ASSERT_TRUE(sealed);
    ASSERT_TRUE(keyring->stored);
    EXPECT_EQ(keyring->stored->size(), DataProtection::KeySize);
    EXPECT_FALSE(QFile::exists(keyPath()));
    // The next run finds it there.
    FakeKeyStore* again = nullptr;
    auto q = make(again);
    // The key can be put in after construction because the stores are first asked when data is
    // protected or opened, not in the constructor.
    again->stored = keyring->stored;
    EXPECT_EQ(q->unprotect(*sealed), secret);
}

TEST_F(Protection, KeyringThatDoesNotAnswerFallsBackToTheFile)
{
    FakeKeyStore* keyring = nullptr;
    auto p = make(keyring);
    keyring->answers = false;
    const auto sealed = p->protect(secret);
    ASSERT_TRUE(sealed);
    EXPECT_TRUE(QFile::exists(keyPath()));
    // Asking a silent keyring may cost a wait each time, so the first answer is kept for the life
    // of the object.
    EXPECT_EQ(keyring->reads, 1) << "the keyring is asked once, not on every call";
    (void)p->protect(secret);
    (void)p->unprotect(*sealed);
    EXPECT_EQ(keyring->reads, 1);
    EXPECT_EQ(withoutKeyring()->unprotect(*sealed), secret);
}

// The key is moved, not replaced: after the file is gone, data sealed under it must still open,
// both in this run and in a later one that has only the keyring.
TEST_F(Protection, FileKeyMovesIntoAKeyringThatAppearsLater)
{
    const auto old = withoutKeyring()->protect(secret); // keyring away: file key
    ASSERT_TRUE(old);
    ASSERT_TRUE(QFile::exists(keyPath()));
    FakeKeyStore* keyring = nullptr;
    auto p = make(keyring);
    const auto fresh = p->protect(secret);
    ASSERT_TRUE(fresh && keyring->stored);
    EXPECT_FALSE(QFile::exists(keyPath())) << "the key no longer lies in a file";
    EXPECT_EQ(p->unprotect(*old), secret);
    FakeKeyStore* later = nullptr;
    auto q = make(later);
    later->stored = keyring->stored;
    EXPECT_EQ(q->unprotect(*old), secret);
    EXPECT_EQ(q->unprotect(*fresh), secret);
}

TEST_F(Protection, DataFromBothKeysOpensWhenTheKeyringCameBackWithItsOwnKey)
{
    // Protected under the keyring key, then once under a file key while the
    // keyring was away; both must still open.
    FakeKeyStore* keyring = nullptr;
    auto p = make(keyring);
    const auto underKeyring = *p->protect(secret);
    // The key is copied out because each fake has its own storage. No key file exists yet at this
    // point, so the run with the silent keyring makes a second, different key.
    const QByteArray keyringKey = *keyring->stored;
    FakeKeyStore* away = nullptr;
    auto q = make(away);
    away->answers = false;
    const auto underFile = *q->protect(secret);
    FakeKeyStore* back = nullptr;
    auto r = make(back);
    back->stored = keyringKey;
    EXPECT_EQ(r->unprotect(underKeyring), secret);
    // The keyring's key cannot open this one, so finding a key there must not stop the file's key
    // from being tried.
    EXPECT_EQ(r->unprotect(underFile), secret);
}

TEST_F(Protection, KeyringThatRefusesTheKeyFallsBackToTheFile)
{
    FakeKeyStore* keyring = nullptr;
    auto p = make(keyring);
    // Reading still answers that no key is stored, and only the write fails. The new key must then
    // go to the file, or the sealed data could not be opened in a later run.
    keyring->writable = false;
    const auto sealed = p->protect(secret);
    ASSERT_TRUE(sealed);
    EXPECT_TRUE(QFile::exists(keyPath()));
    EXPECT_EQ(withoutKeyring()->unprotect(*sealed), secret);
}

TEST_F(Protection, NoKeyAnywhereMeansNothingIsProtected)
{
    QFile blocker(dir.filePath("file"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    // The parent of the key path is a regular file, so the key file cannot be created. protect()
    // must then return nothing rather than data sealed with a key that is lost at exit.
    DataProtection p(nullptr, std::make_unique<KeyFileStore>(dir.filePath("file/key")));
    EXPECT_FALSE(p.protect(secret));
}

TEST_F(Protection, DamagedKeyFileCountsAsNoKey)
{
    QDir().mkpath(QFileInfo(keyPath()).absolutePath());
    QFile f(keyPath());
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("short");
    f.close();
    KeyFileStore store(keyPath());
    // Five bytes are not a whole key. NotFound, unlike Unavailable, lets protect() write a new key
    // over the damaged file.
    EXPECT_EQ(store.read().status, nb::SecretKeyStore::Status::NotFound);
    const auto sealed = withoutKeyring()->protect(secret);
    ASSERT_TRUE(sealed);
    EXPECT_EQ(withoutKeyring()->unprotect(*sealed), secret);
}

// A FIFO as the key file made the save at exit wait for ever in opening it,
// so the program never ended. Anything but a regular file there is no key
// that answers: nothing is protected (no password is stored in clear), the
// thing is not replaced by a new key, and no reader waits on it.
TEST_F(Protection, KeyFileThatIsNotRegularIsNotWaitedOnNorReplaced)
{
    for (const nbtest::NotARegularFile& kind : nbtest::notRegularFiles()) {
        SCOPED_TRACE(kind.name);
        // Clears what the previous round left: remove() takes files and the like, rmdir() an empty
        // folder, and the call that does not fit simply fails.
        QFile::remove(keyPath());
        QDir().rmdir(keyPath());
        QDir().mkpath(QFileInfo(keyPath()).absolutePath());
        ASSERT_TRUE(kind.make(keyPath()));
        const mode_t before = nbtest::kindAt(keyPath());
        // Both results start with values that the checks below reject, so they cannot pass unless
        // the lambda really ran.
        nb::SecretKeyStore::Status status = nb::SecretKeyStore::Status::Found;
        std::optional<QByteArray> sealed = QByteArray("unset");
        EXPECT_TRUE(nbtest::returnsWithoutWaiting([&] {
            status = KeyFileStore(keyPath()).read().status;
            sealed = withoutKeyring()->protect(secret);
        }, {keyPath()}));
        // NotFound would be wrong here, because it invites protect() to create a new key in that
        // place.
        EXPECT_EQ(status, nb::SecretKeyStore::Status::Unavailable);
        EXPECT_FALSE(sealed);
        EXPECT_EQ(nbtest::kindAt(keyPath()), before) << "replaced";
    }
}

TEST(KeyringKeyStore, NoSecretServiceAnswersUnavailableWithoutHanging)
{
    QTemporaryDir dir;
    const QByteArray saved = qgetenv("DBUS_SESSION_BUS_ADDRESS");
    // Points the session bus at a socket that does not exist inside the fresh folder, so the
    // result does not depend on the desktop the test runs on.
    qputenv("DBUS_SESSION_BUS_ADDRESS", ("unix:path=" + dir.filePath("no-bus")).toUtf8());
    nb::KeyringKeyStore keyring(QStringLiteral("Nimbrelle-test"), QStringLiteral("key"), 2000);
    EXPECT_EQ(keyring.read().status, nb::SecretKeyStore::Status::Unavailable);
    EXPECT_FALSE(keyring.write(QByteArray(32, 'k')));
    qputenv("DBUS_SESSION_BUS_ADDRESS", saved);
    // The environment belongs to the whole process and must be put back for other tests. A null
    // value means the variable was not set before, and qputenv() alone would leave it set but
    // empty.
    if (saved.isNull())
        qunsetenv("DBUS_SESSION_BUS_ADDRESS");
}
