#include "board/board.h"

// The leapers first, and a slider's lines only when a slider stands on them:
// the answer is the same in any order, and most tests end without a line scan.
bool Board::isSquareAttacked(Square s, Color defender) const {
    const Color attacker = defender ^ 1;
    const Bitboard diagonals = diagonalRays[s] | antiDiagonalRays[s];
    if (knightAttacks[s] & pieceBitboards[pieceOf[attacker][KNIGHT]]) return true;
    if (pawnReach[defender][s] & diagonals & pieceBitboards[pieceOf[attacker][PAWN]]) return true;
    if (kingAttacks[s] & pieceBitboards[pieceOf[attacker][KING]]) return true;
    const Bitboard occupied = occupancy();
    const Bitboard queens = pieceBitboards[pieceOf[attacker][QUEEN]];
    const Bitboard bishops = pieceBitboards[pieceOf[attacker][BISHOP]] | queens;
    if ((diagonals & bishops) && (diagonalAttacks(s, occupied) & bishops)) return true;
    const Bitboard rooks = pieceBitboards[pieceOf[attacker][ROOK]] | queens;
    return ((fileRays[s] | rankRays[s]) & rooks) && (straightAttacks(s, occupied) & rooks);
}

bool Board::isAttacked(Color color, PieceType pieceType) const {
    const Bitboard pieces = pieceBitboards[pieceOf[color][pieceType]];
    if (!pieces) return false;
    return isSquareAttacked(bitScanForward(pieces), color);
}

bool Board::canCastle(Color color, int side) const {
    const int rights = castleRights[color];
    if (rights == 0 || (rights != 3 && rights != side)) return false;
    if (castlePathMasks[color][side] & occupancy()) return false;

    // The king's square and the two it crosses, in ascending order.
    const Square home = color == WHITE ? E1 : E8;
    Bitboard tested = pieceBitboards[pieceOf[color][KING]];
    tested |= side == KING_SIDE ? squareBits[home + 1] | squareBits[home + 2]
                                : squareBits[home - 1] | squareBits[home - 2];
    for (Bitboard b = tested; b; b &= b - 1)
        if (isSquareAttacked(bitScanForward(b), color)) return false;
    return true;
}
