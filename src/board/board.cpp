/*
 * Resets a board, computes its key from scratch and checks that its redundant views agree.
 * Construction and the start position both go through loadFromFen, which calls clear, fills the
 * fields and then stores the computed key in the ring. The consistency check tests ranges first,
 * so that later steps can index tables with those values.
 */
#include "board/board.h"

#include "core/keys.h"

Board::Board() { setStartPosition(); }

void Board::setStartPosition() { loadFromFen(std::string(START_FEN)); }

// Leaves castles and chess960 untouched; loadFromFen sets both afterwards.
void Board::clear() {
    key = 0;
    moveCounter = 0;
    halfMoveClock = 0;
    pliesSinceIrreversible = 0;
    for (Bitboard& b : pieceBitboards) b = 0;
    for (Bitboard& b : colorBitboards) b = 0;
    for (Key& k : keyHistory) k = 0;
    for (Piece& p : squares) p = EMPTY;
    castleRights[WHITE] = 0;
    castleRights[BLACK] = 0;
    enPassant = NO_SQUARE;
    sideToMove = WHITE;
}

Key Board::computeKey() const {
    Key k = 0;
    for (Square s = 0; s < SQUARE_COUNT; ++s)
        if (squares[s] != EMPTY) k ^= pieceSquareKeys[squares[s]][s];
    // Rights 3 for White and 1 for Black give index 3 * 4 + 1 = 13.
    k ^= castleKeys[castleIndexTable[getCastleIndex()]];
    // The file is enough, since the side to move fixes the rank.
    if (enPassant != NO_SQUARE) k ^= enPassantKeys[fileOf[enPassant]];
    if (sideToMove == BLACK) k ^= sideKey;
    return k;
}

bool Board::isConsistent() const {
    if (pieceBitboards[EMPTY] != 0) return false;
    Bitboard seen = 0;
    for (Piece p = 0; p < EMPTY; ++p) {
        if (pieceBitboards[p] & seen) return false;
        seen |= pieceBitboards[p];
    }
    for (Square s = 0; s < SQUARE_COUNT; ++s) {
        const Piece p = squares[s];
        if (p < 0 || p > EMPTY) return false;
        const Bitboard b = squareBits[s];
        if (p == EMPTY) {
            // A bit left behind on an empty square, in a piece set or a colour set, shows up here.
            if ((seen | colorBitboards[WHITE] | colorBitboards[BLACK]) & b) return false;
            continue;
        }
        if (!(pieceBitboards[p] & b)) return false;
        if (!(colorBitboards[colorOf[p]] & b) || (colorBitboards[colorOf[p] ^ 1] & b)) return false;
    }
    for (Color c : {WHITE, BLACK}) {
        if (castleRights[c] < 0 || castleRights[c] > 3) return false;
        // A right held has its king and rook on the squares its castle starts from.
        for (const int side : {KING_SIDE, QUEEN_SIDE}) {
            if (!(castleRights[c] & side)) continue;
            const CastlePath& castle = castles[c][side];
            if (castle.side != side || !isSquare(castle.kingFrom) || !isSquare(castle.rookFrom)) return false;
            if (squares[castle.kingFrom] != pieceOf[c][KING] || squares[castle.rookFrom] != pieceOf[c][ROOK]) return false;
        }
    }
    if (sideToMove != WHITE && sideToMove != BLACK) return false;
    if (enPassant != NO_SQUARE) {
        const int rank = enPassant >= 0 && enPassant < SQUARE_COUNT ? rankOf[enPassant] : -1;
        // The field holds the pawn that double-stepped: after e2e4 Black is to move and the pawn
        // stands on rank index 3.
        if (rank != (sideToMove == BLACK ? 3 : 4)) return false;
    }
    if (moveCounter < 0 || halfMoveClock < 0) return false;
    return key == computeKey() && historyAt(moveCounter) == key;
}
