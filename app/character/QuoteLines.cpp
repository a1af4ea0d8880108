#include "app/character/QuoteLines.h"

#include "platform/pop3/CharsetDecoder.h"

#include <QStringDecoder>

namespace {

constexpr qint64 Chunk = 64 * 1024;

bool wholeFileIsUtf8(QFile& file)
{
    QStringDecoder utf8(QStringDecoder::Utf8);
    while (!file.atEnd()) {
        const QByteArray bytes = file.read(Chunk);
        if (bytes.isEmpty())
            return false; // read error: Windows-1252 never fails to decode
        const QString decoded = utf8(bytes);
        if (utf8.hasError())
            return false;
    }
    // A sequence cut off at the end of the file shows up before a plain byte.
    const QString rest = utf8(QByteArrayView("\n"));
    return !utf8.hasError() && file.seek(0);
}

} // namespace

QuoteLines::QuoteLines(const QString& path)
    : m_file(path)
{
    if (!m_file.open(QIODevice::ReadOnly))
        return;
    m_utf8 = wholeFileIsUtf8(m_file);
    if (!m_utf8 && !m_file.seek(0))
        m_file.close();
}

bool QuoteLines::fill()
{
    if (m_atEnd)
        return false;
    const QByteArray more = m_file.read(Chunk);
    if (more.isEmpty()) {
        m_atEnd = true;
        return false;
    }
    m_buffer = m_buffer.mid(m_pos) + more;
    m_pos = 0;
    return true;
}

bool QuoteLines::next(QString& line)
{
    if (!m_file.isOpen())
        return false;
    QByteArray bytes;
    for (;;) {
        qsizetype end = m_pos;
        while (end < m_buffer.size() && m_buffer.at(end) != '\r' && m_buffer.at(end) != '\n')
            ++end;
        if (end < m_buffer.size()) {
            const bool cr = m_buffer.at(end) == '\r';
            bytes += m_buffer.mid(m_pos, end - m_pos);
            m_pos = end + 1;
            if (cr) {
                if (m_pos >= m_buffer.size())
                    fill();
                if (m_pos < m_buffer.size() && m_buffer.at(m_pos) == '\n')
                    ++m_pos;
            }
            break;
        }
        bytes += m_buffer.mid(m_pos);
        m_pos = m_buffer.size();
        if (!fill()) {
            if (bytes.isEmpty()) {
                m_file.close();
                return false;
            }
            break; // the last line, without a line end
        }
    }
    ++m_line;
    line = decode(bytes);
    if (m_line == 1 && m_utf8 && line.startsWith(QChar(0xFEFF)))
        line.remove(0, 1);
    return true;
}

QString QuoteLines::decode(const QByteArray& bytes) const
{
    return m_utf8 ? QString::fromUtf8(bytes) : nb::CharsetDecoder::windows1252(bytes);
}
