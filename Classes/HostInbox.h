#pragma once

#include <cstddef>
#include <mutex>
#include <variant>
#include <vector>

#include "rules/Settings.h"

// The host's two incoming calls (gold granted, rating done). The host may make them on any thread; they wait
// here until the game's thread delivers them at its next frame, because the settings store takes no lock.
class HostInbox {
public:
    static HostInbox& shared();

    // Any thread.
    void postRedeemCoin(int amount);
    void postComment();

    // The game's thread: applies what arrived, in arrival order, each with its flush. Returns how many.
    std::size_t deliver(rules::Settings& settings);

    std::size_t pending() const;

private:
    struct RedeemCoin {
        int amount;
    };
    struct Comment {};
    using Call = std::variant<RedeemCoin, Comment>;

#if defined(_LIBCPP_HAS_NO_THREADS)
    // wasm32: the page's one thread makes the calls and delivers them; nothing to lock.
    struct NoLock {
        void lock() {}
        void unlock() {}
    };
    mutable NoLock mutex_;
#else
    mutable std::mutex mutex_;
#endif
    std::vector<Call> calls_;
};
