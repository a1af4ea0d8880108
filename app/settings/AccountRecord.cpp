/*
 * Turns an account into one line of text and back; parse and join must agree on the field order.
 * Escaping is decided for the whole record: one text with | or % makes join encode them all and
 * add the marker, and parse decodes only if it finds the marker. The password field passes through
 * unchanged both ways.
 */
#include "app/settings/AccountRecord.h"
#include "runtime/values/NumberText.h"
#include <QStringList>

namespace {
const QString kSeparator = QStringLiteral("|");
const QString kEscapedMarker = QStringLiteral("%");

bool needsEscape(const QString& s)
{
    return s.contains(u'|') || s.contains(u'%');
}

QString escaped(QString s)
{
    // % goes first: a|b becomes a%7Cb, while the other order would turn it into a%257Cb.
    s.replace(u'%', QStringLiteral("%25"));
    s.replace(u'|', QStringLiteral("%7C"));
    return s;
}

QString unescaped(const QString& s)
{
    QString out;
    out.reserve(s.size());
    // One pass, so decoded text is not decoded again: %257C gives %7C, not |.
    for (qsizetype i = 0; i < s.size(); ++i) {
        // Needs two characters after the %; one nearer the end is copied as it stands.
        if (s[i] == u'%' && i + 2 < s.size()) {
            const QStringView code = QStringView(s).sliced(i + 1, 2);
            if (code.compare(u"7C", Qt::CaseInsensitive) == 0) {
                out.append(u'|');
                i += 2;
                continue;
            }
            if (code == u"25") {
                out.append(u'%');
                i += 2;
                continue;
            }
        }
        out.append(s[i]);
    }
    return out;
}
} // namespace

AccountRecord::Parsed AccountRecord::parse(const QString& value)
{
    Parsed p;
    if (value.isEmpty())
        return p;
    const QStringList f = value.split(kSeparator);
    if (f[0].isEmpty())
        return p;
    if (f.size() < 5) {
        p.kind = Kind::Unreadable;
        return p;
    }
    const auto include = nb::NumberText::readInt16(f[4]);
    if (!include) {
        p.kind = Kind::Unreadable;
        return p;
    }
    const bool escapedFields = f.size() >= 6 && f[5] == kEscapedMarker;
    auto field = [&](int i) { return escapedFields ? unescaped(f[i]) : f[i]; };
    p.kind = Kind::Account;
    p.account.Description = field(0);
    p.account.Server = field(1);
    p.account.Username = field(2);
    p.account.Password = f[3];
    p.account.Include = *include;
    if (f.size() >= 7)
        p.account.SecureServer = field(6);
    return p;
}

QString AccountRecord::join(const Account& a, const QString& passwordField)
{
    const bool escape = needsEscape(a.Description) || needsEscape(a.Server) || needsEscape(a.Username) ||
                        needsEscape(a.SecureServer);
    auto field = [&](const QString& s) { return escape ? escaped(s) : s; };
    QStringList f{field(a.Description), field(a.Server), field(a.Username), passwordField,
                  QString::number(a.Include)};
    if (escape)
        f.append(kEscapedMarker);
    if (!a.SecureServer.isEmpty()) {
        // The empty sixth field keeps the server at index 6, where parse looks for it, as in
        // d|s|u|p|1||s.
        if (!escape)
            f.append(QString());
        f.append(field(a.SecureServer));
    }
    return f.join(kSeparator);
}
