#pragma once

#include <cstdint>

#include "board/board.h"

// Static score for the side to move: material plus slider mobility, nothing else.
class Evaluator {
public:
    Evaluator();
    virtual ~Evaluator() = default;

    std::int32_t evaluate(const Board& board) const;
    std::int32_t materialBalance(const Board& board) const;
    std::int32_t mobility(const Board& board, Color color) const;

    std::int32_t pieceValues[PIECE_COUNT];
};
