// The command loop of the engine binary: banner, identification, replies to
// unknown and silent commands, and how the process ends.

#include "engine_process.h"
#include "quorvel_version.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <string>
#include <vector>

#include <sched.h>
#include <unistd.h>

namespace {

// The processors the tests (and so the engines they start) may run on, at
// most 8.
std::string threadsDefault() {
    cpu_set_t allowed;
    CPU_ZERO(&allowed);
    // Pid 0 means the calling thread. A failed call counts as 0, which the next line takes as "not
    // known".
    long usable = sched_getaffinity(0, sizeof allowed, &allowed) == 0 ? CPU_COUNT(&allowed) : 0;
    // The fallback counts the processors online, whatever the mask says. It can itself return -1,
    // which the clamp below turns into 1.
    if (usable < 1) usable = sysconf(_SC_NPROCESSORS_ONLN);
    // 12 allowed processors give "8", 3 give "3".
    return std::to_string(std::clamp(usable, 1L, 8L));
}

// The whole expected reply in order. Tests compare it as a vector, so a moved line or a lost
// trailing space (the Clear Hash line ends in one) fails them. The Threads line is worked out at
// each call from the caller's current mask.
std::vector<std::string> identification() {
    return {
        "id name Quorvel " QUORVEL_VERSION,
        "id author Hadrovel",
        "option name Hash type spin default 64 min 1 max 4096",
        "option name Threads type spin default " + threadsDefault() + " min 1 max 8",
        "option name Clear Hash type button ",
        "option name Search type combo default Simple var Simple var Strong",
        "option name Ponder type check default false",
        "option name MultiPV type spin default 1 min 1 max 500",
        "option name Move Overhead type spin default 20 min 0 max 5000",
        "option name EvalFile type string default <empty>",
        "option name UCI_Chess960 type check default false",
        "option name SyzygyPath type string default <empty>",
        "option name SyzygyProbeDepth type spin default 1 min 1 max 100",
        "option name Syzygy50MoveRule type check default true",
        "option name SyzygyProbeLimit type spin default 7 min 0 max 7",
        "option name UCI_LimitStrength type check default false",
        "option name UCI_Elo type spin default 1500 min 1350 max 2850",
        "uciok",
    };
}

// Matches the whole line, so an echo such as "Unknown command(uciok). " does not end a read early.
bool isUciOk(const std::string& line) { return line == "uciok"; }

class ShellTest : public ::testing::Test {
protected:
    // Takes the banner off the output, so the first read in a test body gets the reply to that
    // test's own command. A fatal failure here keeps the body from running.
    void SetUp() override {
        auto line = engine.readLine();
        ASSERT_TRUE(line.has_value()) << "no banner from " << EngineProcess::defaultBinary();
        banner = *line;
    }

    // The reply to uci, up to and including uciok.
    std::vector<std::string> uciReply(const std::string& command = "uci") {
        // EXPECT, not ASSERT: the fatal macros return without a value and compile only in void
        // functions.
        EXPECT_TRUE(engine.send(command));
        auto reply = engine.readUntil(isUciOk);
        EXPECT_TRUE(reply.found) << "no uciok after \"" << command << "\"";
        return reply.lines;
    }

    // The engine wrote nothing since the last reply: the very next line after
    // isready is readyok.
    void expectSilence() {
        ASSERT_TRUE(engine.send("isready"));
        auto line = engine.readLine();
        ASSERT_TRUE(line.has_value()) << "no reply to isready";
        EXPECT_EQ(*line, "readyok");
    }

    // GoogleTest builds a new fixture for each test, so options set in one test never reach
    // another.
    EngineProcess engine;
    std::string banner;
};

TEST_F(ShellTest, BannerIsTheFirstLine) {
    EXPECT_TRUE(banner.starts_with("Quorvel")) << banner;
    // The space after the full stop is part of the line.
    EXPECT_TRUE(banner.ends_with(". ")) << banner;
    EXPECT_EQ(banner.find(QUORVEL_VERSION), std::string::npos) << "the banner carries no version: " << banner;
}

TEST_F(ShellTest, UciIsRecognisedByItsFirstWord) {
    for (const char* command : {"uci", "uci  ", "uci and more words"}) {
        SCOPED_TRACE(command);
        EXPECT_EQ(uciReply(command), identification());
    }
    // Reading stopped at uciok, so a stray line after the last reply would show up here.
    expectSilence();
}

TEST_F(ShellTest, IsReadyAnswersReadyOk) {
    ASSERT_TRUE(engine.send("isready"));
    // Compares the optional itself: a missing reply fails the check without being dereferenced.
    EXPECT_EQ(engine.readLine(), "readyok");
    ASSERT_TRUE(engine.send("isready"));
    EXPECT_EQ(engine.readLine(), "readyok");
}

TEST_F(ShellTest, UnknownCommandsAreEchoedAndTheLoopGoesOn) {
    struct Case {
        std::string line;
        std::string reply;
    };
    // In the echo a run of spaces shrinks to one, also at either end, while tabs and carriage
    // returns stay: "foo bar  " comes back as "foo bar ". A leading space makes even uci unknown,
    // and an empty line is answered too.
    const std::vector<Case> cases = {
        {"", "Unknown command(). "},
        {" uci", "Unknown command( uci). "},
        {"   uci", "Unknown command( uci). "},
        {"\tuci", "Unknown command(\tuci). "},
        {"unknow", "Unknown command(unknow). "},
        {"Uci", "Unknown command(Uci). "},
        {"UCI", "Unknown command(UCI). "},
        {"uciok", "Unknown command(uciok). "},
        {"isready?", "Unknown command(isready?). "},
        {"foo   bar", "Unknown command(foo bar). "},
        {"foo bar  ", "Unknown command(foo bar ). "},
        {"uci\r", "Unknown command(uci\r). "},
    };
    for (const auto& [line, reply] : cases) {
        SCOPED_TRACE("line \"" + line + "\"");
        ASSERT_TRUE(engine.send(line));
        auto got = engine.readLine();
        ASSERT_TRUE(got.has_value()) << "no reply";
        EXPECT_EQ(*got, reply);
    }
    // An extra line within the loop would be read as the next case's reply; this catches one after
    // the last case.
    expectSilence();
}

TEST_F(ShellTest, SilentCommandsWriteNothing) {
    for (const char* command : {
             "none",
             "none at all",
             "stop",
             "ucinewgame",
             "setoption name Hash value 128",
             "setoption name hash value 16",
             "setoption name Threads value 4",
             "setoption name Clear Hash",
             "setoption name Foo value 1",
             "setoption Hash value 32",
         }) {
        SCOPED_TRACE(command);
        ASSERT_TRUE(engine.send(command));
        // The ASSERT inside expectSilence returns only from that function; this wrapper makes it
        // end the test as well.
        ASSERT_NO_FATAL_FAILURE(expectSilence());
    }
}

TEST_F(ShellTest, UciShowsDefaultsAfterSetOption) {
    ASSERT_TRUE(engine.send("setoption name Hash value 128"));
    ASSERT_TRUE(engine.send("setoption name Threads value 1"));
    // The reply lists defaults, not current values: Hash still reads 64 after being set to 128.
    EXPECT_EQ(uciReply(), identification());
}

struct Ending {
    const char* name;
    const char* input; // written as is; nullptr writes nothing
};

// GoogleTest finds this by the argument's namespace and prints the name instead of the struct's
// raw bytes.
void PrintTo(const Ending& ending, std::ostream* out) { *out << ending.name; }

class ShellEndingTest : public ShellTest, public ::testing::WithParamInterface<Ending> {};

// Each way of ending exits with status 0 and executes nothing after quit.
TEST_P(ShellEndingTest, ExitsWithStatusZero) {
    if (GetParam().input != nullptr) {
        ASSERT_TRUE(engine.sendRaw(GetParam().input));
    }
    // For EndOfInput this alone ends the engine; the other cases have already sent quit.
    engine.closeInput();
    EXPECT_EQ(engine.waitForExit(), 0);
    // SetUp has taken the banner, so an answer to the isready or uci after quit would appear here.
    EXPECT_EQ(engine.readLine(), std::nullopt);
    EXPECT_TRUE(engine.outputEnded());
}

// The name becomes the test's suffix, as in Shell/ShellEndingTest.ExitsWithStatusZero/Quit, so it
// must be unique and free of spaces.
INSTANTIATE_TEST_SUITE_P(Shell, ShellEndingTest,
                         ::testing::Values(Ending{"EndOfInput", nullptr},
                                           Ending{"Quit", "quit\n"},
                                           Ending{"QuitWithoutLineEnd", "quit"},
                                           Ending{"LinesAfterQuitAreNotRead", "quit\nisready\nuci\n"}),
                         [](const ::testing::TestParamInfo<Ending>& test) { return std::string(test.param.name); });

TEST_F(ShellTest, QuitEndsTheEngineWhileInputStaysOpen) {
    // Input is left open, so the exit cannot come from end of input.
    ASSERT_TRUE(engine.send("quit"));
    EXPECT_EQ(engine.waitForExit(), 0);
}

TEST_F(ShellTest, LastLineWithoutLineEndIsExecuted) {
    ASSERT_TRUE(engine.sendRaw("isready"));
    // Must come before the read: with no line end sent, only the end of input completes the
    // command.
    engine.closeInput();
    EXPECT_EQ(engine.readLine(), "readyok");
    EXPECT_EQ(engine.waitForExit(), 0);
}

// Started on one processor (as under "taskset -c 0"), the engine offers one
// thread by default: more would only take turns on it, each move's clock
// paying for the turns.
TEST(ThreadsDefaultTest, CountsOnlyTheProcessorsTheEngineMayRunOn) {
    cpu_set_t saved;
    ASSERT_EQ(sched_getaffinity(0, sizeof saved, &saved), 0);
    // Takes the lowest processor in the mask, as processor 0 may not be in it: a mask of 2 and 3
    // gives 2.
    int first = 0;
    while (first < CPU_SETSIZE && !CPU_ISSET(first, &saved)) ++first;
    ASSERT_LT(first, CPU_SETSIZE);
    cpu_set_t one;
    CPU_ZERO(&one);
    CPU_SET(first, &one);
    // The child inherits the mask of the thread that starts it; the test
    // gets its own back however the start ends.
    ASSERT_EQ(sched_setaffinity(0, sizeof one, &one), 0);
    // Holds a reference, so the saved mask must outlive it. The destructor also runs when an
    // ASSERT returns early.
    struct Restore {
        const cpu_set_t& mask;
        ~Restore() { sched_setaffinity(0, sizeof mask, &mask); }
    };
    // Declared outside the block so that the lines outlive the engine and are checked under the
    // restored mask.
    std::vector<std::string> reply;
    {
        // Declared before the engine, so it is destroyed after it.
        const Restore restore{saved};
        EngineProcess engine;
        ASSERT_TRUE(engine.readLine().has_value()) << "no banner";
        ASSERT_TRUE(engine.send("uci"));
        const auto read = engine.readUntil(isUciOk);
        ASSERT_TRUE(read.found);
        reply = read.lines;
    }
    // The 1 is written out because threadsDefault() would by now count the restored mask.
    EXPECT_NE(std::find(reply.begin(), reply.end(), "option name Threads type spin default 1 min 1 max 8"), reply.end());
}

} // namespace
