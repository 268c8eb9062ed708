#pragma once

#include <cstdint>
#include <memory>

#include "board/board.h"
#include "eval/nnue/accumulator.h"
#include "eval/nnue/network.h"
#include "eval/classic/pawn_table.h"

// The evaluation of the strong search: a static score in centipawns for the
// side to move. It holds only fixed-size members, so that one instance,
// created before any search and kept for the engine's life, never allocates;
// clear() forgets what it has cached (a new game, "Clear Hash").
//
// With a network in use (currentNetwork()) the score is the network's, with
// the endgame rules that a network learns badly on top: the drawn material,
// the scaling of a side ahead without pawns and the drive of a bare king to
// the edge (to the bishop's corner with bishop and knight). The fifty-move
// damping is the search's to apply (withFiftyMoveDamping).
//
// Without one it is hand-crafted. Terms, each a (middlegame, endgame) pair
// blended by the material phase: material and piece-square tables,
// mobility, bishop pair, rook files and the seventh rank, outposts, pawn
// structure and passed pawns (the pawn part cached in a pawn table), king
// shelter and attacks on the king's squares, threats, the side to move's
// tempo; then the endgame scaling of drawish material and the drive of a
// bare king to the edge.
class StrongEvaluator {
public:
    StrongEvaluator();

    // The position's score from scratch.
    std::int32_t evaluate(const Board& board);

    // A search's line: it starts at `root`, and every move and null move
    // made on its board is followed by afterMove, every unmade one by
    // afterUndo. The network in use is read here, once a search.
    void startSearch(const Board& root);
    void afterMove(const Board& board) {
        if (network) accumulators->push(board);
    }
    void afterUndo() {
        if (network) accumulators->pop();
    }
    // The score of the position the line has reached, `board`: as
    // evaluate() gives it, from the accumulators of the line.
    std::int32_t evaluateInSearch(const Board& board);

    // A score of this search's network damped toward 0 as the fifty-move
    // counter grows, so that the side ahead prefers the moves that make
    // progress; the hand-crafted evaluation's is left as it is. The scores
    // above never hold it: they depend on the pieces alone, as the table
    // that keeps them and the network that learns them do, while the
    // counter is the line's, like a repetition.
    std::int32_t withFiftyMoveDamping(const Board& board, std::int32_t value) const;

    void clear();

private:
    std::int32_t withEndgameRules(const Board& board, std::int32_t value);

    PawnTable pawnTable;
    const Network* network = nullptr;
    const NetworkKernels* kernels = nullptr;
    // Large (a megabyte): on the heap, made with the evaluator, as its
    // owner may be on a stack.
    std::unique_ptr<AccumulatorStack> accumulators;
    std::unique_ptr<Accumulator> scratch;
};
