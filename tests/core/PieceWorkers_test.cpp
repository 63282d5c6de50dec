#include "app/core/PieceWorkers.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstddef>
#include <stdexcept>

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
