#include "board/board.h"

bool Board::canCastle(Color color, int side) const {
    const int rights = castleRights[color];
    if (rights == 0 || (rights != 3 && rights != side)) return false;
    // Rights alone are not enough: without its king and rook in place the
    // castle would move whatever stands there.
    const CastlePath& castle = castles[color][side];
    if (squares[castle.kingFrom] != pieceOf[color][KING] || squares[castle.rookFrom] != pieceOf[color][ROOK])
        return false;
    if (castle.mustBeEmpty & occupancy()) return false;

    // The king's square, those it crosses and its destination, in ascending
    // order. A line that the castling rook blocks now is judged on the
    // position the castle leaves, as any move's check is.
    for (Bitboard b = castle.kingPath; b; b &= b - 1)
        if (isSquareAttacked(bitScanForward(b), color)) return false;
    return true;
}
