#pragma once

// The strong search's use of the clock. A soft bound, after which no new
// iteration starts: about the clock divided by the moves to go (25 when the
// interface gives none) plus most of the increment, stretched while the best
// move keeps changing or the score falls. A hard bound that no search
// passes, the first iteration included: a few soft bounds, never more than
// the clock less the transport reserve, and never more than half of it while
// more moves must be made on it, but at least the plain search's floor.

#include <cstdint>

#include "search/search_agent.h"

struct StrongTimePlan {
    bool timed = false;
    // A "movetime" alone: iterations go on until the hard bound ends one.
    bool fixed = false;
    std::int64_t softMillis = 0;
    std::int64_t hardMillis = 0;
};

// The moves a clock without "movestogo" is shared among.
inline constexpr std::int64_t DEFAULT_MOVES_TO_GO = 25;

StrongTimePlan planStrongTime(const SearchLimits& limits);

// The share of the soft bound an iteration may start within, from how often
// the best move changed (decayed count) and how far the score fell since the
// last iterations; from a half up to two and a half.
double softBoundScale(double bestMoveChanges, std::int32_t scoreDrop);
