// The EvalFile option through the real binary: a network file the strong
// search then evaluates with, the built-in evaluation again for an empty
// name, and one "info string" line for a file that is no network, after
// which the network in use stays.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "core/string_util.h"
#include "eval/nnue/network.h"
#include "random_network.h"
#include "search/strong/search.h"
#include "search_session.h"

namespace {

const char* const POSITION = "position fen r1bqkb1r/pppp1ppp/2n2n2/4p3/2B1P3/5N2/PPPP1PPP/RNBQK2R w KQkq - 4 4";
const NetworkShape WIDE = test::networkShape(512, 8);

class EvalFileTest : public session::SearchSession {
protected:
    void SetUp() override {
        SearchSession::SetUp();
        std::string pattern = (std::filesystem::temp_directory_path() / "quorvel-evalfile-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        directory = pattern;
        ASSERT_TRUE(test::writeNetworkFile(path("first.qvnn"), *test::randomNetwork(101)));
        // The second of another shape: wider, with king buckets.
        ASSERT_TRUE(test::writeNetworkFile(path("second.qvnn"), *test::randomNetwork(102, WIDE)));
        send("setoption name Search value Strong");
        // One thread: the helpers' share of the table would make the
        // scores differ from run to run.
        send("setoption name Threads value 1");
    }
    void TearDown() override {
        std::error_code ignored;
        std::filesystem::remove_all(directory, ignored);
    }

    std::string path(const std::string& name) const { return (directory / name).string(); }

    // A file made from the first network's bytes, damaged.
    std::string damaged(const std::string& name, void (*damage)(std::vector<char>&)) const {
        std::ifstream in(path("first.qvnn"), std::ios::binary);
        std::vector<char> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
        damage(bytes);
        std::ofstream out(path(name), std::ios::binary);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        return path(name);
    }

    // The score of a search of one ply and its captures: the evaluation,
    // as the interface sees it.
    std::int64_t evaluation() {
        const session::Search s = run(POSITION, "go depth 1");
        const std::string line = session::lastDepthLine(s.lines);
        EXPECT_NE(line.find(" score cp "), std::string::npos) << line;
        return session::numberAfter(line, "cp");
    }

    // What the engine writes before its "readyok".
    std::vector<std::string> linesBeforeReady() {
        send("isready");
        auto read = engine.readUntil("readyok");
        EXPECT_TRUE(read.found) << "no readyok";
        if (read.found) read.lines.pop_back();
        return read.lines;
    }

    std::filesystem::path directory;
};

TEST_F(EvalFileTest, ANetworkFileChangesTheEvaluationAndAnEmptyNameGoesBack) {
    const std::int64_t builtIn = evaluation();
    send("setoption name EvalFile value " + path("first.qvnn"));
    EXPECT_TRUE(linesBeforeReady().empty()) << "a good file is loaded without a word";
    const std::int64_t first = evaluation();
    EXPECT_NE(first, builtIn);
    send("setoption name EvalFile value " + path("second.qvnn"));
    const std::int64_t second = evaluation();
    EXPECT_NE(second, first);
    send("setoption name EvalFile value " + path("first.qvnn"));
    EXPECT_EQ(evaluation(), first);
    // "<empty>" is what interfaces send back for an empty text.
    for (const char* empty : {"setoption name EvalFile value <empty>", "setoption name EvalFile value"}) {
        send("setoption name EvalFile value " + path("second.qvnn"));
        send(empty);
        EXPECT_TRUE(linesBeforeReady().empty()) << empty;
        EXPECT_EQ(evaluation(), builtIn) << empty;
    }
}

// The engine under test may be another build (the 32-bit one, through
// QUORVEL_BINARY) and run other loops than this program: the score is the
// same.
TEST_F(EvalFileTest, TheEngineScoresAsThisBuildDoesWithTheSameNetwork) {
    struct Case {
        const char* file;
        std::uint64_t seed;
        NetworkShape shape;
    };
    for (const Case& c : {Case{"first.qvnn", 101, NetworkShape{}}, Case{"second.qvnn", 102, WIDE}}) {
        send("setoption name EvalFile value " + path(c.file));
        const std::int64_t engineScore = evaluation();

        useNetwork(test::randomNetwork(c.seed, c.shape));
        auto state = std::make_unique<StrongState>(1);
        std::atomic<bool> searching{true};
        StrongSearch search(searching, *state);
        search.uciOutput = false;
        Board board;
        board.loadFromFen(substringAfter(POSITION, "position fen "));
        const std::int32_t score = search.iterate(board, depthLimits(1));
        useBuiltInNetwork();
        EXPECT_EQ(engineScore, score) << c.file;
    }
}

TEST_F(EvalFileTest, AFileThatIsNoNetworkGetsOneInfoLineAndTheNetworkInUseStays) {
    struct Case {
        const char* name;
        std::string file;
    };
    const Case cases[] = {
        {"missing", path("missing.qvnn")},
        {"short", damaged("short.qvnn", [](std::vector<char>& b) { b.resize(b.size() / 2); })},
        {"bad magic", damaged("magic.qvnn", [](std::vector<char>& b) { b[1] = 'X'; })},
        {"bad checksum", damaged("checksum.qvnn", [](std::vector<char>& b) { b[b.size() / 2] ^= 4; })},
        // A whole file of a shape the engine has no loops for.
        {"another shape", damaged("shape.qvnn",
                                  [](std::vector<char>& b) {
                                      b[8] = 44; // hidden 300
                                      const auto* bytes = reinterpret_cast<const unsigned char*>(b.data());
                                      const std::uint64_t sum = networkChecksum(bytes, b.size() - 8);
                                      for (int i = 0; i < 8; ++i) b[b.size() - 8 + std::size_t(i)] = char(sum >> (8 * i));
                                  })},
        {"a directory", directory.string()},
    };
    send("setoption name EvalFile value " + path("first.qvnn"));
    const std::int64_t first = evaluation();
    for (const Case& c : cases) {
        send("setoption name EvalFile value " + c.file);
        const std::vector<std::string> lines = linesBeforeReady();
        ASSERT_EQ(lines.size(), 1u) << c.name;
        EXPECT_TRUE(lines[0].starts_with("info string EvalFile " + c.file + ": ")) << c.name << ": " << lines[0];
        EXPECT_TRUE(lines[0].ends_with("; the network in use is kept")) << c.name << ": " << lines[0];
        EXPECT_EQ(evaluation(), first) << c.name;
    }
}

} // namespace
