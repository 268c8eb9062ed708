/*
 * Tests the strength limiter from its parts up to whole games. The first test walks the settings
 * across the Elo range, and the next two feed hand-made score lists to the line choice, checking
 * which lines it can pick and how often. The last one joins these pieces: it limits a real search
 * to one level and plays both sides until mate or a draw.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <set>
#include <string>

#include "moves/legal_moves.h"
#include "search/score.h"
#include "search/strong/strength_limit.h"
#include "search/strong/search.h"
#include "test_support.h"

namespace {

using test::fromFen;

// A score's place in the list becomes its line index, which the choice returns, so the best score
// goes first. The list must fit in CAPACITY.
StrengthCandidates candidatesOf(std::initializer_list<std::int32_t> scores) {
    StrengthCandidates c;
    for (const std::int32_t s : scores) c.lines[c.count++].score = s;
    return c;
}

// The levels grow stronger with the Elo: more nodes, a smaller margin; a
// level outside the range is its nearest end.
TEST(StrengthLimit, SettingsGrowStrongerWithTheLevel) {
    StrengthSettings previous = strengthSettings(MIN_LIMITED_ELO);
    for (std::int32_t elo = MIN_LIMITED_ELO + 50; elo <= MAX_LIMITED_ELO; elo += 50) {
        SCOPED_TRACE(elo);
        const StrengthSettings level = strengthSettings(elo);
        EXPECT_GE(level.nodes, previous.nodes);
        EXPECT_LE(level.margin, previous.margin);
        EXPECT_LE(level.softNodes, level.nodes);
        EXPECT_GE(level.lines, 1);
        EXPECT_LE(level.lines, StrengthCandidates::CAPACITY);
        previous = level;
    }
    EXPECT_EQ(strengthSettings(0).nodes, strengthSettings(MIN_LIMITED_ELO).nodes);
    EXPECT_EQ(strengthSettings(99999).nodes, strengthSettings(MAX_LIMITED_ELO).nodes);
    // The steps above also accept equal neighbours, so a table with one flat node count would pass
    // them; this strict check rules that out.
    EXPECT_GT(strengthSettings(MAX_LIMITED_ELO).nodes, strengthSettings(MIN_LIMITED_ELO).nodes);
}

// Which lines a choice may fall on, over many random draws.
std::set<int> reachable(const StrengthCandidates& c, std::int32_t margin, bool bareKing) {
    std::set<int> chosen;
    // The multiplier is odd, so the product, wrapping modulo 2^64, differs for each draw, and the
    // same draws recur in every run.
    for (std::uint64_t draw = 0; draw < 2000; ++draw)
        chosen.insert(chooseStrengthLine(c, margin, bareKing, draw * 0x2545f4914f6cdd1dULL));
    return chosen;
}

TEST(StrengthLimit, ChoiceStaysWithinTheMargin) {
    const std::int32_t mateIn3 = INFINITE_SCORE - 4;
    const std::int32_t matedIn2 = -INFINITE_SCORE + 3;
    struct Case {
        const char* name;
        StrengthCandidates candidates;
        std::int32_t margin;
        bool bareKing;
        std::set<int> expected;
    };
    const Case cases[] = {
        {"every line within the margin", candidatesOf({50, 40, 30, 20}), 100, false, {0, 1, 2, 3}},
        {"lines at or past the margin are never played", candidatesOf({50, 40, -50, -300}), 100, false, {0, 1}},
        {"no margin is full strength", candidatesOf({50, 49, 48}), 0, false, {0}},
        {"a mate found is played", candidatesOf({mateIn3, 900, 880}), 100000, false, {0}},
        {"a bare king is mated", candidatesOf({1200, 1150, 1100}), 200, true, {0}},
        {"a line into a mate is never played", candidatesOf({-20, matedIn2}), 1000000, false, {0}},
        {"one line", candidatesOf({10}), 200, false, {0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Equality of the sets fails both when a forbidden line is picked and when an allowed one
        // never turns up.
        EXPECT_EQ(reachable(c.candidates, c.margin, c.bareKing), c.expected);
    }
}

// The closer a line's score to the best one, the more often it is played.
TEST(StrengthLimit, CloserLinesArePlayedMoreOften) {
    // The gaps to the best are 0, 10 and 60, all inside the margin of 100, so even the last line
    // must appear.
    const StrengthCandidates c = candidatesOf({100, 90, 40});
    int counts[3] = {0, 0, 0};
    for (std::uint64_t draw = 1; draw <= 3000; ++draw) ++counts[chooseStrengthLine(c, 100, false, strengthRandom())];
    EXPECT_GT(counts[0], counts[1]);
    EXPECT_GT(counts[1], counts[2]);
    EXPECT_GT(counts[2], 0);
}

// A limited search plays both sides of K+Q and K+R against K from the
// lowest level that promises it: the attacker mates inside the fifty-move
// rule, with the level's budget, lines and random choice.
TEST(StrengthLimit, LimitedSearchMatesWithQueenAndWithRook) {
    constexpr std::int32_t MATING_LEVEL = 1800;
    const char* const starts[] = {
        "8/8/8/3k4/8/8/8/4K1Q1 w - - 0 1",
        "8/8/3k4/8/8/4K3/8/7R w - - 0 1",
        "7r/8/8/4k3/8/8/1K6/8 b - - 0 1",
    };
    for (const char* fen : starts) {
        SCOPED_TRACE(fen);
        auto state = std::make_unique<StrongState>(16);
        std::atomic<bool> searching{false};
        Board board = fromFen(fen);
        bool mated = false;
        // A capture of the queen or rook resets the clock, but the bare kings then run it up to
        // 100 and the game counts as not mated.
        while (board.halfMoveClock < 100) {
            // Tested before searching, so the search always has a legal move to find; without
            // check it is stalemate and mated stays false.
            if (countLegalMoves(board) == 0) {
                mated = board.isAttacked(board.sideToMove, KING);
                break;
            }
            searching = true;
            StrongSearch search(searching, *state);
            search.uciOutput = false;
            SearchLimits limits;
            limitToStrength(limits, MATING_LEVEL);
            search.search(board, limits);
            // The assertion leaves the test at once, so an empty move never reaches doMove.
            ASSERT_FALSE(search.getBestMove().isEmpty());
            MoveBackup backup;
            board.doMove(search.getBestMove(), backup);
        }
        EXPECT_TRUE(mated) << "not mated by move " << board.moveCounter / 2;
    }
}

} // namespace
