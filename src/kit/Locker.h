#pragma once

#include <mutex>

namespace kit {

// The recursive lock that the program's shared objects (settings store, engine lists) own.
class Locker {
public:
    void Lock() { m_mutex.lock(); }
    void Unlock() { m_mutex.unlock(); }
    bool TryLock() { return m_mutex.try_lock(); }

    // BasicLockable, so std::lock_guard / std::scoped_lock work on a Locker.
    void lock() { m_mutex.lock(); }
    void unlock() { m_mutex.unlock(); }
    bool try_lock() { return m_mutex.try_lock(); }

private:
    std::recursive_mutex m_mutex;
};

using AutoLock = std::lock_guard<Locker>;

}  // namespace kit
