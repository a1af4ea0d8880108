#include "app/clocksync/TimeServerFile.h"
#include "platform/settings/RegularFile.h"

#include <QDebug>
#include <QFile>
#include <algorithm>
#include <QStringDecoder>

namespace {

QString decode(const QByteArray& bytes)
{
    QStringDecoder utf8(QStringDecoder::Utf8);
    QString text = utf8.decode(bytes);
    // One invalid UTF-8 sequence is enough to have all the bytes decoded as Windows-1252 instead,
    // or as Latin-1 where Qt lacks that codec.
    if (!utf8.hasError()) {
        if (text.startsWith(QChar(0xFEFF)))
            text.remove(0, 1);
        return text;
    }
    QStringDecoder cp1252("windows-1252");
    if (cp1252.isValid())
        return cp1252.decode(bytes);
    return QString::fromLatin1(bytes);
}

QString trimSpaces(const QString& line)
{
    qsizetype first = 0;
    qsizetype last = line.size();
    while (first < last && line.at(first) == QLatin1Char(' '))
        ++first;
    while (last > first && line.at(last - 1) == QLatin1Char(' '))
        --last;
    return line.mid(first, last - first);
}

} // namespace

QStringList TimeServerFile::read(const QString& path)
{
    QFile f(path);
    QString error;
    if (!nb::RegularFile::open(f, &error)) {
        if (!error.isEmpty())
            qWarning().noquote() << "Nimbrelle: time servers not read:" << error;
        return {};
    }
    QByteArray bytes = f.read(MaxFileBytes);
    if (!f.atEnd()) {
        // The bound cut the file: the last line read is not whole.
        const qsizetype end = std::max(bytes.lastIndexOf('\n'), bytes.lastIndexOf('\r'));
        bytes.truncate(end + 1);
    }
    return parse(bytes);
}

QStringList TimeServerFile::parse(const QByteArray& bytes)
{
    const QString text = decode(bytes);
    QStringList entries;
    qsizetype start = 0;
    const qsizetype n = text.size();
    auto take = [&](qsizetype end) {
        if (end > start) {
            const QString entry = trimSpaces(text.mid(start, end - start));
            // Measured after trimming; a longer entry is dropped whole, not shortened.
            if (entry.size() <= MaxEntryLength)
                entries << entry;
        }
    };
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = text.at(i);
        if (c == QLatin1Char('\r')) {
            take(i);
            // Steps over the LF of a CR LF pair, so the pair counts as one line end.
            if (i + 1 < n && text.at(i + 1) == QLatin1Char('\n'))
                ++i;
            start = i + 1;
        } else if (c == QLatin1Char('\n')) {
            take(i);
            start = i + 1;
        }
    }
    // Takes a last line that has no line break after it.
    take(n);
    return entries;
}
