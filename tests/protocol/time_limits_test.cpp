// Time as an interface's clock counts it: wall time from "go" to "bestmove",
// alone and with a busy process on the engine's CPU; answers near move forty
// well inside the clock; several limits in one "go"; very short clocks, under which an
// interrupted search must still print only what it knows; and the hard
// deadline that ends an expensive first iteration.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

#include "busy_core.h"
#include "engine_process.h"
#include "legal_moves.h"
#include "search_session.h"

namespace {

using namespace std::chrono_literals;
using session::Iteration;
using session::iterationsOf;
using session::Search;

// How late an answer may come after its limit. The stop itself takes well
// under a millisecond; the rest is starting the search thread, the pipes and
// a loaded machine's (or a sanitizer build's) scheduling. Generous enough for
// those, still far below what processor-time limits cost on a shared CPU
// (twice the limit).
constexpr std::chrono::milliseconds LATE_ALONE = 300ms;
constexpr std::chrono::milliseconds LATE_ON_A_BUSY_CORE = 450ms;

const std::string KIWIPETE_FEN = "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R";
const std::string KIWIPETE = "position fen " + KIWIPETE_FEN + " w KQkq - 0 1";
// Its first iteration alone takes about 940,000 nodes: 0.17 s on a quiet
// core, 0.55 s on a loaded one.
const std::string HEAVY_MIDDLEGAME =
    "position fen r4rk1/2pqbp1p/ppn1p3/3p1bp1/P2PnB2/NQP1PN2/1P2BPPP/R3K2R w KQ - 0 13";
// A first iteration of a few hundred nodes: the budget decides, in every build.
const std::string ITALIAN_FEN = "r1bqkbnr/pppp1ppp/2n5/4p3/4P3/5N2/PPPP1PPP/RNBQKB1R";
const std::string ROOK_ENDING = "position fen 8/8/3K4/8/8/8/1k6/7R w - - 35 106";

class TimeLimitTest : public session::SearchSession {
protected:
    void expectAnswerWithin(const std::string& position, const std::string& goLine, std::chrono::milliseconds limit,
                            std::chrono::milliseconds late) {
        SCOPED_TRACE(position + " / " + goLine);
        const Search s = run(position, goLine);
        EXPECT_GE(s.took, limit) << "the answer came before its time was up";
        EXPECT_LT(s.took, limit + late) << "the answer came too late";
        EXPECT_TRUE(legal::isLegal(*legal::positionFromCommand(position), s.best)) << s.best;
    }

    // Budgets of a few milliseconds interrupt the search anywhere: in the
    // first iteration, between iterations, at a node in check. Whatever it
    // prints must still be true, also for later searches that find the
    // table it left.
    void expectShortClocksPrintNothingFalse() {
        for (int round = 0; round < 20; ++round) {
            const std::string clock = std::to_string(60 + 20 * round);
            const std::string goLine = "go wtime " + clock + " btime " + clock;
            SCOPED_TRACE(goLine);
            const Search s = run(KIWIPETE, goLine);
            const Board board = *legal::positionFromCommand(KIWIPETE);
            EXPECT_TRUE(legal::isLegal(board, s.best)) << s.best;

            int expectedDepth = 1;
            for (std::size_t i = 0; i < s.lines.size(); ++i) {
                if (!session::isDepthLine(s.lines[i])) continue;
                EXPECT_EQ(s.lines[i], "info depth " + std::to_string(expectedDepth)) << "depths go up by one";
                ASSERT_LT(i + 1, s.lines.size());
                const auto it = session::iterationOf(s.lines[i + 1]);
                EXPECT_TRUE(it.has_value()) << "an iteration without its line: " << s.lines[i + 1];
                ++expectedDepth;
            }
            const auto found = iterationsOf(s.lines);
            for (std::size_t i = 0; i < found.size(); ++i) {
                const Iteration& it = found[i];
                SCOPED_TRACE("depth " + std::to_string(it.depth));
                ASSERT_FALSE(it.pv.empty()) << "an iteration line without a move";
                EXPECT_EQ(legal::legalPrefix(board, it.pv), it.pv.size());
                EXPECT_TRUE(it.score.starts_with("cp ")) << "no mate is near here: " << it.score;
                EXPECT_GT(it.nodes, 0u);
                if (i > 0) {
                    EXPECT_GT(it.nodes, found[i - 1].nodes);
                }
            }
            session::expectScoredLegalAnswer(KIWIPETE, s);
        }
    }

    // With 100 ms on the clock only the hard deadline (15 ms in the plain
    // search, 5 in the strong one) ends that first iteration before the
    // flag falls.
    void expectAHeavyFirstIterationToEndWithinTheClock() {
        const Search s = run(HEAVY_MIDDLEGAME, "go wtime 100 btime 100 winc 10 binc 10");
        EXPECT_LT(s.took, 100ms) << "lost on time";
        session::expectScoredLegalAnswer(HEAVY_MIDDLEGAME, s);
    }

    // A short sudden-death clock answers inside it, with a searched move (its
    // first iteration: 371 ms pays for fewer than twenty moves' overheads).
    void expectAShortSuddenDeathClockToAnswerInsideIt() {
        const Search s = run(ROOK_ENDING, "go wtime 371 btime 380");
        EXPECT_LT(s.took, 371ms) << "lost on time";
        session::expectScoredLegalAnswer(ROOK_ENDING, s);
    }
};

class BusyCoreTest : protected WithBusyCore, public TimeLimitTest {
protected:
    // The engine was started pinned; the test itself may run anywhere.
    BusyCoreTest() { busyCore.releaseThisThread(); }
};

TEST_F(TimeLimitTest, MoveTimeIsWallTime) { expectAnswerWithin(KIWIPETE, "go movetime 1000", 1000ms, LATE_ALONE); }

TEST_F(BusyCoreTest, MoveTimeIsWallTimeOnABusyCore) {
    expectAnswerWithin(KIWIPETE, "go movetime 1000", 1000ms, LATE_ON_A_BUSY_CORE);
}

TEST_F(BusyCoreTest, ClockBudgetIsWallTimeOnABusyCore) {
    // 60000 ms with 30 moves to go: 2000 ms less the 20 ms overhead.
    expectAnswerWithin(KIWIPETE, "go wtime 60000 btime 60000 movestogo 30", 1980ms, LATE_ON_A_BUSY_CORE);
}

// The moves-to-go guess counts plies: without a floor it gave a third of the
// clock to move 37 and half of it to move 38. Now no move here gets more than
// a twentieth of the clock (the plan's numbers are unit-tested); the answer
// comes well inside a fifth of it.
TEST_F(TimeLimitTest, NearMoveFortyTheAnswerComesWellInsideTheClock) {
    struct Case {
        const char* counters;
        const char* go;
        std::chrono::milliseconds clock;
    };
    const Case cases[] = {
        {" w KQkq - 0 37", "go wtime 6000 btime 6000 winc 10 binc 10", 6000ms},
        {" b KQkq - 0 38", "go wtime 6000 btime 6000 winc 10 binc 10", 6000ms},
        {" w KQkq - 0 45", "go wtime 1000 btime 1000 winc 10 binc 10", 1000ms},
        {" w KQkq - 0 37", "go wtime 6000 btime 6000", 6000ms},
        {" b KQkq - 0 80", "go wtime 6000 btime 6000 winc 0 binc 0", 6000ms},
    };
    for (const Case& c : cases) {
        const std::string position = "position fen " + ITALIAN_FEN + c.counters;
        SCOPED_TRACE(position + " / " + c.go);
        const Search s = run(position, c.go);
        EXPECT_LT(s.took, c.clock / 5);
        EXPECT_TRUE(legal::isLegal(*legal::positionFromCommand(position), s.best)) << s.best;
    }
}

// The last move before a time control: the strong search spent up to 956 ms
// of "go wtime 1000 btime 1000 movestogo 1" (the whole clock less the
// overhead), which an interface's lag turns into a loss on time. Both
// searches keep most of the clock: the plain one spends a fifth less the
// overhead, the strong one's hard bound is a quarter of the clock above the
// overheads of two moves.
TEST_F(TimeLimitTest, TheLastMoveBeforeAControlKeepsMostOfTheClock) {
    const std::string positions[] = {"position startpos", KIWIPETE, HEAVY_MIDDLEGAME};
    for (const char* search : {"Simple", "Strong"}) {
        send(std::string("setoption name Search value ") + search);
        for (const std::string& position : positions) {
            SCOPED_TRACE(std::string(search) + ": " + position);
            const Search s = run(position, "go wtime 1000 btime 1000 movestogo 1");
            EXPECT_LT(s.took, 475ms) << "more than half the clock";
            EXPECT_TRUE(legal::isLegal(*legal::positionFromCommand(position), s.best)) << s.best;
        }
    }
}

// "Move Overhead" reaches both searches: with 9000 ms of lag a move, a
// 10000 ms clock leaves the last move before a control only its small first
// iteration (the numbers are unit-tested). Without the option the plain
// search spends 1980 ms there, the strong one up to 2490.
TEST_F(TimeLimitTest, TheMoveOverheadIsKeptBack) {
    send("setoption name Move Overhead value 9000");
    for (const char* search : {"Simple", "Strong"}) {
        send(std::string("setoption name Search value ") + search);
        SCOPED_TRACE(search);
        const Search s = run(KIWIPETE, "go wtime 10000 btime 10000 movestogo 1");
        EXPECT_LT(s.took, 1000ms);
        EXPECT_TRUE(legal::isLegal(*legal::positionFromCommand(KIWIPETE), s.best)) << s.best;
    }
}

// A "go" with several limits ends at the first one reached. The depths here
// take milliseconds from the start position, in every build.
TEST_F(TimeLimitTest, TheFirstLimitReachedEndsTheSearch) {
    struct Case {
        const char* go;
        std::chrono::milliseconds atLeast;
        std::chrono::milliseconds below;
        int minIterations;
        int maxIterations;
    };
    const Case cases[] = {
        {"go depth 20 movetime 300", 300ms, 300ms + LATE_ALONE, 1, 19},
        {"go movetime 300 depth 20", 300ms, 300ms + LATE_ALONE, 1, 19},
        {"go wtime 100000 btime 100000 depth 3", 0ms, 2000ms, 3, 3},
        {"go depth 3 wtime 100000 btime 100000", 0ms, 2000ms, 3, 3},
        {"go movetime 20000 depth 2", 0ms, 10000ms, 2, 2},
        {"go movestogo 5 depth 2", 0ms, 10000ms, 2, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.go);
        const Search s = run("position startpos", c.go);
        EXPECT_GE(s.took, c.atLeast);
        EXPECT_LT(s.took, c.below);
        const int n = session::depthLines(s.lines);
        EXPECT_GE(n, c.minIterations);
        EXPECT_LE(n, c.maxIterations);
    }
}

TEST_F(TimeLimitTest, InfiniteSearchWithADepthStillWaitsForStop) {
    send("position startpos");
    send("go infinite depth 2");
    const auto early = engine.readUntil(session::isBestmove, 1s);
    EXPECT_FALSE(early.found) << "an infinite search answers only when told to stop";
    EXPECT_EQ(session::depthLines(early.lines), 2);
    send("stop");
    EXPECT_TRUE(legal::isLegal(Board(), untilBestmove().best));
}

TEST_F(TimeLimitTest, ShortClocksPrintNothingFalse) { expectShortClocksPrintNothingFalse(); }

TEST_F(TimeLimitTest, AHeavyFirstIterationEndsWithinTheClock) { expectAHeavyFirstIterationToEndWithinTheClock(); }

TEST_F(BusyCoreTest, AHeavyFirstIterationEndsWithinTheClockOnABusyCore) {
    expectAHeavyFirstIterationToEndWithinTheClock();
}

TEST_F(TimeLimitTest, AShortSuddenDeathClockAnswersInsideIt) { expectAShortSuddenDeathClockToAnswerInsideIt(); }

TEST_F(BusyCoreTest, AShortSuddenDeathClockAnswersInsideItOnABusyCore) {
    expectAShortSuddenDeathClockToAnswerInsideIt();
}

// A first iteration cut off by a movetime or by "stop" answers with the best
// root move searched to its end, or the first legal move when none was, and
// still prints a score line for it.
TEST_F(TimeLimitTest, ACutOffFirstIterationStillAnswersWithAScore) {
    for (const char* go : {"go movetime 1", "go movetime 5", "go movetime 20"}) {
        SCOPED_TRACE(go);
        const Search s = run(HEAVY_MIDDLEGAME, go);
        EXPECT_LT(s.took, 20ms + LATE_ALONE);
        EXPECT_EQ(session::depthLines(s.lines), 1);
        session::expectScoredLegalAnswer(HEAVY_MIDDLEGAME, s);
    }
    send(HEAVY_MIDDLEGAME);
    send("go depth 30");
    send("stop");
    session::expectScoredLegalAnswer(HEAVY_MIDDLEGAME, untilBestmove());
}

TEST_F(BusyCoreTest, ShortClocksPrintNothingFalseOnABusyCore) { expectShortClocksPrintNothingFalse(); }

} // namespace
