#pragma once

// Legality without making the move. The rule is the one of making a move and
// rejecting it when the mover's king stands attacked (Board::doLegalMove);
// this gives the same answer for every pseudo-legal move, cheaper. Once per
// position it finds the king, whether it is in check and which of its pieces
// may be pinned. Out of check, a move that is not the king's, not a possibly
// pinned piece's and not onto the en-passant square cannot expose the king:
// it only vacates a square no slider sees the king through, and it fills or
// captures on another. Every other move is judged on the position that doMove
// would leave, worked out on the occupancy alone.

#include "board/board.h"
#include "moves/move.h"

// Whether the move, pseudo-legal for the side to move, would leave that side's
// king attacked once doMove had played it, found on the occupancy the move
// would leave without making it.
inline bool leavesKingAttacked(const Board& board, const Move& move);

class MoveLegality {
public:
    // Nothing is looked at before the first question: many positions of the
    // capture search have no capture to ask about.
    explicit MoveLegality(const Board& position) : board(position) {}

    // The board must be in the position it had at construction.
    bool allows(const Move& move) {
        if (!prepared) prepare();
        if (!(tested & squareBits[move.from]) && move.to != enPassantTarget) return true;
        return !leavesKingAttacked(board, move);
    }
    bool inCheck() {
        if (!prepared) prepare();
        return check;
    }

private:
    void prepare();

    const Board& board;
    bool prepared = false;
    // The squares whose moves get the full test.
    Bitboard tested = 0;
    // Where a pawn lands when it takes en passant; NO_SQUARE without one.
    Square enPassantTarget = NO_SQUARE;
    bool check = false;
};

// The side to move's pieces on a line through its king on which an enemy
// slider of the line's kind stands: a superset of the pinned pieces. Out of
// check a piece off these can move without exposing the king.
inline Bitboard mayBePinned(const Board& board, Square king) {
    const Color enemy = board.sideToMove ^ 1;
    const Bitboard queens = board.pieceBitboards[pieceOf[enemy][QUEEN]];
    const Bitboard diagonal = board.pieceBitboards[pieceOf[enemy][BISHOP]] | queens;
    const Bitboard straight = board.pieceBitboards[pieceOf[enemy][ROOK]] | queens;
    // Whether the pieces between block more than once is left to the full
    // test of their moves: finding out here would cost attack sets at every
    // position, and most positions try a move or two.
    Bitboard lines = 0;
    if (diagonalRays[king] & diagonal) lines |= diagonalRays[king];
    if (antiDiagonalRays[king] & diagonal) lines |= antiDiagonalRays[king];
    if (fileRays[king] & straight) lines |= fileRays[king];
    if (rankRays[king] & straight) lines |= rankRays[king];
    return lines & board.colorBitboards[board.sideToMove];
}

inline void MoveLegality::prepare() {
    prepared = true;
    const Color side = board.sideToMove;
    enPassantTarget = board.enPassant == NO_SQUARE ? NO_SQUARE : board.enPassant + (side == WHITE ? 8 : -8);
    const Bitboard kings = board.pieceBitboards[pieceOf[side][KING]];
    // A side without exactly one king (a position the search never plays
    // from) gets the full test on every move.
    if (!kings || (kings & (kings - 1))) {
        tested = ~Bitboard{0};
        check = kings && board.isAttacked(side, KING);
        return;
    }
    const Square king = bitScanForward(kings);
    check = board.isSquareAttacked(king, side);
    tested = check ? ~Bitboard{0} : kings | mayBePinned(board, king);
}

inline bool leavesKingAttacked(const Board& board, const Move& move) {
    const Color side = board.sideToMove;
    const Square from = move.from;
    const Square to = move.to;
    const Piece piece = board.squares[from];
    const Piece king = pieceOf[side][KING];
    const Bitboard fromBit = squareBits[from];
    const Bitboard toBit = squareBits[to];
    Bitboard occupied = (board.occupancy() ^ fromBit) | toBit;
    Bitboard gone = toBit;
    Bitboard kings = board.pieceBitboards[king];
    if (piece == king) {
        // A castle moves its rook too, and the king may end elsewhere than
        // on the move's target.
        if (const CastlePath* castle = board.castleOf(from, to)) {
            occupied = (board.occupancy() & ~(squareBits[castle->kingFrom] | squareBits[castle->rookFrom])) |
                       squareBits[castle->kingTo] | squareBits[castle->rookTo];
            return board.isSquareAttacked(castle->kingTo, side, occupied, 0);
        }
        kings = (kings ^ fromBit) | toBit;
    } else if (piece == pieceOf[side][PAWN]) {
        // En passant lifts the double-stepped pawn as well, off its own square.
        const Square e = board.enPassant;
        if (e != NO_SQUARE && fileOf[from] != fileOf[to] && board.squares[to] == EMPTY &&
            board.squares[e] == pieceOf[side ^ 1][PAWN]) {
            occupied ^= squareBits[e];
            gone |= squareBits[e];
        }
    }
    if (!kings) return false;
    return board.isSquareAttacked(bitScanForward(kings), side, occupied, gone);
}
