/*
 * Queues calls from the host under a lock and applies them to the settings when deliver runs.
 */
#include "HostInbox.h"

#include <utility>

#include "Immortal.h"
#include "rules/Profile.h"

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
        // Emptying the queue by a swap keeps the lock short: posting threads needn't wait while
        // rewards are applied, and calls that come later stay for the next deliver.
        arrived.swap(calls_);
    }
    for (const Call& call : arrived) {
        if (const auto* redeem = std::get_if<RedeemCoin>(&call))
            rules::grantGold(settings, redeem->amount);
        else
            rules::payRatingReward(settings);
    }
    return arrived.size();
}
