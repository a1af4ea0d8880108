#pragma once
#include <atomic>

namespace nb {

// Counts the live objects and server locks of one control library, so that
// DllCanUnloadNow can tell when nothing of it is in use. Each library keeps
// one (a function-local static); each instance holds a Guard.
class ObjectCounter {
public:
    class Guard {
    public:
        explicit Guard(ObjectCounter& counter) : m_counter(counter) { m_counter.add(); }
        ~Guard() { m_counter.release(); }
        Guard(const Guard&) = delete;
        Guard& operator=(const Guard&) = delete;

    private:
        ObjectCounter& m_counter;
    };

    void add() { ++m_count; }
    void release() { --m_count; }
    int count() const { return m_count; }
    bool canUnload() const { return m_count == 0; }

private:
    std::atomic<int> m_count{0};
};

} // namespace nb
