// Inputs that once broke the engine binary: positions with a king to take,
// promotion letters on the wrong piece, FENs it cannot play from, Hash values
// outside the advertised range, and the memory and time a table costs.

#include <gtest/gtest.h>

#include <chrono>
#include <iostream>
#include <cstdlib>
#include <dirent.h>
#include <fstream>
#include <optional>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include <unistd.h>

#include "engine_process.h"
#include "legal_moves.h"

namespace {

using namespace std::chrono_literals;

// Sanitizer builds run the same checks with more memory and time: the memory
// bounds then hold only relative to start-up, and the deadlines are wider.
// QUORVEL_SANITIZED=1 says so for a sanitizer binary driven by plain tests.
bool sanitizerBuild() {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    return true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer) || __has_feature(memory_sanitizer)
    return true;
#endif
#endif
    const char* flag = std::getenv("QUORVEL_SANITIZED");
    return flag && std::string(flag) == "1";
}

const EngineProcess::Timeout SEARCH_DEADLINE = 60s;

bool isBestmove(const std::string& line) { return line.starts_with("bestmove "); }

// The engine is this process's only child: found through /proc, so that the
// process driver needs no accessor for it.
std::optional<pid_t> enginePid() {
    DIR* proc = opendir("/proc");
    if (!proc) return std::nullopt;
    std::optional<pid_t> found;
    while (dirent* entry = readdir(proc)) {
        const std::string name = entry->d_name;
        if (name.find_first_not_of("0123456789") != std::string::npos) continue;
        std::ifstream stat("/proc/" + name + "/stat");
        std::string line;
        if (!std::getline(stat, line)) continue;
        // pid (comm) state ppid ...: the command may hold blanks, so read after ')'.
        std::istringstream rest(line.substr(line.rfind(')') + 1));
        std::string state;
        pid_t parent = 0;
        rest >> state >> parent;
        if (parent == getpid()) found = static_cast<pid_t>(std::stol(name));
    }
    closedir(proc);
    return found;
}

// A field of /proc/PID/status in kilobytes ("VmRSS", "VmSize").
long statusKb(pid_t pid, const std::string& field) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line))
        if (line.starts_with(field + ":")) return std::stol(line.substr(field.size() + 1));
    return -1;
}

class HardeningTest : public testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(engine.readLine().has_value()) << "no banner"; }

    // Everything the engine writes in reply to the lines, up to "readyok".
    std::vector<std::string> reply(const std::vector<std::string>& lines,
                                   EngineProcess::Timeout deadline = SEARCH_DEADLINE) {
        for (const std::string& line : lines) EXPECT_TRUE(engine.send(line)) << line;
        EXPECT_TRUE(engine.send("isready"));
        auto read = engine.readUntil([](const std::string& l) { return l == "readyok"; }, deadline);
        EXPECT_TRUE(read.found) << "no readyok";
        if (read.found) read.lines.pop_back();
        return read.lines;
    }

    // The search's lines, up to and including "bestmove".
    std::vector<std::string> search(const std::string& go) {
        EXPECT_TRUE(engine.send(go));
        auto read = engine.readUntil(isBestmove, SEARCH_DEADLINE);
        EXPECT_TRUE(read.found) << "no bestmove after " << go;
        return read.lines;
    }

    std::string bestmove(const std::string& go) {
        const auto lines = search(go);
        return lines.empty() ? "" : legal::words(lines.back()).at(1);
    }

    pid_t pid() {
        const auto found = enginePid();
        EXPECT_TRUE(found.has_value()) << "engine process not found";
        return found.value_or(0);
    }

    EngineProcess engine;
};

struct RefusedFen {
    const char* fen;
    const char* fault;
};

std::ostream& operator<<(std::ostream& out, const RefusedFen& c) { return out << c.fen; }

class RefusedFenTest : public HardeningTest, public testing::WithParamInterface<RefusedFen> {};

// One line names the fault; the position (set before) and the line's moves
// are left alone, so the next search answers for the position before.
TEST_P(RefusedFenTest, NamesTheFaultAndKeepsThePosition) {
    EXPECT_TRUE(reply({"position startpos moves e2e4"}).empty());
    for (const std::string tail : {"", " moves e1e2"}) {
        SCOPED_TRACE(tail);
        const auto lines = reply({std::string("position fen ") + GetParam().fen + tail});
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_EQ(lines[0], std::string("info string FEN refused: ") + GetParam().fault);
    }
    const auto board = legal::positionFromCommand("position startpos moves e2e4");
    ASSERT_TRUE(board.has_value());
    EXPECT_TRUE(legal::isLegal(*board, bestmove("go depth 2")));
}

INSTANTIATE_TEST_SUITE_P(
    Hardening, RefusedFenTest,
    testing::Values(RefusedFen{"4k3/8/8/8/8/8/8/8 w - - 0 1", "White has no king"},
                    RefusedFen{"8/8/8/8/8/8/8/4K3 b - - 0 1", "Black has no king"},
                    RefusedFen{"garbage", "White has no king"},
                    RefusedFen{"4k3/8/8/8/8/8/8/3KK3 w - - 0 1", "White has more than one king"},
                    RefusedFen{"kk6/8/8/8/8/8/8/4K3 b - - 0 1", "Black has more than one king"},
                    // The two positions in which the king used to be taken.
                    RefusedFen{"r3k2r/p7/3p1N2/8/8/8/8/6K1 w kq - 0 1", "Black is in check with White to move"},
                    RefusedFen{"4k2r/8/8/1B6/8/8/8/4K3 w k - 0 1", "Black is in check with White to move"},
                    RefusedFen{"4k3/8/8/8/8/8/8/r3K3 b - - 0 1", "White is in check with Black to move"}));

TEST_F(HardeningTest, PlayableFensAreTakenSilently) {
    // In check with the checked side to move is an ordinary position.
    const std::string fen = "4k3/8/8/8/8/8/8/r3K3 w - - 0 1";
    EXPECT_TRUE(reply({"position fen " + fen, "position fen 4k3/8/8/8/8/8/8/4K3 w - - 0 1", "position fen " + fen})
                    .empty());
    EXPECT_TRUE(legal::isLegal(*legal::positionFromCommand("position fen " + fen), bestmove("go depth 3")));
}

// A move list that would take a king, or leave the mover's own king to be
// taken, ends at that move and says so; the search then plays from the
// position the legal moves reached.
TEST_F(HardeningTest, NoKingIsTakenFromTheMoveList) {
    struct Case {
        const char* position; // as the engine is sent it
        const char* played;   // the moves it keeps
        const char* refused;
    };
    const Case cases[] = {
        {"e2e4 e7e5 d1h5 b8c6 h5e8", "e2e4 e7e5 d1h5 b8c6", "h5e8"},
        // The bishop on g4 checks the king on e2, and b1c3 does nothing about it.
        {"e2e4 d7d5 e1e2 c8g4 b1c3 g4e2 a7a6", "e2e4 d7d5 e1e2 c8g4", "b1c3"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.position);
        const auto lines = reply({std::string("position startpos moves ") + c.position});
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_TRUE(lines[0].starts_with(std::string("info string move refused: ") + c.refused + " ")) << lines[0];
        const auto board = legal::positionFromCommand(std::string("position startpos moves ") + c.played);
        ASSERT_TRUE(board.has_value());
        EXPECT_TRUE(legal::isLegal(*board, bestmove("go depth 3")));
    }
    EXPECT_TRUE(reply({}).empty()) << "the engine goes on";
}

// With the letter applied, White would have a second queen (and the score of
// it) or a queen and no king.
TEST_F(HardeningTest, PromotionLetterOnlyPromotesAPawnOnItsLastRank) {
    const std::regex scoreLine("info depth [0-9]+ score cp (-?[0-9]+) .*");
    EXPECT_TRUE(reply({"position startpos moves g1f3q"}).empty());
    std::smatch m;
    std::optional<int> score;
    for (const std::string& line : search("go depth 3"))
        if (std::regex_match(line, m, scoreLine)) score = std::stoi(m[1]);
    ASSERT_TRUE(score.has_value());
    EXPECT_GT(*score, -300) << "Black, to move, sees no extra queen";

    EXPECT_TRUE(reply({"position startpos moves e2e4 e7e5 e1e2q e8e7"}).empty());
    const auto board = legal::positionFromCommand("position startpos moves e2e4 e7e5 e1e2 e8e7");
    ASSERT_TRUE(board.has_value());
    EXPECT_TRUE(legal::isLegal(*board, bestmove("go depth 3")));
}

// VmSize counts the table's pages whether or not they were touched: its growth
// is the size of the table the engine made.
TEST_F(HardeningTest, HashValuesAreClampedToTheAdvertisedRange) {
    const pid_t engine_ = pid();
    EXPECT_TRUE(reply({"setoption name Hash value 1"}).empty());
    // After a first search, whose thread's stack and allocation arena the
    // process keeps for the next one.
    EXPECT_TRUE(legal::isLegal(Board(), bestmove("go depth 1")));
    const long atOne = statusKb(engine_, "VmSize");
    for (const char* value : {"0", "-5", "-99999999999", "abc", ""}) {
        EXPECT_TRUE(reply({std::string("setoption name Hash value ") + value}).empty()) << value;
        EXPECT_LE(std::labs(statusKb(engine_, "VmSize") - atOne), 512) << "Hash " << value << " makes a 1 MB table";
    }
    EXPECT_TRUE(legal::isLegal(Board(), bestmove("go depth 3")));

    const auto lines = reply({"setoption name Hash value 99999999999"});
    if (lines.empty()) {
        const long grown = statusKb(engine_, "VmSize") - atOne;
        EXPECT_GE(grown, 4096L * 1024) << "a 4096 MB table";
        EXPECT_LT(grown, 6144L * 1024) << "a 4096 MB table";
    } else {
        // Where 4096 MB cannot be had (a 32-bit engine) the clamped size is tried.
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_EQ(lines[0], "info string cannot allocate a transposition table of 4096 MB");
        EXPECT_LE(std::labs(statusKb(engine_, "VmSize") - atOne), 512) << "the old table stays";
    }
    EXPECT_TRUE(legal::isLegal(Board(), bestmove("go depth 3")));
    EXPECT_TRUE(engine.send("quit"));
    EXPECT_EQ(engine.waitForExit(), 0);
}

// The table's pages become resident only when a search writes them.
TEST_F(HardeningTest, AnUnusedTableIsNotResident) {
    const pid_t engine_ = pid();
    EXPECT_TRUE(reply({}).empty());
    const long atStart = statusKb(engine_, "VmRSS");
    EXPECT_TRUE(reply({"setoption name Hash value 1"}).empty());
    const long atOne = statusKb(engine_, "VmRSS");
    EXPECT_TRUE(reply({"setoption name Hash value 1024"}).empty());
    const long at1024 = statusKb(engine_, "VmRSS");
    RecordProperty("VmRSSAtStartKb", std::to_string(atStart));
    RecordProperty("VmRSSAtHash1Kb", std::to_string(atOne));
    RecordProperty("VmRSSAtHash1024Kb", std::to_string(at1024));
    std::cout << "VmRSS kB: start-up " << atStart << ", Hash 1 " << atOne << ", Hash 1024 " << at1024 << "\n";
    EXPECT_LT(at1024 - atStart, 16 * 1024) << "a fresh 1024 MB table costs no resident memory";
    if (sanitizerBuild()) return; // the sanitizers' own memory dwarfs the bound below
    EXPECT_LT(atStart, 32 * 1024) << "the default 64 MB table is not resident at start-up";
    EXPECT_LT(atOne, 32 * 1024);
}

// The largest table answers at once, and so does emptying it.
TEST_F(HardeningTest, LargestTableIsReadyAtOnce) {
    const EngineProcess::Timeout deadline = sanitizerBuild() ? 10s : 1s;
    const auto start = std::chrono::steady_clock::now();
    const auto lines = reply({"setoption name Hash value 4096"}, deadline);
    const auto took = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
    std::cout << "setoption name Hash value 4096 to readyok: " << took.count() << " ms\n";
    // A 32-bit engine cannot address 4096 MB; it says so and keeps its table.
    for (const std::string& line : lines)
        EXPECT_EQ(line, "info string cannot allocate a transposition table of 4096 MB");
    EXPECT_TRUE(legal::isLegal(Board(), bestmove("go depth 4")));
    EXPECT_TRUE(reply({"setoption name Clear Hash"}, deadline).empty());
    EXPECT_TRUE(reply({"ucinewgame"}, deadline).empty());
    EXPECT_TRUE(legal::isLegal(Board(), bestmove("go depth 4")));
}

// A search after clearing costs what it cost on a fresh table, where the same
// search on the filled table costs less: clearing really empties it.
TEST_F(HardeningTest, ClearingTheTableGivesAFreshSearch) {
    const std::regex nodesLine("info nodes ([0-9]+) .*");
    auto nodes = [&] {
        EXPECT_TRUE(engine.send("position startpos moves e2e4 e7e5 g1f3"));
        std::string last;
        std::smatch m;
        for (const std::string& line : search("go depth 5"))
            if (std::regex_match(line, m, nodesLine)) last = m[1];
        return last;
    };
    const std::string fresh = nodes();
    ASSERT_FALSE(fresh.empty());
    for (const char* clearing : {"setoption name Clear Hash", "ucinewgame"}) {
        SCOPED_TRACE(clearing);
        EXPECT_NE(nodes(), fresh) << "the filled table should save nodes";
        EXPECT_TRUE(reply({clearing}).empty());
        EXPECT_EQ(nodes(), fresh);
    }
}

} // namespace
