#pragma once

// The positions the data generator writes and the trainer reads: 32 bytes a
// position, little-endian, so that a file is an array of records that both
// tools read and write in blocks, and a run that stopped can be resumed by
// appending.

#include <cstdint>
#include <bit>
#include <cstdio>
#include <string>

#include "board/board.h"

inline constexpr int RECORD_BYTES = 32;

// The game's end from the side to move's view.
enum RecordResult : std::uint8_t { RESULT_LOSS = 0, RESULT_DRAW = 1, RESULT_WIN = 2 };

struct TrainingRecord {
    // Bit i set: a piece stands on square i (a1 = 0).
    std::uint64_t occupancy;
    // The pieces of the occupied squares from a1 upwards, two to a byte, the
    // first in the low half: Piece values 0..11.
    std::uint8_t pieces[16];
    // The search's score for the side to move, in centipawns.
    std::int16_t score;
    std::uint8_t result;
    std::uint8_t sideToMove;
    std::uint16_t fullMove;
    std::uint8_t halfMoveClock;
    std::uint8_t reserved;
};
static_assert(sizeof(TrainingRecord) == RECORD_BYTES);
// Records are written as they lie in memory.
static_assert(std::endian::native == std::endian::little);

// The board's placement and side to move, with the score and result given.
TrainingRecord packRecord(const Board& board, std::int16_t score, RecordResult result, int fullMove);

// A record's pieces as (piece, square) pairs; the count, at most 32. A record
// whose nibbles name no piece gives those as EMPTY.
int unpackPieces(const TrainingRecord& record, Piece* pieces, Square* squares);

// The record as a FEN (no castling, no en passant), for tests and inspection.
std::string recordToFen(const TrainingRecord& record);

// Whole records only: a file whose size is not a multiple of the record size
// ends at its last whole record.
std::size_t writeRecords(std::FILE* file, const TrainingRecord* records, std::size_t count);
std::size_t readRecords(std::FILE* file, TrainingRecord* records, std::size_t count);
