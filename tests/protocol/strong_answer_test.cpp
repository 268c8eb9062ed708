// What an interface reads of the strong search's answer: the last score line
// before "bestmove" is exact and its pv starts with the move played; a bound
// line is one that can be true, and comes only once the search has run a
// while; "go mate N" finds the mate in both searches; an analysis runs as deep
// as the search can go; "Hash" is the memory of the table in use.

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <regex>
#include <string>
#include <vector>

#include "legal_moves.h"
#include "search/draw_rules.h"
#include "search_session.h"

namespace {

using namespace std::chrono_literals;
using session::Search;

using session::numberAfter;

std::string lastDepthLine(const Search& s) { return session::lastDepthLine(s.lines); }

class StrongAnswerTest : public session::SearchSession {
protected:
    void SetUp() override {
        SearchSession::SetUp();
        send("setoption name Search value Strong");
    }

    void expectExactLastLineNamingTheAnswer(const std::string& position, const Search& s) {
        ASSERT_FALSE(s.best.empty()) << "no bestmove";
        const auto board = legal::positionFromCommand(position);
        ASSERT_TRUE(board.has_value());
        EXPECT_TRUE(legal::isLegal(*board, s.best)) << s.best;
        const std::string last = lastDepthLine(s);
        EXPECT_EQ(last.find("bound"), std::string::npos) << last;
        const std::vector<std::string> pv = legal::pvOf(last);
        ASSERT_FALSE(pv.empty()) << last;
        EXPECT_EQ(pv.front(), s.best) << last;
    }

    void expectNoMoveAfterTheGameEnds(const std::string& position, const Search& s) {
        for (const std::string& line : s.lines) {
            if (!line.starts_with("info depth ")) continue;
            auto board = legal::positionFromCommand(position);
            ASSERT_TRUE(board.has_value());
            const std::vector<std::string> pv = legal::pvOf(line);
            for (std::size_t i = 0; i < pv.size(); ++i) {
                ASSERT_TRUE(legal::play(*board, pv[i])) << line;
                if (isGameDrawn(*board)) {
                    EXPECT_EQ(i + 1, pv.size()) << "the line goes on after a draw: " << line;
                    break;
                }
            }
        }
    }
};

const std::string FAIL_HIGH_CUT = "position fen 1r1qk2r/p1p1p2p/3p1p2/1NnP4/6P1/3B3P/PP1K1P2/R1B3NR w - - 1 17";
const std::string FAIL_LOW_CUT = "position fen 2kr3r/p1ppqp1p/4p1p1/8/6n1/N1P5/P2NP2P/R2QK3 w Q - 2 14";
const std::string QUEEN_AGAINST_KING = "position fen 8/8/8/3k4/8/8/8/4K1Q1 w - - 0 1";

TEST_F(StrongAnswerTest, LastLineBeforeTheAnswerIsExactAndNamesIt) {
    // Node limits around those where a stop once cut a re-search after a
    // fail high (answering the old move under the new move's bound line) and
    // after a fail low (ending on the bound line); short move times on
    // openings, where such a stop is common.
    struct Case {
        const std::string& position;
        std::vector<std::string> goLines;
    };
    std::vector<std::string> aroundFailHigh, aroundFailLow;
    for (int n = 13000; n <= 16000; n += 250) aroundFailHigh.push_back("go nodes " + std::to_string(n));
    for (int n = 37000; n <= 43000; n += 500) aroundFailLow.push_back("go nodes " + std::to_string(n));
    const std::string openings[] = {
        "position fen rnbqkb1r/5ppp/pppppn2/8/2P5/1P1PPN2/P2N1PPP/R1BQKB1R w KQkq - 0 7",
        "position fen r1bqkbnr/pp1ppppp/2n5/2p5/4P3/5N2/PPPP1PPP/RNBQKB1R w KQkq - 2 3",
        "position startpos moves e2e4 e7e5 g1f3 b8c6 f1b5 a7a6 b5a4 g8f6",
    };
    const Case cases[] = {
        {FAIL_HIGH_CUT, aroundFailHigh},
        {FAIL_LOW_CUT, aroundFailLow},
        {openings[0], {"go movetime 60", "go movetime 90", "go movetime 130"}},
        {openings[1], {"go movetime 60", "go movetime 90", "go movetime 130"}},
        {openings[2], {"go movetime 60", "go movetime 90", "go movetime 130"}},
    };
    for (const Case& c : cases) {
        for (const std::string& goLine : c.goLines) {
            SCOPED_TRACE(c.position + " / " + goLine);
            send("ucinewgame");
            expectExactLastLineNamingTheAnswer(c.position, run(c.position, goLine));
        }
    }
}

TEST_F(StrongAnswerTest, BoundLinesComeAfterTheFirstSecondAndCanBeTrue) {
    for (const std::string& position : {QUEEN_AGAINST_KING, FAIL_HIGH_CUT}) {
        SCOPED_TRACE(position);
        send("ucinewgame");
        const Search s = run(position, "go movetime 1500");
        for (const std::string& line : s.lines) {
            if (!line.starts_with("info depth ")) continue;
            // No evaluation comes near this: a larger centipawn score is a
            // window widened past every score on the way to a mate.
            const std::int64_t cp = numberAfter(line, "cp");
            if (cp != -1) {
                EXPECT_LT(std::llabs(cp), 20000) << line;
            }
            if (line.find("bound") != std::string::npos) {
                EXPECT_GE(numberAfter(line, "time"), 1000) << line;
            }
        }
        expectExactLastLineNamingTheAnswer(position, s);
    }
}

TEST_F(StrongAnswerTest, AnAnalysisGoesDeeperThanFortyIterations) {
    // Mate in one: every iteration is cheap, so the depth bound is soon met.
    send("position fen k7/8/1K6/8/8/8/7Q/8 w - - 0 1");
    send("go infinite");
    const auto deep = engine.readUntil(
        [](const std::string& line) { return line.starts_with("info depth ") && numberAfter(line, "depth") > 40; },
        session::SEARCH_DEADLINE);
    EXPECT_TRUE(deep.found) << (deep.lines.empty() ? "" : deep.lines.back());
    send("stop");
    const Search s = untilBestmove();
    EXPECT_EQ(s.best, "h2h8");
}

// Mates from the searches' own games, and the two the clients saw missed.
const char* const MATE_IN_THREE_STRONG = "position fen r1b1kb1r/pppp1ppp/5q2/4n3/3KP3/2N3PN/PPP4P/R1BQ1B1R b kq - 0 1";
const char* const MATE_IN_TWO_PLAIN = "position fen 5q2/8/8/8/6p1/7k/8/6K1 b - - 3 78";

TEST_F(StrongAnswerTest, MateSearchEndsOnAMateItWasAskedFor) {
    struct Case {
        const char* search;
        const char* position;
        int moves;
    };
    const Case cases[] = {
        {"Strong", MATE_IN_THREE_STRONG, 3},
        {"Strong", MATE_IN_TWO_PLAIN, 2},
        {"Strong", "position fen 8/8/3Q3K/k5P1/4R3/8/8/8 w - - 3 95", 2},
        {"Strong", "position fen 5Q2/8/1k5K/6P1/4R3/8/8/8 w - - 1 94", 3},
        {"Strong", "position fen 8/8/8/2q5/4n3/3K2k1/8/8 b - - 7 65", 3},
        {"Simple", MATE_IN_TWO_PLAIN, 2},
        {"Simple", "position fen 5Q2/8/1k5K/6P1/4R3/8/8/8 w - - 1 94", 3},
        {"Simple", "position fen 8/8/8/2q5/8/6k1/3K1n2/8 b - - 9 66", 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.search) + " / " + c.position);
        send(std::string("setoption name Search value ") + c.search);
        send("ucinewgame");
        const Search s = run(c.position, "go mate " + std::to_string(c.moves));
        const std::string last = lastDepthLine(s);
        const std::int64_t mate = numberAfter(last, "mate");
        EXPECT_GE(mate, 1) << last;
        EXPECT_LE(mate, c.moves) << last;
        const std::vector<std::string> pv = legal::pvOf(last);
        ASSERT_FALSE(pv.empty()) << last;
        EXPECT_EQ(pv.front(), s.best) << last;
    }
}

TEST_F(StrongAnswerTest, MateSearchWithoutAMateEnds) {
    for (const char* search : {"Strong", "Simple"}) {
        SCOPED_TRACE(search);
        send(std::string("setoption name Search value ") + search);
        const Search s = run("position startpos", "go mate 1");
        ASSERT_FALSE(s.best.empty()) << "no bestmove";
        EXPECT_EQ(numberAfter(lastDepthLine(s), "mate"), -1) << lastDepthLine(s);
    }
}

// The process's virtual size in kilobytes, from the system.
std::int64_t virtualKilobytes(pid_t pid) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line))
        if (line.starts_with("VmSize:")) return std::atoll(line.c_str() + 7);
    return -1;
}

TEST_F(StrongAnswerTest, HashIsTheMemoryOfTheTableInUse) {
    // Helper threads have stacks of their own, which would count here.
    send("setoption name Threads value 1");
    send("isready");
    ASSERT_TRUE(engine.readUntil("readyok").found);
    const std::int64_t before = virtualKilobytes(engine.pid());
    ASSERT_GT(before, 0) << "no /proc status";
    // The plain table of 64 MB gives way to a strong one of 256 MB: 2^23
    // entries of 24 bytes, 196,608 kB. Both at once would add the plain
    // table's 327,680 kB of the same size on top.
    send("setoption name Hash value 256");
    run("position startpos", "go depth 8");
    send("setoption name Clear Hash");
    run("position startpos", "go depth 6");
    send("isready");
    ASSERT_TRUE(engine.readUntil("readyok").found);
    const std::int64_t grown = virtualKilobytes(engine.pid()) - before;
    EXPECT_LT(grown, 196608 + 65536) << "kB more than with the plain 64 MB table";
    // Back to the plain search: its table has the megabytes again.
    send("setoption name Search value Simple");
    const Search plain = run("position startpos", "go depth 4");
    EXPECT_FALSE(plain.best.empty());
    send("isready");
    ASSERT_TRUE(engine.readUntil("readyok").found);
    EXPECT_GT(virtualKilobytes(engine.pid()) - before, 327680 - 81920 - 65536);
    EXPECT_LT(virtualKilobytes(engine.pid()) - before, 327680 + 65536);
}

} // namespace

namespace {

// The strong answer names a move to ponder on when it has one: a legal reply
// to the answer; the plain answer names none.
TEST_F(StrongAnswerTest, TheAnswerNamesALegalMoveToPonderOn) {
    struct Case {
        const char* search;
        const char* position;
        const char* go;
        bool ponder;
    };
    const Case cases[] = {
        {"Strong", "position startpos", "go depth 8", true},
        {"Strong", "position fen r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1", "go nodes 20000",
         true},
        // Mate in one: nothing to reply.
        {"Strong", "position fen k7/8/1K6/8/8/8/7Q/8 w - - 0 1", "go depth 4", false},
        {"Simple", "position startpos", "go depth 4", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.search) + " / " + c.position + " / " + c.go);
        send(std::string("setoption name Search value ") + c.search);
        const Search s = run(c.position, c.go);
        ASSERT_FALSE(s.lines.empty());
        const std::vector<std::string> words = legal::words(s.lines.back());
        if (!c.ponder) {
            EXPECT_EQ(words.size(), 2u) << s.lines.back();
            continue;
        }
        ASSERT_EQ(words.size(), 4u) << s.lines.back();
        EXPECT_EQ(words[2], "ponder");
        auto board = legal::positionFromCommand(c.position);
        ASSERT_TRUE(board.has_value());
        ASSERT_TRUE(legal::play(*board, words[1]));
        EXPECT_TRUE(legal::isLegal(*board, words[3])) << s.lines.back();
    }
}

// No line goes past a move that ends the game by a third occurrence: the
// side that is worse takes the repetition the game offers it.
TEST_F(StrongAnswerTest, NoLineGoesPastAThirdOccurrence) {
    // The second: a game in which the line once went on after a
    // repetition that the game had made a draw.
    const std::string positions[] = {
        "position startpos moves g1f3 g8f6 f3g1 f6g8 g1f3 g8f6 f3g1",
        "position fen rn1qkb1r/ppp1pp2/5npp/3p1b2/2PP4/1P3NP1/P3PP1P/RNBQKB1R w KQkq - 0 7 moves f1g2 f8g7 c4d5 f6d5 "
        "c1b2 c7c5 d1d2 e8g8 f3h4 f5e6 e2e4 d5b4 a2a3 b8c6 a3b4 c6d4 b2d4 d8d4 d2d4 g7d4 a1a5 c5b4 h4f3 f8d8 f3d4 "
        "d8d4 e4e5 e6b3 g2b7 a8d8 f2f4 d4d7 b7e4 d7d4 e4g2 d4c4 e1g1 c4c7 g2e4 b3e6 g1f2 b4b3 f1e1 d8b8 b1d2 b3b2 "
        "e1b1 g8g7 f2e3 b8b4 a5a6 g7h7 e3f2 h7g7 f2e3 g7h7 e3f2 h6h5 f2f3 h7g7 h2h4 g7h7 f3f2 h7g7 f2f3 e6g4",
        // The position after f2-f4 comes back with no pawn able to take en
        // passant: b3c2 makes its third occurrence, though its key was the
        // double step's.
        "position fen r7/5p2/1k2n1p1/1p2P2p/1P1p1P1P/6P1/1BK5/2R5 b - f3 0 50 moves a8a4 c2b3 a4a8 b3c2 a8a4",
    };
    for (const std::string& position : positions) {
        for (const char* go : {"go depth 6", "go depth 10", "go movetime 300"}) {
            SCOPED_TRACE(position + " / " + go);
            send("ucinewgame");
            expectNoMoveAfterTheGameEnds(position, run(position, go));
        }
    }
}

} // namespace
