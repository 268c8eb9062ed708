#include <cassert>

#include "board/board.h"
#include "core/keys.h"
#include "moves/move.h"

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

// What saveState saved, back; the side to move and the counter step back too.
void Board::restoreState(const MoveBackup& backup) {
    castleRights[WHITE] = backup.whiteCastleRights;
    castleRights[BLACK] = backup.blackCastleRights;
    enPassant = backup.enPassant;
    pliesSinceIrreversible = backup.pliesSinceIrreversible;
    --moveCounter;
    sideToMove ^= 1;
    key = backup.key;
}

// The end of a move that makes no double step and resets no clock: the
// en-passant square goes, the other side moves, and the new key is recorded.
void Board::passTurn() {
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
    if (p == pieceOf[s][KING]) {
        if (const CastlePath* castle = castleOf(from, to)) return doCastle(*castle, move, backup);
    }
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

    // 5.-8. Castling rights: the king loses both, a rook leaving or taken on
    // its castle's square that castle. The key changes only when the rights do.
    const int castleIndex = getCastleIndex();
    if (castleRights[s] != 0) {
        if (p == pieceOf[s][KING]) castleRights[s] = 0;
        else if (p == pieceOf[s][ROOK]) castleRights[s] &= ~rookRight(s, from);
    }
    if (castleRights[o] != 0 && x == pieceOf[o][ROOK]) castleRights[o] &= ~rookRight(o, to);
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

namespace {

// The side of the castle a backup records, 0 for any other move.
int castledSide(const MoveBackup& backup) {
    if (backup.whiteKingSideCastle || backup.blackKingSideCastle) return KING_SIDE;
    if (backup.whiteQueenSideCastle || backup.blackQueenSideCastle) return QUEEN_SIDE;
    return 0;
}

} // namespace

// King and rook are both lifted before either is put down: in Chess960 the
// one may land where the other stood.
void Board::doCastle(const CastlePath& castle, const Move& move, MoveBackup& backup) {
    const Color s = sideToMove;
    const Piece king = pieceOf[s][KING];
    const Piece rook = pieceOf[s][ROOK];
    saveState(backup);
    backup.from = move.from;
    backup.to = move.to;
    backup.movedPiece = king;
    backup.halfMoveClock = halfMoveClock;
    backup.hasCapture = false;
    backup.capturedPiece = EMPTY;
    backup.capturedSquare = NO_SQUARE;
    backup.hasPromotion = false;
    if (s == WHITE) (castle.side == KING_SIDE ? backup.whiteKingSideCastle : backup.whiteQueenSideCastle) = true;
    else (castle.side == KING_SIDE ? backup.blackKingSideCastle : backup.blackQueenSideCastle) = true;
    ++halfMoveClock;

    removePiece(king, s, castle.kingFrom);
    removePiece(rook, s, castle.rookFrom);
    putPiece(king, s, castle.kingTo);
    putPiece(rook, s, castle.rookTo);
    key ^= pieceSquareKeys[king][castle.kingFrom] ^ pieceSquareKeys[king][castle.kingTo] ^
           pieceSquareKeys[rook][castle.rookFrom] ^ pieceSquareKeys[rook][castle.rookTo];

    key ^= castleKeys[getCastleIndex()];
    castleRights[s] = 0;
    key ^= castleKeys[getCastleIndex()];
    passTurn();
}

void Board::undoCastle(const MoveBackup& backup, int side) {
    const Color mover = sideToMove ^ 1;
    const CastlePath& castle = castles[mover][side];
    const Piece king = pieceOf[mover][KING];
    const Piece rook = pieceOf[mover][ROOK];
    removePiece(king, mover, castle.kingTo);
    removePiece(rook, mover, castle.rookTo);
    putPiece(king, mover, castle.kingFrom);
    putPiece(rook, mover, castle.rookFrom);
    halfMoveClock = backup.halfMoveClock;
    restoreState(backup);
}

void Board::undoMove(const MoveBackup& backup) {
    const Color mover = sideToMove ^ 1;
    if (backup.movedPiece == pieceOf[mover][KING]) {
        if (const int side = castledSide(backup)) return undoCastle(backup, side);
    }
    const Piece q = squares[backup.to];
    removePiece(q, mover, backup.to);
    putPiece(backup.movedPiece, mover, backup.from);
    halfMoveClock = backup.halfMoveClock;
    if (backup.hasCapture) putPiece(backup.capturedPiece, sideToMove, backup.capturedSquare);
    restoreState(backup);
}

void Board::doNullMove(MoveBackup& backup) {
    saveState(backup);
    passTurn();
}

void Board::undoNullMove(const MoveBackup& backup) { restoreState(backup); }
