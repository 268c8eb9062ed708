#include <cassert>

#include "board/board.h"
#include "core/keys.h"
#include "moves/move.h"

namespace {

struct CastleRook {
    Piece rook;
    Square origin;
    Square target;
};

// Rook journeys of the four castles, in the order the undo tests the flags.
constexpr CastleRook WHITE_KING_SIDE_ROOK{WHITE_ROOK, H1, F1};
constexpr CastleRook WHITE_QUEEN_SIDE_ROOK{WHITE_ROOK, A1, D1};
constexpr CastleRook BLACK_KING_SIDE_ROOK{BLACK_ROOK, H8, F8};
constexpr CastleRook BLACK_QUEEN_SIDE_ROOK{BLACK_ROOK, A8, D8};

// The right that a rook standing on (or leaving, or captured on) a corner carries.
constexpr int cornerRight(Square s) {
    switch (s) {
    case A1:
    case A8: return QUEEN_SIDE;
    case H1:
    case H8: return KING_SIDE;
    default: return 0;
    }
}

} // namespace

// What both kinds of move restore: the key, en passant and the rights; the
// castle flags start cleared.
void Board::saveState(MoveBackup& backup) const {
    backup.key = key;
    backup.enPassant = enPassant;
    backup.whiteCastleRights = castleRights[WHITE];
    backup.blackCastleRights = castleRights[BLACK];
    backup.pliesSinceIrreversible = pliesSinceIrreversible;
    backup.whiteKingSideCastle = false;
    backup.whiteQueenSideCastle = false;
    backup.blackKingSideCastle = false;
    backup.blackQueenSideCastle = false;
}

bool Board::doLegalMove(const Move& move, MoveBackup& backup) {
    const Color mover = sideToMove;
    doMove(move, backup);
    if (!isAttacked(mover, KING)) return true;
    undoMove(backup);
    return false;
}

void Board::doMove(const Move& move, MoveBackup& backup) {
    const Color s = sideToMove;
    const Color o = s ^ 1;
    const Square from = move.from;
    const Square to = move.to;
    const Piece p = squares[from];
    const Piece x = squares[to];
    assert(p != EMPTY && colorOf[p] == s);
    assert(x == EMPTY || (colorOf[x] == o && x != pieceOf[o][KING]));

    // 1. Save what the undo needs.
    saveState(backup);
    backup.from = from;
    backup.to = to;
    backup.movedPiece = p;
    backup.halfMoveClock = halfMoveClock;
    ++halfMoveClock;

    // 2. Lift the mover.
    removePiece(p, s, from);
    key ^= pieceSquareKeys[p][from];

    // 3. A normal capture.
    if (x != EMPTY) {
        removePiece(x, o, to);
        key ^= pieceSquareKeys[x][to];
        backup.hasCapture = true;
        backup.capturedPiece = x;
        backup.capturedSquare = to;
        halfMoveClock = 0;
    } else {
        backup.hasCapture = false;
        backup.capturedPiece = EMPTY;
        backup.capturedSquare = NO_SQUARE;
    }

    // 4. Put down the mover or its promotion.
    backup.hasPromotion = move.promotion != EMPTY;
    const Piece q = backup.hasPromotion ? move.promotion : p;
    putPiece(q, s, to);
    key ^= pieceSquareKeys[q][to];

    // 5.-8. Castling rights, with the castle's rook journey. The rook only moves
    // when it stands on its corner, so no castle can ever create a rook. The
    // key changes only when the rights do.
    const int castleIndex = getCastleIndex();
    if (castleRights[s] != 0) {
        const Square home = s == WHITE ? E1 : E8;
        if (p == pieceOf[s][KING]) {
            if (from == home && (to == home + 2 || to == home - 2)) {
                const bool kingSide = to == home + 2;
                const CastleRook& r = s == WHITE ? (kingSide ? WHITE_KING_SIDE_ROOK : WHITE_QUEEN_SIDE_ROOK)
                                                 : (kingSide ? BLACK_KING_SIDE_ROOK : BLACK_QUEEN_SIDE_ROOK);
                if (squares[r.origin] == r.rook && squares[r.target] == EMPTY) {
                    removePiece(r.rook, s, r.origin);
                    putPiece(r.rook, s, r.target);
                    key ^= pieceSquareKeys[r.rook][r.origin] ^ pieceSquareKeys[r.rook][r.target];
                    if (s == WHITE) (kingSide ? backup.whiteKingSideCastle : backup.whiteQueenSideCastle) = true;
                    else (kingSide ? backup.blackKingSideCastle : backup.blackQueenSideCastle) = true;
                }
            }
            castleRights[s] = 0;
        } else if (p == pieceOf[s][ROOK] && rankOf[from] == (s == WHITE ? 0 : 7)) {
            castleRights[s] &= ~cornerRight(from);
        }
    }
    if (castleRights[o] != 0 && x == pieceOf[o][ROOK] && rankOf[to] == (o == WHITE ? 0 : 7))
        castleRights[o] &= ~cornerRight(to);
    if (getCastleIndex() != castleIndex) key ^= castleKeys[castleIndex] ^ castleKeys[getCastleIndex()];

    // 9.-11. En passant: the old term leaves the key; a capture onto the square
    // passed over removes the double-stepped pawn; a double step sets a new one.
    const Square e = backup.enPassant;
    if (e != NO_SQUARE) key ^= enPassantKeys[fileOf[e]];
    enPassant = NO_SQUARE;
    if (p == pieceOf[s][PAWN]) {
        halfMoveClock = 0;
        const Piece theirPawn = pieceOf[o][PAWN];
        if (e != NO_SQUARE && fileOf[from] != fileOf[to] && x == EMPTY && squares[e] == theirPawn) {
            removePiece(theirPawn, o, e);
            key ^= pieceSquareKeys[theirPawn][e];
            backup.hasCapture = true;
            backup.capturedPiece = theirPawn;
            backup.capturedSquare = e;
        }
        const bool doubleStep = s == WHITE ? rankOf[from] == 1 && rankOf[to] == 3 : rankOf[from] == 6 && rankOf[to] == 4;
        if (doubleStep) {
            enPassant = to;
            key ^= enPassantKeys[fileOf[to]];
        }
    }

    // 12.-13. Pass the turn and record the new key.
    key ^= sideKey;
    sideToMove = o;
    ++moveCounter;
    recordKey();
    pliesSinceIrreversible = halfMoveClock == 0 ? 0 : pliesSinceIrreversible + 1;
}

void Board::undoMove(const MoveBackup& backup) {
    const Color mover = sideToMove ^ 1;
    const Piece q = squares[backup.to];
    removePiece(q, mover, backup.to);
    putPiece(backup.movedPiece, mover, backup.from);
    halfMoveClock = backup.halfMoveClock;
    if (backup.hasCapture) putPiece(backup.capturedPiece, sideToMove, backup.capturedSquare);

    const CastleRook* rook = nullptr;
    if (backup.whiteKingSideCastle) rook = &WHITE_KING_SIDE_ROOK;
    else if (backup.whiteQueenSideCastle) rook = &WHITE_QUEEN_SIDE_ROOK;
    else if (backup.blackKingSideCastle) rook = &BLACK_KING_SIDE_ROOK;
    else if (backup.blackQueenSideCastle) rook = &BLACK_QUEEN_SIDE_ROOK;
    if (rook) {
        removePiece(rook->rook, mover, rook->target);
        putPiece(rook->rook, mover, rook->origin);
    }

    castleRights[WHITE] = backup.whiteCastleRights;
    castleRights[BLACK] = backup.blackCastleRights;
    enPassant = backup.enPassant;
    pliesSinceIrreversible = backup.pliesSinceIrreversible;
    --moveCounter;
    sideToMove ^= 1;
    key = backup.key;
}

void Board::doNullMove(MoveBackup& backup) {
    saveState(backup);
    if (enPassant != NO_SQUARE) {
        key ^= enPassantKeys[fileOf[enPassant]];
        enPassant = NO_SQUARE;
    }
    key ^= sideKey;
    sideToMove ^= 1;
    ++moveCounter;
    recordKey();
    ++pliesSinceIrreversible;
}

void Board::undoNullMove(const MoveBackup& backup) {
    castleRights[WHITE] = backup.whiteCastleRights;
    castleRights[BLACK] = backup.blackCastleRights;
    enPassant = backup.enPassant;
    pliesSinceIrreversible = backup.pliesSinceIrreversible;
    --moveCounter;
    sideToMove ^= 1;
    key = backup.key;
}
