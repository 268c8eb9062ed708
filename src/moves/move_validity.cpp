/*
 * Tests one move against the board by geometry and occupancy, without building a move list. Checks
 * on the squares, the mover, castling and the target come first; then pawns go to a test of their
 * own and other pieces to their attack sets. Outside castling, nothing here asks whether the own
 * king is left attacked.
 */
#include "moves/move_validity.h"

namespace {

bool isPawnMove(const Board& board, const Move& move, Color side) {
    const Square from = move.from;
    const Square to = move.to;
    const bool lastRank = rankOf[to] == (side == WHITE ? 7 : 0);
    if (lastRank) {
        const Piece p = move.promotion;
        if (p != pieceOf[side][QUEEN] && p != pieceOf[side][ROOK] && p != pieceOf[side][BISHOP] &&
            p != pieceOf[side][KNIGHT])
            return false;
    } else if (move.promotion != EMPTY) {
        return false;
    }
    const int forward = side == WHITE ? 8 : -8;
    const Piece target = board.squares[to];
    if (fileOf[from] == fileOf[to]) {
        if (target != EMPTY) return false;
        if (to == from + forward) return true;
        const int startRank = side == WHITE ? 1 : 6;
        // White from e2 (12) to e4 (28 = 12 + 16) also needs e3 (20) empty.
        return rankOf[from] == startRank && to == from + 2 * forward && board.squares[from + forward] == EMPTY;
    }
    // pawnReach holds the forward squares too, so the diagonal rays cut it down to the captures.
    const Bitboard captures = pawnReach[side][from] & (diagonalRays[from] | antiDiagonalRays[from]);
    if (!(captures & squareBits[to])) return false;
    if (target != EMPTY) return true;
    // En passant lands on the square the double-stepped pawn passed over.
    const Square e = board.enPassant;
    // enPassant is the pawn's own square: with a black pawn on e5 (36), White lands on e6 (44).
    return e != NO_SQUARE && to == (side == WHITE ? e + 8 : e - 8) && board.squares[e] == pieceOf[side ^ 1][PAWN];
}

} // namespace

bool isPseudoLegal(const Board& board, const Move& move) {
    if (!isSquare(move.from) || !isSquare(move.to) || move.from == move.to) return false;
    const Color side = board.sideToMove;
    const Piece piece = board.squares[move.from];
    if (piece == EMPTY || colorOf[piece] != side) return false;
    const PieceType type = piece % 6;
    // A castle before the target test: in Chess960 it names the own rook's square.
    if (type == KING && move.promotion == EMPTY) {
        if (const CastlePath* castle = board.castleOf(move.from, move.to)) return board.canCastle(side, castle->side);
    }
    const Piece target = board.squares[move.to];
    if (target != EMPTY && (colorOf[target] == side || target == pieceOf[side ^ 1][KING])) return false;
    if (type == PAWN) return isPawnMove(board, move, side);
    // doMove puts down whatever piece the promotion names, so another mover carrying one must be
    // refused.
    if (move.promotion != EMPTY) return false;
    const Bitboard to = squareBits[move.to];
    const Bitboard occupied = board.occupancy();
    switch (type) {
    case KNIGHT: return (knightAttacks[move.from] & to) != 0;
    case BISHOP: return (diagonalAttacks(move.from, occupied) & to) != 0;
    case ROOK: return (straightAttacks(move.from, occupied) & to) != 0;
    case QUEEN: return ((diagonalAttacks(move.from, occupied) | straightAttacks(move.from, occupied)) & to) != 0;
    default: break;
    }
    // Only a king gets this far, and its castles have already returned above.
    return (kingAttacks[move.from] & to) != 0;
}
