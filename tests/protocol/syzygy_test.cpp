// The Syzygy options through the real binary: the line that says what was
// loaded, one line for each folder or file that could not be used and play
// going on after it, the strong search's answer keeping the tables' result
// with the score showing it, "tbhits" in its lines, and the plain search
// as it was.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "legal_moves.h"
#include "search_session.h"

namespace {

namespace fs = std::filesystem;

const std::string TABLES = QUORVEL_TEST_SYZYGY;
const std::string LOADED = "info string SyzygyPath: 3 tables, up to 3 pieces";

class SyzygyTest : public session::SearchSession {
protected:
    void SetUp() override {
        SearchSession::SetUp();
        send("setoption name Search value Strong");
        const std::vector<std::string> lines = reply("setoption name SyzygyPath value " + TABLES);
        if (lines == std::vector<std::string>{"info string SyzygyPath: this build reads no tables"})
            GTEST_SKIP() << "built without libfathom";
        ASSERT_EQ(lines, std::vector<std::string>{LOADED});
    }
    void TearDown() override {
        std::error_code ignored;
        if (!scratch.empty()) fs::remove_all(scratch, ignored);
    }
    fs::path scratch;
};

// The score of the last iteration line: 1 a win for the side to move
// (a table win or a mate), 0 a draw, -1 a loss, 9 anything else.
int verdictOf(const session::Search& s) {
    const std::string line = session::lastDepthLine(s.lines);
    if (line.find(" score mate ") != std::string::npos) return session::numberAfter(line, "mate") > 0 ? 1 : -1;
    const std::int64_t cp = session::numberAfter(line, "cp");
    return cp > 100000 ? 1 : cp < -100000 ? -1 : cp == 0 ? 0 : 9;
}

// A legal answer, and the last score line shows it first.
void expectLegalShownAnswer(const std::string& position, const session::Search& s) {
    const auto board = legal::positionFromCommand(position);
    ASSERT_TRUE(board.has_value()) << position;
    EXPECT_TRUE(legal::isLegal(*board, s.best)) << s.best;
    const std::vector<std::string> pv = legal::pvOf(session::lastDepthLine(s.lines));
    ASSERT_FALSE(pv.empty()) << "no score line before the answer";
    EXPECT_EQ(pv.front(), s.best);
}

TEST_F(SyzygyTest, TheAnswerKeepsTheTablesResultAndTheScoreShowsIt) {
    struct Case {
        const char* position;
        const char* go;
        std::vector<std::string> answers; // empty: any legal move
        int verdict;
    };
    // Only Ke3 and Kd3 keep these pawn endings won; the king and rook win
    // from the first line on, but not with the fifty-move count at 90; the
    // side with the bare king loses.
    const Case cases[] = {
        {"position fen 8/8/8/4k3/8/8/4PK2/8 w - - 0 1", "go depth 3", {"f2e3"}, 1},
        {"position fen 8/8/8/3k4/8/8/3PK3/8 w - - 0 1", "go depth 3", {"e2d3"}, 1},
        {"position fen 8/8/8/8/4k3/8/4P3/4K3 w - - 0 1", "go depth 6", {}, 0},
        {"position fen 8/8/8/4k3/8/2K5/8/7R w - - 0 1", "go depth 1", {}, 1},
        {"position fen 8/8/8/4k3/8/2K5/8/7R w - - 90 80", "go depth 4", {}, 0},
        {"position fen 8/8/8/4k3/8/2K5/8/7R b - - 0 1", "go depth 4", {}, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.position);
        const session::Search s = run(c.position, c.go);
        expectLegalShownAnswer(c.position, s);
        if (!c.answers.empty()) {
            EXPECT_EQ(std::vector<std::string>{s.best}, c.answers);
        }
        EXPECT_EQ(verdictOf(s), c.verdict) << session::lastDepthLine(s.lines);
        EXPECT_GT(session::numberAfter(session::lastDepthLine(s.lines), "tbhits"), 0);
    }
    // With the rule off the rook's late win is a win.
    send("setoption name Syzygy50MoveRule value false");
    EXPECT_EQ(verdictOf(run("position fen 8/8/8/4k3/8/2K5/8/7R w - - 90 80", "go depth 4")), 1);
}

TEST_F(SyzygyTest, AMissingFolderAndACutFileGetALineEachAndPlayGoesOn) {
    std::string pattern = (fs::temp_directory_path() / "quorvel-syzygy-test-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    scratch = pattern;
    fs::copy_file(fs::path(TABLES) / "KQvK.rtbw", scratch / "KQvK.rtbw");
    fs::copy_file(fs::path(TABLES) / "KQvK.rtbz", scratch / "KQvK.rtbz");
    std::ifstream in(fs::path(TABLES) / "KRvK.rtbz", std::ios::binary);
    const std::vector<char> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    std::ofstream(scratch / "KRvK.rtbz", std::ios::binary).write(bytes.data(), 1024);
    const std::string missing = (scratch / "absent").string();

    EXPECT_EQ(reply("setoption name SyzygyPath value " + missing + ":" + scratch.string()),
              (std::vector<std::string>{"info string SyzygyPath: no folder " + missing,
                                        "info string SyzygyPath: " + (scratch / "KRvK.rtbz").string() +
                                            " truncated; not used",
                                        "info string SyzygyPath: 1 tables, up to 3 pieces"}));
    for (const char* position : {"position fen 8/8/8/4k3/8/2K5/8/7R w - - 0 1", "position startpos moves e2e4"}) {
        const session::Search s = run(position, "go depth 4");
        expectLegalShownAnswer(position, s);
    }
    // "<empty>" unloads: no probes, no tbhits.
    EXPECT_TRUE(reply("setoption name SyzygyPath value <empty>").empty());
    const session::Search s = run("position fen 8/8/8/4k3/8/2K5/8/1Q6 w - - 0 1", "go depth 3");
    EXPECT_EQ(session::numberAfter(session::lastDepthLine(s.lines), "tbhits"), -1);
}

// The plain search neither probes nor shows tbhits: its lines are those of
// an engine without tables, but for the clock.
TEST_F(SyzygyTest, ThePlainSearchIsAsItWas) {
    send("setoption name Search value Simple");
    const auto withoutClock = [](std::vector<std::string> lines) {
        for (std::string& line : lines) {
            for (const char* word : {" time ", " nps "}) {
                const std::size_t at = line.find(word);
                if (at == std::string::npos) continue;
                const std::size_t end = line.find(' ', at + std::string(word).size());
                line.erase(at, end == std::string::npos ? std::string::npos : end - at);
            }
        }
        return lines;
    };
    const char* position = "position fen 8/8/8/4k3/8/8/4PK2/8 w - - 0 1";
    const session::Search with = run(position, "go depth 6");
    EXPECT_TRUE(reply("setoption name SyzygyPath value <empty>").empty());
    send("ucinewgame");
    const session::Search without = run(position, "go depth 6");
    EXPECT_EQ(withoutClock(with.lines), withoutClock(without.lines));
    for (const std::string& line : with.lines) EXPECT_EQ(line.find("tbhits"), std::string::npos) << line;
}

} // namespace
