/*
 * Seals and opens bytes with a key taken from one of two stores. Both protect and unprotect first
 * call loadKeys, which fills the cached keys once. protect prefers the keyring key and turns to
 * writeKey when there is none; writeKey moves the file key into the keyring, makes a new key, or
 * falls back to the file. unprotect tries the cached keys in turn and never creates one. The seal
 * and open helpers share one byte layout, so a change to either must be matched in the other and
 * in looksProtected.
 */
#include "platform/protection/DataProtection.h"
#include "platform/protection/KeyFileStore.h"
#include "platform/protection/KeyringKeyStore.h"
#include <openssl/evp.h>
#include <openssl/rand.h>

namespace nb {

namespace {
// Layout of protected data: version, nonce, cipher text, tag.
constexpr char kVersion = 0x01;
constexpr int kNonceSize = 12;
constexpr int kTagSize = 16;
// Authenticated with each sealed item but not stored in it; changing this text would stop existing
// data from opening.
const QByteArray kAad = QByteArrayLiteral("Nimbrelle protected data 1");

struct CipherCtx {
    EVP_CIPHER_CTX* p = EVP_CIPHER_CTX_new();
    ~CipherCtx() { EVP_CIPHER_CTX_free(p); }
};

std::optional<QByteArray> seal(const QByteArray& key, const QByteArray& plain)
{
    // GCM must not use a nonce twice under one key, so every call draws a new one.
    QByteArray nonce(kNonceSize, Qt::Uninitialized);
    if (RAND_bytes(reinterpret_cast<unsigned char*>(nonce.data()), kNonceSize) != 1)
        return std::nullopt;
    CipherCtx ctx;
    if (!ctx.p)
        return std::nullopt;
    auto u = [](const QByteArray& b) { return reinterpret_cast<const unsigned char*>(b.constData()); };
    int len = 0;
    QByteArray out(plain.size() + 16, Qt::Uninitialized);
    auto* o = reinterpret_cast<unsigned char*>(out.data());
    // The order matters: cipher first, then nonce length, and only then key and nonce. The update
    // without an output buffer feeds in kAad, which must come before the plain text.
    if (EVP_EncryptInit_ex(ctx.p, EVP_aes_256_gcm(), nullptr, nullptr, nullptr) != 1
        || EVP_CIPHER_CTX_ctrl(ctx.p, EVP_CTRL_GCM_SET_IVLEN, kNonceSize, nullptr) != 1
        || EVP_EncryptInit_ex(ctx.p, nullptr, nullptr, u(key), u(nonce)) != 1
        || EVP_EncryptUpdate(ctx.p, nullptr, &len, u(kAad), int(kAad.size())) != 1
        || EVP_EncryptUpdate(ctx.p, o, &len, u(plain), int(plain.size())) != 1)
        return std::nullopt;
    int total = len;
    if (EVP_EncryptFinal_ex(ctx.p, o + total, &len) != 1)
        return std::nullopt;
    total += len;
    out.resize(total);
    QByteArray tag(kTagSize, Qt::Uninitialized);
    if (EVP_CIPHER_CTX_ctrl(ctx.p, EVP_CTRL_GCM_GET_TAG, kTagSize, tag.data()) != 1)
        return std::nullopt;
    // A plain text of 10 bytes becomes 1 + 12 + 10 + 16 = 39 bytes.
    return QByteArray(1, kVersion) + nonce + out + tag;
}

std::optional<QByteArray> open(const QByteArray& key, const QByteArray& data)
{
    // This check also keeps the body length computed below from turning negative.
    if (!DataProtection::looksProtected(data))
        return std::nullopt;
    const QByteArray nonce = data.mid(1, kNonceSize);
    const QByteArray body = data.mid(1 + kNonceSize, data.size() - 1 - kNonceSize - kTagSize);
    QByteArray tag = data.right(kTagSize);
    CipherCtx ctx;
    if (!ctx.p)
        return std::nullopt;
    auto u = [](const QByteArray& b) { return reinterpret_cast<const unsigned char*>(b.constData()); };
    int len = 0;
    QByteArray out(body.size() + 16, Qt::Uninitialized);
    auto* o = reinterpret_cast<unsigned char*>(out.data());
    if (EVP_DecryptInit_ex(ctx.p, EVP_aes_256_gcm(), nullptr, nullptr, nullptr) != 1
        || EVP_CIPHER_CTX_ctrl(ctx.p, EVP_CTRL_GCM_SET_IVLEN, kNonceSize, nullptr) != 1
        || EVP_DecryptInit_ex(ctx.p, nullptr, nullptr, u(key), u(nonce)) != 1
        || EVP_DecryptUpdate(ctx.p, nullptr, &len, u(kAad), int(kAad.size())) != 1
        || EVP_DecryptUpdate(ctx.p, o, &len, u(body), int(body.size())) != 1)
        return std::nullopt;
    int total = len;
    // The tag has to be set before the final call, which checks it. Until that call succeeds the
    // bytes in out are unverified and must not be returned.
    if (EVP_CIPHER_CTX_ctrl(ctx.p, EVP_CTRL_GCM_SET_TAG, kTagSize, tag.data()) != 1
        || EVP_DecryptFinal_ex(ctx.p, o + total, &len) != 1)
        return std::nullopt; // wrong key or altered data
    total += len;
    out.resize(total);
    return out;
}

std::optional<QByteArray> randomKey()
{
    QByteArray key(DataProtection::KeySize, Qt::Uninitialized);
    if (RAND_bytes(reinterpret_cast<unsigned char*>(key.data()), DataProtection::KeySize) != 1)
        return std::nullopt;
    return key;
}
} // namespace

DataProtection::DataProtection(std::unique_ptr<SecretKeyStore> keyring, std::unique_ptr<SecretKeyStore> keyFile)
    : m_keyring(std::move(keyring)), m_keyFile(std::move(keyFile))
{
}

std::unique_ptr<DataProtection> DataProtection::forUser(const QString& configFolder)
{
    return std::make_unique<DataProtection>(std::make_unique<KeyringKeyStore>(),
                                            std::make_unique<KeyFileStore>(configFolder + QStringLiteral("/key")));
}

void DataProtection::loadKeys()
{
    if (m_loaded)
        return;
    // Set whatever the stores answer, so a silent keyring costs one wait here and not one on every
    // call.
    m_loaded = true;
    if (m_keyring) {
        const SecretKeyStore::Lookup k = m_keyring->read();
        // NotFound counts as an answer too: the keyring is there and writeKey may put a key into
        // it.
        m_keyringAnswers = k.status != SecretKeyStore::Status::Unavailable;
        if (k.status == SecretKeyStore::Status::Found && k.key.size() == KeySize)
            m_keyringKey = k.key;
    }
    // Read even when the keyring gave a key, since some data may have been sealed under the file
    // key.
    if (m_keyFile) {
        const SecretKeyStore::Lookup k = m_keyFile->read();
        if (k.status == SecretKeyStore::Status::Found && k.key.size() == KeySize)
            m_fileKey = k.key;
    }
}

std::optional<QByteArray> DataProtection::writeKey()
{
    if (m_keyringAnswers && m_keyring) {
        // A key that so far lived in the file moves into the keyring, so data
        // protected under it keeps opening.
        const std::optional<QByteArray> key = m_fileKey ? m_fileKey : randomKey();
        if (key && m_keyring->write(*key)) {
            // Reading the key back shows that the keyring really holds it before the file copy is
            // removed.
            const SecretKeyStore::Lookup back = m_keyring->read();
            if (back.status == SecretKeyStore::Status::Found && back.key == *key) {
                m_keyringKey = key;
                if (m_fileKey && m_keyFile && m_keyFile->remove())
                    m_fileKey.reset();
                return key;
            }
        }
        // Nothing sets this to true again once the keys are loaded, so later calls go straight to
        // the file key.
        m_keyringAnswers = false;
    }
    if (m_fileKey)
        return m_fileKey;
    if (!m_keyFile)
        return std::nullopt;
    const std::optional<QByteArray> key = randomKey();
    // A key that was not stored is not handed out, as data sealed under it could not be opened
    // after the process ends.
    if (!key || !m_keyFile->write(*key))
        return std::nullopt;
    m_fileKey = key;
    return key;
}

std::optional<QByteArray> DataProtection::protect(const QByteArray& plain)
{
    loadKeys();
    std::optional<QByteArray> key = m_keyringKey;
    if (!key)
        key = writeKey();
    if (!key)
        return std::nullopt;
    return seal(*key, plain);
}

bool DataProtection::looksProtected(const QByteArray& data)
{
    // The smallest sealed item, from an empty plain text, has 1 + 12 + 16 = 29 bytes. The size
    // test comes first so that data[0] exists.
    return data.size() >= 1 + kNonceSize + kTagSize && data[0] == kVersion;
}

std::optional<QByteArray> DataProtection::unprotect(const QByteArray& data)
{
    loadKeys();
    // A wrong key fails the tag check in open, which is how the loop knows to try the next one.
    for (const auto* key : {&m_keyringKey, &m_fileKey}) {
        if (*key) {
            if (auto plain = open(**key, data))
                return plain;
        }
    }
    return std::nullopt;
}

} // namespace nb
