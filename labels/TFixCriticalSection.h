#pragma once

#include <mutex>

namespace korva::labels {

// A lock that never shares a cache line with a neighbouring object. Recursive, as a job that holds the print lock
// for its whole run takes it again around each port write.
class alignas(128) TFixCriticalSection
{
public:
    void lock() { m_mutex.lock(); }
    void unlock() { m_mutex.unlock(); }
    bool try_lock() { return m_mutex.try_lock(); }

private:
    std::recursive_mutex m_mutex;
};

// The module-wide print lock: label jobs that write to ports hold it for their whole run, and every port write
// takes it, so two labels never interleave on one printer. It lives from the module's load to its unload.
TFixCriticalSection &TravaImpressao();

} // namespace korva::labels
