/*
 * Measures how long a thread's event loop stays stuck and samples that thread's stack during the
 * stall. The timer's heartbeat and the watcher thread meet in Shared: the watcher groups late
 * looks into episodes, adds up the blamed time, and signals the watched thread once per episode to
 * record its own stack. Finished episodes over the bound go into a list under a lock. take()
 * empties that list on the caller's thread and only there turns addresses into function names,
 * which is slow because it starts a process per frame.
 */
#include "tests/support/StallDetector.h"

#include <QFile>
#include <QHash>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <ctime>
#include <dlfcn.h>
#include <execinfo.h>
#include <pthread.h>
#include <sys/syscall.h>
#include <unistd.h>
#include <vector>

namespace nbtest {

namespace {

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr int64_t CpuShare = 3;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
// GCC announces the sanitizers with macros and Clang can through __has_feature, so both ways are
// asked. The value divides CPU time in blamed().
constexpr int64_t CpuShare = 3;
#else
constexpr int64_t CpuShare = 1;
#endif
#else
constexpr int64_t CpuShare = 1;
#endif

constexpr int BeatMs = 50;
constexpr int SampleMs = 10;
constexpr int MaxFrames = 64;

int64_t monotonicNs()
{
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return int64_t(t.tv_sec) * 1000000000 + t.tv_nsec;
}

// The one stack sample under way; taken by the watched thread itself, in a
// signal handler.
void* g_frames[MaxFrames];
// Set to -1 before each request and to the depth by the handler. The release store pairs with the
// watcher's acquire load, so a count of 0 or more means g_frames is filled.
std::atomic<int> g_frameCount{-1};

void sampleStack(int)
{
    // The handler interrupts arbitrary code of the watched thread, which must find its errno
    // unchanged afterwards.
    const int saved = errno;
    g_frameCount.store(backtrace(g_frames, MaxFrames), std::memory_order_release);
    errno = saved;
}

int stackSignal()
{
    // SIGRTMIN is a call at run time in glibc, not a constant, hence a function.
    return SIGRTMIN + 7;
}

thread_local StallDetector* t_current = nullptr;

// Function and place of each frame, read from the debug information.
QStringList symbolise(void* const* frames, int count)
{
    QStringList lines;
    for (int i = 0; i < count; ++i) {
        Dl_info info{};
        // Frames after the first hold return addresses, which point behind the call and may
        // already belong to the next line. One byte less falls inside the call itself; frame 0 is
        // the interrupted instruction and stays exact.
        const auto pc = reinterpret_cast<uintptr_t>(frames[i]) - (i > 0 ? 1 : 0);
        if (!dladdr(reinterpret_cast<void*>(pc), &info) || !info.dli_fname) {
            lines.append(QStringLiteral("  #%1 0x%2").arg(i).arg(pc, 0, 16));
            continue;
        }
        // addr2line wants an address relative to where the module was loaded: with pc
        // 0x7f0000001234 and base 0x7f0000000000 it is asked for 0x1234.
        const uintptr_t offset = pc - reinterpret_cast<uintptr_t>(info.dli_fbase);
        QString where;
        const QByteArray command = "addr2line -i -f -C -e '" + QByteArray(info.dli_fname) + "' 0x"
                                   + QByteArray::number(qulonglong(offset), 16) + " 2>/dev/null";
        if (FILE* p = popen(command.constData(), "r")) {
            // One function and place per line pair, inlined ones first.
            char function[4096] = {};
            char place[4096] = {};
            QStringList inlined;
            while (fgets(function, sizeof function, p) && fgets(place, sizeof place, p))
                inlined.append(QString::fromLocal8Bit(function).trimmed() + QStringLiteral(" at ")
                               + QString::fromLocal8Bit(place).trimmed());
            pclose(p);
            where = inlined.join(QStringLiteral("\n      inlined into "));
        }
        // Without usable debug information the nearest exported symbol and the module's path have
        // to do.
        if (where.isEmpty() || where.startsWith(QLatin1String("??")))
            where = (info.dli_sname ? QString::fromLatin1(info.dli_sname) : QStringLiteral("?"))
                    + QStringLiteral(" in ") + QString::fromLocal8Bit(info.dli_fname);
        lines.append(QStringLiteral("  #%1 %2").arg(i).arg(where));
    }
    return lines;
}

// The scheduler state of one thread: R running or ready, S or D asleep in a
// call.
char threadState(pid_t tid)
{
    QFile f(QStringLiteral("/proc/self/task/%1/stat").arg(tid));
    if (!f.open(QIODevice::ReadOnly))
        return '?';
    const QByteArray stat = f.readAll();
    // The thread's name stands in parentheses and may itself contain spaces or ')', so the last
    // ')' is the one that ends it. In "7 (app) S 1" that is index 6, and the state is at index 8.
    const qsizetype close = stat.lastIndexOf(')');
    return close >= 0 && close + 2 < stat.size() ? stat.at(close + 2) : '?';
}

} // namespace

struct StallDetector::Shared
{
    int boundMs = BoundMs;
    pid_t tid = 0;
    pthread_t thread{};
    clockid_t cpuClock{};
    std::atomic<int64_t> lastBeat{0};
    std::atomic<int> excused{0};
    std::atomic<bool> stop{false};
    // The last time the watcher looked, for `take` to know it has seen the
    // loop running again.
    std::atomic<int64_t> sampledAt{0};
    // $NB_STALL_REPORT: where a watched program's stalls go.
    QByteArray reportFile = qgetenv("NB_STALL_REPORT");
    std::mutex lock;
    struct Stall
    {
        QString text;
        std::vector<void*> frames;
    };
    // Guarded by lock, as the watcher appends while take() swaps the list out.
    std::vector<Stall> found;
};

StallDetector::StallDetector(int boundMs, Report report)
    : m_shared(std::make_shared<Shared>())
    , m_report(std::move(report))
{
    m_shared->boundMs = boundMs;
    m_shared->tid = pid_t(syscall(SYS_gettid));
    m_shared->thread = pthread_self();
    // This clock lets the watcher read the CPU time of the watched thread rather than its own.
    pthread_getcpuclockid(m_shared->thread, &m_shared->cpuClock);
    // Counts as the first beat; left at 0, the loop would look late from the watcher's first look.
    m_shared->lastBeat = monotonicNs();

    // The unwinder is loaded now, not first inside the signal handler.
    void* warm[4];
    backtrace(warm, 4);
    struct sigaction sa{};
    sa.sa_handler = sampleStack;
    // Restartable system calls that the sample interrupts carry on instead of failing with EINTR
    // in the watched program.
    sa.sa_flags = SA_RESTART;
    sigemptyset(&sa.sa_mask);
    sigaction(stackSignal(), &sa, nullptr);

    m_beat.setTimerType(Qt::PreciseTimer);
    m_beat.setInterval(BeatMs);
    QObject::connect(&m_beat, &QTimer::timeout, [shared = m_shared] { shared->lastBeat = monotonicNs(); });
    m_beat.start();
    // Detectors on one thread form a stack: each restores its predecessor when it goes, so they
    // must be destroyed in the reverse order of their making.
    m_previous = t_current;
    t_current = this;
    // Started last, because the watcher reads the thread id, CPU clock and heartbeat set above
    // without further waiting.
    m_watcher = std::thread([this] { watch(); });
}

StallDetector::~StallDetector()
{
    // The join comes before check(), since watch() closes the episode under way on its way out and
    // that stall must be in the list too. With stop set, take() does not wait for another look.
    m_shared->stop = true;
    m_watcher.join();
    t_current = m_previous;
    check();
}

StallDetector* StallDetector::current()
{
    return t_current;
}

QStringList StallDetector::take()
{
    // The detector's own work (reading the debug information, too) is not
    // the program's.
    const Excuse quiet(this);
    // Here the loop runs by definition: once the watcher has seen that, an
    // episode under way is closed.
    const int64_t now = monotonicNs();
    m_shared->lastBeat = now;
    // Only a look begun after `now` is sure to have seen the new heartbeat. The wait gives up
    // after 1000 naps of 2 ms, about two seconds.
    for (int i = 0; i < 1000 && m_shared->sampledAt <= now && m_watcher.joinable() && !m_shared->stop; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    std::vector<Shared::Stall> found;
    {
        // The list is swapped out under the lock and symbolised after it, so the watcher is not
        // held up by addr2line.
        std::lock_guard<std::mutex> hold(m_shared->lock);
        found.swap(m_shared->found);
    }
    QStringList reports;
    for (const Shared::Stall& stall : found) {
        const QStringList where = symbolise(stall.frames.data(), int(stall.frames.size()));
        reports.append(stall.text + (where.isEmpty() ? QStringLiteral("  (no stack sample)") : where.join(u'\n')));
    }
    return reports;
}

void StallDetector::check()
{
    for (const QString& stall : take())
        if (m_report)
            m_report(stall);
}

StallDetector::Excuse::Excuse(StallDetector* detector) : m_detector(detector)
{
    // A count rather than a flag, so excuses may nest; a null detector makes the excuse do
    // nothing.
    if (m_detector)
        ++m_detector->m_shared->excused;
}

StallDetector::Excuse::~Excuse()
{
    // The order matters: were the count lowered first, the watcher could see no excuse together
    // with the old heartbeat and take the excused wait for lateness.
    if (m_detector) {
        // The wait is over: the lateness it caused is not the program's.
        m_detector->m_shared->lastBeat = monotonicNs();
        --m_detector->m_shared->excused;
    }
}

void StallDetector::watch()
{
    Shared& s = *m_shared;
    const int64_t boundNs = int64_t(s.boundMs) * 1000000;
    // 50 + 2 * 10 = 70 ms: a beat may come up to 20 ms after its time before an episode starts.
    const int64_t lateNs = int64_t(BeatMs + 2 * SampleMs) * 1000000;
    int64_t episodeBeat = 0; // the heartbeat the current late episode follows
    int64_t started = 0, waited = 0, busy = 0, lastSample = 0, lastCpu = 0;
    bool reported = false;
    std::vector<void*> where;

    const auto cpuNs = [&] {
        timespec t{};
        clock_gettime(s.cpuClock, &t);
        return int64_t(t.tv_sec) * 1000000000 + t.tv_nsec;
    };
    // With a CpuShare of 3, 300 ms of waiting and 900 ms of CPU give 300 + 900 / 3 = 600 ms, which
    // is over a bound of 500.
    const auto blamed = [&] { return waited + busy / CpuShare; };
    const auto endEpisode = [&] {
        if (episodeBeat != 0 && blamed() > boundNs) {
            const QString text
                = QStringLiteral("the event loop was blocked for %1 ms (%2 ms waiting in a call, %3 ms of CPU; "
                                 "%4 ms late in all), the bound is %5 ms; the UI thread was in:\n")
                      .arg(blamed() / 1000000)
                      .arg(waited / 1000000)
                      .arg(busy / 1000000)
                      .arg((lastSample - started) / 1000000)
                      .arg(s.boundMs);
            std::lock_guard<std::mutex> hold(s.lock);
            s.found.push_back({text, where});
        }
        episodeBeat = 0;
        waited = busy = 0;
        reported = false;
        where.clear();
    };

    while (!s.stop) {
        std::this_thread::sleep_for(std::chrono::milliseconds(SampleMs));
        const int64_t now = monotonicNs();
        const int64_t beat = s.lastBeat;
        // Told once this look is fully handled (the stall it ends recorded).
        struct Seen
        {
            std::atomic<int64_t>& at;
            int64_t now;
            ~Seen() { at = now; }
        } seen{s.sampledAt, now};
        // An excuse or a fresh heartbeat ends the episode; what was gathered is kept only if it
        // already exceeded the bound.
        if (s.excused > 0 || now - beat < lateNs) {
            endEpisode();
            continue;
        }
        // The loop ran since the last look but is late again, so this is a new episode. Adding it
        // to the old one would join two short stalls into a long one. Its clocks start here, so
        // the lateness before this look is not blamed.
        if (episodeBeat != beat) {
            endEpisode();
            episodeBeat = beat;
            started = lastSample = now;
            lastCpu = cpuNs();
            continue;
        }
        const char state = threadState(s.tid);
        const int64_t cpu = cpuNs();
        // The state is a single sample that stands for the whole interval since the last look.
        // Ready but not running shows as 'R' and adds nothing here.
        if (state == 'S' || state == 'D')
            waited += now - lastSample;
        busy += cpu - lastCpu;
        lastSample = now;
        lastCpu = cpu;
        if (!reported && blamed() > boundNs) {
            reported = true;
            // Cleared before the signal so that an earlier sample cannot pass for this one. If no
            // answer comes within about 200 ms, `where` stays empty and the report says there is
            // no stack sample.
            g_frameCount.store(-1);
            pthread_kill(s.thread, stackSignal());
            for (int i = 0; i < 100 && g_frameCount.load(std::memory_order_acquire) < 0; ++i)
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
            const int count = g_frameCount.load(std::memory_order_acquire);
            // The first two frames are the handler and the signal return.
            if (count > 2)
                where.assign(g_frames + 2, g_frames + count);
            // Said at once too, for a loop that never comes back: on stderr,
            // and in the report file a watched program was given.
            QByteArray line = "StallDetector: the event loop has been blocked for over "
                              + QByteArray::number(qlonglong(blamed() / 1000000)) + " ms; innermost frames:";
            // Raw module offsets are printed here, at most 12, because the names are only looked
            // up in take(), which a loop that stays blocked may never reach.
            for (size_t i = 0; i < where.size() && i < 12; ++i) {
                Dl_info info{};
                const bool known = dladdr(where[i], &info) && info.dli_fname;
                line += " " + QByteArray(known ? info.dli_fname : "?") + "+0x"
                        + QByteArray::number(qulonglong(reinterpret_cast<uintptr_t>(where[i])
                                                        - (known ? reinterpret_cast<uintptr_t>(info.dli_fbase) : 0)),
                                             16);
            }
            line += "\n";
            fputs(line.constData(), stderr);
            if (!s.reportFile.isEmpty())
                if (FILE* f = fopen(s.reportFile.constData(), "a")) {
                    fputs(line.constData(), f);
                    fclose(f);
                }
        }
    }
    // A stall still going on when the watcher is stopped is recorded here.
    endEpisode();
}

} // namespace nbtest
