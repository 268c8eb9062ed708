/*
 * Judges endings from piece counts, reading the board only for bishop colours and king squares.
 * Dead material is a plain yes or no, doubtful material a share of SCALE_FULL for the side named
 * as strong, and a bare king a bonus that grows as it is driven back. The answers share no state
 * and need no call order.
 */
#include "eval/endgame.h"

#include <algorithm>

#include "eval/eval_masks.h"

namespace {

// Steps from the four centre squares, 0 to 6: how near the edge and the
// corners a square is.
constexpr std::int32_t centreDistance(Square s) {
    const int file = s % 8;
    const int rank = s / 8;
    // In each max one term serves each half of the board, so files d and e both give 0: a1 is 3 +
    // 3 = 6, a4 is 3 + 0 = 3.
    return std::max(3 - file, file - 4) + std::max(3 - rank, rank - 4);
}

// Rook steps between two squares.
constexpr std::int32_t manhattan(Square a, Square b) { return eval::fileDistance(a, b) + eval::rankDistance(a, b); }

constexpr Bitboard DARK_SQUARES = 0xAA55AA55AA55AA55ULL;
static_assert((DARK_SQUARES & 1) != 0, "a1 is dark");

constexpr std::int32_t PUSH_TO_EDGE = 20;
constexpr std::int32_t PUSH_TO_CORNER = 20;
constexpr std::int32_t KINGS_CLOSE = 10;

std::int32_t nonPawnUnits(const MaterialCount& m, Color c) {
    return 3 * (m.count[c][KNIGHT] + m.count[c][BISHOP]) + 5 * m.count[c][ROOK] + 9 * m.count[c][QUEEN];
}

bool onlyKing(const MaterialCount& m, Color c) {
    return m.count[c][PAWN] + m.count[c][KNIGHT] + m.count[c][BISHOP] + m.count[c][ROOK] + m.count[c][QUEEN] == 0;
}

} // namespace

// Two knights against a bare king are not caught here; endgameScale gives them 0.
bool isMaterialDraw(const MaterialCount& m) {
    for (Color c = WHITE; c <= BLACK; ++c)
        if (m.count[c][PAWN] || m.count[c][ROOK] || m.count[c][QUEEN] || m.count[c][KNIGHT] + m.count[c][BISHOP] > 1)
            return false;
    return true;
}

std::int32_t endgameScale(const Board& board, const MaterialCount& m, Color strong) {
    const Color weak = strong ^ 1;
    if (m.count[strong][PAWN] == 0) {
        const std::int32_t strongUnits = nonPawnUnits(m, strong);
        // A lone minor piece cannot mate, nor can two knights force it.
        if (strongUnits <= 3) return 0;
        // Must precede the margin test: against a bare king the margin is 6, which would end at
        // SCALE_FULL.
        if (strongUnits == 6 && m.count[strong][KNIGHT] == 2) return m.count[weak][PAWN] ? SCALE_FULL / 4 : 0;
        // Rook against bishop leaves 5 - 3 = 2, a quarter; queen against rook leaves 4 and stays
        // full.
        if (strongUnits - nonPawnUnits(m, weak) <= 3) return SCALE_FULL / 4;
    }
    const bool bishopsOnly = m.count[WHITE][BISHOP] == 1 && m.count[BLACK][BISHOP] == 1 &&
                             nonPawnUnits(m, WHITE) == 3 && nonPawnUnits(m, BLACK) == 3;
    if (bishopsOnly) {
        const Bitboard bishops = board.pieceBitboards[WHITE_BISHOP] | board.pieceBitboards[BLACK_BISHOP];
        const bool opposite = popCount(bishops & DARK_SQUARES) == 1;
        if (opposite) return SCALE_FULL / 2;
    }
    return SCALE_FULL;
}

std::int32_t loneKingBonus(const Board& board, const MaterialCount& m, Color strong) {
    const Color weak = strong ^ 1;
    if (!onlyKing(m, weak)) return 0;
    const bool bishopAndKnight = m.count[strong][BISHOP] >= 1 && m.count[strong][KNIGHT] >= 1;
    if (!m.count[strong][QUEEN] && !m.count[strong][ROOK] && !bishopAndKnight && m.count[strong][BISHOP] < 2) return 0;

    const Square weakKing = bitScanForward(board.pieceBitboards[pieceOf[weak][KING]]);
    const Square strongKing = bitScanForward(board.pieceBitboards[pieceOf[strong][KING]]);
    // Two squares are at most 14 rook steps apart, so the first term never goes negative.
    std::int32_t bonus = KINGS_CLOSE * (14 - manhattan(weakKing, strongKing)) + PUSH_TO_EDGE * centreDistance(weakKing);
    const bool onlyMinors = !m.count[strong][QUEEN] && !m.count[strong][ROOK];
    if (onlyMinors && bishopAndKnight && m.count[strong][BISHOP] == 1) {
        // Mate comes only in a corner the bishop can reach; the edge first,
        // as a wrong corner is as far from the right ones as the centre is.
        const bool darkBishop = board.pieceBitboards[pieceOf[strong][BISHOP]] & DARK_SQUARES;
        const std::int32_t toCorner = darkBishop ? std::min(manhattan(weakKing, A1), manhattan(weakKing, H8))
                                                 : std::min(manhattan(weakKing, H1), manhattan(weakKing, A8));
        // With a dark bishop and the kings 3 steps apart, a weak king on a1 gives 110 + 120 + 280
        // = 510, on h1 only 110 + 120 + 140 = 370.
        bonus += PUSH_TO_CORNER * (14 - toCorner);
    }
    return bonus;
}
