#pragma once

// Slider attacks computed line by line, from the ray and split masks and two
// bit scans per line. The search reads the tables of line_attacks.h instead;
// these scans build those tables and are the reference the tests hold them to.

#include "core/bitboard.h"

// The squares of line mask L from the nearest blocker below s to the nearest
// blocker above s, both included. A stop bit at each end of the board gives
// each scan a hit: with no blocker above s the upper scan finds 63, with none
// below the lower scan finds 0, and the span then covers the whole line, so
// no case needs a branch. s is not on L, so the blockers not below s are above.
// The span from lo to hi is 2^(hi+1) - 2^lo in unsigned arithmetic (for hi 63
// the first term wraps to 0 and the difference still ends at square 63); two
// shifts are cheaper than two table reads, but on 32-bit x86.
constexpr Bitboard lineScan(Bitboard line, Square s, Bitboard occupied) {
    const Bitboard blockers = line & occupied;
    const Bitboard below = blockers & lowerMasks[s];
    const Bitboard above = blockers ^ below;
    const Square hi = bitScanForward(above | squareBits[63]);
    const Square lo = bitScanReverse(below | squareBits[0]);
    if constexpr (NARROW_REGISTERS) return line & ((squareBits[hi] - squareBits[lo]) | squareBits[hi]);
    return line & ((Bitboard{2} << hi) - (Bitboard{1} << lo));
}

constexpr Bitboard diagonalScan(Square s, Bitboard occupied) {
    return lineScan(diagonalRays[s], s, occupied) | lineScan(antiDiagonalRays[s], s, occupied);
}

constexpr Bitboard straightScan(Square s, Bitboard occupied) {
    return lineScan(fileRays[s], s, occupied) | lineScan(rankRays[s], s, occupied);
}
