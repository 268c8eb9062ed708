// The strong search with several threads, through the binary: every "go"
// form answers with a legal move after an exact line naming it and within
// its time, "stop" and "isready" are answered at once, "info" counts the
// nodes of every thread, "Threads" set during a search waits for it, and
// "quit" ends every thread. Many threads on a busy core must keep all of it.

#include <gtest/gtest.h>

#include <sched.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "busy_core.h"
#include "legal_moves.h"
#include "search_session.h"

namespace {

using namespace std::chrono_literals;
using session::Search;

// Each test drives the engine through one fixture. SetUp() selects the strong search, useThreads()
// sets the thread count, and a search is either run to its end with run() or left open with "go
// infinite" or "go ponder". An open search goes through awaitFirstLine() first and then
// answerAfter(), which share the lines already read through earlyLines. Finished searches mostly
// end in expectExactLastLineNamingTheAnswer(), which ties the printed line to the move played.
const std::string KIWIPETE =
    "position fen r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1";
const std::string MATE_IN_TWO = "position fen 6k1/5ppp/8/8/8/8/1Q6/K2R4 w - - 0 1";

using session::lastDepthLine;
using session::numberAfter;

class StrongThreadsTest : public session::SearchSession {
protected:
    void SetUp() override {
        // GoogleTest calls only the most derived SetUp(), so the base one must be called here.
        SearchSession::SetUp();
        send("setoption name Search value Strong");
    }

    void useThreads(int n) {
        send("setoption name Threads value " + std::to_string(n));
        // "readyok" shows that the engine has dealt with the option before a test goes on to start
        // and time a search.
        send("isready");
        ASSERT_TRUE(engine.readUntil("readyok", 5s).found);
    }

    void expectExactLastLineNamingTheAnswer(const std::string& position, const Search& s) {
        ASSERT_FALSE(s.best.empty()) << "no bestmove";
        const auto board = legal::positionFromCommand(position);
        ASSERT_TRUE(board.has_value());
        EXPECT_TRUE(legal::isLegal(*board, s.best)) << s.best;
        const std::string last = lastDepthLine(s.lines);
        // One search for "bound" rejects both "lowerbound" and "upperbound".
        EXPECT_EQ(last.find("bound"), std::string::npos) << last;
        const std::vector<std::string> pv = legal::pvOf(last);
        ASSERT_FALSE(pv.empty()) << last;
        EXPECT_EQ(pv.front(), s.best) << last;
        // The whole line of play must be legal, each move after the ones before it, not just the
        // first move.
        EXPECT_EQ(legal::legalPrefix(*board, pv), pv.size()) << last;
    }

    void awaitFirstLine() {
        const auto read = engine.readUntil([](const std::string& line) { return line.starts_with("info depth"); },
                                           session::SEARCH_DEADLINE);
        // ASSERT leaves only this helper, so callers wrap it in ASSERT_NO_FATAL_FAILURE to end the
        // test too.
        ASSERT_TRUE(read.found) << "the search wrote no iteration line";
        earlyLines = read.lines;
    }
    // The answer to a "stop", with the lines awaitFirstLine() read.
    Search answerAfter(const std::string& command) {
        send(command);
        Search s = untilBestmove(1s);
        // Put in front to keep the order printed: if the search writes no further iteration before
        // it stops, the last depth line is among these.
        s.lines.insert(s.lines.begin(), earlyLines.begin(), earlyLines.end());
        return s;
    }

    // An infinite search answers "isready" at once, and "stop" with its move.
    void expectInfiniteSearchAnswersAtOnce() {
        send(KIWIPETE);
        send("go infinite");
        ASSERT_NO_FATAL_FAILURE(awaitFirstLine());
        send("isready");
        // EXPECT rather than ASSERT, so that "stop" is still sent after a late "readyok".
        EXPECT_TRUE(engine.readUntil("readyok", 1s).found) << "isready waited for the search";
        expectExactLastLineNamingTheAnswer(KIWIPETE, answerAfter("stop"));
    }

    std::vector<std::string> earlyLines;
};

struct GoCase {
    const char* go;
    const std::string* position;
    std::chrono::milliseconds within; // 0: no time bound
};

TEST_F(StrongThreadsTest, EveryGoFormAnswersWithAnExactLineNamingTheMove) {
    const GoCase cases[] = {
        {"go depth 7", &KIWIPETE, 0ms},
        {"go movetime 300", &KIWIPETE, 300ms + 250ms},
        {"go wtime 1000 btime 1000", &KIWIPETE, 1000ms},
        {"go wtime 150 btime 150 winc 10 binc 10", &KIWIPETE, 150ms},
        {"go nodes 30000", &KIWIPETE, 0ms},
        {"go mate 2", &MATE_IN_TWO, 0ms},
        {"go movetime 200 searchmoves a2a3 h2h3", &KIWIPETE, 200ms + 250ms},
    };
    for (int threads : {4, 8}) {
        useThreads(threads);
        for (const GoCase& c : cases) {
            SCOPED_TRACE(std::string(c.go) + " with " + std::to_string(threads) + " threads");
            const Search s = run(*c.position, c.go);
            expectExactLastLineNamingTheAnswer(*c.position, s);
            if (c.within > 0ms) {
                EXPECT_LT(s.took, c.within);
            }
            if (std::string(c.go).find("searchmoves") != std::string::npos) {
                EXPECT_TRUE(s.best == "a2a3" || s.best == "h2h3") << s.best;
            }
            if (std::string(c.go) == "go mate 2") {
                // Either piece mates on the back rank at once; which one a
                // thread finds first is the scheduler's business.
                EXPECT_TRUE(s.best == "d1d8" || s.best == "b2b8") << s.best;
                EXPECT_NE(lastDepthLine(s.lines).find(" score mate 1 "), std::string::npos) << lastDepthLine(s.lines);
            }
        }
    }
}

TEST_F(StrongThreadsTest, InfiniteAndPonderSearchesAnswerOnlyWhenTold) {
    useThreads(8);
    expectInfiniteSearchAnswersAtOnce();

    send(KIWIPETE);
    send("go ponder wtime 2000 btime 2000");
    ASSERT_NO_FATAL_FAILURE(awaitFirstLine());
    // After "ponderhit" the answer has answerAfter()'s 1 s, half of the 2000 ms clock.
    expectExactLastLineNamingTheAnswer(KIWIPETE, answerAfter("ponderhit"));
}

// Several cores are needed for more threads to search more nodes.
TEST_F(StrongThreadsTest, InfoCountsTheNodesOfEveryThread) {
    cpu_set_t cpus;
    // Counts the processors this process may run on, which can be fewer than the machine has.
    ASSERT_EQ(sched_getaffinity(0, sizeof(cpus), &cpus), 0);
    if (CPU_COUNT(&cpus) < 4) GTEST_SKIP() << "fewer than 4 processors";
    const auto nodesIn = [&](int threads) {
        useThreads(threads);
        const Search s = run(KIWIPETE, "go movetime 1000");
        return numberAfter(lastDepthLine(s.lines), "nodes");
    };
    const std::int64_t one = nodesIn(1);
    const std::int64_t four = nodesIn(4);
    // Both runs last the same time. If one thread counts 1,000,000 nodes, four must pass
    // 1,500,000: well short of fourfold, but out of reach if only one thread's nodes were counted.
    EXPECT_GT(four, one + one / 2) << "one thread: " << one;
}

TEST_F(StrongThreadsTest, ThreadsSetDuringASearchWaitsForIt) {
    useThreads(4);
    send(KIWIPETE);
    send("go infinite");
    ASSERT_NO_FATAL_FAILURE(awaitFirstLine());
    send("setoption name Threads value 2");
    // No "stop" is sent: the option alone must bring the infinite search to its answer.
    EXPECT_FALSE(untilBestmove(2s).best.empty()) << "the running search gave no answer";
    const Search next = run(KIWIPETE, "go depth 6");
    expectExactLastLineNamingTheAnswer(KIWIPETE, next);
    for (const std::string& line : next.lines) EXPECT_NE(line, "Search in progress...");
}

TEST_F(StrongThreadsTest, QuitEndsEveryThread) {
    useThreads(8);
    send(KIWIPETE);
    send("go infinite");
    ASSERT_NO_FATAL_FAILURE(awaitFirstLine());
    // Sent while the search is still running, so the exit has to end eight working threads within
    // 2 s.
    send("quit");
    EXPECT_EQ(engine.waitForExit(2s), 0);
}

// The busy core shares one CPU between the spinner and all eight threads.
class StrongThreadsOnABusyCoreTest : public WithBusyCore, public StrongThreadsTest {};

TEST_F(StrongThreadsOnABusyCoreTest, ClockAndStopHoldWithEightThreads) {
    useThreads(8);
    for (const char* go : {"go wtime 300 btime 300 winc 5 binc 5", "go wtime 3000 btime 3000", "go movetime 200"}) {
        SCOPED_TRACE(go);
        const Search s = run(KIWIPETE, go);
        expectExactLastLineNamingTheAnswer(KIWIPETE, s);
        // "go wtime " is nine characters long, so go + 9 points at the clock and atoi stops at the
        // next space: 300, then 3000. The movetime line has no number there and needs its own
        // branch, 450 ms. Another form of "go" in the list would need one too.
        const std::int64_t clock = std::string(go) == "go movetime 200" ? 200 + 250 : std::atoi(go + 9);
        EXPECT_LT(s.took.count(), clock) << "lost on time";
    }
    expectInfiniteSearchAnswersAtOnce();
    // Unlike in QuitEndsEveryThread, the search has already answered here.
    send("quit");
    EXPECT_EQ(engine.waitForExit(2s), 0);
}

} // namespace
