/*
 * Queues calls from the host under a mutex and applies them later: the post methods only append,
 * and deliver takes the whole batch and updates the settings in order of arrival.
 */
#include "HostInbox.h"

#include <climits>
#include <cstdint>
#include <utility>

#include "Immortal.h"

namespace {

// Gold never wraps round: a huge grant stops at the largest value, a huge debit at the smallest.
int addGold(int gold, std::int64_t amount) {
    // Widening first keeps the addition itself from overflowing: 2147483600 + 100 gives
    // 2147483700, which is then cut to 2147483647.
    const std::int64_t sum = static_cast<std::int64_t>(gold) + amount;
    if (sum > INT_MAX) {
        return INT_MAX;
    }
    if (sum < INT_MIN) {
        return INT_MIN;
    }
    return static_cast<int>(sum);
}

} // namespace

HostInbox& HostInbox::shared() {
    static Immortal<HostInbox> inbox;
    return inbox.get();
}

void HostInbox::postRedeemCoin(int amount) {
    std::lock_guard lock(mutex_);
    calls_.emplace_back(RedeemCoin{amount});
}

void HostInbox::postComment() {
    std::lock_guard lock(mutex_);
    calls_.emplace_back(Comment{});
}

std::size_t HostInbox::pending() const {
    std::lock_guard lock(mutex_);
    return calls_.size();
}

std::size_t HostInbox::deliver(rules::Settings& settings) {
    std::vector<Call> arrived;
    {
        std::lock_guard lock(mutex_);
        // Swapping empties the queue under the lock and leaves the settings work outside it; a
        // call posted meanwhile waits for the next delivery.
        arrived.swap(calls_);
    }
    for (const Call& call : arrived) {
        if (const auto* redeem = std::get_if<RedeemCoin>(&call)) {
            settings.setIntegerForKey("gold", addGold(settings.getIntegerForKey("gold", 0), redeem->amount));
        } else {
            settings.setIntegerForKey("gold", addGold(settings.getIntegerForKey("gold", 0), 100));
            settings.setBoolForKey("alreadyComment", true);
        }
        settings.flush();
    }
    return arrived.size();
}
