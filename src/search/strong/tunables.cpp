/*
 * The one macro list is expanded here into the table that strongTunables() hands out and, in a
 * tuning build, into the assignments of setTunables(), so both follow the same order.
 */
#include "search/strong/tunables.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

namespace {

#define QUORVEL_TUNABLE_ENTRY(name, value, lowest, highest, step) Tunable{#name, value, lowest, highest, step},
constexpr Tunable TUNABLES[] = {QUORVEL_STRONG_TUNABLES(QUORVEL_TUNABLE_ENTRY)};
#undef QUORVEL_TUNABLE_ENTRY

} // namespace

std::span<const Tunable> strongTunables() { return TUNABLES; }

ReductionTable makeReductions(std::int32_t basePercent, std::int32_t divisorPercent) {
    ReductionTable table{};
    const double base = basePercent / 100.0;
    const double divisor = divisorPercent / 100.0;
    for (int d = 1; d < 64; ++d)
        for (int m = 1; m < 64; ++m)
            table[d][m] = static_cast<std::int8_t>(
                std::clamp(base + std::log(d) * std::log(m) / divisor, 0.0, 63.0));
    return table;
}

#ifdef QUORVEL_TUNE

thread_local ReductionTable lateMoveReductions = makeReductions(LMR_BASE_PERCENT, LMR_DIVISOR_PERCENT);

// Constants past the end of a shorter `values` keep what they had. The reductions are derived from
// two constants, so they must be rebuilt after the assignments.
bool setTunables(std::span<const std::int32_t> values) {
    std::size_t i = 0;
#define QUORVEL_TUNABLE_SET(name, initial, low, high, move)                                                       \
    if (i < values.size()) name = std::clamp(values[i], TUNABLES[i].lowest, TUNABLES[i].highest);                    \
    ++i;
    QUORVEL_STRONG_TUNABLES(QUORVEL_TUNABLE_SET)
#undef QUORVEL_TUNABLE_SET
    lateMoveReductions = makeReductions(LMR_BASE_PERCENT, LMR_DIVISOR_PERCENT);
    return true;
}

#else

const ReductionTable lateMoveReductions = makeReductions(LMR_BASE_PERCENT, LMR_DIVISOR_PERCENT);

bool setTunables(std::span<const std::int32_t>) { return false; }

#endif
