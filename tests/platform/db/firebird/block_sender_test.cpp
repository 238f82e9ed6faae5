// Tests of the connection's block sender: work runs one piece at a time, in the order given, and
// settle() returns only when the piece on its way is done, whether the sides waited awake or slept.
#include "platform/db/firebird/block_sender.h"

#include <chrono>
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
