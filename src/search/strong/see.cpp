#include "search/strong/see.h"

#include <algorithm>
#include <cassert>

namespace {

constexpr std::int32_t valueOf(Piece piece) { return piece == EMPTY ? 0 : SEE_VALUES[piece % 6]; }

// Every piece of either colour that attacks the square over the given occupancy.
Bitboard attackersTo(const Board& board, Square s, Bitboard occupied) {
    const Bitboard diagonals = diagonalRays[s] | antiDiagonalRays[s];
    const Bitboard* p = board.pieceBitboards;
    const Bitboard bishops = p[WHITE_BISHOP] | p[BLACK_BISHOP] | p[WHITE_QUEEN] | p[BLACK_QUEEN];
    const Bitboard rooks = p[WHITE_ROOK] | p[BLACK_ROOK] | p[WHITE_QUEEN] | p[BLACK_QUEEN];
    return (pawnReach[BLACK][s] & diagonals & p[WHITE_PAWN]) | (pawnReach[WHITE][s] & diagonals & p[BLACK_PAWN]) |
           (knightAttacks[s] & (p[WHITE_KNIGHT] | p[BLACK_KNIGHT])) | (kingAttacks[s] & (p[WHITE_KING] | p[BLACK_KING])) |
           (diagonalAttacks(s, occupied) & bishops) | (straightAttacks(s, occupied) & rooks);
}

} // namespace

std::int32_t staticExchange(const Board& board, const Move& move) {
    const Square from = move.from;
    const Square to = move.to;
    const Piece mover = board.squares[from];
    assert(mover != EMPTY && "the exchange of a move is judged before it is made");
    // A Chess960 castle names its own rook's square: it takes nothing, and
    // its king lands where no enemy attacks.
    if (colorOf[board.squares[to]] == colorOf[mover]) return 0;
    Bitboard occupied = board.occupancy() ^ squareBits[from];
    std::int32_t gain[40];
    gain[0] = valueOf(board.squares[to]);
    if (board.squares[to] == EMPTY && mover % 6 == PAWN && fileOf[from] != fileOf[to]) {
        // En passant: the taken pawn stands beside the target square.
        gain[0] = SEE_VALUES[PAWN];
        occupied ^= squareBits[board.enPassant];
    }
    // The piece that stands on the square after each capture, as it may be taken next.
    std::int32_t onSquare = valueOf(mover);
    if (move.promotion != EMPTY) {
        gain[0] += valueOf(move.promotion) - SEE_VALUES[PAWN];
        onSquare = valueOf(move.promotion);
    }
    Bitboard attackers = attackersTo(board, to, occupied) & occupied;
    Color side = colorOf[mover] ^ 1;
    int d = 0;
    while (d + 1 < 40) {
        // The cheapest piece of the side to capture next.
        const Bitboard own = attackers & board.colorBitboards[side];
        if (!own) break;
        Square taker = NO_SQUARE;
        for (PieceType t = PAWN; t <= KING; ++t) {
            const Bitboard b = own & board.pieceBitboards[pieceOf[side][t]];
            if (b) {
                taker = bitScanForward(b);
                break;
            }
        }
        // What the side would have once it has taken, if the other side stopped.
        ++d;
        gain[d] = onSquare - gain[d - 1];
        onSquare = valueOf(board.squares[taker]);
        occupied ^= squareBits[taker];
        attackers = attackersTo(board, to, occupied) & occupied;
        side ^= 1;
    }
    // Each side takes or stops, whichever is better for it, from the last capture back.
    for (; d > 0; --d) gain[d - 1] = -std::max(-gain[d - 1], gain[d]);
    return gain[0];
}
