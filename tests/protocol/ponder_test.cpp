// "go ponder" and "ponderhit" through the binary, in both searches: a ponder
// search never answers before "ponderhit" or "stop", whatever would have
// ended it as a plain "go"; from "ponderhit" on its limits hold, counted from
// that moment; "stop" answers once; "ponderhit" without a ponder search
// changes nothing; "quit" ends it.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <regex>
#include <string>
#include <vector>

#include "legal_moves.h"
#include "search_session.h"

namespace {

using namespace std::chrono_literals;
using session::isBestmove;
using session::Search;
using Clock = std::chrono::steady_clock;

// How late an answer may come after its limit (see the timing tests).
constexpr std::chrono::milliseconds LATE = 300ms;
// How long a ponder search is watched for an answer that must not come: far
// beyond what any of these "go" lines searches for as a plain "go".
constexpr std::chrono::milliseconds QUIET = 700ms;

const std::string START = "position startpos";
// The king in check from the queen beside it has one move: taking her.
const std::string ONE_LEGAL_MOVE = "position fen k7/8/8/8/8/8/1q6/K7 w - - 0 1";
// The rook mates on the back rank.
const std::string MATE_IN_ONE = "position fen 6k1/5ppp/8/8/8/8/8/R5K1 w - - 0 1";

class PonderTest : public session::SearchSession, public testing::WithParamInterface<const char*> {
protected:
    void SetUp() override {
        SearchSession::SetUp();
        send(std::string("setoption name Search value ") + GetParam());
    }

    // Starts the ponder search and checks that it stays unanswered for a
    // while; the lines it wrote meanwhile.
    std::vector<std::string> ponderQuietly(const std::string& position, const std::string& goLine,
                                           std::chrono::milliseconds quiet) {
        send(position);
        send(goLine);
        const auto early = engine.readUntil(isBestmove, quiet);
        EXPECT_FALSE(early.found) << "answered before ponderhit or stop: " << early.lines.back();
        for (const std::string& line : early.lines) EXPECT_FALSE(line.starts_with("Unknown command")) << line;
        return early.lines;
    }

    // The deepest "info depth" of the lines.
    static int deepest(const std::vector<std::string>& lines) {
        static const std::regex DEPTH("info depth ([0-9]+).*");
        int depth = 0;
        std::smatch m;
        for (const std::string& line : lines)
            if (std::regex_match(line, m, DEPTH)) depth = std::max(depth, std::stoi(m[1]));
        return depth;
    }

    // Sends "ponderhit" and reads the answer, timed from the hit. Every
    // answer here is due well within the deadline, in every build.
    Search hit() {
        const auto sent = Clock::now();
        send("ponderhit");
        Search s = untilBestmove(5s);
        s.took = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - sent);
        for (const std::string& line : s.lines) EXPECT_FALSE(line.starts_with("Unknown command")) << line;
        return s;
    }

    // Nothing but "readyok" comes after the lines already read.
    void expectNothingMore() {
        send("isready");
        const auto ready = engine.readUntil("readyok", 2s);
        ASSERT_TRUE(ready.found);
        EXPECT_EQ(ready.lines.size(), 1u) << "before readyok: " << ready.lines.front();
    }
};

// Every one of these ends by itself as a plain "go" (answered after 93 ms,
// once): pondering, each waits; after "ponderhit" it ends as the plain "go"
// would, at once when its iterations had run out.
TEST_P(PonderTest, APonderSearchAnswersOnlyAfterPonderhit) {
    struct Case {
        const char* name;
        std::string position;
        const char* go;
        int depth; // the deepest iteration; 0: not fixed
    };
    const Case cases[] = {
        {"Clock", START, "go ponder wtime 2000 btime 2000", 0},
        {"ClockWithIncrement", START, "go ponder wtime 2000 btime 2000 winc 20 binc 20", 0},
        {"PlainGo", START, "go ponder", 1},
        {"Depth", START, "go ponder depth 3", 3},
        {"Nodes", START, "go ponder nodes 1000", 0},
        {"SingleLegalMoveUnderTheClock", ONE_LEGAL_MOVE, "go ponder wtime 2000 btime 2000", 1},
        {"MateFound", MATE_IN_ONE, "go ponder mate 1", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<std::string> early = ponderQuietly(c.position, c.go, QUIET);
        const Search s = hit();
        // Well inside the 2000 ms clock: its hard bound is far nearer.
        EXPECT_LT(s.took, 100ms + LATE);
        EXPECT_TRUE(legal::isLegal(*legal::positionFromCommand(c.position), s.best)) << s.best;
        if (c.depth > 0) {
            std::vector<std::string> lines = early;
            lines.insert(lines.end(), s.lines.begin(), s.lines.end());
            EXPECT_EQ(deepest(lines), c.depth);
        }
        expectNothingMore();
    }
}

// The time plan starts at "ponderhit", from the clock of the "go ponder"
// line: a search timed from the "go" would answer at once on the hit.
TEST_P(PonderTest, TheLimitsCountFromPonderhit) {
    struct Case {
        const char* go;
        std::chrono::milliseconds atLeast;
        std::chrono::milliseconds below;
    };
    const Case cases[] = {
        {"go ponder movetime 300", 300ms, 300ms + LATE},
        // 480 ms a move (500 less the overhead); the strong search starts no
        // iteration after half of that and its hard bound is 1920 ms.
        {"go ponder wtime 20000 btime 20000 movestogo 40", 200ms, 1920ms + LATE},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.go);
        ponderQuietly(START, c.go, 1000ms);
        const Search s = hit();
        EXPECT_GE(s.took, c.atLeast);
        EXPECT_LT(s.took, c.below);
        EXPECT_TRUE(legal::isLegal(Board(), s.best)) << s.best;
    }
}

// A GUI that ponders on the wrong move stops the search and ignores its
// answer: there is exactly one, at once; a "ponderhit" after it changes
// nothing, and the next search runs as usual.
TEST_P(PonderTest, StopDuringAPonderSearchAnswersOnce) {
    ponderQuietly(START, "go ponder wtime 2000 btime 2000", 300ms);
    const auto sent = Clock::now();
    send("stop");
    const Search s = untilBestmove(2s);
    EXPECT_LT(Clock::now() - sent, LATE);
    EXPECT_TRUE(legal::isLegal(Board(), s.best)) << s.best;
    send("ponderhit");
    expectNothingMore();
    const Search next = run(START, "go depth 2");
    EXPECT_TRUE(legal::isLegal(Board(), next.best)) << next.best;
    expectNothingMore();
}

// "ponderhit" is a known command that does nothing without a ponder search:
// not before any search, not after one, and it does not end one that is not
// pondering. With "infinite" the answer still waits for "stop" after it.
TEST_P(PonderTest, PonderhitWithoutAPonderSearchChangesNothing) {
    send("ponderhit");
    expectNothingMore();
    (void)run(START, "go depth 2");
    send("ponderhit");
    expectNothingMore();
    for (const char* go : {"go infinite", "go ponder infinite"}) {
        SCOPED_TRACE(go);
        send(START);
        send(go);
        send("ponderhit");
        const auto early = engine.readUntil(isBestmove, QUIET);
        EXPECT_FALSE(early.found) << "an infinite search answers only on stop";
        send("stop");
        EXPECT_TRUE(legal::isLegal(Board(), untilBestmove(2s).best));
        expectNothingMore();
    }
}

TEST_P(PonderTest, QuitEndsAPonderSearch) {
    ponderQuietly(START, "go ponder wtime 2000 btime 2000", 300ms);
    send("quit");
    EXPECT_EQ(engine.waitForExit(2s), 0);
}

INSTANTIATE_TEST_SUITE_P(BothSearches, PonderTest, testing::Values("Simple", "Strong"),
                         [](const testing::TestParamInfo<const char*>& param) { return std::string(param.param); });

} // namespace
