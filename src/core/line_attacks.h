#pragma once

// Slider attacks, line by line, from the ray and split masks and two bit
// scans per line. Inline, because move generation, the attack test and the
// evaluation call them at every node.

#include <bit>

#include "core/bitboard.h"

// The squares of line mask L from the nearest blocker below s to the nearest
// blocker above s, both included. A stop bit at each end of the board gives
// each scan a hit: with no blocker above s the upper scan finds 63, with none
// below the lower scan finds 0, and the span then covers the whole line, so
// no case needs a branch. s is not on L, so the blockers not below s are above.
constexpr Bitboard lineAttacks(Bitboard line, Square s, Bitboard occupied) {
    const Bitboard blockers = line & occupied;
    const Bitboard below = blockers & lowerMasks[s];
    const Bitboard above = blockers ^ below;
    const Square hi = std::countr_zero(above | squareBits[63]);
    const Square lo = 63 - std::countl_zero(below | squareBits[0]);
    return line & ((squareBits[hi] - squareBits[lo]) | squareBits[hi]);
}

constexpr Bitboard diagonalAttacks(Square s, Bitboard occupied) {
    return lineAttacks(diagonalRays[s], s, occupied) | lineAttacks(antiDiagonalRays[s], s, occupied);
}

constexpr Bitboard straightAttacks(Square s, Bitboard occupied) {
    return lineAttacks(fileRays[s], s, occupied) | lineAttacks(rankRays[s], s, occupied);
}
