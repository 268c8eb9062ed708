#include "eval/strong_evaluator.h"

namespace {

constexpr std::int32_t VALUES[PIECE_TYPE_COUNT] = {100, 320, 330, 500, 900, 0, 0};

} // namespace

StrongEvaluator::StrongEvaluator() = default;

std::int32_t StrongEvaluator::evaluate(const Board& board) {
    std::int32_t balance = 0;
    for (PieceType t = PAWN; t < KING; ++t)
        balance += (popCount(board.pieceBitboards[pieceOf[WHITE][t]]) - popCount(board.pieceBitboards[pieceOf[BLACK][t]])) *
                   VALUES[t];
    return board.sideToMove == WHITE ? balance : -balance;
}

void StrongEvaluator::clear() {}
