#pragma once
// What may stand where a stored file belongs, for the table-driven tests of
// every reader of a stored file: a FIFO (opening it for reading waits for a
// writer for ever), a folder, and a link to a device that never ends.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>
#include <atomic>
#include <chrono>
#include <fcntl.h>
#include <functional>
#include <sys/stat.h>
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
        {"a link to /dev/zero", [](const QString& p) { return QFile::link(QStringLiteral("/dev/zero"), p); }},
    };
    return kinds;
}

// Runs `read` and tells whether it came back within `seconds`. While it has
// not, every FIFO in `fifos` gets a writer that closes at once, so a reader
// blocked in opening one is let go and the failing test ends instead of
// hanging. A reader that never waits returns long before the time is up.
inline bool returnsWithoutWaiting(const std::function<void()>& read, const QStringList& fifos, int seconds = 20)
{
    std::atomic<bool> done{false};
    std::thread reader([&] {
        read();
        done = true;
    });
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    while (!done && std::chrono::steady_clock::now() < end)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    const bool inTime = done;
    while (!done) {
        for (const QString& fifo : fifos) {
            const int fd = ::open(QFile::encodeName(fifo).constData(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
            if (fd >= 0)
                ::close(fd);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    reader.join();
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
