/*
 * Splits a typed server text into host, port and TLS flag: scheme first, then one closing slash,
 * then host and port. The result starts out invalid and turns valid only in the last step, so
 * every early return rejects the text, though host or port may already be filled.
 */
#include "platform/pop3/ServerAddress.h"

namespace nb {

namespace {
bool readPort(QStringView text, quint16& port)
{
    bool ok = false;
    const uint value = text.toUInt(&ok, 10);
    // toUInt would accept a leading plus sign. On failure, as with "70000", port keeps its old
    // value.
    if (!ok || value < 1 || value > 65535 || text.startsWith(u'+'))
        return false;
    port = static_cast<quint16>(value);
    return true;
}
} // namespace

ServerAddress ServerAddress::parse(const QString& text, quint16 defaultPort)
{
    ServerAddress a;
    QString t = text.trimmed();
    a.port = defaultPort;
    if (t.startsWith(QLatin1String("pop3s://"), Qt::CaseInsensitive)) {
        a.tlsScheme = true;
        a.port = 995;
        t = t.mid(8);
    } else if (t.startsWith(QLatin1String("pop3://"), Qt::CaseInsensitive)) {
        t = t.mid(7);
    }
    if (t.endsWith(u'/'))
        t.chop(1);
    if (t.isEmpty())
        return a;
    if (t.startsWith(u'[')) {
        const qsizetype close = t.indexOf(u']');
        if (close < 2)
            return a;
        a.host = t.mid(1, close - 1);
        const QStringView rest = QStringView(t).sliced(close + 1);
        if (!rest.isEmpty()) {
            if (!rest.startsWith(u':') || !readPort(rest.sliced(1), a.port))
                return a;
        }
    } else if (t.count(u':') == 1) {
        // Exactly one colon means host and port; "::1:110" has more and is taken whole as the
        // host.
        const qsizetype colon = t.indexOf(u':');
        a.host = t.left(colon);
        if (a.host.isEmpty() || !readPort(QStringView(t).sliced(colon + 1), a.port))
            return a;
    } else {
        a.host = t; // a name, an IPv4 address or a bare IPv6 address
    }
    for (const QChar c : a.host) {
        if (c.isSpace() || c.unicode() < 0x20)
            return a;
    }
    // Port 0 can only come from defaultPort, since readPort refuses it.
    a.valid = a.port != 0;
    return a;
}

} // namespace nb
