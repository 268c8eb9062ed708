#pragma once

// The two loops the learned evaluation spends its time in, each written for
// AVX2, for SSE2 and in plain C++. All of them give the same integers: the
// accumulators wrap in 16 bits alike, and the output takes any 16-bit
// weight without overflow (kernels.cpp says how).
//
// On x86 the build compiles all three and the fastest one the processor
// runs is chosen once, at start-up: the portable build (SSE2 on x86-64,
// none at all in the 32-bit build) still uses AVX2 where it is there.

#include <cstdint>
#include <vector>

#include "eval/nnue/format.h"

struct NetworkKernels {
    const char* name;
    // out = in + the rows in `added` - the rows in `removed`, over `hidden`
    // values (a multiple of NETWORK_HIDDEN_STEP); out may be in.
    void (*accumulate)(std::int16_t* out, const std::int16_t* in, const std::int16_t* const* added, int addedCount,
                       const std::int16_t* const* removed, int removedCount, int hidden);
    // The sum of clamp(x, 0, QA)^2 * w over the side to move's `hidden`
    // values `us` with the first `hidden` weights and the other's `them`
    // with the rest.
    std::int64_t (*outputSum)(const std::int16_t* us, const std::int16_t* them, const std::int16_t* weights,
                              int hidden);
    // The output weights outputSum takes: within -limit..limit.
    int outputWeightLimit;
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
