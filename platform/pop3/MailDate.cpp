/*
 * Reads a Date header by position. parse() removes comments and the weekday, splits the rest at
 * blanks and takes day, month, year, time and an optional zone in that order. A day, month, year
 * or time that does not fit gives an invalid QDateTime, while an unreadable zone counts as UTC.
 * display() uses that invalid result as its signal to show the header text instead.
 */
#include "platform/pop3/MailDate.h"

#include "platform/pop3/EncodedWords.h"

#include <QLocale>

namespace nb {

namespace {

// Comments may nest, hence the depth count. A ')' with no opening stays in the text, and a '('
// that never closes drops what follows it.
QByteArray withoutComments(const QByteArray& raw)
{
    QByteArray out;
    int depth = 0;
    for (const char c : raw) {
        if (c == '(')
            ++depth;
        else if (c == ')' && depth > 0)
            --depth;
        else if (depth == 0)
            out.append(c);
    }
    return out;
}

int monthNumber(const QByteArray& name)
{
    static const char* const months[] = {"jan", "feb", "mar", "apr", "may", "jun",
                                         "jul", "aug", "sep", "oct", "nov", "dec"};
    // Only three letters are compared, so "December" is found as "dec".
    const QByteArray n = name.left(3).toLower();
    for (int i = 0; i < 12; ++i) {
        if (n == months[i])
            return i + 1;
    }
    return 0;
}

// Offset in seconds east of UTC, or false when the zone is not known.
bool zoneOffset(const QByteArray& zone, int& seconds)
{
    if ((zone.startsWith('+') || zone.startsWith('-')) && zone.size() == 5) {
        bool ok = false;
        const int hhmm = zone.mid(1).toInt(&ok);
        if (!ok || hhmm % 100 > 59 || hhmm / 100 > 23)
            return false;
        // The digits are hours and minutes, not one number: "+0530" gives 530, then 5 * 3600 + 30
        // * 60 = 19800 seconds.
        seconds = (hhmm / 100 * 3600 + hhmm % 100 * 60) * (zone.startsWith('-') ? -1 : 1);
        return true;
    }
    static const struct { const char* name; int hours; } named[] = {
        {"ut", 0}, {"utc", 0}, {"gmt", 0}, {"z", 0}, {"est", -5}, {"edt", -4},
        {"cst", -6}, {"cdt", -5}, {"mst", -7}, {"mdt", -6}, {"pst", -8}, {"pdt", -7}};
    const QByteArray z = zone.toLower();
    for (const auto& n : named) {
        if (z == n.name) {
            seconds = n.hours * 3600;
            return true;
        }
    }
    return false;
}

} // namespace

QDateTime MailDate::parse(const QByteArray& raw)
{
    QByteArray text = withoutComments(raw).simplified();
    const qsizetype comma = text.indexOf(',');
    if (comma >= 0)
        text = text.mid(comma + 1).trimmed();
    QList<QByteArray> parts = text.split(' ');
    parts.removeAll(QByteArray());
    // Day, month, year and time are required, which makes the indexes 0 to 3 below valid; the zone
    // may be absent.
    if (parts.size() < 4)
        return {};
    // Some senders write "Dec 21 2026" instead of "21 Dec 2026".
    if (monthNumber(parts[0]) && !monthNumber(parts[1]))
        std::swap(parts[0], parts[1]);
    bool ok = false;
    const int day = parts[0].toInt(&ok);
    if (!ok)
        return {};
    const int month = monthNumber(parts[1]);
    if (!month)
        return {};
    int year = parts[2].toInt(&ok);
    if (!ok || parts[2].size() < 2)
        return {};
    // 49 becomes 2049 and 50 becomes 1950; a three-digit year counts from 1900, so 103 is 2003.
    if (parts[2].size() == 2)
        year += year < 50 ? 2000 : 1900;
    else if (parts[2].size() == 3)
        year += 1900;
    const QList<QByteArray> hms = parts[3].split(':');
    if (hms.size() < 2 || hms.size() > 3)
        return {};
    int h = hms[0].toInt(&ok);
    if (!ok)
        return {};
    const int m = hms[1].toInt(&ok);
    if (!ok)
        return {};
    int s = 0;
    if (hms.size() == 3) {
        s = hms[2].toInt(&ok);
        if (!ok)
            return {};
    }
    const QDate date(year, month, day);
    // QTime has no second 60, so a leap second is shown as 59 rather than making the whole date
    // invalid.
    const QTime time(h, m, s == 60 ? 59 : s);
    if (!date.isValid() || !time.isValid())
        return {};
    int offset = 0;
    // A missing or unknown zone is read as UTC (RFC 5322 4.3: "-0000").
    if (parts.size() >= 5 && !zoneOffset(parts[4], offset))
        offset = 0;
    return QDateTime(date, time, Qt::OffsetFromUTC, offset);
}

QString MailDate::display(const QByteArray& raw)
{
    const QDateTime when = parse(raw);
    if (!when.isValid())
        return EncodedWords::decode(raw.trimmed());
    return QLocale::system().toString(when.toLocalTime(), QStringLiteral("ddd, d MMM yyyy HH:mm:ss"));
}

} // namespace nb
