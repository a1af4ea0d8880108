#pragma once
#include <QByteArray>
#include <QString>
#include <QStringList>

// The list of Internet time servers beside the program, one host a line.
// Lines end at a carriage return (a line feed after it belongs to the line
// end) or at a line feed alone, as text files have them here; a last line
// without an end counts too. Empty lines are skipped, every other line is an
// entry with the spaces around it removed (tabs stay), so a line of spaces is
// an empty entry. Bytes are UTF-8 when valid, otherwise Windows-1252.
// The file is outside input: only its first MaxFileBytes are read (a line cut
// off there is dropped), and a line longer than any host name is no entry.
class TimeServerFile
{
public:
    static inline const QString FileName = QStringLiteral("TimeServers.txt");
    // Some thousands of host names.
    static constexpr qint64 MaxFileBytes = 64 * 1024;
    // A host name has at most 253 characters.
    static constexpr qsizetype MaxEntryLength = 255;

    // The entries of the file at `path`, in file order; none when it is missing
    // or unreadable.
    static QStringList read(const QString& path);
    static QStringList parse(const QByteArray& bytes);
};
