#include "app/core/PieceWorkers.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <stdexcept>
#include <thread>
#include <vector>

// A test that throws in a helper thread must not end the process: the error reaches the
// thread that asks for that piece, as it does when that thread tests the piece itself.
TEST(PieceWorkers, AnErrorInAHelperReachesTheCallerOfItsPiece)
{
    constexpr std::size_t kPieces = 64;
    constexpr std::size_t kFailing = 5;
    for (unsigned helpers : {1u, 3u}) {
        for (int round = 0; round < 20; ++round) {
            std::atomic<int> tested{0};
            TPieceWorkers workers(kPieces, helpers, [&tested]() -> TPieceWorkers::Tester {
                return [&tested](std::size_t piece) {
                    ++tested;
                    if (piece == kFailing)
                        throw std::runtime_error("piece 5");
                    return false;
                };
            });
            std::size_t reached = 0;
            try {
                for (; reached < kPieces; ++reached)
                    workers.Get(reached);
                ADD_FAILURE() << "no error";
            } catch (const std::runtime_error& error) {
                EXPECT_STREQ(error.what(), "piece 5");
            }
            EXPECT_EQ(reached, kFailing) << helpers << " helpers, round " << round;
        }
    }
}

// Threads that lower the last needed piece at once each leave it no higher than what they
// asked: a lower bound that one wrote is never raised again by another that read the old
// value. The helper, held back until they are done, then tests exactly the pieces up to the
// lowest bound asked for. (A read-then-write bound lost one within 25 rounds on two cores.)
TEST(PieceWorkers, ConcurrentBoundsKeepTheLowest)
{
    constexpr int kThreads = 16;
    constexpr int kCallsEach = 200;
    constexpr std::size_t kPieces = kThreads * kCallsEach + 1;
    // Tells that the helper ended: its tester, the last owner, goes with it.
    struct Done {
        explicit Done(std::atomic<bool>& flag)
            : flag_(flag)
        {
        }
        ~Done() { flag_ = true; }
        std::atomic<bool>& flag_;
    };
    for (int round = 0; round < 100; ++round) {
        std::atomic<bool> release{false};
        std::atomic<bool> helperDone{false};
        std::atomic<std::size_t> tested{0};
        {
            // The helper's tester is made once the bounds are set.
            TPieceWorkers workers(kPieces, 1, [&]() -> TPieceWorkers::Tester {
                while (!release)
                    std::this_thread::yield();
                auto done = std::make_shared<Done>(helperDone);
                return [&tested, done](std::size_t) {
                    ++tested;
                    return false;
                };
            });
            // Thread t asks for t + kThreads * j pieces, j going down to 0: the lowest is 0.
            std::atomic<int> ready{0};
            std::vector<std::thread> threads;
            for (int t = 0; t < kThreads; ++t)
                threads.emplace_back([&workers, &ready, t] {
                    ++ready;
                    while (ready < kThreads)
                        std::this_thread::yield();
                    for (int j = kCallsEach - 1; j >= 0; --j)
                        workers.NeedNoMoreThan(t + std::int64_t{kThreads} * j);
                });
            for (std::thread& thread : threads)
                thread.join();
            release = true;
            while (!helperDone)
                std::this_thread::yield();
        }
        ASSERT_EQ(tested, 1u) << "round " << round << ": the helper tested the pieces up to a bound that was lost";
    }
}
