#include <gtest/gtest.h>

#include <atomic>
#include <memory>

#include "search/strong/search.h"
#include "test_support.h"

namespace {

// The answer of a search stopped before its first iteration ends is the
// first root move, which is the table's move when the table has one: the
// best guess at hand, not the first move the generators give.
TEST(StrongRoot, AStopBeforeTheFirstIterationAnswersTheTableMove) {
    for (const char* fen : {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1",
                            "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1"}) {
        SCOPED_TRACE(fen);
        auto state = std::make_unique<StrongState>(1);
        const Board board = test::fromFen(fen);
        std::atomic<bool> searching{true};
        StrongSearch searched(searching, *state);
        searched.uciOutput = false;
        searched.iterate(board, depthLimits(6));
        const Move best = searched.getBestMove();

        searching = false;
        StrongSearch stopped(searching, *state);
        stopped.uciOutput = false;
        stopped.iterate(board, depthLimits(6));
        EXPECT_TRUE(stopped.getBestMove().sameMove(best))
            << test::text(stopped.getBestMove()) << " instead of " << test::text(best);
    }
}

} // namespace
