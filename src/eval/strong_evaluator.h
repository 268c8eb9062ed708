#pragma once

#include <cstdint>

#include "board/board.h"
#include "eval/pawn_table.h"

// The evaluation of the strong search: a static score in centipawns for the
// side to move. It holds only fixed-size members, so that one instance,
// created before any search and kept for the engine's life, never allocates;
// clear() forgets what it has cached (a new game, "Clear Hash").
//
// Terms, each a (middlegame, endgame) pair blended by the material phase:
// material and piece-square tables, mobility, bishop pair, rook files and
// the seventh rank, outposts, pawn structure and passed pawns (the pawn part
// cached in a pawn table), king shelter and attacks on the king's squares,
// threats, the side to move's tempo; then the endgame scaling of drawish
// material and the drive of a bare king to the edge.
class StrongEvaluator {
public:
    StrongEvaluator();

    std::int32_t evaluate(const Board& board);
    void clear();

private:
    PawnTable pawnTable;
};
