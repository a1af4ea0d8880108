/*
 * Reads one line per call, noting its start offset before reading and leaving the device at the
 * start of the following line.
 */
#include "platform/mapi/LineReader.h"

namespace nb {

bool LineReader::next(QByteArray& line)
{
    m_lineStart = m_device.pos();
    if (m_device.atEnd())
        return false;
    // The extra byte leaves room for the LF of a line exactly MaxLine long.
    line = m_device.readLine(MaxLine + 1);
    if (line.isEmpty() && m_device.atEnd())
        return false;
    if (line.endsWith('\n')) {
        line.chop(1);
    } else if (!m_device.atEnd()) {
        // Too long: skip to the end of the line.
        QByteArray rest;
        do {
            rest = m_device.readLine(MaxLine + 1);
        } while (!rest.isEmpty() && !rest.endsWith('\n'));
    }
    if (line.endsWith('\r'))
        line.chop(1);
    return true;
}

} // namespace nb
