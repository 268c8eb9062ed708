#include "board/board.h"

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
