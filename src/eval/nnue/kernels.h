#pragma once

// The two loops the learned evaluation spends its time in, each written for
// AVX2, for SSE2 and in plain C++. All of them give the same integers: the
// accumulators wrap in 16 bits alike, and the output takes any 16-bit
// weight without overflow (kernels.cpp says how).
//
// On x86 the build compiles all three and the fastest one the processor
// runs is chosen once, at start-up: the portable build (SSE2 on x86-64,
// none at all in the 32-bit build) still uses AVX2 where it is there.

#include <cassert>
#include <cstdint>
#include <vector>

#include "eval/nnue/format.h"

// A loop compiled for one hidden width.
using AccumulateLoop = void (*)(std::int16_t* out, const std::int16_t* in, const std::int16_t* const* added,
                                int addedCount, const std::int16_t* const* removed, int removedCount);
using OutputLoop = std::int64_t (*)(const std::int16_t* us, const std::int16_t* them, const std::int16_t* weights);

// The hidden widths the format has, NETWORK_HIDDEN_STEP to NETWORK_MAX_HIDDEN.
inline constexpr int NETWORK_WIDTHS = NETWORK_MAX_HIDDEN / NETWORK_HIDDEN_STEP;

struct NetworkKernels {
    const char* name;
    // Each loop once for every width: with the width known when it is
    // compiled, a block of the accumulator stays in registers and the loops
    // unroll. By hidden / NETWORK_HIDDEN_STEP - 1.
    AccumulateLoop accumulateAt[NETWORK_WIDTHS];
    OutputLoop outputSumAt[NETWORK_WIDTHS];
    // The output weights outputSum takes: within -limit..limit.
    int outputWeightLimit;

    // out = in + the rows in `added` - the rows in `removed`, over `hidden`
    // values (a width of the format); out may be in.
    void accumulate(std::int16_t* out, const std::int16_t* in, const std::int16_t* const* added, int addedCount,
                    const std::int16_t* const* removed, int removedCount, int hidden) const {
        accumulateAt[widthIndex(hidden)](out, in, added, addedCount, removed, removedCount);
    }
    // The sum of clamp(x, 0, QA)^2 * w over the side to move's `hidden`
    // values `us` with the first `hidden` weights and the other's `them`
    // with the rest.
    std::int64_t outputSum(const std::int16_t* us, const std::int16_t* them, const std::int16_t* weights,
                           int hidden) const {
        return outputSumAt[widthIndex(hidden)](us, them, weights);
    }

private:
    static int widthIndex(int hidden) {
        assert(hidden % NETWORK_HIDDEN_STEP == 0 && hidden >= NETWORK_HIDDEN_STEP && hidden <= NETWORK_MAX_HIDDEN);
        return hidden / NETWORK_HIDDEN_STEP - 1;
    }
};

// The output weights of the narrow loops' limit: an activation times one of
// them fits 16 bits.
inline constexpr int NARROW_OUTPUT_WEIGHT = 128;
static_assert(NETWORK_QA * NARROW_OUTPUT_WEIGHT <= INT16_MAX);

const NetworkKernels& plainKernels();
// Every version this build has that this processor runs, the plain one first.
std::vector<const NetworkKernels*> availableKernels();
// The fastest of those for any network, or for one whose output weights all
// lie within NARROW_OUTPUT_WEIGHT. Chosen on the first call.
const NetworkKernels& fastestKernels(bool narrowOutput = false);
