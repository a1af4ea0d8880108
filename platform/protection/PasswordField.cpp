/*
 * Converts between a password and the text kept in its settings field. toField encodes as
 * UTF-16LE, protects and then applies Base64; fromField undoes these steps in reverse and returns
 * the field itself as soon as one does not fit. isUnopened tells a sealed field whose key is
 * missing from a plain password, which fromField alone cannot show.
 */
#include "platform/protection/PasswordField.h"
#include "platform/protection/DataProtection.h"
#include <QByteArray>

namespace nb {

namespace {
QByteArray utf16le(const QString& s)
{
    QByteArray out;
    out.reserve(s.size() * 2);
    for (QChar c : s) {
        // Low byte first: U+20AC is stored as AC 20.
        out.append(char(c.unicode() & 0xFF));
        out.append(char(c.unicode() >> 8));
    }
    return out;
}

QString fromUtf16le(const QByteArray& b)
{
    QString out;
    out.reserve(b.size() / 2);
    for (qsizetype i = 0; i + 1 < b.size(); i += 2)
        out.append(QChar(char16_t(uchar(b[i]) | (uchar(b[i + 1]) << 8))));
    return out;
}
} // namespace

bool PasswordField::isUnopened(const QString& field, DataProtection& protection)
{
    if (!isStandardBase64(field))
        return false;
    const QByteArray data = QByteArray::fromBase64(field.toLatin1());
    // The layout test comes first, so short Base64-like passwords are not reported as unopened.
    return DataProtection::looksProtected(data) && !protection.unprotect(data);
}

bool PasswordField::isStandardBase64(const QString& text)
{
    if (text.isEmpty() || text.size() % 4 != 0)
        return false;
    qsizetype pad = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c == u'=') {
            ++pad;
            continue;
        }
        if (pad)
            return false; // data after padding
        const bool ok = (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9')
            || c == u'+' || c == u'/';
        if (!ok)
            return false;
    }
    // Four characters carry at least one byte, so at most two are padding; "====" fails here.
    return pad <= 2;
}

std::optional<QString> PasswordField::toField(const QString& password, DataProtection& protection)
{
    if (password.isEmpty())
        return QString();
    const auto sealed = protection.protect(utf16le(password));
    if (!sealed)
        return std::nullopt;
    return QString::fromLatin1(sealed->toBase64());
}

QString PasswordField::fromField(const QString& field, DataProtection& protection)
{
    // Passing this test does not prove a field is sealed: the password "abcd" passes, decodes to 3
    // bytes, fails in unprotect and is returned unchanged.
    if (field.isEmpty() || !isStandardBase64(field))
        return field;
    const auto decoded = QByteArray::fromBase64Encoding(field.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded)
        return field;
    const auto plain = protection.unprotect(*decoded);
    // UTF-16 takes two bytes per unit, so an odd length cannot have come from toField.
    if (!plain || plain->size() % 2 != 0)
        return field;
    return fromUtf16le(*plain);
}

} // namespace nb
