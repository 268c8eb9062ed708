#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "core/clock.h"
#include "search/search_agent.h"
#include "search/simple/pv_search.h"
#include "search/strong/time_plan.h"
#include "test_support.h"

namespace {

using test::fromFen;

// Side to move (White) is a queen up; nothing is hanging.
const char* const QUEEN_UP = "4k3/8/8/8/8/8/8/Q3K3 w - - 0 1";

// Runs searches synchronously on the test's thread through the agent's table.
class SearchTest : public testing::Test {
protected:
    void SetUp() override { agent.clearHash(); }
    void TearDown() override { agent.searching = false; }

    // A searcher for a depth-limited search, started now.
    SimplePVSearch searcher(std::int32_t depth, bool output = false) {
        agent.searching = true;
        SimplePVSearch s(agent);
        s.uciOutput = output;
        s.setLimits(depthLimits(depth));
        s.startTime = wallMicros();
        return s;
    }

    // The root score of an iterative deepening search to the depth.
    std::int32_t rootScore(const std::string& fen, std::int32_t depth, std::string* best = nullptr) {
        agent.clearHash();
        SimplePVSearch s = searcher(depth);
        Board board = fromFen(fen);
        const std::int32_t score = s.rootSearch(board);
        if (best) *best = moveToString(s.getBestMove());
        return score;
    }

    // Everything search() writes for the agent's position.
    std::string searchOutput(const std::string& fen, std::int32_t depth, bool output) {
        agent.setFen(fen);
        SimplePVSearch s = searcher(depth, output);
        testing::internal::CaptureStdout();
        s.search(agent.board);
        return testing::internal::GetCapturedStdout();
    }

    SearchAgent& agent = SearchAgent::getInstance();
};

std::vector<std::string> linesOf(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

struct MateCase {
    const char* fen;
    std::int32_t depth;
    std::int32_t score;
    const char* move;
};

TEST_F(SearchTest, MatesScoreByTheirDistance) {
    const MateCase cases[] = {
        // Ra8 mates at once: the mated node is the root's child, ply 0.
        {"6k1/5ppp/8/8/8/8/8/R5K1 w - - 0 1", 2, 200000, "a1a8"},
        {"6k1/5ppp/8/8/8/8/8/R5K1 w - - 0 1", 3, 200000, "a1a8"},
        {"6k1/5ppp/8/8/8/8/8/R5K1 w - - 0 1", 4, 200000, "a1a8"},
        // Kc7 Ka7 Ra1: the mated node is two plies further.
        {"k7/8/2K5/8/8/8/8/1R6 w - - 0 1", 4, 199998, "c6c7"},
        {"k7/8/2K5/8/8/8/8/1R6 w - - 0 1", 5, 199998, "c6c7"},
    };
    for (const MateCase& c : cases) {
        SCOPED_TRACE(std::string(c.fen) + " depth " + std::to_string(c.depth));
        std::string best;
        EXPECT_EQ(rootScore(c.fen, c.depth, &best), c.score);
        EXPECT_EQ(best, c.move);
    }
}

TEST_F(SearchTest, MateFoundThroughTheTableKeepsItsDistance) {
    // The second search starts with the first one's entries in the table.
    const char* fen = "k7/8/2K5/8/8/8/8/1R6 w - - 0 1";
    EXPECT_EQ(rootScore(fen, 5), 199998);
    SimplePVSearch s = searcher(6);
    Board board = fromFen(fen);
    EXPECT_EQ(s.rootSearch(board), 199998);
}

TEST_F(SearchTest, RootWithoutLegalMoveSaysHowTheGameEndedAndAnswersNone) {
    struct Case {
        const char* fen;
        const char* output;
    };
    const Case cases[] = {
        {"7k/6Q1/6K1/8/8/8/8/8 b - - 0 1", "info depth 0 score mate 0\nbestmove (none)\n"},
        {"7k/5Q2/6K1/8/8/8/8/8 b - - 0 1", "info depth 0 score cp 0\nbestmove (none)\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fen);
        // The answer is written even with the search output switched off.
        EXPECT_EQ(searchOutput(c.fen, 2, false), "bestmove (none)\n");
        EXPECT_EQ(searchOutput(c.fen, 2, true), c.output);
        EXPECT_FALSE(agent.searching) << "search() clears the flag";
    }
}

TEST_F(SearchTest, MatedAndStalematedNodesStoreNothing) {
    struct Case {
        const char* fen;
        std::int32_t score;
    };
    const Case cases[] = {
        {"7k/6Q1/6K1/8/8/8/8/8 b - - 0 1", 3 - 200000},
        {"7k/5Q2/6K1/8/8/8/8/8 b - - 0 1", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fen);
        SimplePVSearch s = searcher(3);
        Board board = fromFen(c.fen);
        PvLine pv;
        const std::uint64_t writes = agent.table()->writes;
        EXPECT_EQ(s.pvSearch(board, -200000, 200000, 2, 3, pv, true), c.score);
        EXPECT_EQ(agent.table()->writes, writes);
        EXPECT_EQ(pv.size, 0);
    }
}

// A search cut short knows nothing: what it found must neither reach the
// table, where a later search would trust it, nor come back as a mate. A root
// stopped before any move was searched to its end answers the first legal
// move, with the static score of where it leads.
TEST_F(SearchTest, StoppedSearchStoresNothingAndFindsNoMate) {
    struct Case {
        const char* name;
        const char* fen;
        std::int32_t depth;
        bool byClock; // the time limit ran out instead of "stop"
        const char* firstLegal;
    };
    const Case cases[] = {
        {"InCheck", "4k3/8/8/8/8/8/4q3/4K3 w - - 0 1", 3, false, "e1e2"},
        {"InCheckByClock", "4k3/8/8/8/8/8/4q3/4K3 w - - 0 1", 3, true, nullptr},
        {"Quiet", "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1", 3, false, "e5g6"},
        {"DepthZero", "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1", 0, true, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SimplePVSearch s = searcher(c.depth);
        if (c.byClock) {
            // A time limit of 0, met in an iteration after the first.
            SearchLimits limits = depthLimits(c.depth);
            limits.depthLimited = false;
            s.setLimits(limits);
            s.softLimitsArmed = true;
        } else {
            agent.searching = false;
        }
        Board board = fromFen(c.fen);
        PvLine pv;
        const std::uint64_t writes = agent.table()->writes;
        const std::int32_t score = s.pvSearch(board, -200000, 200000, c.depth, 1, pv, true);
        EXPECT_FALSE(isMateScore(score)) << score;
        EXPECT_EQ(agent.table()->writes, writes);
        if (c.byClock) continue; // the clock never ends a first iteration
        const std::int32_t rootScore = s.rootSearch(board);
        EXPECT_FALSE(isMateScore(rootScore)) << rootScore;
        EXPECT_EQ(moveToString(s.getBestMove()), c.firstLegal);
        EXPECT_EQ(agent.table()->writes, writes);
    }
}

// Kxg2 is the only legal move. Under the clock nothing deeper can change it;
// a search to a depth goes on, so that its score is true.
TEST_F(SearchTest, SingleLegalMoveEndsAfterOneIterationOnlyUnderTheClock) {
    for (const bool underClock : {true, false}) {
        SCOPED_TRACE(underClock ? "clock" : "depth");
        agent.setFen("7k/8/8/8/8/8/6q1/7K w - - 0 1");
        SimplePVSearch s = searcher(6, true);
        s.underClock = underClock;
        testing::internal::CaptureStdout();
        s.search(agent.board);
        const auto lines = linesOf(testing::internal::GetCapturedStdout());
        int iterations = 0;
        for (const std::string& line : lines)
            if (line.starts_with("info depth ") && line.find(' ', 11) == std::string::npos) ++iterations;
        EXPECT_EQ(iterations, underClock ? 1 : 6);
        ASSERT_FALSE(lines.empty());
        EXPECT_EQ(lines.back(), "bestmove h1g2");
    }
}

// Repeats the shuffle Kd1 Kd8 Ke1 Ke8, which returns to the starting position.
Board afterShuffles(int rounds) {
    Board board = fromFen(QUEEN_UP);
    for (int i = 0; i < rounds; ++i) {
        for (const char* m : {"e1d1", "e8d8", "d1e1", "d8e8"}) {
            MoveBackup backup;
            board.doMove(test::move(board, m), backup);
        }
    }
    return board;
}

TEST_F(SearchTest, ThirdOccurrenceOfAPlayedPositionIsADraw) {
    struct Case {
        int rounds;
        bool draw;
    };
    // After one round the position stands for the second time, after two for
    // the third: the game's draw.
    for (const Case c : {Case{1, false}, Case{2, true}, Case{3, true}}) {
        SCOPED_TRACE(std::to_string(c.rounds) + " rounds");
        Board board = afterShuffles(c.rounds);
        EXPECT_EQ(SimplePVSearch(agent).isDraw(board), c.draw);
        SimplePVSearch s = searcher(2);
        PvLine pv;
        const std::int32_t score = s.pvSearch(board, -200000, 200000, 2, 0, pv, true);
        if (c.draw) {
            EXPECT_EQ(score, 0);
            EXPECT_EQ(s.nodes, 0u) << "the draw is found before anything is searched";
        } else {
            EXPECT_GT(score, 900);
        }
    }
}

TEST_F(SearchTest, RepetitionCountsEarlierHistoryEntriesOnly) {
    struct Case {
        const char* name;
        int moveCounter;
        std::initializer_list<int> repeats; // history entries set to the current key
        bool draw;
    };
    const Case cases[] = {
        {"TwoEarlier", 6, {2, 4}, true},
        {"OneEarlier", 6, {3}, false},
        // The current entry and entry 0 are not looked at.
        {"CurrentEntryNotCounted", 6, {3, 6}, false},
        {"EntryZeroNotCounted", 6, {0, 3}, false},
        // No detection this early in a game, whatever the history holds.
        {"CounterFive", 5, {1, 2, 3, 4}, false},
        {"LongGame", 700, {400, 699}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Board board = fromFen(std::string("4k3/8/8/8/8/8/8/Q3K3 w - - 0 ") + std::to_string(c.moveCounter));
        ASSERT_EQ(board.moveCounter, c.moveCounter);
        // The entries stand for positions reached by reversible moves only.
        board.pliesSinceIrreversible = c.moveCounter;
        for (int i : c.repeats) board.keyHistory[i & KEY_HISTORY_MASK] = board.key;
        EXPECT_EQ(SimplePVSearch(agent).isDraw(board), c.draw);
    }
}

void play(Board& board, std::initializer_list<const char*> moves) {
    for (const char* m : moves) {
        MoveBackup backup;
        if (std::string(m) == "null") board.doNullMove(backup);
        else board.doMove(test::move(board, m), backup);
    }
}

// A position reached again through null moves, or while the history ring
// wraps, counts exactly as often as one reached again by plain king shuffles.
// The fifty-move clock does not count null moves, so a test bounded by it
// would miss the oldest occurrence on the null-move line.
TEST_F(SearchTest, RepetitionThroughNullMovesOrTheRingsWrapCountsLikeShuffles) {
    struct Case {
        const char* name;
        int fullMove;
        std::initializer_list<const char*> detour; // leads back to the start position
    };
    const Case cases[] = {
        // The null move passes the turn; the black king's triangle passes it back.
        {"NullMove", 10, {"null", "e8d8", "e1d1", "d8d7", "d1e1", "d7e8"}},
        {"TwoNullMoves", 10, {"null", "e8d8", "null", "d8e8"}},
        {"RingsWrap", 1020, {"e1d1", "e8d8", "d1e1", "d8e8"}},
        {"NullMoveAcrossTheRingsWrap", 1021, {"null", "e8d8", "e1d1", "d8d7", "d1e1", "d7e8"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Board board = fromFen("4k3/8/8/8/8/8/8/Q3K3 w - - 0 " + std::to_string(c.fullMove));
        Board shuffled = board;
        play(board, c.detour);
        play(shuffled, {"e1d1", "e8d8", "d1e1", "d8e8"});
        ASSERT_EQ(board.key, shuffled.key);
        // Both now hold one earlier occurrence, then two, three and four.
        for (int earlier = 1; earlier <= 4; ++earlier) {
            SCOPED_TRACE(std::to_string(earlier) + " earlier");
            EXPECT_EQ(SimplePVSearch(agent).isDraw(board), SimplePVSearch(agent).isDraw(shuffled));
            for (Board* b : {&board, &shuffled}) play(*b, {"e1d1", "e8d8", "d1e1", "d8e8"});
        }
    }
}

TEST_F(SearchTest, FiftyMoveRuleDrawsBeforeAnythingIsSearched) {
    struct Case {
        int halfMoveClock;
        bool draw;
    };
    for (const Case c : {Case{99, false}, Case{100, true}, Case{150, true}}) {
        SCOPED_TRACE(c.halfMoveClock);
        Board board = fromFen("4k3/8/8/8/8/8/8/Q3K3 w - - " + std::to_string(c.halfMoveClock) + " 80");
        PvLine pv;
        // At 99 every child is drawn, so only the node's own count tells
        // whether it was searched.
        SimplePVSearch s = searcher(2);
        const std::int32_t score = s.pvSearch(board, -200000, 200000, 2, 0, pv, true);
        SimplePVSearch q = searcher(2);
        const std::int32_t quiet = q.quiescence(board, -200000, 200000, 10, pv);
        EXPECT_EQ(q.nodes, 1u);
        if (c.draw) {
            EXPECT_EQ(score, 0);
            EXPECT_EQ(s.nodes, 0u);
            EXPECT_EQ(quiet, 0);
        } else {
            EXPECT_EQ(s.nodes, 1u);
            EXPECT_GT(quiet, 900);
        }
    }
}

TEST_F(SearchTest, ClosedWindowReturnsAlphaUnsearched) {
    struct Case {
        std::int32_t alpha;
        std::int32_t beta;
    };
    for (const Case c : {Case{30, 30}, Case{50, 10}, Case{-100, -300}}) {
        SCOPED_TRACE(std::to_string(c.alpha) + "," + std::to_string(c.beta));
        SimplePVSearch s = searcher(3);
        Board board;
        PvLine pv;
        EXPECT_EQ(s.pvSearch(board, c.alpha, c.beta, 3, 0, pv, true), c.alpha);
        EXPECT_EQ(s.nodes, 1u);
    }
}

TEST_F(SearchTest, QuiescenceStandPatAndCaptureCutoff) {
    const Evaluator evaluator;
    {
        // Standing pat above beta returns the static score itself.
        SimplePVSearch s = searcher(1);
        Board board = fromFen(QUEEN_UP);
        PvLine pv;
        const std::int32_t e = evaluator.evaluate(board);
        ASSERT_GE(e, 50);
        EXPECT_EQ(s.quiescence(board, -50, 50, 10, pv), e);
        EXPECT_EQ(pv.size, 0);
        EXPECT_EQ(s.nodes, 1u);
    }
    {
        // Rxh4 wins the queen: the capture reaches beta and the answer is beta.
        SimplePVSearch s = searcher(1);
        Board board = fromFen("4k3/8/8/8/7q/8/8/3K3R w - - 0 1");
        PvLine pv;
        ASSERT_LT(evaluator.evaluate(board), 0);
        EXPECT_EQ(s.quiescence(board, -1000, 0, 10, pv), 0);
    }
    {
        // Inside the window the capture's own score comes back, with its line.
        SimplePVSearch s = searcher(1);
        Board board = fromFen("4k3/8/8/8/7q/8/8/3K3R w - - 0 1");
        PvLine pv;
        const std::int32_t score = s.quiescence(board, -200000, 200000, 10, pv);
        EXPECT_GT(score, 400);
        ASSERT_GE(pv.size, 1);
        EXPECT_EQ(moveToString(pv.moves[0]), "h1h4");
    }
}

TEST_F(SearchTest, DepthZeroNodeIsAnsweredByQuiescenceAndStoredAsLowerBound) {
    const Board position = fromFen("r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1");
    SimplePVSearch q = searcher(1);
    Board board = position;
    PvLine pv;
    const std::int32_t expected = q.quiescence(board, -300, 300, 10, pv);

    SimplePVSearch s = searcher(1);
    const std::uint64_t writes = agent.table()->writes;
    EXPECT_EQ(s.pvSearch(board, -300, 300, 0, 0, pv, true), expected);
    EXPECT_EQ(pv.size, 0);
    EXPECT_EQ(agent.table()->writes, writes + 1);
    const auto entry = agent.hashGet(board, 0);
    ASSERT_TRUE(entry.has_value());
    EXPECT_EQ(entry->score, expected);
    EXPECT_EQ(entry->depth, 0);
    EXPECT_EQ(entry->flag, LOWER_BOUND);
    EXPECT_TRUE(entry->move.isEmpty());
    test::expectSameBoardBelowCounter(board, position);
}

TEST(SearchText, MovesAndLines) {
    struct Case {
        Move move;
        const char* text;
    };
    const Case cases[] = {
        {Move{12, 28, EMPTY, 0}, "e2e4"},
        {Move{52, 60, WHITE_QUEEN, 0}, "e7e8q"},
        {Move{49, 57, WHITE_ROOK, 0}, "b7b8r"},
        {Move{8, 0, BLACK_KNIGHT, 0}, "a2a1n"},
        {Move{14, 6, BLACK_BISHOP, 0}, "g2g1b"},
        {EMPTY_MOVE, ""},
        {Move{NO_SQUARE, 28, EMPTY, 0}, ""},
        {Move{12, NO_SQUARE, EMPTY, 0}, ""},
    };
    for (const Case& c : cases) EXPECT_EQ(moveToString(c.move), c.text);

    PvLine line;
    line.clear();
    EXPECT_EQ(pvToString(line), "");
    line.moves[0] = Move{12, 28, EMPTY, 0};
    line.moves[1] = Move{52, 36, EMPTY, 0};
    line.moves[2] = Move{6, 21, EMPTY, 0};
    line.size = 3;
    EXPECT_EQ(pvToString(line), " e2e4 e7e5 g1f3");
}

TEST(SearchText, UpdatePvPutsTheMoveBeforeTheChildLineAndCutsAtForty) {
    const Move move{12, 28, EMPTY, 0};
    PvLine child;
    child.clear();
    PvLine pv;
    updatePv(pv, move, child);
    EXPECT_EQ(pv.size, 1);
    EXPECT_TRUE(pv.moves[0].sameMove(move));

    for (int i = 0; i < PvLine::CAPACITY; ++i) child.moves[i] = Move{i, i + 1, EMPTY, 0};
    child.size = 3;
    updatePv(pv, move, child);
    ASSERT_EQ(pv.size, 4);
    for (int i = 0; i < 3; ++i) EXPECT_TRUE(pv.moves[i + 1].sameMove(child.moves[i])) << i;

    child.size = PvLine::CAPACITY;
    updatePv(pv, move, child);
    EXPECT_EQ(pv.size, PvLine::CAPACITY);
    EXPECT_TRUE(pv.moves[0].sameMove(move));
    EXPECT_TRUE(pv.moves[PvLine::CAPACITY - 1].sameMove(child.moves[PvLine::CAPACITY - 2]));
}

// The time allotment and the limits each kind of "go" gives a search.
class AgentLimits : public testing::Test {
protected:
    // The tables are worked out at an overhead of 50 ms a move.
    void SetUp() override { agent.moveOverhead = 50; }
    void TearDown() override {
        agent.newGame();
        agent.moveOverhead = DEFAULT_MOVE_OVERHEAD;
    }
    // The limits of a "go" line of this mode and these words, from the
    // start position.
    SearchLimits limitsOf(SearchMode mode, std::int32_t depth, std::optional<std::int32_t> depthLimit,
                          std::optional<std::int64_t> nodes, std::optional<std::int32_t> mate, bool waitForStop,
                          const std::vector<std::string>& searchMoves) {
        agent.setMoves("");
        agent.searchMode = mode;
        agent.depth = depth;
        agent.depthLimit = depthLimit;
        agent.moveTimeLimit.reset();
        agent.nodesLimit = nodes;
        agent.mateLimit = mate;
        agent.waitForStop = waitForStop;
        agent.searchMoves = searchMoves;
        return agent.limitsForMode();
    }
    // The limits of "go wtime T btime T [winc I binc I] [movestogo M]" in
    // the position.
    SearchLimits clockLimits(const std::string& fen, std::int32_t clock, std::int32_t increment,
                             std::int32_t movesToGo) {
        agent.setFen(fen);
        agent.searchMode = SEARCH_TIME;
        agent.whiteTime = agent.blackTime = clock;
        agent.whiteIncrement = agent.blackIncrement = increment;
        agent.movesToGo = movesToGo;
        return agent.limitsForMode();
    }
    SearchAgent& agent = SearchAgent::getInstance();
};

TEST_F(AgentLimits, TimeToThinkDividesTheClockByTheMovesLeft) {
    struct Case {
        const char* name;
        SearchMode mode;
        const char* fen; // nullptr: the game after 1. e4, counter 2
        std::int32_t clock;
        std::int32_t movesToGo;
        std::int32_t expected;
    };
    const std::string start(START_FEN);
    const Case cases[] = {
        // Each share less the 50 ms every move costs beyond it.
        {"FortyMinusTheCounter", SEARCH_TIME, start.c_str(), 60000, 0, 60000 / 39 - 50},
        {"MovesToGo", SEARCH_TIME, start.c_str(), 60000, 20, 2950},
        {"OneMoveToGo", SEARCH_TIME, start.c_str(), 60000, 1, 11950},
        {"BlackUsesItsOwnClock", SEARCH_TIME, nullptr, 60000, 0, 1528},
        // The counter counts plies: near forty it must not leave a quarter,
        // a third or half of the clock for one move; with an increment as
        // without, at most a twentieth.
        {"CounterAtThirtyFive", SEARCH_TIME, "4k3/8/8/8/8/8/8/Q3K3 w - - 0 35", 60000, 0, 2950},
        {"CounterAtThirtySix", SEARCH_TIME, "4k3/8/8/8/8/8/8/Q3K3 w - - 0 36", 60000, 0, 2950},
        {"CounterAtThirtySeven", SEARCH_TIME, "4k3/8/8/8/8/8/8/Q3K3 w - - 0 37", 60000, 0, 2950},
        {"CounterAtThirtyEight", SEARCH_TIME, "4k3/8/8/8/8/8/8/Q3K3 w - - 0 38", 60000, 0, 2950},
        {"CounterAtThirtyNine", SEARCH_TIME, "4k3/8/8/8/8/8/8/Q3K3 w - - 0 39", 60000, 0, 2950},
        {"CounterBeyondForty", SEARCH_TIME, "4k3/8/8/8/8/8/8/Q3K3 w - - 0 55", 60000, 0, 2950},
        // A clock the overheads of this move and the next take gets nothing.
        {"TwoToGoOnATinyClock", SEARCH_TIME, start.c_str(), 80, 2, 0},
        {"TwoToGoOnAShortClock", SEARCH_TIME, start.c_str(), 300, 2, 100},
        {"ClockBelowTheReserve", SEARCH_TIME, start.c_str(), 40, 1, 0},
        {"NoClockLeft", SEARCH_TIME, start.c_str(), -500, 0, 0},
        {"MoveTimeIsTakenAsItIs", SEARCH_MOVETIME, start.c_str(), 60000, 0, 300},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.fen) agent.setFen(c.fen);
        else agent.setMoves("e2e4");
        agent.searchMode = c.mode;
        agent.whiteTime = agent.board.sideToMove == WHITE ? c.clock : 1;
        agent.blackTime = agent.board.sideToMove == BLACK ? c.clock : 1;
        agent.whiteIncrement = 5000; // an increment is never added
        agent.blackIncrement = 5000;
        agent.movesToGo = c.movesToGo;
        agent.moveTime = 300;
        EXPECT_EQ(agent.timeToThink(), c.expected);
    }
}

// With an increment and without moves to go a move never spends more than a
// twentieth of the clock, less what every move costs beyond its thinking
// (Move Overhead, 50 ms). In sudden death nothing refills the clock and the
// game may be long: a move gets a seventieth of it less that overhead, until
// that would leave less than half of the seventieth of what is above the
// overheads of twenty moves, which falls smoothly to nothing there; a short
// clock keeps a few milliseconds a move while it can. With an increment,
// half the share of what is above the overheads of this move and the next is
// the least a move gets. The move counter no longer matters in sudden death. A
// control ahead keeps the floor of a fifth.
TEST_F(AgentLimits, WithoutMovesToGoTheClockIsSharedForALongGame) {
    struct Case {
        const char* name;
        const char* fen;
        std::int32_t clock;
        std::int32_t movesToGo;
        std::int32_t whiteIncrement;
        std::int32_t blackIncrement;
        std::int32_t expected;
    };
    const Case cases[] = {
        {"EarlyInSuddenDeath", "4k3/8/8/8/8/8/8/Q3K3 w - - 0 5", 10000, 0, 0, 0, 10000 / 70 - 50},
        {"FromCounterTwenty", "4k3/8/8/8/8/8/8/Q3K3 w - - 0 20", 10000, 0, 0, 0, 92},
        {"LateInTheGame", "4k3/8/8/8/8/8/8/Q3K3 w - - 0 80", 10000, 0, 0, 0, 92},
        {"OnlyTheMoversIncrementCounts", "4k3/8/8/8/8/8/8/Q3K3 w - - 0 80", 10000, 0, 0, 100, 92},
        {"BlackWithoutIncrement", "4k3/8/8/8/8/8/8/Q3K3 b - - 0 80", 10000, 0, 100, 0, 92},
        {"WhereTheOverheadStillLeavesMore", "4k3/8/8/8/8/8/8/Q3K3 w - - 0 80", 8000, 0, 0, 0, 64},
        {"WhereHalfTheShareLeavesMore", "4k3/8/8/8/8/8/8/Q3K3 w - - 0 80", 3000, 0, 0, 0, 2000 / 140},
        // Below about 1200 ms at least 5 ms, while forty of them are left
        // above the overheads of twenty moves, then a fortieth of what is.
        {"AShortClockKeepsAFewMilliseconds", "4k3/8/8/8/8/8/8/Q3K3 w - - 0 1", 1200, 0, 0, 0, 5},
        {"AboveTheOverheadsLittle", "4k3/8/8/8/8/8/8/Q3K3 w - - 0 80", 1100, 0, 0, 0, 2},
        {"AtTheOverheadsNothing", "4k3/8/8/8/8/8/8/Q3K3 w - - 0 80", 1000, 0, 0, 0, 0},
        {"BelowThemNothing", "8/8/3K4/8/8/8/1k6/7R w - - 35 106", 371, 0, 0, 0, 0},
        {"WithAnIncrementATwentieth", "4k3/8/8/8/8/8/8/Q3K3 w - - 0 80", 10000, 0, 100, 0, 450},
        {"EarlyWithAnIncrementTheMovesLeftDecide", "4k3/8/8/8/8/8/8/Q3K3 w - - 0 5", 10000, 0, 100, 0, 235},
        // 1+0.01 late in the game: the overheads of twenty moves are the
        // clock, half a twentieth of what is above two is left.
        {"MoveFortyFiveWithAnIncrement", "4k3/8/8/8/8/8/8/Q3K3 w - - 0 45", 1000, 0, 10, 0, 22},
        {"ShortClockWithAnIncrement", "4k3/8/8/8/8/8/8/Q3K3 w - - 0 45", 300, 0, 10, 0, 5},
        {"WithMovesToGoAsAsked", "4k3/8/8/8/8/8/8/Q3K3 w - - 0 80", 10000, 4, 0, 0, 2450},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        agent.setFen(c.fen);
        agent.searchMode = SEARCH_TIME;
        agent.whiteTime = c.clock;
        agent.blackTime = c.clock;
        agent.whiteIncrement = c.whiteIncrement;
        agent.blackIncrement = c.blackIncrement;
        agent.movesToGo = c.movesToGo;
        EXPECT_EQ(agent.timeToThink(), c.expected);
    }
}

// A sudden-death game played on the plans: each move the search spends what
// its plan gives it (the plain search its budget, the strong one its soft
// bound) and the interface charges a cost on top. At 1+0 and 3+0 the clock
// must still hold a tenth of its start at ply 200, and a game of 150 moves a
// side must end with time left. A cost of 15 ms a move, as xboard and
// polyglot charge, takes 1.5 s by ply 200 alone and cannot be borne at 1+0;
// a match runner charges about a millisecond.
TEST_F(AgentLimits, ASuddenDeathClockLastsALongGame) {
    struct Case {
        const char* name;
        SearchKind search;
        std::int32_t start;
        std::int32_t cost; // what the interface charges a move beyond the search
        bool lastsThreeHundredPlies;
    };
    const Case cases[] = {
        {"PlainOneSecond", SIMPLE_SEARCH, 1000, 3, true},     {"StrongOneSecond", STRONG_SEARCH, 1000, 3, true},
        {"PlainThreeSeconds", SIMPLE_SEARCH, 3000, 3, true},  {"StrongThreeSeconds", STRONG_SEARCH, 3000, 3, true},
        {"PlainThreeSecondsXboard", SIMPLE_SEARCH, 3000, 15, false},
        {"StrongThreeSecondsXboard", STRONG_SEARCH, 3000, 15, false},
        {"PlainOneMinute", SIMPLE_SEARCH, 60000, 15, true},   {"StrongOneMinute", STRONG_SEARCH, 60000, 15, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::int64_t clock = c.start;
        std::int64_t atPly200 = 0;
        for (int ply = 0; ply < 300 && clock > 0; ply += 2) {
            agent.setFen("4k3/8/8/8/8/8/8/Q3K3 w - - 0 " + std::to_string(1 + ply));
            agent.searchMode = SEARCH_TIME;
            agent.whiteTime = static_cast<std::int32_t>(clock);
            agent.whiteIncrement = 0;
            agent.movesToGo = 0;
            const SearchLimits limits = agent.limitsForMode();
            const std::int64_t spent =
                c.search == SIMPLE_SEARCH ? limits.timeLimit : planStrongTime(limits).softMillis;
            clock -= spent + c.cost;
            if (ply < 200) atPly200 = clock;
        }
        EXPECT_GE(atPly200 * 10, c.start) << "left at ply 200: " << atPly200;
        if (c.lastsThreeHundredPlies) {
            EXPECT_GT(clock, 0) << "the flag fell";
        }
    }
}

// A bot's sudden-death game, each move charged the search's time and 50 ms
// of network lag, with Move Overhead raised to 100 ms: the lag alone empties
// a 2 s clock in 40 moves, and the plans, which think little once twenty
// overheads take the clock, still make nearly that many, the strong search
// even where every move ends at its hard bound (at least 5 ms).
TEST_F(AgentLimits, ARaisedMoveOverheadMakesALaggedClockLast) {
    struct Case {
        const char* name;
        SearchKind search;
        std::int32_t start;
        int leastMoves;
    };
    const Case cases[] = {
        {"PlainTwoSeconds", SIMPLE_SEARCH, 2000, 38},
        {"StrongTwoSeconds", STRONG_SEARCH, 2000, 35},
        {"PlainFiveSeconds", SIMPLE_SEARCH, 5000, 85},
        {"StrongFiveSeconds", STRONG_SEARCH, 5000, 65},
    };
    agent.moveOverhead = 100;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::int64_t clock = c.start;
        int moves = 0;
        while (moves < 300) {
            const SearchLimits limits = clockLimits("4k3/8/8/8/8/8/8/Q3K3 w - - 0 " + std::to_string(1 + moves),
                                                    static_cast<std::int32_t>(clock), 0, 0);
            const std::int64_t spent = c.search == SIMPLE_SEARCH ? limits.timeLimit : planStrongTime(limits).hardMillis;
            clock -= 1 + spent + 50; // a millisecond of the first iteration at least
            if (clock <= 0) break;
            ++moves;
        }
        EXPECT_GE(moves, c.leastMoves);
    }
}

// A game with an increment played on the plans: each move costs what the
// search spends and a lag of its own, then the increment comes. The plain
// search spends its budget; the strong one its soft bound stretched as far
// as it goes, or its hard bound, as an iteration that a busy core slows ends
// there. With a match runner's lag of a millisecond the clock stays far
// above Move Overhead (50 ms), even where every move ends at the hard bound;
// with a lag of the whole overhead it never runs into it, since no bound
// spends the overheads of this move and the next.
TEST_F(AgentLimits, WithAnIncrementTheClockSettlesAboveTheOverhead) {
    enum Spend { BUDGET, STRETCHED_SOFT, HARD };
    struct Case {
        const char* name;
        SearchKind search;
        Spend spend;
        std::int32_t start;
        std::int32_t increment;
        std::int32_t lag;
        std::int64_t least; // the lowest clock allowed, before an increment
    };
    const Case cases[] = {
        {"PlainOneSecondTenMs", SIMPLE_SEARCH, BUDGET, 1000, 10, 1, 400},
        {"StrongOneSecondTenMs", STRONG_SEARCH, STRETCHED_SOFT, 1000, 10, 1, 250},
        {"StrongOneSecondTenMsAtTheHardBound", STRONG_SEARCH, HARD, 1000, 10, 1, 200},
        {"PlainTenSecondsLaggedByTheOverhead", SIMPLE_SEARCH, BUDGET, 10000, 100, 50, 1500},
        {"StrongTenSecondsLaggedByTheOverhead", STRONG_SEARCH, STRETCHED_SOFT, 10000, 100, 50, 50},
        {"StrongTenSecondsLaggedAtTheHardBound", STRONG_SEARCH, HARD, 10000, 100, 50, 50},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::int64_t clock = c.start;
        std::int64_t lowest = clock;
        for (int ply = 0; ply < 400; ply += 2) {
            const SearchLimits limits =
                clockLimits("4k3/8/8/8/8/8/8/Q3K3 w - - 0 " + std::to_string(1 + ply / 2),
                            static_cast<std::int32_t>(clock), c.increment, 0);
            const StrongTimePlan plan = planStrongTime(limits);
            std::int64_t spent = limits.timeLimit;
            if (c.spend == STRETCHED_SOFT) spent = std::min(plan.hardMillis, plan.softMillis * 5 / 2);
            if (c.spend == HARD) spent = plan.hardMillis;
            clock -= spent + c.lag;
            lowest = std::min(lowest, clock);
            clock += c.increment;
        }
        EXPECT_GE(lowest, c.least);
    }
}

// The strong search's bounds under the clock. The nearer a time control,
// the larger the part of the clock its hard bound leaves: with one move to
// go it spent all but the reserve. In sudden death its soft bound is the
// plain search's share of a long game. Every soft bound is the share less
// the 50 ms overhead of a move; no hard bound spends the overheads of this
// move and the next, but the floor of 5 ms.
TEST_F(AgentLimits, TheStrongPlanKeepsAMarginBeforeAControl) {
    struct Case {
        const char* name;
        std::int32_t clock;
        std::int32_t increment;
        std::int32_t movesToGo;
        std::int64_t soft;
        std::int64_t hard;
    };
    const Case cases[] = {
        {"OneToGo", 1000, 0, 1, 225, 225},
        {"TwoToGo", 1000, 0, 2, 360, 360},
        {"ThreeToGo", 1000, 0, 3, 283, 450},
        {"TenToGo", 1000, 0, 10, 50, 200},
        {"OneToGoWithAnIncrement", 1000, 100, 1, 275, 275},
        {"SuddenDeath", 2000, 0, 0, 7, 28},
        {"SuddenDeathLongClock", 60000, 0, 0, 807, 3228},
        {"SuddenDeathShortClock", 1200, 0, 0, 5, 20},
        {"SuddenDeathAtTheOverheads", 1000, 0, 0, 0, 5},
        // A twenty-fifth of the clock and three quarters of the increment,
        // less the overhead.
        {"Increment", 1000, 100, 0, 65, 260},
        {"LongClockWithAnIncrement", 10000, 100, 0, 425, 1700},
        // 1+0.01: an increment below the overhead leaves the overheads of 25
        // moves above the clock; half a twenty-fifth of what is above two.
        {"IncrementBelowTheOverhead", 1000, 10, 0, 18, 72},
        {"ShortClockIncrementBelowTheOverhead", 300, 10, 0, 4, 16},
        {"IncrementAtTheOverheads", 100, 10, 0, 0, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const StrongTimePlan plan = planStrongTime(clockLimits(QUEEN_UP, c.clock, c.increment, c.movesToGo));
        EXPECT_TRUE(plan.timed);
        EXPECT_EQ(plan.softMillis, c.soft);
        EXPECT_EQ(plan.hardMillis, c.hard);
    }
}

// The limits a "go" line names besides its mode.
TEST_F(AgentLimits, NodesMateInfiniteAndSearchMovesJoinTheMode) {
    struct Case {
        const char* name;
        SearchMode mode;
        std::int32_t depth;
        std::optional<std::int32_t> depthLimit;
        std::optional<std::int64_t> nodes;
        std::optional<std::int32_t> mate;
        bool waitForStop;
        std::vector<std::string> searchMoves;
        std::int32_t maxDepth;
        std::uint64_t nodeLimit;
        std::int32_t mateLimit;
        bool infinite;
        std::size_t searchMovesKept;
    };
    const Case cases[] = {
        // "go nodes N" and "go mate N" come as depth-1 "go"s of no known mode.
        {"NodesAlone", SEARCH_DEPTH, 1, {}, 10000, {}, false, {}, 40, 10000, 0, false, 0},
        {"NodesAndDepth", SEARCH_DEPTH, 1, 4, 5000, {}, false, {}, 4, 5000, 0, false, 0},
        // A node limit never ends the first iteration: 1 searches just one.
        {"ZeroNodesIsOne", SEARCH_DEPTH, 1, {}, 0, {}, false, {}, 40, 1, 0, false, 0},
        {"NegativeNodesIsOne", SEARCH_DEPTH, 1, {}, -7, {}, false, {}, 40, 1, 0, false, 0},
        {"NodesBeyondThirtyTwoBits", SEARCH_DEPTH, 1, {}, 5000000000, {}, false, {}, 40, 5000000000, 0, false, 0},
        {"MateAloneToWhereTheMateWouldShow", SEARCH_DEPTH, 1, {}, {}, 3, false, {}, 8, 0, 3, false, 0},
        {"MateAndDepth", SEARCH_DEPTH, 1, 4, {}, 2, false, {}, 4, 0, 2, false, 0},
        {"MateOfNoMovesIsNoLimit", SEARCH_DEPTH, 1, {}, {}, 0, false, {}, 1, 0, 0, false, 0},
        {"DepthReplacesTheSearchMovesDefault", SEARCH_SEARCHMOVES, 5, 7, {}, {}, false, {"e2e4"}, 7, 0, 0, false, 1},
        {"DepthReplacesTheMovesToGoDefault", SEARCH_MOVESTOGO, 5, 7, {}, {}, false, {}, 7, 0, 0, false, 0},
        {"InfiniteAfterDepth", SEARCH_DEPTH, 2, 2, {}, {}, true, {}, 2, 0, 0, true, 0},
        {"OnlyLegalSearchMovesKept", SEARCH_DEPTH, 4, 4, {}, {}, false, {"a2a3", "e1e3", "h2h3", "e7e5"}, 4, 0, 0,
         false, 2},
        {"NoLegalSearchMoveKeepsNone", SEARCH_DEPTH, 4, 4, {}, {}, false, {"e1e3"}, 4, 0, 0, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const SearchLimits limits =
            limitsOf(c.mode, c.depth, c.depthLimit, c.nodes, c.mate, c.waitForStop, c.searchMoves);
        EXPECT_EQ(limits.maxDepth, c.maxDepth);
        EXPECT_EQ(limits.nodeLimit, c.nodeLimit);
        EXPECT_EQ(limits.mateLimit, c.mateLimit);
        EXPECT_EQ(limits.infinite, c.infinite);
        EXPECT_TRUE(limits.depthLimited) << "none of these has a time limit";
        EXPECT_EQ(limits.searchMoves.size(), c.searchMovesKept);
    }
}

TEST_F(AgentLimits, EachModeGivesItsLimitsAndTheLineItsFurtherOnes) {
    struct Case {
        const char* name;
        SearchMode mode;
        std::int32_t clock;
        std::int32_t depth;
        std::optional<std::int32_t> depthLimit;
        std::optional<std::int32_t> moveTimeLimit;
        struct {
            std::int32_t maxDepth;
            bool depthLimited;
            bool infinite;
            std::int32_t timeLimit;
            std::int32_t hardLimit;
        } expected;
    };
    const Case cases[] = {
        {"Clock", SEARCH_TIME, 60000, 7, {}, {}, {40, false, false, 1488, 14975}},
        {"NegativeClock", SEARCH_TIME, -500, 7, {}, {}, {40, false, false, 0, 5}},
        {"Depth", SEARCH_DEPTH, 0, 7, 7, {}, {7, true, false, 0, 0}},
        {"DepthZero", SEARCH_DEPTH, 0, 0, 0, {}, {1, true, false, 0, 0}},
        {"NegativeDepth", SEARCH_DEPTH, 0, -1, -1, {}, {1, true, false, 0, 0}},
        {"MovesToGo", SEARCH_MOVESTOGO, 0, 7, {}, {}, {5, true, false, 0, 0}},
        {"SearchMoves", SEARCH_SEARCHMOVES, 0, 7, {}, {}, {5, true, false, 0, 0}},
        {"MoveTime", SEARCH_MOVETIME, 0, 7, {}, 250, {40, false, false, 250, 250}},
        {"Infinite", SEARCH_INFINITE, 0, 7, {}, {}, {40, true, true, 0, 0}},
        // Under the clock the hard deadline is a quarter of the clock above
        // the overheads of two moves; a movetime is its own deadline. Several limits in one
        // line: the first reached ends the search.
        {"ClockAndDepth", SEARCH_TIME, 60000, 7, 3, {}, {3, false, false, 1488, 14975}},
        {"ClockAndShorterMoveTime", SEARCH_TIME, 60000, 7, {}, 300, {40, false, false, 300, 300}},
        {"ClockAndLongerMoveTime", SEARCH_TIME, 60000, 7, {}, 5000, {40, false, false, 1488, 5000}},
        {"DepthAndMoveTime", SEARCH_DEPTH, 0, 20, 20, 300, {20, false, false, 300, 300}},
        {"MoveTimeAndDepth", SEARCH_MOVETIME, 0, 7, 2, 250, {2, false, false, 250, 250}},
        {"MovesToGoAndDepth", SEARCH_MOVESTOGO, 0, 7, 3, {}, {3, true, false, 0, 0}},
        {"InfiniteAndDepth", SEARCH_INFINITE, 0, 7, 4, {}, {4, true, true, 0, 0}},
        {"InfiniteAndMoveTime", SEARCH_INFINITE, 0, 7, {}, 300, {40, false, true, 300, 300}},
        {"NegativeMoveTime", SEARCH_DEPTH, 0, 7, 7, -5, {7, false, false, 0, 5}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        agent.setMoves("");
        agent.searchMode = c.mode;
        agent.whiteTime = c.clock;
        agent.whiteIncrement = 100; // not sudden death: the clock's share is 1/39
        agent.movesToGo = 0;
        agent.depth = c.depth;
        agent.moveTime = 250;
        agent.depthLimit = c.depthLimit;
        agent.moveTimeLimit = c.moveTimeLimit;
        const SearchLimits limits = agent.limitsForMode();
        EXPECT_EQ(limits.maxDepth, c.expected.maxDepth);
        EXPECT_EQ(limits.depthLimited, c.expected.depthLimited);
        EXPECT_EQ(limits.infinite, c.expected.infinite);
        EXPECT_EQ(limits.timeLimit, c.expected.timeLimit);
        EXPECT_EQ(limits.hardLimit, c.expected.hardLimit);
    }
}


// Where no depth bounds a search the strong one goes as deep as its stacks
// allow; the plain one stops at its own bound. A mate search without a depth
// goes to where each search would have shown the mate.
TEST_F(AgentLimits, EachSearchHasItsOwnDepthBound) {
    struct Case {
        const char* name;
        SearchMode mode;
        std::int32_t depth;
        std::optional<std::int32_t> depthLimit;
        std::optional<std::int64_t> nodes;
        std::optional<std::int32_t> mate;
        std::int32_t plain;
        std::int32_t strong;
    };
    const Case cases[] = {
        {"Infinite", SEARCH_INFINITE, 1, {}, {}, {}, MAX_SEARCH_DEPTH, MAX_STRONG_DEPTH},
        {"Clock", SEARCH_TIME, 1, {}, {}, {}, MAX_SEARCH_DEPTH, MAX_STRONG_DEPTH},
        {"MoveTime", SEARCH_MOVETIME, 1, {}, {}, {}, MAX_SEARCH_DEPTH, MAX_STRONG_DEPTH},
        {"NodesAlone", SEARCH_DEPTH, 1, {}, 5000, {}, MAX_SEARCH_DEPTH, MAX_STRONG_DEPTH},
        {"Depth", SEARCH_DEPTH, 9, 9, {}, {}, 9, 9},
        {"InfiniteWithDepth", SEARCH_INFINITE, 1, 60, {}, {}, 60, 60},
        {"PlainGo", SEARCH_DEPTH, 1, {}, {}, {}, 1, 1},
        {"SearchMovesAlone", SEARCH_SEARCHMOVES, 5, {}, {}, {}, 5, 5},
        {"MateInOne", SEARCH_DEPTH, 1, {}, {}, 1, 4, 9},
        {"MateInThree", SEARCH_DEPTH, 1, {}, {}, 3, 8, 19},
        {"MateInFifty", SEARCH_DEPTH, 1, {}, {}, 50, MAX_SEARCH_DEPTH, MAX_STRONG_DEPTH},
        {"MateWithDepth", SEARCH_DEPTH, 1, 5, {}, 3, 5, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        agent.whiteTime = agent.blackTime = 60000;
        agent.moveTime = 1000;
        const SearchLimits limits = limitsOf(c.mode, c.depth, c.depthLimit, c.nodes, c.mate, false, {});
        EXPECT_EQ(limits.maxDepth, c.plain);
        EXPECT_EQ(limits.strongMaxDepth, c.strong);
    }
}

// "Move Overhead" is what every move costs beyond its thinking: both plans
// take it off each move's share and keep it back for every move they plan
// for, and no bound spends the overheads of this move and the next.
TEST_F(AgentLimits, TheMoveOverheadIsTakenOffEveryMovesShare) {
    struct Case {
        const char* name;
        std::int32_t overhead;
        std::int32_t clock;
        std::int32_t movesToGo;
        std::int32_t budget;     // the plain search's
        std::int32_t strongHard; // the strong search's hard bound
    };
    const Case cases[] = {
        // A fifth of the clock with one move to go, less the overhead; the
        // strong bound a quarter of what is above two overheads.
        {"Default", 50, 1000, 1, 150, 225},
        {"None", 0, 1000, 1, 200, 250},
        {"MostOfTheClock", 400, 1000, 1, 20, 50},
        {"AllOfTheClock", 5000, 1000, 1, 0, 5},
        // Ten moves to go: the overheads of all ten are kept back.
        {"TenToGo", 50, 1000, 10, 50, 200},
        {"TenToGoLargeOverhead", 100, 1000, 10, 40, 160},
        // Sudden death: the short-clock floors count from the overheads of
        // twenty moves.
        {"SuddenDeathDefault", 50, 2000, 0, 7, 28},
        {"SuddenDeathNoOverhead", 0, 7000, 0, 100, 400},
        {"SuddenDeathSmallOverhead", 10, 1000, 0, 5, 20},
        {"SuddenDeathLargeOverhead", 100, 2000, 0, 0, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        agent.moveOverhead = c.overhead;
        const SearchLimits limits = clockLimits("4k3/8/8/8/8/8/8/Q3K3 w - - 0 30", c.clock, 0, c.movesToGo);
        EXPECT_EQ(limits.timeLimit, c.budget);
        EXPECT_EQ(planStrongTime(limits).hardMillis, c.strongHard);
    }
}

} // namespace
