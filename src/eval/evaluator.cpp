#include "eval/evaluator.h"

Evaluator::Evaluator() {
    // Pawn, knight, bishop, rook, queen, king for each colour; nothing for EMPTY.
    // The kings' values cancel whenever both kings are on the board.
    static constexpr std::int32_t values[6] = {100, 325, 325, 500, 975, 10000};
    for (Piece p = 0; p < EMPTY; ++p) pieceValues[p] = values[p % 6];
    pieceValues[EMPTY] = 0;
}

std::int32_t Evaluator::materialBalance(const Board& board) const {
    std::int32_t white = 0;
    std::int32_t black = 0;
    for (Piece p = WHITE_PAWN; p <= WHITE_KING; ++p)
        if (board.pieceBitboards[p]) white += popCount(board.pieceBitboards[p]) * pieceValues[p];
    for (Piece p = BLACK_PAWN; p <= BLACK_KING; ++p)
        if (board.pieceBitboards[p]) black += popCount(board.pieceBitboards[p]) * pieceValues[p];
    return board.sideToMove == WHITE ? white - black : black - white;
}

// Squares attacked by the colour's bishops, rooks and queens, own pieces
// included where they block a line.
std::int32_t Evaluator::mobility(const Board& board, Color color) const {
    const Bitboard occupied = board.occupancy();
    std::int32_t count = 0;
    for (Bitboard b = board.pieceBitboards[pieceOf[color][BISHOP]]; b; b &= b - 1)
        count += popCount(board.bishopAttacks(bitScanForward(b), occupied));
    for (Bitboard b = board.pieceBitboards[pieceOf[color][ROOK]]; b; b &= b - 1)
        count += popCount(board.rookAttacks(bitScanForward(b), occupied));
    for (Bitboard b = board.pieceBitboards[pieceOf[color][QUEEN]]; b; b &= b - 1)
        count += popCount(board.queenAttacks(bitScanForward(b)));
    return count;
}

std::int32_t Evaluator::evaluate(const Board& board) const {
    const Color side = board.sideToMove;
    return materialBalance(board) + mobility(board, side) - mobility(board, side ^ 1);
}
