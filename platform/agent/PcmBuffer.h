#pragma once
#include <QByteArray>
#include <QtGlobal>
#include <condition_variable>
#include <deque>
#include <mutex>

namespace nb {

// Samples on their way from a synthesiser thread to the audio device: a
// first-in first-out queue of bytes that holds at most a set amount. The
// writer waits while it is full; the reader never waits. Cancelling wakes a
// waiting writer at once and makes every later write fail, so a producer
// that is told to stop never stays blocked.
class PcmBuffer
{
public:
    // At most this many bytes are held (0: no bound).
    explicit PcmBuffer(qint64 limit = 0) : m_limit(qMax<qint64>(0, limit)) {}
    PcmBuffer(const PcmBuffer&) = delete;
    PcmBuffer& operator=(const PcmBuffer&) = delete;

    // Writer. Waits until these bytes fit (a block larger than the bound
    // waits for an empty buffer); false when cancelled, nothing written.
    bool write(const char* data, qint64 size);
    // Waits until fewer than this many bytes are held; false when cancelled.
    bool waitBelow(qint64 level);
    // Nothing more comes; the reader reaches the end once it has it all.
    void close();

    // Reader. Takes up to size bytes without waiting; a null data discards
    // them. Returns how many were taken.
    qint64 read(char* data, qint64 size);
    // Ends it for both sides and lets the held bytes go.
    void cancel();

    qint64 limit() const { return m_limit; }
    qint64 held() const;
    // The most held at any one time.
    qint64 peakHeld() const;
    // Bytes ever accepted, and ever taken by the reader.
    qint64 written() const;
    qint64 taken() const;
    bool isClosed() const;
    bool isCancelled() const;
    // Closed (or cancelled) with nothing left to read.
    bool atEnd() const;

private:
    bool fits(qint64 size) const { return m_limit == 0 || m_held == 0 || m_held + size <= m_limit; }

    const qint64 m_limit;
    mutable std::mutex m_lock;
    std::condition_variable m_room;
    std::deque<QByteArray> m_blocks;
    qint64 m_frontTaken = 0; // of the first block
    qint64 m_held = 0, m_peak = 0, m_written = 0, m_taken = 0;
    bool m_closed = false, m_cancelled = false;
};

} // namespace nb
