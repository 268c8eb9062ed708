#pragma once

// The strong search's moves of one position, best first, generated in stages
// so that a cut-off early in the list saves the rest of the work:
//   1. the table's move;
//   2. captures that do not lose material (static exchange >= 0), most
//      valuable victim first, cheapest attacker next; promotions with them;
//   3. the two killers of the ply and the counter-move of the previous move;
//   4. quiet moves by history, the butterfly score plus the continuation
//      scores after the last two moves (queen promotions first,
//      under-promotions last);
//   5. the captures that lose material.
// Moves from outside the generators (table, killers, counter) are given only
// when they are pseudo-legal here, and no move is given twice. Legality is
// the caller's test, as for every generated move.

#include <cstdint>

#include "board/board.h"
#include "moves/move.h"
#include "search/strong/history.h"

enum class PickStage : std::int32_t {
    TABLE_MOVE,
    GENERATE_CAPTURES,
    GOOD_CAPTURES,
    FIRST_KILLER,
    SECOND_KILLER,
    COUNTER_MOVE,
    GENERATE_QUIETS,
    QUIETS,
    BAD_CAPTURES,
    DONE,
};

class MovePicker {
public:
    // The full picker of a search node.
    MovePicker(const Board& board, const Move& tableMove, const SearchHistory& history, int ply,
               const Move& counterMove, const Continuations& continuations);
    // The capture search's: the table's move, the captures that do not lose
    // material and the pawn steps that make a queen; every move when
    // `evasions` (the side to move is in check).
    MovePicker(const Board& board, const Move& tableMove, const SearchHistory& history, bool evasions);

    // The next move, or the empty move when none is left.
    Move next();
    // Ends the quiet stages early (late move pruning): killers, counter and
    // quiet moves are no longer given; the losing captures still are.
    void skipQuiets() { quietsSkipped = true; }
    PickStage stage() const { return current; }
    // True for a move the picker gave as a killer or the counter-move.
    bool isRefutation(const Move& move) const;

private:
    bool alreadyGiven(const Move& move) const;
    Move bestOf(MoveIterator& list);
    void scoreCaptures();
    void scoreQuiets(std::uint64_t first);

    const Board& board;
    const SearchHistory& history;
    Continuations continuations;
    Move tableMove;
    Move killer1 = EMPTY_MOVE;
    Move killer2 = EMPTY_MOVE;
    Move counter = EMPTY_MOVE;
    PickStage current = PickStage::TABLE_MOVE;
    bool capturesOnly = false;
    bool quietsSkipped = false;
    MoveIterator moves;
    MoveIterator badCaptures;
};
