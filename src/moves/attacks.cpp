#include <cassert>

#include "board/board.h"

namespace {

// The squares of line mask L from the nearest blocker below s to the nearest
// blocker above s, both included: two bit scans and one subtraction.
inline Bitboard lineAttacks(Bitboard line, Square s, Bitboard occupied) {
    const Bitboard blockers = line & occupied;
    if (!blockers) return line;
    const Bitboard above = blockers & upperMasks[s];
    const Bitboard below = blockers & lowerMasks[s];
    const Square hi = above ? bitScanForward(above) : 63;
    const Square lo = below ? bitScanReverse(below) : 0;
    return line & ((squareBits[hi] - squareBits[lo]) | squareBits[hi]);
}

} // namespace

Bitboard Board::bishopAttacks(Square square, Bitboard occupied) const {
    return lineAttacks(diagonalRays[square], square, occupied) |
           lineAttacks(antiDiagonalRays[square], square, occupied);
}

Bitboard Board::rookAttacks(Square square, Bitboard occupied) const {
    return lineAttacks(fileRays[square], square, occupied) | lineAttacks(rankRays[square], square, occupied);
}

Bitboard Board::queenAttacks(Square square) const {
    const Bitboard occupied = occupancy();
    return bishopAttacks(square, occupied) | rookAttacks(square, occupied);
}

bool Board::isSquareAttacked(Square s, Color defender) const {
    const Color attacker = defender ^ 1;
    const Bitboard occupied = occupancy();
    const Bitboard queens = pieceBitboards[pieceOf[attacker][QUEEN]];
    if (bishopAttacks(s, occupied) & (pieceBitboards[pieceOf[attacker][BISHOP]] | queens)) return true;
    if (rookAttacks(s, occupied) & (pieceBitboards[pieceOf[attacker][ROOK]] | queens)) return true;
    if (knightAttacks[s] & pieceBitboards[pieceOf[attacker][KNIGHT]]) return true;
    if (pawnReach[defender][s] & (diagonalRays[s] | antiDiagonalRays[s]) & pieceBitboards[pieceOf[attacker][PAWN]])
        return true;
    return (kingAttacks[s] & pieceBitboards[pieceOf[attacker][KING]]) != 0;
}

bool Board::isAttacked(Color color, PieceType pieceType) const {
    const Bitboard pieces = pieceBitboards[pieceOf[color][pieceType]];
    // Every position the engine plays from has both kings; a missing one means
    // a king was captured somewhere, which nothing may do.
    assert(pieceType != KING || pieces);
    if (!pieces) return false;
    return isSquareAttacked(bitScanForward(pieces), color);
}

bool Board::canCastle(Color color, int side) const {
    const int rights = castleRights[color];
    if (rights == 0 || (rights != 3 && rights != side)) return false;
    // Rights alone are not enough: without its king on the home square the
    // castle would move whatever stands there.
    const Square home = color == WHITE ? E1 : E8;
    if (squares[home] != pieceOf[color][KING]) return false;
    if (castlePathMasks[color][side] & occupancy()) return false;

    // The king's square and the two it crosses, in ascending order.
    Bitboard tested = pieceBitboards[pieceOf[color][KING]];
    tested |= side == KING_SIDE ? squareBits[home + 1] | squareBits[home + 2]
                                : squareBits[home - 1] | squareBits[home - 2];
    for (Bitboard b = tested; b; b &= b - 1)
        if (isSquareAttacked(bitScanForward(b), color)) return false;
    return true;
}
