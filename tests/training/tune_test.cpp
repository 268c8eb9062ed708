/*
 * Checks a tuner that tries two sets of values against each other and moves towards the set that
 * wins, then the game pairs and opening files that feed it. The optimizer tests run a loop of
 * next, a result, and report until next hands out a trial whose k is 0. Their results come from a
 * formula or a constant instead of games, and their random generators have fixed seeds. The last
 * two tests play real games from a won position and read openings from temporary files.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include <unistd.h>

#include "board/board.h"
#include "tune/pair_games.h"
#include "tune/spsa.h"
#include "tune/tune_run.h"

namespace fs = std::filesystem;

namespace {

// Each row holds the name, starting value, lowest, highest and step. The saved states written out
// further down repeat these names, so a change here must be made there too.
const std::vector<Tunable> TWO = {{"ALPHA_MARGIN", 100, 0, 400, 8}, {"BETA_DEPTH", 4, 1, 12, 0.5}};

// A stand-in for the games: the side nearer the target wins the pair.
double pairResult(const SpsaTrial& trial, const std::vector<double>& target) {
    // Distances are summed unscaled, so the constant with the larger numbers dominates. With
    // target {160, 7}, plus {108, 3.5} is 55.5 away and minus {92, 4.5} is 70.5 away: plus wins
    // with 2, although its second value is the worse one.
    double plus = 0, minus = 0;
    for (std::size_t i = 0; i < target.size(); ++i) {
        plus += std::abs(trial.plus[i] - target[i]);
        minus += std::abs(trial.minus[i] - target[i]);
    }
    return plus < minus ? 2 : plus > minus ? -2 : 0;
}

} // namespace

TEST(SpsaTest, TheValuesMoveToWhatWinsThePairsAndStayInRange) {
    struct Case {
        const char* name;
        std::vector<double> target;
        std::vector<double> near;
    };
    const Case cases[] = {
        {"both up", {160, 7}, {160, 7}},
        {"both down", {60, 2}, {60, 2}},
        // Past the range: the values stop at its ends.
        {"beyond the range", {900, -5}, {400, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SpsaSettings settings;
        settings.trials = 4000;
        settings.learningRate = 0.02;
        Spsa spsa(TWO, settings);
        std::mt19937_64 random(7);
        for (SpsaTrial trial = spsa.next(random); trial.k != 0; trial = spsa.next(random)) {
            for (std::size_t i = 0; i < TWO.size(); ++i) {
                ASSERT_GE(trial.minus[i], TWO[i].lowest);
                ASSERT_LE(trial.plus[i], TWO[i].highest);
            }
            spsa.report(trial, pairResult(trial, c.target), {});
        }
        EXPECT_EQ(spsa.finished(), 4000);
        // Two steps of slack are 16 and 1 here. For target 160 that accepts 144 to 176, which
        // leaves out the start of 100, so values that never moved would fail.
        EXPECT_NEAR(spsa.values()[0], c.near[0], 2 * TWO[0].step);
        EXPECT_NEAR(spsa.values()[1], c.near[1], 2 * TWO[1].step);
    }
}

TEST(SpsaTest, AStateReadBackGoesOnWhereTheRunStopped) {
    SpsaSettings settings;
    settings.trials = 10;
    Spsa first(TWO, settings);
    std::mt19937_64 random(3);
    // The trial is drawn before report runs, being its argument. Four reports of {1, 0, 1} add up
    // to the 4 wins and 4 losses expected after loading.
    for (int i = 0; i < 4; ++i) first.report(first.next(random), 2, {1, 0, 1});

    Spsa resumed(TWO, settings);
    std::string error;
    ASSERT_TRUE(resumed.load(first.save(), error)) << error;
    EXPECT_EQ(resumed.finished(), 4);
    EXPECT_EQ(resumed.tally().plusWins, 4);
    EXPECT_EQ(resumed.tally().plusLosses, 4);
    for (std::size_t i = 0; i < TWO.size(); ++i) EXPECT_DOUBLE_EQ(resumed.values()[i], first.values()[i]);
    // The planned trials left, and no more.
    int left = 0;
    while (resumed.next(random).k != 0) ++left;
    // 10 planned less 4 finished. None of these trials is reported, so next must count what it
    // hands out, or the loop would not end.
    EXPECT_EQ(left, 6);
}

TEST(SpsaTest, AStateOfOtherConstantsOrUnreadableIsRefused) {
    struct Case {
        const char* name;
        const char* text;
    };
    const Case cases[] = {
        {"empty", ""},
        {"no game counts", "trials 3\nALPHA_MARGIN 100\nBETA_DEPTH 4\n"},
        {"a constant this build lacks", "trials 3\ngames 1 1 1\nALPHA_MARGIN 100\nBETA_DEPTH 4\nGAMMA 2\n"},
        {"a constant missing", "trials 3\ngames 1 1 1\nALPHA_MARGIN 100\n"},
        {"a value that is no number", "trials 3\ngames 1 1 1\nALPHA_MARGIN x\nBETA_DEPTH 4\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Spsa spsa(TWO, {});
        std::string error;
        EXPECT_FALSE(spsa.load(c.text, error));
        EXPECT_FALSE(error.empty());
        // "trials 3" stands ahead of the faulty part in most cases, yet a refused load must not
        // leave that count behind.
        EXPECT_EQ(spsa.finished(), 0);
        EXPECT_DOUBLE_EQ(spsa.values()[0], 100);
    }
}

TEST(TuneGamesTest, APairPlaysTheOpeningWithEachSideWhite) {
    // White mates at once whoever plays it: each side wins once.
    Board opening;
    // Qg7, backed by the king on g6, is mate in one.
    opening.loadFromFen("7k/8/6KQ/8/8/8/8/8 w - - 0 1");
    SelfPlaySettings settings;
    settings.softNodes = 200;
    settings.hashMegabytes = 1;
    PairPlayer player(settings);
    // Both sides get the same list, so the opening alone decides who wins.
    const std::vector<std::int32_t> values = {};
    std::atomic<bool> stop{false};
    const PairOutcome outcome = player.playPair(opening, values, values, stop);
    EXPECT_FALSE(outcome.stopped);
    EXPECT_EQ(outcome.games.plusWins, 1);
    EXPECT_EQ(outcome.games.plusLosses, 1);
    // The win and the loss cancel out.
    EXPECT_DOUBLE_EQ(outcome.result, 0);

    stop = true;
    EXPECT_TRUE(player.playPair(opening, values, values, stop).stopped);
}

TEST(TuneGamesTest, OpeningsAreReadOneALineAndAnUnplayableOneIsNamed) {
    const fs::path dir = fs::temp_directory_path() / ("quorvel-tune-test-" + std::to_string(getpid()));
    fs::create_directories(dir);
    const std::string good = (dir / "good.epd").string(), bad = (dir / "bad.epd").string();
    // The temporary stream closes at the end of the statement, so the text is on disk before it is
    // read. The comment line, the blank line and the carriage return must not count as openings or
    // spoil one.
    std::ofstream(good) << "# two openings\n"
                           "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq - 0 1\n\n"
                           "rnbqkbnr/pppp1ppp/8/4p3/4P3/8/PPPP1PPP/RNBQKBNR w KQkq - 0 2\r\n";
    // The second line is a board without kings; the error must give its number, counted from 1.
    std::ofstream(bad) << "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq - 0 1\n8/8/8/8/8/8/8/8 w - - 0 1\n";
    std::vector<std::string> fens;
    std::string error;
    EXPECT_TRUE(readOpenings(good, fens, error)) << error;
    EXPECT_EQ(fens.size(), 2u);
    fens.clear();
    EXPECT_FALSE(readOpenings(bad, fens, error));
    EXPECT_NE(error.find("line 2"), std::string::npos) << error;
    EXPECT_FALSE(readOpenings((dir / "missing.epd").string(), fens, error));
    fs::remove_all(dir);
}
