#pragma once
#include <QByteArray>
#include <QFile>
#include <QString>
#include <cstdint>

// Reads the quotes file one line at a time. A line ends at a carriage return,
// and a line feed right after it belongs to the same line end; a line feed
// alone ends a line too, since files written on Linux end their lines that
// way. A last line without a line end counts too. The file is
// read as bytes: UTF-8 when the whole file is valid UTF-8 (a leading byte-order
// mark is dropped), otherwise Windows-1252.
// The file is outside input: only its first MaxFileBytes are read, and a line
// keeps its first MaxLineBytes (the rest of it is passed over), so neither a
// huge file nor a huge line is ever held in memory.
class QuoteLines {
public:
    // Far more than 32767 quotes of a sentence or two.
    static constexpr qint64 MaxFileBytes = 16 * 1024 * 1024;
    // A quote of many pages.
    static constexpr qsizetype MaxLineBytes = 64 * 1024;

    explicit QuoteLines(const QString& path);

    bool isOpen() const { return m_file.isOpen(); }
    // The next line, numbered from 1 (lineNumber()). False at the end of the
    // file or when reading fails; the file is then closed.
    bool next(QString& line);
    int64_t lineNumber() const { return m_line; }

private:
    bool fill();
    QString decode(const QByteArray& bytes) const;

    QFile m_file;
    QByteArray m_buffer;
    qsizetype m_pos = 0;
    bool m_utf8 = false;
    bool m_atEnd = false;
    qint64 m_read = 0;
    int64_t m_line = 0;
};
