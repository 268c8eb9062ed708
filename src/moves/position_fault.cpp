#include "board/board.h"

// The search relies on both kings being on the board, and on the side that
// has just moved not being in check (else the first reply takes a king).
const char* Board::positionFault() const {
    static constexpr const char* noKing[COLOR_COUNT] = {"White has no king", "Black has no king"};
    static constexpr const char* manyKings[COLOR_COUNT] = {"White has more than one king",
                                                           "Black has more than one king"};
    for (Color c : {WHITE, BLACK}) {
        const Bitboard kings = pieceBitboards[pieceOf[c][KING]];
        if (!kings) return noKing[c];
        if (kings & (kings - 1)) return manyKings[c];
    }
    if (isAttacked(sideToMove ^ 1, KING))
        return sideToMove == WHITE ? "Black is in check with White to move" : "White is in check with Black to move";
    return nullptr;
}
