#pragma once

// How far the static evaluation has been off, learned from the searches of
// positions with the same pawn structure and the same side to move. The
// evaluation misjudges a structure the same way wherever it occurs, so the
// average of (search score - static evaluation) over its positions corrects
// the next one. Only where both sides have pawns: without them the
// evaluation's endgame rules (known draws, the drive of a bare king) decide
// the score, and all such positions would share one entry. A fixed array,
// cleared for a new game.

#include <algorithm>
#include <cstdint>

#include "board/board.h"
#include "core/types.h"
#include "search/strong/tunables.h"

// Entries are in 1/256 of a centipawn, so that small shares of a difference
// are not lost to rounding.
inline constexpr std::int32_t CORRECTION_GRAIN = 256;
// No correction exceeds CORRECTION_LIMIT centipawns either way (tunables.h).
// A new result gets (depth + 1) / 256 of the weight, at most
// CORRECTION_WEIGHT_MAX / 256.
inline constexpr std::int32_t CORRECTION_WEIGHT_SCALE = 256;

struct CorrectionHistory {
    static constexpr int SIZE = 16384;

    std::int32_t entries[COLOR_COUNT][SIZE];

    void clear() { std::fill_n(&entries[0][0], COLOR_COUNT * SIZE, 0); }

    // The slot of the board's pawn structure: a mix of both colours' pawns.
    static int slot(const Board& board) {
        const Bitboard white = board.pieceBitboards[pieceOf[WHITE][PAWN]];
        const Bitboard black = board.pieceBitboards[pieceOf[BLACK][PAWN]];
        std::uint64_t h = white * 0xD6E8FEB86659FD93ULL ^ (black + 0x9E3779B97F4A7C15ULL) * 0xA0761D6478BD642FULL;
        h ^= h >> 32;
        h *= 0xE7037ED1A0B428DBULL;
        return static_cast<int>((h >> 40) % SIZE);
    }

    static bool applies(const Board& board) {
        return board.pieceBitboards[WHITE_PAWN] != 0 && board.pieceBitboards[BLACK_PAWN] != 0;
    }

    // The correction in centipawns for the side to move.
    std::int32_t correction(const Board& board) const {
        return applies(board) ? entries[board.sideToMove][slot(board)] / CORRECTION_GRAIN : 0;
    }

    // Moves the entry toward `difference` (search score - raw evaluation),
    // by a share that grows with the depth of the search that found it; the
    // old value fades as new ones come.
    void update(const Board& board, std::int32_t difference, std::int32_t depth) {
        if (!applies(board)) return;
        std::int32_t& entry = entries[board.sideToMove][slot(board)];
        const std::int32_t weight = std::min(depth + 1, CORRECTION_WEIGHT_MAX);
        const std::int64_t blended =
            (static_cast<std::int64_t>(entry) * (CORRECTION_WEIGHT_SCALE - weight) +
             static_cast<std::int64_t>(difference) * CORRECTION_GRAIN * weight) /
            CORRECTION_WEIGHT_SCALE;
        const std::int64_t bound = CORRECTION_LIMIT * CORRECTION_GRAIN;
        entry = static_cast<std::int32_t>(std::clamp(blended, -bound, bound));
    }
};
