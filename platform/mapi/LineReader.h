#pragma once
#include <QByteArray>
#include <QIODevice>

namespace nb {

// Reads a mail file line by line without holding more than one line: a line
// longer than MaxLine is cut there and the rest of it skipped, so a file with
// no line ends cannot fill the memory.
class LineReader
{
public:
    static constexpr qint64 MaxLine = 64 * 1024;

    explicit LineReader(QIODevice& device) : m_device(device) {}

    // The next line without its line end (LF or CR LF). False at the end.
    bool next(QByteArray& line);
    // Where the line last returned started, and where the next one starts.
    qint64 lineStart() const { return m_lineStart; }
    qint64 position() const { return m_device.pos(); }

private:
    QIODevice& m_device;
    qint64 m_lineStart = 0;
};

} // namespace nb
