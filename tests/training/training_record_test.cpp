#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "board/board.h"
#include "training_record.h"

namespace {

// Positions with every piece type, both sides to move, a full board and a bare one.
const char* const POSITIONS[] = {
    "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w - - 0 1",
    "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R b - - 3 17",
    "8/8/8/3k4/8/8/8/4K1Q1 w - - 45 70",
    "7k/8/8/8/8/8/8/K7 b - - 0 1",
};

TEST(TrainingRecordTest, PositionsComeBackFromTheirRecordsThroughAFile) {
    std::vector<TrainingRecord> written;
    for (const char* fen : POSITIONS) {
        Board board;
        board.loadFromFen(fen);
        written.push_back(packRecord(board, -123, RESULT_WIN, 17));
    }
    std::FILE* file = std::tmpfile();
    ASSERT_NE(file, nullptr);
    ASSERT_EQ(writeRecords(file, written.data(), written.size()), written.size());
    // A torn last record, as a run cut off mid-write leaves it, is not read.
    std::fputc(7, file);
    std::rewind(file);
    std::vector<TrainingRecord> read(written.size() + 1);
    ASSERT_EQ(readRecords(file, read.data(), read.size()), written.size());
    std::fclose(file);

    for (std::size_t i = 0; i < written.size(); ++i) {
        Board board;
        board.loadFromFen(POSITIONS[i]);
        const std::string placement = board.toFen().substr(0, board.toFen().find(' ') + 2);
        EXPECT_EQ(recordToFen(read[i]).substr(0, placement.size()), placement) << POSITIONS[i];
        EXPECT_EQ(read[i].score, -123);
        EXPECT_EQ(read[i].result, RESULT_WIN);
        EXPECT_EQ(read[i].halfMoveClock, board.halfMoveClock);
    }
}

TEST(TrainingRecordTest, ANibbleThatNamesNoPieceReadsAsEmpty) {
    TrainingRecord record{};
    record.occupancy = 0b11;
    record.pieces[0] = 0xF5; // a white king on a1, then no piece
    Piece pieces[32];
    Square squares[32];
    ASSERT_EQ(unpackPieces(record, pieces, squares), 2);
    EXPECT_EQ(pieces[0], WHITE_KING);
    EXPECT_EQ(pieces[1], EMPTY);
}

} // namespace
