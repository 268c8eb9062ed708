#include "search/strong/time_plan.h"

#include <algorithm>

StrongTimePlan planStrongTime(const SearchLimits& limits) {
    StrongTimePlan plan;
    plan.ponder = limits.ponder;
    if (limits.depthLimited) return plan;
    plan.timed = true;
    std::int64_t soft = INT32_MAX;
    std::int64_t hard = INT32_MAX;
    if (limits.underClock) {
        const std::int64_t clock = std::max<std::int32_t>(0, limits.clockTime);
        const std::int64_t increment = std::max<std::int32_t>(0, limits.clockIncrement);
        const bool control = limits.movesToGo > 0;
        const std::int64_t movesToGo = control ? limits.movesToGo : DEFAULT_MOVES_TO_GO;
        const std::int64_t overhead = std::max<std::int32_t>(0, limits.moveOverhead);
        const std::int64_t payable = clockAboveLag(clock, overhead);
        // In sudden death a twenty-fifth a move spent 95 % of a 1+0 clock by
        // move 55, and the rest of the game was played at depth 1. With an
        // increment or a control, the moves planned for share the clock and
        // three quarters of their increments once each move's overhead is
        // kept back; where that leaves little, a short clock's share.
        if (!control && increment == 0) {
            soft = suddenDeathShare(clock, overhead);
        } else {
            soft = std::max(moveShare(clock, increment * 3 / 4, overhead, movesToGo), shortClockShare(clock, overhead, movesToGo));
        }
        hard = std::min(payable, 4 * soft);
        if (movesToGo >= 2) hard = std::min(hard, payable / 2 + increment / 2);
        // The whole clock less the overhead for the last move before a
        // control lost on time behind an interface's lag.
        if (control) hard = std::min(hard, payable * movesToGo / (movesToGo + CONTROL_MARGIN_MOVES) + increment / 2);
        soft = std::min(soft, hard);
    }
    plan.fixed = !limits.underClock;
    if (limits.moveTime >= 0) {
        soft = std::min<std::int64_t>(soft, limits.moveTime);
        hard = std::min<std::int64_t>(hard, limits.moveTime);
    }
    if (!limits.underClock && limits.moveTime < 0) {
        // A time limit the plan was not told how to read: the agent's own.
        soft = hard = limits.timeLimit;
    }
    plan.softMillis = std::max<std::int64_t>(0, soft);
    // A clock at or below the kept-back overheads still lets a small first
    // iteration finish, as in the plain search: a bound of 0 would play a
    // move no search has looked at.
    plan.hardMillis = std::max<std::int64_t>(HARD_LIMIT_FLOOR, hard);
    return plan;
}

double softBoundScale(double bestMoveChanges, std::int32_t scoreDrop) {
    double scale = 0.5 + 0.5 * bestMoveChanges;
    if (scoreDrop > 0) scale += std::min(1.0, scoreDrop / 100.0);
    return std::clamp(scale, 0.5, 2.5);
}
