#pragma once
// What may stand where a stored file belongs, for the table-driven tests of
// every reader of a stored file: a FIFO (opening it for reading waits for a
// writer for ever), a folder, a link to a FIFO, and a device.
// All of them are made beside the file, never elsewhere: a reader that
// wrongly writes through a link must not replace anything outside the test.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>
#include <QThread>
#include <atomic>
#include <chrono>
#include <fcntl.h>
#include <functional>
#include <memory>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace nbtest {

struct NotARegularFile {
    const char* name;
    // Puts the thing at `path`; false when it could not be made.
    std::function<bool(const QString& path)> make;
};

inline const std::vector<NotARegularFile>& notRegularFiles()
{
    static const std::vector<NotARegularFile> kinds{
        {"a FIFO", [](const QString& p) { return ::mkfifo(QFile::encodeName(p).constData(), 0600) == 0; }},
        {"a folder", [](const QString& p) { return QDir().mkdir(p); }},
        {"a link to a FIFO", [](const QString& p) {
             const QString fifo = p + QStringLiteral(".fifo");
             QFile::remove(fifo);
             return ::mkfifo(QFile::encodeName(fifo).constData(), 0600) == 0 && QFile::link(fifo, p);
         }},
        // The null device's numbers (a reader that wrongly reads it gets no
        // bytes rather than endless ones); where devices may not be made, a
        // FIFO stands in.
        {"a device", [](const QString& p) {
             const QByteArray name = QFile::encodeName(p);
             return ::mknod(name.constData(), S_IFCHR | 0600, makedev(1, 3)) == 0
                 || ::mkfifo(name.constData(), 0600) == 0;
         }},
    };
    return kinds;
}

// Gives each FIFO in `fifos` (and the one a link there leads to) a writer
// that closes at once, which lets a reader blocked in opening it go.
inline void releaseReaders(const QStringList& fifos)
{
    for (const QString& fifo : fifos) {
        for (const QString& end : {fifo, fifo + QStringLiteral(".fifo")}) {
            const int fd = ::open(QFile::encodeName(end).constData(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
            if (fd >= 0)
                ::close(fd);
        }
    }
}

// For code that must run on the test's own thread: from `seconds` on, until
// the object goes, the FIFOs' readers are let go again and again, and
// released() tells that they had to be.
class ReleaseWaitingReaders
{
public:
    ReleaseWaitingReaders(QStringList fifos, int seconds = 20)
        : m_thread([this, fifos, seconds] {
              const auto from = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
              while (!m_stop) {
                  if (std::chrono::steady_clock::now() >= from) {
                      m_released = true;
                      releaseReaders(fifos);
                  }
                  std::this_thread::sleep_for(std::chrono::milliseconds(5));
              }
          })
    {
    }
    ~ReleaseWaitingReaders()
    {
        m_stop = true;
        m_thread.join();
    }
    bool released() const { return m_released; }

private:
    std::atomic<bool> m_stop{false};
    std::atomic<bool> m_released{false};
    std::thread m_thread;
};

// Runs `read` and tells whether it came back within `seconds`. While it has
// not, every FIFO in `fifos` (and the one a link there leads to) gets a
// writer that closes at once, so a reader
// blocked in opening one is let go and the failing test ends instead of
// hanging. A reader that never waits returns long before the time is up.
inline bool returnsWithoutWaiting(const std::function<void()>& read, const QStringList& fifos, int seconds = 20)
{
    std::atomic<bool> done{false};
    // A QThread, so Qt objects made by the reader (file watchers) work there.
    std::unique_ptr<QThread> reader(QThread::create([&] {
        read();
        done = true;
    }));
    reader->start();
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    while (!done && std::chrono::steady_clock::now() < end)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    const bool inTime = done;
    while (!done) {
        releaseReaders(fifos);
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    reader->wait();
    return inTime;
}

// The kind of thing at `path` (links not followed), to see it was left alone.
inline mode_t kindAt(const QString& path)
{
    struct stat st {};
    if (::lstat(QFile::encodeName(path).constData(), &st) != 0)
        return 0;
    return st.st_mode & S_IFMT;
}

} // namespace nbtest
