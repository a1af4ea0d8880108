/*
 * Passes blocks of bytes from a writer to a reader under one mutex. write queues whole blocks,
 * read takes bytes across block borders and wakes whoever waits on m_room, and cancel empties the
 * queue and wakes them too.
 */
#include "platform/agent/PcmBuffer.h"

#include <cstring>

namespace nb {

bool PcmBuffer::write(const char* data, qint64 size)
{
    std::unique_lock lock(m_lock);
    // With a limit of 1000 and 600 held, 500 more bytes wait; once nothing is held, even 5000 go
    // in.
    m_room.wait(lock, [&] { return m_cancelled || fits(size); });
    // Tested after the wait, as a cancel or close may have come during it.
    if (m_cancelled || m_closed)
        return false;
    if (size <= 0)
        return true;
    m_blocks.emplace_back(data, qsizetype(size));
    m_held += size;
    m_written += size;
    m_peak = qMax(m_peak, m_held);
    return true;
}

// The level must be above 0, since the held count never falls below that and only a cancel would
// end the wait.
bool PcmBuffer::waitBelow(qint64 level)
{
    std::unique_lock lock(m_lock);
    m_room.wait(lock, [&] { return m_cancelled || m_held < level; });
    return !m_cancelled;
}

void PcmBuffer::close()
{
    std::lock_guard lock(m_lock);
    m_closed = true;
}

qint64 PcmBuffer::read(char* data, qint64 size)
{
    qint64 got = 0;
    {
        std::lock_guard lock(m_lock);
        // With blocks of 4 and 6 bytes, a read of 7 takes the first whole and 3 of the second,
        // leaving m_frontTaken at 3 and 3 bytes held.
        while (got < size && !m_blocks.empty()) {
            const QByteArray& front = m_blocks.front();
            const qint64 n = qMin(size - got, qint64(front.size()) - m_frontTaken);
            if (data)
                std::memcpy(data + got, front.constData() + m_frontTaken, size_t(n));
            got += n;
            m_frontTaken += n;
            if (m_frontTaken == front.size()) {
                m_blocks.pop_front();
                m_frontTaken = 0;
            }
        }
        m_held -= got;
        m_taken += got;
    }
    // Wakes all, because write and waitBelow wait on the same condition for different amounts of
    // room.
    if (got > 0)
        m_room.notify_all();
    return got;
}

void PcmBuffer::cancel()
{
    {
        std::lock_guard lock(m_lock);
        m_cancelled = true;
        m_closed = true;
        // Only the held bytes go; the written, taken and peak counts stay as they were.
        m_blocks.clear();
        m_frontTaken = 0;
        m_held = 0;
    }
    m_room.notify_all();
}

qint64 PcmBuffer::held() const
{
    std::lock_guard lock(m_lock);
    return m_held;
}

qint64 PcmBuffer::peakHeld() const
{
    std::lock_guard lock(m_lock);
    return m_peak;
}

qint64 PcmBuffer::written() const
{
    std::lock_guard lock(m_lock);
    return m_written;
}

qint64 PcmBuffer::taken() const
{
    std::lock_guard lock(m_lock);
    return m_taken;
}

bool PcmBuffer::isClosed() const
{
    std::lock_guard lock(m_lock);
    return m_closed;
}

bool PcmBuffer::isCancelled() const
{
    std::lock_guard lock(m_lock);
    return m_cancelled;
}

bool PcmBuffer::atEnd() const
{
    std::lock_guard lock(m_lock);
    return m_closed && m_held == 0;
}

} // namespace nb
