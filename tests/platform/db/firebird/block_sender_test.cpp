// Tests of the connection's block sender: work runs one piece at a time, in the order given, and
// settle() returns only when the piece on its way is done, whether the sides waited awake or slept.
#include "platform/db/firebird/block_sender.h"

#include <chrono>
#include <stdexcept>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

using plat::db::fb::BlockSender;

TEST(BlockSender, RunsEachPieceInTurnAndSettleWaitsForTheOneOnItsWay) {
    // Pieces shorter and longer than the sides' awake wait, with the caller busy between them or
    // not, so that both sides wait awake and both sleep.
    const struct {
        std::chrono::microseconds work, between;
    } cases[] = {{std::chrono::microseconds(0), std::chrono::microseconds(0)},
                 {std::chrono::microseconds(200), std::chrono::microseconds(0)},
                 {std::chrono::microseconds(4000), std::chrono::microseconds(0)},
                 {std::chrono::microseconds(0), std::chrono::microseconds(4000)}};
    for (const auto& c : cases) {
        BlockSender sender;
        std::vector<int> order;
        int running = 0, overlapped = 0;
        for (int i = 0; i < 40; ++i) {
            sender.submit([&, i] {
                overlapped += running++;
                std::this_thread::sleep_for(c.work);
                order.push_back(i);
                --running;
            });
            std::this_thread::sleep_for(c.between);
            if (i % 10 == 9) {
                sender.settle();
                ASSERT_EQ(order.size(), std::size_t(i + 1)) << "settle returned with a piece on its way";
            }
        }
        sender.settle();
        ASSERT_EQ(order.size(), 40u);
        for (int i = 0; i < 40; ++i)
            EXPECT_EQ(order[std::size_t(i)], i);
        EXPECT_EQ(overlapped, 0);
    }
}

TEST(BlockSender, EndsWithAPieceJustHandedOverOrNoneAtAll) {
    { BlockSender unused; }
    bool done = false;
    {
        BlockSender sender;
        sender.submit([&] { done = true; });
        sender.settle();
    }
    EXPECT_TRUE(done);
    {
        BlockSender sender;
        sender.submit([] {});
        // Asleep by now: the end must wake it.
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

TEST(BlockSender, ACallRunsOnTheSendersThreadAndALongWaitIsWatched) {
    // A call waits for its piece and gets what it threw; a wait that lasts is watched, with the
    // time since the piece was handed over, and the watch may use the sender for a call of its own.
    BlockSender sender;
    std::vector<std::chrono::steady_clock::duration> watched;
    int callsFromTheWatch = 0;
    sender.setWatch([&](std::chrono::steady_clock::duration since) {
        watched.push_back(since);
        if (callsFromTheWatch == 0) {
            ++callsFromTheWatch;
            sender.run([] {}); // waits its turn
        }
    });
    std::thread::id ranOn;
    sender.run([&] { ranOn = std::this_thread::get_id(); });
    EXPECT_NE(ranOn, std::this_thread::get_id());
    EXPECT_TRUE(watched.empty()) << "a short call is not watched";
    EXPECT_THROW(sender.run([] {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        throw std::runtime_error("refused");
    }),
                 std::runtime_error);
    ASSERT_GE(watched.size(), 2u);
    EXPECT_GE(watched.back(), std::chrono::milliseconds(40));
    EXPECT_LT(watched.front(), watched.back());
    EXPECT_EQ(callsFromTheWatch, 1);
}
