#pragma once
// The locks the engine's worker threads share with the game's thread, or, where the C++ library has no
// threads (wasm32), stand-ins that do nothing: no worker can start there, so nothing else holds a lock or
// is waited for.
#include <mutex>
#if defined(_LIBCPP_HAS_NO_THREADS)
namespace engine {
class Mutex {
public:
    void lock() {}
    void unlock() {}
    bool try_lock() { return true; }
};
template <class M> class UniqueLock {
public:
    explicit UniqueLock(M&) {}
    void lock() {}
    void unlock() {}
};
class ConditionVariable {
public:
    void notify_one() {}
    void notify_all() {}
    template <class Lock, class Predicate> void wait(Lock&, Predicate) {}
};
} // namespace engine
#else
#include <condition_variable>
namespace engine {
using Mutex = std::mutex;
template <class M> using UniqueLock = std::unique_lock<M>;
using ConditionVariable = std::condition_variable;
} // namespace engine
#endif
