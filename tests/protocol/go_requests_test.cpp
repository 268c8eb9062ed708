// Requests as clients send them and mean them: "go nodes", "go mate",
// "searchmoves", a depth after another keyword, "infinite" anywhere, very
// short clocks, and the rules at the edges of a game (a mate on the
// hundredth half-move, a repetition of a FEN without counters, an illegal
// move in the list, a single legal move outside the clock).

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

#include "legal_moves.h"
#include "search_session.h"

namespace {

using namespace std::chrono_literals;
using session::depthLines;
using session::isBestmove;
using session::iterationsOf;
using session::Search;

const std::string ITALIAN = "position fen r1bqkbnr/pppp1ppp/2n5/4p3/4P3/5N2/PPPP1PPP/RNBQKB1R w KQkq - 2 3";
const std::string MATE_IN_TWO = "position fen k7/8/2K5/8/8/8/8/7R w - - 0 1";
const std::string MATE_IN_THREE = "position fen 1k6/8/3K4/8/8/8/8/7R w - - 0 1";
// The first moves generated lose material: the queen for a defended pawn,
// a knight for a pawn.
const std::string QUEEN_AND_PAWNS = "position fen 4k3/8/2p5/3p4/8/8/8/3QK3 w - - 0 1";
const std::string KIWIPETE = "position fen r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1";

class GoRequestTest : public session::SearchSession {
protected:
    Board positionOf(const std::string& line) {
        const auto board = legal::positionFromCommand(line);
        EXPECT_TRUE(board.has_value()) << line;
        return board.value_or(Board());
    }

    std::string lastScore(const Search& s) {
        const auto found = iterationsOf(s.lines);
        return found.empty() ? "" : found.back().score;
    }
};

// With 40 ms on the clock the engine used to play the first move it
// generated, here the queen for a defended pawn.
TEST_F(GoRequestTest, AShortClockStillSearchesTheMove) {
    const std::string position = "position fen 4k3/8/2p5/3p4/8/8/8/3QK3 w - - 0 1";
    for (const char* go : {"go wtime 40 btime 40 winc 2000 binc 2000", "go wtime 40 btime 40", "go wtime 1 btime 1"}) {
        SCOPED_TRACE(go);
        const Search s = run(position, go);
        EXPECT_EQ(depthLines(s.lines), 1);
        EXPECT_NE(s.best, "d1d5");
        EXPECT_TRUE(legal::isLegal(positionOf(position), s.best)) << s.best;
    }
}

TEST_F(GoRequestTest, NodesEndTheSearchNearTheirCount) {
    for (const std::uint64_t limit : {10000u, 50000u}) {
        SCOPED_TRACE(limit);
        const Search s = run("position startpos", "go nodes " + std::to_string(limit));
        const auto found = iterationsOf(s.lines);
        ASSERT_FALSE(found.empty());
        EXPECT_GE(found.back().depth, 3) << "more than a depth-1 search";
        // The nodes that notice the stop still count themselves.
        EXPECT_LE(found.back().nodes, limit + 100) << "hardly past the count";
        EXPECT_GE(found.back().nodes, limit / 10);
        EXPECT_TRUE(legal::isLegal(Board(), s.best));
    }
}

// A node limit used to end the first iteration and play a half-searched
// move (the first generated), without a score line. It never ends the first
// iteration now; a limit below 1 means that iteration alone.
TEST_F(GoRequestTest, ANodeLimitNeverEndsTheFirstIteration) {
    struct Case {
        const std::string& position;
        const char* go;
        const char* unsearched; // the first move generated, which loses material
        int iterations;         // 0: any number
    };
    const Case cases[] = {
        {QUEEN_AND_PAWNS, "go nodes 1", "d1d5", 1},     {QUEEN_AND_PAWNS, "go nodes 3", "d1d5", 1},
        {QUEEN_AND_PAWNS, "go nodes 5", "d1d5", 1},     {KIWIPETE, "go nodes 0", "e5g6", 1},
        {KIWIPETE, "go nodes -7", "e5g6", 1},           {KIWIPETE, "go nodes 1000", "e5g6", 1},
        {KIWIPETE, "go nodes 10000", "e5g6", 1},        {KIWIPETE, "go nodes 10000 depth 3", "e5g6", 1},
        {KIWIPETE, "go nodes 500000", "e5g6", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.position + " / " + c.go);
        const Search s = run(c.position, c.go);
        EXPECT_NE(s.best, c.unsearched);
        if (c.iterations > 0) {
            EXPECT_EQ(depthLines(s.lines), c.iterations);
        }
        session::expectScoredLegalAnswer(c.position, s);
    }
}

TEST_F(GoRequestTest, MateSearchStopsAtTheMateItWasAskedFor) {
    struct Case {
        const std::string& position;
        const char* go;
        const char* score;
        const char* best;
        int iterations;
    };
    const Case cases[] = {
        // A mate in N first shows at iteration 2N.
        {MATE_IN_TWO, "go mate 2", "mate 2", "c6b6", 4},
        {MATE_IN_THREE, "go mate 3", "mate 3", "d6c6", 6},
        // A longer mate than asked for does not end the search: it goes on
        // to the iteration where a mate in two would have shown.
        {MATE_IN_THREE, "go mate 2", "mate 3", "d6c6", 6},
        // A shorter one ends the search as soon as it shows.
        {MATE_IN_TWO, "go mate 5", "mate 2", "c6b6", 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.position + " / " + c.go);
        const Search s = run(c.position, c.go);
        EXPECT_EQ(depthLines(s.lines), c.iterations);
        if (c.score) {
            EXPECT_EQ(lastScore(s), c.score);
            EXPECT_EQ(s.best, c.best);
        } else {
            EXPECT_TRUE(lastScore(s).starts_with("cp ")) << lastScore(s);
        }
    }
}

TEST_F(GoRequestTest, SearchMovesLimitsTheRootToTheLegalMovesListed) {
    struct Case {
        const char* go;
        std::vector<std::string> allowed; // empty: any legal move
    };
    const Case cases[] = {
        {"go depth 4 searchmoves a2a3 h2h3", {"a2a3", "h2h3"}},
        {"go searchmoves a2a3 h2h3 depth 4", {"a2a3", "h2h3"}},
        // The illegal and the absent are dropped.
        {"go depth 3 searchmoves e1e3 b1c3 e8e7 f3f3", {"b1c3"}},
        {"go depth 3 searchmoves d1d5", {}},
        {"go depth 3 searchmoves", {}},
        {"go movetime 200 searchmoves g2g3", {"g2g3"}},
    };
    const Board board = positionOf(ITALIAN);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.go);
        const Search s = run(ITALIAN, c.go);
        ASSERT_TRUE(legal::isLegal(board, s.best)) << s.best;
        if (c.allowed.empty()) continue;
        EXPECT_NE(std::find(c.allowed.begin(), c.allowed.end(), s.best), c.allowed.end()) << s.best;
        for (const auto& it : iterationsOf(s.lines)) {
            ASSERT_FALSE(it.pv.empty());
            EXPECT_NE(std::find(c.allowed.begin(), c.allowed.end(), it.pv.front()), c.allowed.end()) << it.pv.front();
        }
    }
}

// A depth anywhere in the line replaces the default depth of the mode, and
// other limits still end the search first when they are reached first.
TEST_F(GoRequestTest, ADepthAfterAnyKeywordIsTheDepthSearched) {
    struct Case {
        const char* go;
        int iterations;
    };
    const Case cases[] = {
        {"go nodes 100000000 depth 4", 4}, {"go mate 2 depth 4", 4}, {"go searchmoves e2e4 depth 7", 7},
        {"go movestogo 5 depth 6", 6},     {"go depth 3 searchmoves e2e4 d2d4", 3},
        // 2^32 + 1 nodes: cut to 32 bits it would be a limit of 1.
        {"go nodes 4294967297 depth 3", 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.go);
        const Search s = run("position startpos", c.go);
        EXPECT_EQ(depthLines(s.lines), c.iterations);
    }
    // The node count is reached before depth 6 is.
    const Search s = run("position startpos", "go nodes 5000 depth 6");
    EXPECT_LT(depthLines(s.lines), 6);
}

TEST_F(GoRequestTest, InfiniteAnywhereInTheLineWaitsForStop) {
    for (const char* go : {"go depth 2 infinite", "go searchmoves e2e4 infinite", "go nodes 2000 infinite"}) {
        SCOPED_TRACE(go);
        send("position startpos");
        send(go);
        const auto early = engine.readUntil(isBestmove, 1s);
        EXPECT_FALSE(early.found) << "the answer waits for stop";
        send("stop");
        EXPECT_TRUE(legal::isLegal(Board(), untilBestmove().best));
    }
}

// FIDE: a move that mates ends the game, even on the hundredth half-move
// without capture or pawn move. Any other move there is a draw.
TEST_F(GoRequestTest, CheckmateBeatsTheFiftyMoveRule) {
    const Search s = run("position fen 7k/8/6K1/8/8/8/8/R7 w - - 99 80", "go depth 3");
    EXPECT_EQ(s.best, "a1a8");
    EXPECT_EQ(lastScore(s), "mate 1");
}

// The FEN's own position is the first of the game: with or without its move
// counters, Black, a queen down, takes the repetition.
TEST_F(GoRequestTest, AFenWithoutCountersCountsForTheRepetition) {
    const std::string moves = " moves e1d1 e8d8 d1e1 d8e8 e1d1 e8d8 d1e1";
    for (const char* counters : {"", " 0 1"}) {
        SCOPED_TRACE(counters[0] ? "with counters" : "without counters");
        const Search s = run(std::string("position fen 4k3/8/8/8/8/8/8/Q3K3 w - -") + counters + moves, "go depth 3");
        EXPECT_EQ(s.best, "d8e8");
        EXPECT_EQ(lastScore(s), "cp 0");
    }
}

TEST_F(GoRequestTest, AnIllegalMoveEndsTheListAndIsNamed) {
    struct Case {
        const char* position;
        const char* refused;
        const char* played; // the position the engine then plays from
    };
    const Case cases[] = {
        // a7a6 leaves Black's king in check from h5.
        {"position startpos moves e2e4 f7f6 d1h5 a7a6 a2a3", "a7a6", "position startpos moves e2e4 f7f6 d1h5"},
        {"position startpos moves e2e4 e7e5 e1g1 b8c6", "e1g1", "position startpos moves e2e4 e7e5"},
        {"position fen r3k2r/8/8/8/8/8/5r2/R3K2R w KQkq - 0 1 moves a1b1 f2f1 e1g1", "e1g1",
         "position fen r3k2r/8/8/8/8/8/5r2/R3K2R w KQkq - 0 1 moves a1b1 f2f1"},
        {"position startpos moves e2e4 e7e5 g1f3 nonsense", "nonsense", "position startpos moves e2e4 e7e5 g1f3"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.position);
        const auto lines = reply(c.position);
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_TRUE(lines[0].starts_with(std::string("info string move refused: ") + c.refused + " ")) << lines[0];
        const Search s = go("go depth 3");
        EXPECT_TRUE(legal::isLegal(positionOf(c.played), s.best)) << s.best;
    }
    EXPECT_TRUE(reply("position startpos moves e2e4 e7e5 g1f3").empty()) << "legal moves are taken silently";
}

// Only under the clock does a single legal move end the search after one
// iteration; otherwise the score it prints must be the true one.
TEST_F(GoRequestTest, OneLegalMoveIsSearchedToTheDepthAskedFor) {
    const std::string position = "position fen k7/8/1K6/8/8/8/8/6R1 b - - 0 1";
    const Search deep = run(position, "go depth 6");
    EXPECT_EQ(depthLines(deep.lines), 6);
    EXPECT_EQ(lastScore(deep), "mate -1");
    EXPECT_EQ(deep.best, "a8b8");
    const Search clock = run(position, "go wtime 60000 btime 60000");
    EXPECT_EQ(depthLines(clock.lines), 1);
    EXPECT_EQ(clock.best, "a8b8");
}

} // namespace
