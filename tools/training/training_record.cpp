/*
 * Converts boards to fixed-size records and back to piece lists or FEN text. Packing and unpacking
 * both walk the occupancy bits from the lowest up, and that shared order is what ties each stored
 * nibble to its square, so the two loops must change together. Block reads and writes copy the
 * records' bytes unchanged.
 */
#include "training_record.h"

#include <bit>
#include <string>

TrainingRecord packRecord(const Board& board, std::int16_t score, RecordResult result, int fullMove) {
    TrainingRecord record{};
    record.occupancy = board.occupancy();
    int index = 0;
    // left & (left - 1) clears the lowest set bit, so each turn moves to the next occupied square.
    for (Bitboard left = record.occupancy; left; left &= left - 1, ++index) {
        const auto square = static_cast<Square>(std::countr_zero(left));
        const auto piece = static_cast<std::uint8_t>(board.squares[square]);
        // Even indexes fill the low half and odd ones the high half: pieces 3 and 9 in the first
        // two places give 3 + 9 * 16 = 147. Sixteen bytes hold 32 pieces, so the board must have
        // no more.
        record.pieces[index / 2] = static_cast<std::uint8_t>(record.pieces[index / 2] | (piece << (4 * (index % 2))));
    }
    record.score = score;
    record.result = result;
    record.sideToMove = static_cast<std::uint8_t>(board.sideToMove);
    // Clamped to the field's range, as a plain cast would wrap 65536 to 0.
    record.fullMove = static_cast<std::uint16_t>(fullMove < 0 ? 0 : fullMove > 65535 ? 65535 : fullMove);
    record.halfMoveClock = static_cast<std::uint8_t>(board.halfMoveClock > 255 ? 255 : board.halfMoveClock);
    return record;
}

int unpackPieces(const TrainingRecord& record, Piece* pieces, Square* squares) {
    int count = 0;
    // The limit of 32 keeps an occupancy with more bits set from running past the nibbles and the
    // caller's arrays.
    for (Bitboard left = record.occupancy; left && count < 32; left &= left - 1, ++count) {
        const int nibble = (record.pieces[count / 2] >> (4 * (count % 2))) & 15;
        squares[count] = static_cast<Square>(std::countr_zero(left));
        pieces[count] = nibble < EMPTY ? static_cast<Piece>(nibble) : EMPTY;
    }
    return count;
}

std::string recordToFen(const TrainingRecord& record) {
    Piece pieces[32];
    Square squares[32];
    const int count = unpackPieces(record, pieces, squares);
    Piece placed[SQUARE_COUNT];
    for (auto& piece : placed) piece = EMPTY;
    for (int i = 0; i < count; ++i) placed[squares[i]] = pieces[i];
    // Indexed by Piece value, so the letters must keep the enum's order.
    static const char letters[] = "PNBRQKpnbrqk";
    std::string fen;
    // FEN starts at the eighth rank, while square numbers start at a1.
    for (int rank = 7; rank >= 0; --rank) {
        int empty = 0;
        for (int file = 0; file < 8; ++file) {
            const Piece piece = placed[rank * 8 + file];
            if (piece == EMPTY) {
                ++empty;
                continue;
            }
            if (empty) fen += static_cast<char>('0' + empty);
            empty = 0;
            fen += letters[piece];
        }
        // Writes the empty run that reaches the rank's end; a fully empty rank gives "8".
        if (empty) fen += static_cast<char>('0' + empty);
        if (rank) fen += '/';
    }
    fen += record.sideToMove == BLACK ? " b - - " : " w - - ";
    fen += std::to_string(record.halfMoveClock) + " " + std::to_string(record.fullMove);
    return fen;
}

std::size_t writeRecords(std::FILE* file, const TrainingRecord* records, std::size_t count) {
    // Counts records, not bytes; a result below count means the write failed.
    return std::fwrite(records, RECORD_BYTES, count, file);
}

std::size_t readRecords(std::FILE* file, TrainingRecord* records, std::size_t count) {
    // A result below count means the end of the file or a read error.
    return std::fread(records, RECORD_BYTES, count, file);
}
