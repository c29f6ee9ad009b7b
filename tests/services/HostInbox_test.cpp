/*
 * Checks the queue that carries the host's answers from other threads to the thread that owns the
 * store. Posting leaves the store alone; deliver applies what is waiting, flushes once per entry
 * and returns how many it applied. Each test has its own inbox and an empty store, so gold counts
 * from zero unless set.
 */
#include <gtest/gtest.h>

#include <climits>
#include <thread>
#include <vector>

#include "FakeHost.h"
#include "HostInbox.h"
#include "VantorUserDefault_android.h"

using testsupport::FakeHost;

namespace {

struct InboxFixture : ::testing::Test {
    // Declared before store, which is initialised from it.
    std::shared_ptr<FakeHost> host = std::make_shared<FakeHost>();
    VantorUserDefault_android store{host};
    HostInbox inbox;

    std::size_t flushes() const { return host->written.size() - 1; } // the first was the empty document
};

} // namespace

TEST_F(InboxFixture, RedeemAddsTheAmountAndAlwaysFlushes) {
    store.setIntegerForKey("gold", 50);
    // 50 + 0 - 20 + 5 gives 35, and even the zero amount costs a flush.
    inbox.postRedeemCoin(0);
    inbox.postRedeemCoin(-20);
    inbox.postRedeemCoin(5);
    EXPECT_EQ(store.getIntegerForKey("gold", 0), 50) << "nothing happens before the game's thread delivers";
    EXPECT_EQ(inbox.deliver(store), 3u);
    EXPECT_EQ(store.getIntegerForKey("gold", 0), 35);
    EXPECT_EQ(flushes(), 3u);
    EXPECT_EQ(inbox.deliver(store), 0u);
}

TEST_F(InboxFixture, CommentTwiceGivesTwoHundredGold) {
    inbox.postComment();
    inbox.postComment();
    inbox.deliver(store);
    EXPECT_EQ(store.getIntegerForKey("gold", 0), 200);
    EXPECT_TRUE(store.getBoolForKey("alreadyComment", false));
    EXPECT_EQ(flushes(), 2u);
}

TEST_F(InboxFixture, GoldSaturatesInsteadOfWrapping) {
    // Adding 10 would pass INT_MAX, so the sum stops there; the lower end behaves alike.
    store.setIntegerForKey("gold", INT_MAX - 1);
    inbox.postRedeemCoin(10);
    inbox.deliver(store);
    EXPECT_EQ(store.getIntegerForKey("gold", 0), INT_MAX);
    store.setIntegerForKey("gold", INT_MIN + 1);
    inbox.postRedeemCoin(-10);
    inbox.deliver(store);
    EXPECT_EQ(store.getIntegerForKey("gold", 0), INT_MIN);
}

TEST_F(InboxFixture, CallsFromManyThreadsAllArrive) {
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t) {
        threads.emplace_back([this] {
            for (int i = 0; i < 100; ++i) {
                inbox.postRedeemCoin(1);
            }
        });
    }
    std::size_t delivered = 0;
    // Delivery runs while the threads are still posting. The loop ends at 8 x 100 entries, so a
    // lost post would keep it running.
    while (delivered < 800) {
        delivered += inbox.deliver(store);
    }
    for (auto& t : threads) {
        t.join();
    }
    EXPECT_EQ(store.getIntegerForKey("gold", 0), 800);
}
