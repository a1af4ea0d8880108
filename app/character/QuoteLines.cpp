#include "app/character/QuoteLines.h"

#include "platform/pop3/CharsetDecoder.h"
#include "platform/settings/RegularFile.h"

#include <QDebug>
#include <QStringDecoder>
#include <algorithm>

namespace {

constexpr qint64 Chunk = 64 * 1024;

// Whether the part of the file that is read is valid UTF-8.
bool wholeFileIsUtf8(QFile& file)
{
    QStringDecoder utf8(QStringDecoder::Utf8);
    qint64 read = 0;
    while (!file.atEnd() && read < QuoteLines::MaxFileBytes) {
        const QByteArray bytes = file.read(std::min(Chunk, QuoteLines::MaxFileBytes - read));
        if (bytes.isEmpty())
            return false; // read error: Windows-1252 never fails to decode
        read += bytes.size();
        const QString decoded = utf8(bytes);
        if (utf8.hasError())
            return false;
    }
    // A sequence cut off at the end of the file shows up before a plain byte;
    // one cut off by the bound is the bound's doing.
    if (file.atEnd()) {
        const QString rest = utf8(QByteArrayView("\n"));
        if (utf8.hasError())
            return false;
    }
    return file.seek(0);
}

} // namespace

QuoteLines::QuoteLines(const QString& path)
    : m_file(path)
{
    QString error;
    if (!nb::RegularFile::open(m_file, &error)) {
        if (!error.isEmpty())
            qWarning().noquote() << "Nimbrelle: quotes not read:" << error;
        return;
    }
    m_utf8 = wholeFileIsUtf8(m_file);
    if (!m_utf8 && !m_file.seek(0))
        m_file.close();
}

bool QuoteLines::fill()
{
    if (m_atEnd)
        return false;
    const QByteArray more = m_file.read(std::min(Chunk, MaxFileBytes - m_read));
    if (more.isEmpty()) {
        m_atEnd = true;
        return false;
    }
    m_read += more.size();
    m_buffer = m_buffer.mid(m_pos) + more;
    m_pos = 0;
    return true;
}

bool QuoteLines::next(QString& line)
{
    if (!m_file.isOpen())
        return false;
    QByteArray bytes;
    bool cut = false;
    // Only the first MaxLineBytes of a line are kept.
    auto keep = [&](qsizetype from, qsizetype length) {
        const qsizetype room = MaxLineBytes - bytes.size();
        if (length > room)
            cut = true;
        if (room > 0)
            bytes.append(QByteArrayView(m_buffer).sliced(from, std::min(length, room)));
    };
    for (;;) {
        qsizetype end = m_pos;
        while (end < m_buffer.size() && m_buffer.at(end) != '\r' && m_buffer.at(end) != '\n')
            ++end;
        if (end < m_buffer.size()) {
            const bool cr = m_buffer.at(end) == '\r';
            keep(m_pos, end - m_pos);
            m_pos = end + 1;
            if (cr) {
                if (m_pos >= m_buffer.size())
                    fill();
                if (m_pos < m_buffer.size() && m_buffer.at(m_pos) == '\n')
                    ++m_pos;
            }
            break;
        }
        keep(m_pos, m_buffer.size() - m_pos);
        m_pos = m_buffer.size();
        if (!fill()) {
            if (bytes.isEmpty() && !cut) {
                m_file.close();
                return false;
            }
            break; // the last line, without a line end
        }
    }
    ++m_line;
    line = decode(bytes);
    // A character cut in two by the bound is not half shown.
    if (cut && m_utf8 && line.endsWith(QChar::ReplacementCharacter))
        line.chop(1);
    if (m_line == 1 && m_utf8 && line.startsWith(QChar(0xFEFF)))
        line.remove(0, 1);
    return true;
}

QString QuoteLines::decode(const QByteArray& bytes) const
{
    return m_utf8 ? QString::fromUtf8(bytes) : nb::CharsetDecoder::windows1252(bytes);
}
