#include "board/board.h"
#include "moves/move.h"

namespace {

constexpr bool isPromotionRank(Color color, Square from) {
    return color == WHITE ? rankOf[from] == 6 : rankOf[from] == 1;
}

// One entry per target, or four (queen, rook, bishop, knight) for a promotion.
void addPawnMoves(MoveIterator& list, Color color, Square from, Bitboard targets) {
    const bool promotes = isPromotionRank(color, from);
    for (; targets; targets &= targets - 1) {
        const Square to = bitScanForward(targets);
        if (promotes) {
            list.add(from, to, pieceOf[color][QUEEN]);
            list.add(from, to, pieceOf[color][ROOK]);
            list.add(from, to, pieceOf[color][BISHOP]);
            list.add(from, to, pieceOf[color][KNIGHT]);
        } else {
            list.add(from, to);
        }
    }
}

constexpr Bitboard diagonals(Square s) { return diagonalRays[s] | antiDiagonalRays[s]; }
constexpr Bitboard straights(Square s) { return fileRays[s] | rankRays[s]; }

void addMoves(MoveIterator& list, Square from, Bitboard targets) {
    for (; targets; targets &= targets - 1) list.add(from, bitScanForward(targets));
}

// Knights, bishops, rooks, queens and king, each in ascending square order,
// with their targets restricted to the given set.
template <typename Board_>
void addPieceMoves(const Board_& board, MoveIterator& list, Color color, Bitboard allowed) {
    const Bitboard occupied = board.occupancy();
    for (Bitboard b = board.pieceBitboards[pieceOf[color][KNIGHT]]; b; b &= b - 1) {
        const Square s = bitScanForward(b);
        addMoves(list, s, knightAttacks[s] & allowed);
    }
    // A slider whose lines hold no allowed square has no move, and its
    // attack set is not worth computing: the common case for captures.
    for (Bitboard b = board.pieceBitboards[pieceOf[color][BISHOP]]; b; b &= b - 1) {
        const Square s = bitScanForward(b);
        if (diagonals(s) & allowed) addMoves(list, s, diagonalAttacks(s, occupied) & allowed);
    }
    for (Bitboard b = board.pieceBitboards[pieceOf[color][ROOK]]; b; b &= b - 1) {
        const Square s = bitScanForward(b);
        if (straights(s) & allowed) addMoves(list, s, straightAttacks(s, occupied) & allowed);
    }
    for (Bitboard b = board.pieceBitboards[pieceOf[color][QUEEN]]; b; b &= b - 1) {
        const Square s = bitScanForward(b);
        Bitboard targets = 0;
        if (diagonals(s) & allowed) targets |= diagonalAttacks(s, occupied);
        if (straights(s) & allowed) targets |= straightAttacks(s, occupied);
        addMoves(list, s, targets & allowed);
    }
    for (Bitboard b = board.pieceBitboards[pieceOf[color][KING]]; b; b &= b - 1) {
        const Square s = bitScanForward(b);
        addMoves(list, s, kingAttacks[s] & allowed);
    }
}

} // namespace

void Board::generateCaptures(MoveIterator& list, Color color) const {
    // The enemy king is never a target: a position where it could be taken
    // arose from an illegal move, and taking it would leave a side kingless.
    const Bitboard enemies = colorBitboards[color ^ 1] & ~pieceBitboards[pieceOf[color ^ 1][KING]];
    addPieceMoves(*this, list, color, enemies);

    Bitboard capturable = enemies;
    // The square passed over is empty after any real double step; a pawn that
    // jumped a piece in a move list typed by the user gives no en passant.
    if (enPassant != NO_SQUARE)
        capturable |= squareBits[color == WHITE ? enPassant + 8 : enPassant - 8] & ~occupancy();
    // Only the pawns with something to take: the squares one capture back
    // from the capturable ones.
    const Bitboard takers = color == WHITE ? ((capturable & ~FILE_A) >> 9) | ((capturable & ~FILE_H) >> 7)
                                           : ((capturable & ~FILE_H) << 9) | ((capturable & ~FILE_A) << 7);
    for (Bitboard b = pieceBitboards[pieceOf[color][PAWN]] & takers; b; b &= b - 1) {
        const Square s = bitScanForward(b);
        addPawnMoves(list, color, s, pawnReach[color][s] & diagonals(s) & capturable);
    }
}

void Board::generateNonCaptures(MoveIterator& list, Color color) const {
    const Bitboard occupied = occupancy();
    const Bitboard empties = ~occupied;
    addPieceMoves(*this, list, color, empties);

    const int startRank = color == WHITE ? 1 : 6;
    const int forward = color == WHITE ? 8 : -8;
    for (Bitboard b = pieceBitboards[pieceOf[color][PAWN]]; b; b &= b - 1) {
        const Square s = bitScanForward(b);
        Bitboard blocked = occupied;
        // A pawn whose first step is blocked gets no double step either.
        if (rankOf[s] == startRank && (occupied & squareBits[s + forward])) blocked |= squareBits[s + 2 * forward];
        addPawnMoves(list, color, s, pawnReach[color][s] & fileRays[s] & empties & ~blocked);
    }

    for (const int side : {KING_SIDE, QUEEN_SIDE})
        if (canCastle(color, side)) list.add(castles[color][side].kingFrom, castles[color][side].moveTo);
}
