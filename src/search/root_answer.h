#pragma once

#include "moves/move.h"

// The move a search answers with, whatever ended it: the best root move whose
// search finished (the deepest iteration that finished one keeps it), else,
// when the first iteration was cut off before any root move's search finished,
// the first legal move. Every search follows this rule, so that the move
// played is a searched one whenever one was searched to the end.
//
// The answer is always preceded by a score line; when `searched` is false
// nothing searched the move, and that line carries the static score of the
// position the move leaves, from the side to move's point of view.
struct RootAnswer {
    Move move = EMPTY_MOVE;
    bool searched = false;
};

inline RootAnswer rootAnswer(const Move& bestFinished, const Move& firstLegal) {
    if (!bestFinished.isEmpty()) return {bestFinished, true};
    return {firstLegal, false};
}
