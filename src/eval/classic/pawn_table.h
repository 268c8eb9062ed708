#pragma once

// The pawn-structure cache of the strong evaluation. Pawn structure changes
// in few moves of a search, so each structure's terms are computed once and
// kept in a fixed array. An entry is found by a key mixed from the two pawn
// sets and holds the sets themselves, so a hit is always the right
// structure: a collision costs a recomputation, never a wrong score.

#include <cstdint>

#include "core/types.h"
#include "eval/classic/tapered_score.h"

struct PawnEntry {
    Bitboard pawns[COLOR_COUNT]; // what the entry was computed for
    Bitboard passed;             // both colours' passed pawns
    Score score;                 // the pawn terms, White's point of view
    // Files without a pawn of the colour, bit f for file f.
    std::uint8_t halfOpenFiles[COLOR_COUNT];
    // The king shelter of each colour, kept for the king square and castling
    // rights it was computed for (NO_SQUARE: not yet computed).
    std::uint8_t shelterKing[COLOR_COUNT];
    std::uint8_t shelterCastling[COLOR_COUNT];
    std::int32_t shelter[COLOR_COUNT];
};
static_assert(sizeof(PawnEntry) == 48);

// The pawn terms of one structure, computed from scratch; its shelters unset.
PawnEntry computePawnEntry(Bitboard whitePawns, Bitboard blackPawns);

// The middlegame value of the pawns around a king of `color` standing on
// `king`, with the better of the castled squares its rights still allow.
std::int32_t kingShelter(Color color, Square king, int castleRights, Bitboard ownPawns, Bitboard enemyPawns);

class PawnTable {
public:
    // 8192 entries of 48 bytes: 384 KB. A search meets a few thousand
    // structures; more entries gained nothing measurable.
    static constexpr int ENTRY_COUNT = 8192;

    PawnTable() { clear(); }

    void clear();

    // The entry for the structure, computed into its slot on a miss.
    PawnEntry& probe(Bitboard whitePawns, Bitboard blackPawns) {
        PawnEntry& entry = entries[slot(whitePawns, blackPawns)];
        if (entry.pawns[WHITE] != whitePawns || entry.pawns[BLACK] != blackPawns)
            entry = computePawnEntry(whitePawns, blackPawns);
        return entry;
    }

    // The shelter of `color`'s king from the entry, computed on first use for
    // this king square and these rights.
    static std::int32_t shelter(PawnEntry& entry, Color color, Square king, int castleRights) {
        if (entry.shelterKing[color] != king || entry.shelterCastling[color] != castleRights) {
            entry.shelterKing[color] = static_cast<std::uint8_t>(king);
            entry.shelterCastling[color] = static_cast<std::uint8_t>(castleRights);
            entry.shelter[color] = kingShelter(color, king, castleRights, entry.pawns[color], entry.pawns[color ^ 1]);
        }
        return entry.shelter[color];
    }

private:
    static std::uint32_t slot(Bitboard whitePawns, Bitboard blackPawns) {
        Bitboard h = (whitePawns ^ (blackPawns * 0x9E3779B97F4A7C15ULL)) * 0xBF58476D1CE4E5B9ULL;
        h ^= h >> 29;
        return static_cast<std::uint32_t>(h >> 32) & (ENTRY_COUNT - 1);
    }

    PawnEntry entries[ENTRY_COUNT];
};
