/*
 * Reorders a filled move list in place and leaves its read index alone.
 */
#include "moves/move.h"

#include <utility>

void MoveIterator::sort() {
    if (size == 0) return;
    for (std::uint64_t pass = 0; pass < size; ++pass) {
        bool swapped = false;
        for (std::uint64_t k = 0; k + 1 < size; ++k) {
            // Equal scores never swap, which keeps their order and lets the loop end.
            if (moves[k + 1].score > moves[k].score) {
                std::swap(moves[k], moves[k + 1]);
                swapped = true;
            }
        }
        if (!swapped) return;
    }
}
