#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <string>

#include "moves/legal_moves.h"
#include "moves/move.h"
#include "search/strong/search.h"
#include "test_support.h"

namespace {

using test::fromFen;

// The strong search plays both sides at a fixed node count per move, so the
// games are the same in every build; the defender is as strong as the
// attacker. Sanitizer builds, many times slower, play the first two only.
constexpr std::uint64_t NODES_PER_MOVE = 5000;
#ifdef NDEBUG
constexpr std::size_t GAMES = 6;
#else
constexpr std::size_t GAMES = 2;
#endif

struct MateStart {
    const char* name;
    const char* fen;
};

// Plies until the side to move is mated, or -1 when the game ends otherwise
// (the fifty-move rule, stalemate, a piece lost).
int pliesToMate(const std::string& fen) {
    auto state = std::make_unique<StrongState>(16);
    std::atomic<bool> searching{false};
    Board board = fromFen(fen);
    for (int ply = 0; board.halfMoveClock < 100; ++ply) {
        if (countLegalMoves(board) == 0) return board.isAttacked(board.sideToMove, KING) ? ply : -1;
        if (popCount(board.occupancy()) < 4) return -1;
        searching = true;
        StrongSearch search(searching, *state);
        search.uciOutput = false;
        SearchLimits limits;
        limits.nodeLimit = NODES_PER_MOVE;
        search.iterate(board, limits);
        searching = false;
        MoveBackup backup;
        board.doMove(search.getBestMove(), backup);
    }
    return -1;
}

TEST(StrongEndgamePlay, BishopAndKnightMateInsideTheFiftyMoveRule) {
    const MateStart starts[] = {
        // Drawn at move 50 in a game against another engine.
        {"light bishop, king near a wrong corner", "6B1/8/8/8/5K2/7N/8/1k6 w - - 0 1"},
        {"dark bishop, king in a wrong corner", "k7/8/8/8/8/8/8/2B1KN2 w - - 0 1"},
        {"light bishop, king in a wrong corner", "7k/8/8/8/8/8/8/KBN5 w - - 0 1"},
        {"light bishop, king in the centre, defender to move", "8/8/8/3k4/8/8/8/4KBN1 b - - 0 1"},
        {"Black mates, dark bishop", "K7/8/8/8/8/8/8/b1n4k b - - 0 1"},
        {"Black mates, light bishop, king in a wrong corner", "8/8/8/8/3K4/8/5nb1/7k w - - 0 1"},
    };
    static_assert(GAMES <= std::size(starts));
    for (std::size_t i = 0; i < GAMES; ++i) {
        const int plies = pliesToMate(starts[i].fen);
        EXPECT_GE(plies, 0) << starts[i].name << ": not mated";
    }
}

} // namespace
