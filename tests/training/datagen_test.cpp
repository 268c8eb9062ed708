/*
 * Runs self-play data generation with small search budgets and checks both the files a run leaves
 * on disk and the games behind them. The fixture gives a test its own temporary directory and
 * fixed options; its runs go through runDatagen, and the files are read back and compared with the
 * returned summary. Records are turned into boards again through their FEN, so that the
 * plausibility checks can question a real position. The other tests need no files: they play games
 * in memory with SelfPlayer, or put fixed positions to the quiet-position filter and the material
 * rule.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <bit>
#include <cstdlib>
#include <cstring>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include <unistd.h>

#include "board/board.h"
#include "datagen/datagen_run.h"
#include "datagen/self_play.h"
#include "moves/move.h"
#include "training_record.h"

namespace fs = std::filesystem;

namespace {

// Cheap games: a few hundred nodes a move.
SelfPlaySettings tinySettings() {
    // The hard limit is ten times the soft one. The game tests read maxPlies from these settings
    // too, so a change here also moves the bound they check.
    SelfPlaySettings settings;
    settings.softNodes = 200;
    settings.hardNodes = 2000;
    settings.hashMegabytes = 1;
    return settings;
}

// Reads blocks of at most 256 records until readRecords returns 0; 600 records come as 256, 256
// and 88. A file that cannot be opened gives an empty vector, so callers have to check for
// emptiness themselves.
std::vector<TrainingRecord> readFile(const std::string& path) {
    std::vector<TrainingRecord> records;
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (!file) return records;
    TrainingRecord block[256];
    for (std::size_t n; (n = readRecords(file, block, 256)) > 0;) records.insert(records.end(), block, block + n);
    std::fclose(file);
    return records;
}

Board boardOf(const TrainingRecord& record) {
    Board board;
    board.loadFromFen(recordToFen(record));
    return board;
}

// The fields a record of a real game must have, whatever the game.
void expectPlausible(const TrainingRecord& record) {
    const Board board = boardOf(record);
    // The occupancy has one bit for each occupied square, so its count is the number of pieces.
    // Two bare kings already end a game as a draw, which is why a recorded position has at least a
    // third piece.
    const int pieces = std::popcount(record.occupancy);
    EXPECT_GE(pieces, 3);
    EXPECT_LE(pieces, 32);
    EXPECT_EQ(std::popcount(board.pieceBitboards[WHITE_KING]), 1);
    EXPECT_EQ(std::popcount(board.pieceBitboards[BLACK_KING]), 1);
    EXPECT_LE(record.result, RESULT_WIN);
    EXPECT_LE(record.sideToMove, BLACK);
    EXPECT_GE(record.fullMove, 5); // after the random plies
    // The filters: never in check, never a mate score (those reach the
    // clamp of the 16-bit field, far above any other score).
    EXPECT_FALSE(board.isAttacked(board.sideToMove, KING)) << recordToFen(record);
    // A mate score such as 199999 does not fit the field and would be clamped to 32767, which
    // fails this bound.
    EXPECT_LT(std::abs(record.score), 20000) << recordToFen(record);
}

class DatagenRunTest : public testing::Test {
protected:
    void SetUp() override {
        dir = (fs::temp_directory_path() /
               ("quorvel-datagen-" + std::to_string(::getpid()) + "-" +
                testing::UnitTest::GetInstance()->current_test_info()->name()))
                  .string();
        // Files left by an earlier process with the same id would count as existing records and
        // change what a run does.
        fs::remove_all(dir);
        options.outputDir = dir;
        options.threads = 2;
        // The resume test runs twice with this one seed and relies on it when it compares the
        // games of both runs.
        options.seed = 7;
        options.seedGiven = true;
        options.play = tinySettings();
        options.progressSeconds = 0;
    }
    void TearDown() override { fs::remove_all(dir); }

    // The target covers the whole directory, records of earlier runs included, so a second call in
    // one test must ask for more than is there. The stop flag is local and stays false.
    DatagenSummary run(std::uint64_t positions) {
        options.positions = positions;
        std::atomic<bool> stop{false};
        return runDatagen(options, stop, nullptr);
    }

    std::string dir;
    DatagenOptions options;
};

TEST_F(DatagenRunTest, ATinyRunWritesWholeGamesOfPlausibleRecordsOneFileAThread) {
    const DatagenSummary summary = run(300);
    ASSERT_TRUE(summary.ok) << summary.error;
    // The target is a lower bound: games are written whole, so the last ones may carry the total
    // past 300.
    EXPECT_GE(summary.written, 300u);
    EXPECT_EQ(summary.whiteWins + summary.draws + summary.blackWins, summary.games);
    std::uint64_t total = 0;
    for (int t = 0; t < 2; ++t) {
        const auto records = readFile(datagenFile(dir, t));
        EXPECT_FALSE(records.empty()) << "thread " << t << " wrote nothing";
        total += records.size();
        for (const auto& record : records) expectPlausible(record);
    }
    // The same records are counted three ways: parsed from the files, reported by the run, and
    // counted by countDirectoryRecords.
    EXPECT_EQ(total, summary.written);
    EXPECT_EQ(countDirectoryRecords(dir), total);
}

TEST_F(DatagenRunTest, AResumedRunKeepsTheRecordsAppendsNewGamesAndCutsATornRecord) {
    ASSERT_TRUE(run(200).ok);
    const auto before = readFile(datagenFile(dir, 0));
    ASSERT_FALSE(before.empty());
    // A run killed in the middle of a write.
    {
        // Appends four bytes, less than one record, after the whole records already there.
        std::FILE* file = std::fopen(datagenFile(dir, 0).c_str(), "ab");
        ASSERT_NE(file, nullptr);
        std::fputs("torn", file);
        std::fclose(file);
    }
    // Counted with the torn bytes in place; the resumed run must find the same number.
    const std::uint64_t existing = countDirectoryRecords(dir);
    const DatagenSummary resumed = run(existing + 200);
    ASSERT_TRUE(resumed.ok) << resumed.error;
    EXPECT_EQ(resumed.existing, existing);
    EXPECT_EQ(countDirectoryRecords(dir), existing + resumed.written);
    // Had new games been appended behind the four torn bytes, the remainder would be 4 and the
    // later records would be read out of step.
    EXPECT_EQ(fs::file_size(datagenFile(dir, 0)) % RECORD_BYTES, 0u);

    const auto after = readFile(datagenFile(dir, 0));
    ASSERT_GT(after.size(), before.size());
    for (std::size_t i = 0; i < before.size(); ++i)
        ASSERT_EQ(std::memcmp(&after[i], &before[i], RECORD_BYTES), 0) << "record " << i << " changed";
    // The same seed with a longer file plays other games: the appended
    // part does not start as the first run did.
    const std::size_t compared = std::min(before.size(), after.size() - before.size());
    // Compares only as many records as both parts have: with 120 before and 200 after, the first
    // 80 of each.
    EXPECT_NE(std::memcmp(&after[before.size()], &before[0], compared * RECORD_BYTES), 0);
    for (std::size_t i = before.size(); i < after.size(); ++i) expectPlausible(after[i]);
}

TEST_F(DatagenRunTest, AStopSetBeforeTheStartWritesNothing) {
    std::atomic<bool> stop{true};
    const DatagenSummary summary = runDatagen(options, stop, nullptr);
    EXPECT_TRUE(summary.ok);
    EXPECT_EQ(summary.written, 0u);
    EXPECT_EQ(countDirectoryRecords(dir), 0u);
}

TEST(DatagenGameTest, AGameEndsAndEachRecordHoldsItsResultForItsSideToMove) {
    SelfPlayer player(tinySettings(), 11);
    std::atomic<bool> stop{false};
    for (int game = 0; game < 3; ++game) {
        std::vector<TrainingRecord> records;
        const GameOutcome outcome = player.playGame(records, stop);
        ASSERT_NE(outcome.end, GameEnd::DROPPED);
        ASSERT_FALSE(records.empty());
        EXPECT_GT(outcome.nodes, 0u);
        EXPECT_LE(outcome.plies, tinySettings().maxPlies);
        for (const auto& record : records) {
            // whiteResult is seen from White, a record's result from its side to move. After a
            // White win, a record with Black to move has a negative own value and must hold
            // RESULT_LOSS.
            const int own = record.sideToMove == WHITE ? outcome.whiteResult : -outcome.whiteResult;
            EXPECT_EQ(record.result, own > 0 ? RESULT_WIN : own < 0 ? RESULT_LOSS : RESULT_DRAW);
            expectPlausible(record);
        }
        // Positions follow the game's order.
        for (std::size_t i = 1; i < records.size(); ++i) EXPECT_GE(records[i].fullMove, records[i - 1].fullMove);
    }
}

TEST(DatagenGameTest, AStoppedGameIsDroppedWithoutRecords) {
    SelfPlayer player(tinySettings(), 3);
    std::atomic<bool> stop{true};
    std::vector<TrainingRecord> records;
    EXPECT_EQ(player.playGame(records, stop).end, GameEnd::DROPPED);
    EXPECT_TRUE(records.empty());
}

TEST(DatagenGameTest, OnlyQuietPositionsWithoutMateScoresAreKept) {
    struct Case {
        const char* fen;
        const char* move;
        int score;
        bool kept;
    };
    // The position with g1f2 stands here twice, with 199999 and with 1500, so the score alone
    // decides between the two answers.
    const Case cases[] = {
        {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", "e2e4", 30, true},
        {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1", "e1g1", 0, true},                   // castling
        {"rnbqkbnr/ppp1pppp/8/3p4/4P3/8/PPPP1PPP/RNBQKBNR w KQkq - 0 2", "e4d5", 90, false}, // capture
        {"rnbqkbnr/ppp1p1pp/8/3pPp2/8/8/PPPP1PPP/RNBQKBNR w KQkq f6 0 3", "e5f6", 50, false}, // en passant
        {"8/4P1k1/8/8/8/8/8/4K3 w - - 0 1", "e7e8q", 900, false},                  // promotion
        {"8/4P1k1/8/8/8/8/8/4K3 w - - 0 1", "e7e8n", 0, false},                    // under-promotion
        {"4k3/8/8/8/8/8/8/4K2r w - - 0 1", "e1e2", -500, false},                   // in check
        {"6k1/5ppp/8/8/8/8/8/R5K1 w - - 0 1", "g1f2", 199999, false},              // a mate score
        {"6k1/5ppp/8/8/8/8/8/R5K1 b - - 0 1", "g8h8", -199990, false},             // being mated
        {"6k1/5ppp/8/8/8/8/8/R5K1 w - - 0 1", "g1f2", 1500, true},
    };
    for (const Case& c : cases) {
        Board board;
        board.loadFromFen(c.fen);
        const Move move = board.legalMoveFromText(c.move);
        // An illegal or misspelt move comes back empty; stopping here keeps a broken case from
        // passing as a rejected one.
        ASSERT_FALSE(move.isEmpty()) << c.fen << " " << c.move;
        EXPECT_EQ(isQuietLabel(board, move, c.score), c.kept) << c.fen << " " << c.move;
    }
}

TEST(DatagenGameTest, MaterialThatCannotMateEndsTheGame) {
    // One minor piece against a bare king is a draw, while a single pawn or rook keeps the game
    // going. With a bishop each, the colour of their squares decides.
    const std::pair<const char*, bool> cases[] = {
        {"8/8/4k3/8/8/4K3/8/8 w - - 0 1", true},
        {"8/8/4k3/8/8/4K3/5N2/8 w - - 0 1", true},
        {"8/8/4kb2/8/8/4K3/8/8 w - - 0 1", true},
        {"8/8/4kb2/8/8/4KB2/8/8 w - - 0 1", false}, // bishops on squares of both colours
        {"8/8/4k1b1/8/8/4KB2/8/8 w - - 0 1", true}, // both on light squares
        {"8/8/4kn2/8/8/4KN2/8/8 w - - 0 1", false}, // two knights can mate (with help)
        {"8/8/4k3/8/8/4K3/4P3/8 w - - 0 1", false},
        {"8/8/4k3/8/8/4K3/4R3/8 w - - 0 1", false},
    };
    for (const auto& [fen, drawn] : cases) {
        Board board;
        board.loadFromFen(fen);
        EXPECT_EQ(hasInsufficientMaterial(board), drawn) << fen;
    }
}

} // namespace
