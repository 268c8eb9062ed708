#include <string>

#include "board/board.h"
#include "core/clock.h"
#include "core/output.h"
#include "moves/move.h"

// Generates and makes every pseudo-legal move of the position a million times
// and reports the count, both keys, the time and the rate.
void Board::testMoveGeneration() {
    printBoard("");
    const std::int32_t start = currentTimeMillis();
    const Color side = sideToMove;
    std::int32_t count = 0;
    for (int round = 0; round < 1000000; ++round) {
        MoveIterator list;
        generateCaptures(list, side);
        generateNonCaptures(list, side);
        while (list.hasNext()) {
            MoveBackup backup;
            doMove(list.next(), backup);
            undoMove(backup);
            ++count;
        }
    }
    const auto elapsed = millisSince(start);
    writeLine("sideToMove: " + std::to_string(side));
    writeLine("Key inc:  " + std::to_string(key));
    writeLine("Key gen:  " + std::to_string(computeKey()));
    writeLine("Time: " + std::to_string(elapsed));
    writeLine("Perft: " + std::to_string(count));
    writeLine("MoveCounter: " + std::to_string(moveCounter));
    // True moves per second, with at least one millisecond as the divisor.
    const auto millis = millisSince(start);
    const std::uint64_t nps = static_cast<std::uint64_t>(count) * 1000 / (millis > 0 ? millis : 1);
    writeLine("NPS: " + std::to_string(nps));
}
