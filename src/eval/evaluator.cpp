#include "eval/evaluator.h"

#include "core/popcount_choice.h"

namespace {

template <bool HARDWARE_POPCOUNT>
[[gnu::always_inline]] inline std::int32_t material(const std::int32_t* values, const Board& board) {
    // No test for empty sets: a count of 0 adds nothing, and the branches
    // cost more than the counts. A piece is worth the same for either colour
    // (the constructor makes it so): one product per type.
    std::int32_t balance = 0;
    for (PieceType t = PAWN; t <= KING; ++t)
        balance += (countBits<HARDWARE_POPCOUNT>(board.pieceBitboards[pieceOf[WHITE][t]]) -
                    countBits<HARDWARE_POPCOUNT>(board.pieceBitboards[pieceOf[BLACK][t]])) *
                   values[pieceOf[WHITE][t]];
    return board.sideToMove == WHITE ? balance : -balance;
}

// The squares the sliders attack along one kind of line, own pieces included
// where they block it: added for the sliders on `own`, taken off for the
// others, with no branch on the colour (the compilers make the sign from a
// carry). The square's bit is tested rather than `own` shifted: a 64-bit
// shift by a variable count is a branchy sequence on 32-bit x86.
template <bool HARDWARE_POPCOUNT, Bitboard (*ATTACKS)(Square, Bitboard)>
[[gnu::always_inline]] inline std::int32_t lineMobility(Bitboard sliders, Bitboard own, Bitboard occupied) {
    std::int32_t balance = 0;
    for (; sliders; sliders &= sliders - 1) {
        const Square s = bitScanForward(sliders);
        const std::int32_t sign = (own & squareBits[s]) ? 1 : -1;
        balance += sign * countBits<HARDWARE_POPCOUNT>(ATTACKS(s, occupied));
    }
    return balance;
}

// A queen's squares are a bishop's and a rook's, which never overlap, so each
// queen is counted once along each kind of line.
template <bool HARDWARE_POPCOUNT>
[[gnu::always_inline]] inline std::int32_t sliderMobility(const Board& board, Color color) {
    const Bitboard occupied = board.occupancy();
    const Bitboard queens = board.pieceBitboards[pieceOf[color][QUEEN]];
    return lineMobility<HARDWARE_POPCOUNT, diagonalAttacks>(board.pieceBitboards[pieceOf[color][BISHOP]] | queens,
                                                            ~Bitboard{0}, occupied) +
           lineMobility<HARDWARE_POPCOUNT, straightAttacks>(board.pieceBitboards[pieceOf[color][ROOK]] | queens,
                                                            ~Bitboard{0}, occupied);
}

// The side to move's slider mobility minus the opponent's. Both sides'
// sliders in one loop per kind of line: 3 to 5 % faster than a loop per
// side and kind (fewer loops, fewer mispredicted loop ends).
template <bool HARDWARE_POPCOUNT>
[[gnu::always_inline]] inline std::int32_t mobilityBalance(const Board& board) {
    const Bitboard occupied = board.occupancy();
    const Bitboard own = board.colorBitboards[board.sideToMove];
    const Bitboard queens = board.pieceBitboards[WHITE_QUEEN] | board.pieceBitboards[BLACK_QUEEN];
    const Bitboard bishops = board.pieceBitboards[WHITE_BISHOP] | board.pieceBitboards[BLACK_BISHOP];
    const Bitboard rooks = board.pieceBitboards[WHITE_ROOK] | board.pieceBitboards[BLACK_ROOK];
    return lineMobility<HARDWARE_POPCOUNT, diagonalAttacks>(bishops | queens, own, occupied) +
           lineMobility<HARDWARE_POPCOUNT, straightAttacks>(rooks | queens, own, occupied);
}

template <bool HARDWARE_POPCOUNT>
[[gnu::always_inline]] inline std::int32_t score(const std::int32_t* values, const Board& board) {
    return material<HARDWARE_POPCOUNT>(values, board) + mobilityBalance<HARDWARE_POPCOUNT>(board);
}

#ifdef QUORVEL_POPCOUNT_DISPATCH

std::int32_t scorePortable(const std::int32_t* values, const Board& board) { return score<false>(values, board); }

__attribute__((target("popcnt"))) std::int32_t scoreWithPopcount(const std::int32_t* values, const Board& board) {
    return score<true>(values, board);
}

using ScoreFunction = std::int32_t (*)(const std::int32_t*, const Board&);

const ScoreFunction scoreFunction = processorHasPopcount() ? scoreWithPopcount : scorePortable;

#endif

} // namespace

Evaluator::Evaluator() {
    // Pawn, knight, bishop, rook, queen, king for each colour; nothing for EMPTY.
    // The kings' values cancel whenever both kings are on the board.
    static constexpr std::int32_t values[6] = {100, 325, 325, 500, 975, 10000};
    for (Piece p = 0; p < EMPTY; ++p) pieceValues[p] = values[p % 6];
    pieceValues[EMPTY] = 0;
}

std::int32_t Evaluator::materialBalance(const Board& board) const { return material<false>(pieceValues, board); }

std::int32_t Evaluator::mobility(const Board& board, Color color) const { return sliderMobility<false>(board, color); }

std::int32_t Evaluator::evaluate(const Board& board) const {
#ifdef QUORVEL_POPCOUNT_DISPATCH
    return scoreFunction(pieceValues, board);
#else
    return score<false>(pieceValues, board);
#endif
}
