#pragma once

// The strong search's constants that quorvel-tune may change, in one list:
// each with its value, the range the tuner keeps it in and the tuner's step
// (how far it moves the value to either side at the end of a tune). In the
// engine they are plain constants, so that the search pays nothing for
// them; a build with -DQUORVEL_TUNE=ON makes each a variable of the thread
// that searches, which setTunables() sets, so that one process can play
// games between searches of different values. Tuned values go back into
// this list as the new defaults.

#include <array>
#include <cstdint>
#include <span>

// X(name, value, lowest, highest, step)
#define QUORVEL_STRONG_TUNABLES(X)                                                                                   \
    X(ASPIRATION_WINDOW, 20, 8, 60, 3)                                                                               \
    X(REVERSE_FUTILITY_MARGIN, 80, 40, 160, 8)                                                                       \
    X(NULL_MOVE_BASE, 3, 2, 5, 0.5)                                                                                  \
    X(NULL_MOVE_DEPTH_DIVISOR, 4, 2, 8, 0.5)                                                                         \
    X(NULL_MOVE_EVAL_DIVISOR, 200, 80, 400, 20)                                                                      \
    X(LMP_BASE, 3, 0, 10, 1)                                                                                         \
    X(SEE_CAPTURE_MARGIN, 100, 40, 200, 10)                                                                          \
    X(SEE_QUIET_MARGIN, 60, 20, 140, 6)                                                                              \
    X(HISTORY_PRUNE_MARGIN, 3000, 1000, 8000, 300)                                                                   \
    X(LMR_BASE_PERCENT, 75, 20, 140, 8)                                                                              \
    X(LMR_DIVISOR_PERCENT, 225, 150, 400, 15)                                                                        \
    X(LMR_HISTORY_DIVISOR, 8192, 3000, 20000, 800)                                                                   \
    X(DELTA_MARGIN, 200, 60, 400, 15)                                                                                \
    X(SINGULAR_MARGIN_PER_DEPTH, 2, 1, 5, 0.5)                                                                       \
    X(DOUBLE_EXTENSION_MARGIN, 20, 4, 60, 3)                                                                         \
    X(HISTORY_BONUS_QUADRATIC, 16, 4, 40, 2)                                                                         \
    X(HISTORY_BONUS_LINEAR, 64, 0, 200, 10)                                                                          \
    X(HISTORY_BONUS_MAX, 2400, 800, 5000, 150)                                                                       \
    X(CORRECTION_WEIGHT_MAX, 16, 4, 48, 2)                                                                           \
    X(CORRECTION_LIMIT, 64, 16, 160, 8)

#ifdef QUORVEL_TUNE
#define QUORVEL_TUNABLE_CONSTANT(name, value, lowest, highest, step) inline thread_local std::int32_t name = value;
inline constexpr bool TUNING_BUILD = true;
#else
#define QUORVEL_TUNABLE_CONSTANT(name, value, lowest, highest, step) inline constexpr std::int32_t name = value;
inline constexpr bool TUNING_BUILD = false;
#endif
QUORVEL_STRONG_TUNABLES(QUORVEL_TUNABLE_CONSTANT)
#undef QUORVEL_TUNABLE_CONSTANT

struct Tunable {
    const char* name;
    std::int32_t value;
    std::int32_t lowest;
    std::int32_t highest;
    double step;
};

// The list, with the values this build was made with.
std::span<const Tunable> strongTunables();

// Sets the calling thread's constants to `values`, in the list's order, each
// held to its range: true in a tuning build; elsewhere the constants are
// fixed, nothing changes and the answer is false.
bool setTunables(std::span<const std::int32_t> values);

// Late move reductions by depth and move number, from two of the constants:
// base + log(depth) * log(moves) / divisor.
using ReductionTable = std::array<std::array<std::int8_t, 64>, 64>;
ReductionTable makeReductions(std::int32_t basePercent, std::int32_t divisorPercent);
#ifdef QUORVEL_TUNE
extern thread_local ReductionTable lateMoveReductions;
#else
extern const ReductionTable lateMoveReductions;
#endif
