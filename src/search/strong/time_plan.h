#pragma once

// The strong search's use of the clock (the numbers it shares with the plain
// search are in clock_share.h). A soft bound, after which no new iteration
// starts: the clock divided by the moves to go (25 when the interface gives
// none) plus most of the increment, less every move's overhead, but at least
// a short clock's share; in sudden death the share of a long game that the
// plain search plans with too; stretched while the best move keeps changing
// or the score falls. A hard bound that no search passes, the first
// iteration included: a few soft bounds, never more than the clock less the
// overheads of this move and the next, never more than half of that while
// more moves must be made on it, and a smaller part the nearer a time
// control is, but at least the plain search's floor.

#include <cstdint>

#include "search/ponder_clock.h"
#include "search/search_agent.h"

struct StrongTimePlan {
    bool timed = false;
    // A "movetime" alone: iterations go on until the hard bound ends one.
    bool fixed = false;
    std::int64_t softMillis = 0;
    std::int64_t hardMillis = 0;
    // A "go ponder"'s clock: no bound holds while it waits, and both count
    // from "ponderhit".
    const PonderClock* ponder = nullptr;

    // The wall time the bounds count from, for a search that began at
    // `searchStart`; for a ponder search only once its clock has stopped
    // waiting.
    std::int64_t startedAt(std::int64_t searchStart) const { return ponder ? ponder->started() : searchStart; }
};

// The moves a clock with an increment and without "movestogo" is shared among.
inline constexpr std::int64_t DEFAULT_MOVES_TO_GO = 25;
// With "movestogo N" the hard bound is at most N / (N + this) of the clock
// above the kept-back overheads (and at most half of it): a quarter with one move to go,
// so that an interface's lag cannot lose the last move before the control.
inline constexpr std::int64_t CONTROL_MARGIN_MOVES = 3;

StrongTimePlan planStrongTime(const SearchLimits& limits);

// The share of the soft bound an iteration may start within, from how often
// the best move changed (decayed count) and how far the score fell since the
// last iterations; from a half up to two and a half.
double softBoundScale(double bestMoveChanges, std::int32_t scoreDrop);
