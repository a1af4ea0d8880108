/*
 * Checks the text form in which a password is stored: its UTF-16LE bytes are protected and written
 * as standard Base64, and reading reverses this. A field that cannot be opened is handed back
 * unchanged as the password, so reading never reports an error, and isUnopened() is what tells a
 * sealed field of another key from plain text. The fixture seals with a key file in a temporary
 * folder, and the table tests feed it passwords, plain fields and Base64 edge cases.
 */
#include "platform/protection/DataProtection.h"
#include "platform/protection/KeyFileStore.h"
#include "platform/protection/PasswordField.h"
#include <QTemporaryDir>
#include <gtest/gtest.h>

using nb::DataProtection;
using nb::PasswordField;

namespace {
// No keyring is passed in, so these tests need no Secret Service and each one starts without a
// key.
class Field : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        protection = std::make_unique<DataProtection>(nullptr, std::make_unique<nb::KeyFileStore>(dir.filePath("key")));
    }
    // Declared before the protection so that it is destroyed after it, and the folder outlives the
    // object that uses it.
    QTemporaryDir dir;
    std::unique_ptr<DataProtection> protection;
};
} // namespace

class FieldRoundTrip : public Field, public ::testing::WithParamInterface<const char16_t*> {};

TEST_P(FieldRoundTrip, ProtectedFieldIsBase64AndGivesThePasswordBack)
{
    const QString password = QString::fromUtf16(GetParam());
    const auto field = PasswordField::toField(password, *protection);
    ASSERT_TRUE(field);
    EXPECT_TRUE(PasswordField::isStandardBase64(*field));
    // Server entries in the settings are joined with '|', so a password such as pipe|in|it must
    // not carry its own into the field.
    EXPECT_FALSE(field->contains(u'|'));
    if (password.size() >= 6) { // a shorter text turns up in random Base64 by chance
        EXPECT_FALSE(field->contains(password));
    }
    EXPECT_EQ(PasswordField::fromField(*field, *protection), password);
}

// QUJDRA== is itself valid Base64 (for ABCD) and must come back as typed, not decoded. The key
// emoji lies outside the basic plane and takes two UTF-16 units.
INSTANTIATE_TEST_SUITE_P(Table, FieldRoundTrip, ::testing::Values(
    u"hunter2", u"a", u" spaces ", u"pipe|in|it", u"Pässwörd€", u"日本", u"\U0001F511key", u"QUJDRA==", u"\\\"'%"));

TEST_F(Field, ProtectedBytesAreTheUtf16LePassword)
{
    const auto field = PasswordField::toField(QStringLiteral("Aé"), *protection);
    ASSERT_TRUE(field);
    const auto bytes = protection->unprotect(QByteArray::fromBase64(field->toLatin1()));
    ASSERT_TRUE(bytes);
    // 'A' is 41 00 and 'é' is E9 00. The length is given because the text contains zero bytes.
    EXPECT_EQ(*bytes, QByteArray("A\0\xe9\0", 4));
}

TEST_F(Field, EmptyPasswordIsAnEmptyField)
{
    // toField() returns an optional, so this also shows that an empty password counts as a success
    // and not as a failure to protect.
    EXPECT_EQ(PasswordField::toField(QString(), *protection), QString());
    EXPECT_EQ(PasswordField::fromField(QString(), *protection), QString());
}

class PlainField : public Field, public ::testing::WithParamInterface<const char16_t*> {};

// A field that is not Base64, or is Base64 that does not unprotect, is itself
// the password (a store written before passwords were protected).
TEST_P(PlainField, IsThePasswordItself)
{
    const QString field = QString::fromUtf16(GetParam());
    EXPECT_EQ(PasswordField::fromField(field, *protection), field);
}

// Some entries fail the Base64 check (secret!, ab=c, the URL-safe Zm9v-_8=). Others pass it and
// must fail at unprotecting instead: QUJDRA== gives four bytes, AQ== just one.
INSTANTIATE_TEST_SUITE_P(Table, PlainField, ::testing::Values(
    u"hunter2", u"secret!", u"QUJDRA==", u"AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA", u"abcd", u"ab=c", u"a b c d",
    u"====", u"QUJD\nRA==", u"QUJDRA=", u"Zm9v-_8=", u"AQ=="));

TEST_F(Field, FieldOfAnotherUserIsTakenAsPlainAndKnownAsUnopened)
{
    const QString field = *PasswordField::toField(QStringLiteral("mine"), *protection);
    QTemporaryDir other;
    DataProtection otherUser(nullptr, std::make_unique<nb::KeyFileStore>(other.filePath("key")));
    // A caller that saved this result as a password would seal the sealed text again; isUnopened()
    // is the way to notice it first.
    EXPECT_EQ(PasswordField::fromField(field, otherUser), field);
    EXPECT_TRUE(PasswordField::isUnopened(field, otherUser));
    EXPECT_FALSE(PasswordField::isUnopened(field, *protection));
    // QUJDRA== and AAAA are valid Base64 that does not open either, yet they must count as plain:
    // failing to open is not enough to be called unopened.
    for (const char* plain : {"hunter2", "QUJDRA==", "", "AAAA"})
        EXPECT_FALSE(PasswordField::isUnopened(QString::fromLatin1(plain), otherUser)) << plain;
}

struct B64Case {
    const char16_t* text;
    bool standard;
};
class Base64Check : public ::testing::TestWithParam<B64Case> {};

TEST_P(Base64Check, StandardAlphabetWithPadding)
{
    EXPECT_EQ(PasswordField::isStandardBase64(QString::fromUtf16(GetParam().text)), GetParam().standard)
        << QString::fromUtf16(GetParam().text).toStdString();
}

// The length must be a multiple of four, with at most two '=' and those at the end: QUJDRA= has
// seven characters, Q=== pads too much, QU=D pads in the middle. Blanks and the URL-safe '-' and
// '_' are refused, and so is the empty text.
INSTANTIATE_TEST_SUITE_P(Table, Base64Check, ::testing::Values(
    B64Case{u"QUJDRA==", true}, B64Case{u"QUJD", true}, B64Case{u"QUI=", true}, B64Case{u"ab+/", true},
    B64Case{u"", false}, B64Case{u"QUJ", false}, B64Case{u"QUJDRA=", false}, B64Case{u"Q===", false},
    B64Case{u"QU=D", false}, B64Case{u"ab-_", false}, B64Case{u"QUJD RA==", false}, B64Case{u"ÄUJD", false}));
