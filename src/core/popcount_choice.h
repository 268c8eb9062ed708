#pragma once

// A portable x86 binary has no popcount instruction to count bits with, but
// nearly every processor that runs it has one. The hot users of bit counts
// (the evaluation, the perft count) therefore compile their body twice from
// one template, once for any processor and once for those with the
// instruction, and choose between the two once, at start-up.

#include <bit>

#include "core/bitboard.h"

#if (defined(__x86_64__) || defined(__i386__)) && !defined(__POPCNT__) && (defined(__GNUC__) || defined(__clang__))
#define QUORVEL_POPCOUNT_DISPATCH 1
#endif

// popCount is the portable count; std::popcount becomes the instruction only
// when inlined into code compiled for it.
template <bool HARDWARE_POPCOUNT>
[[gnu::always_inline]] inline int countBits(Bitboard b) {
    if constexpr (HARDWARE_POPCOUNT) return std::popcount(b);
    else return popCount(b);
}

#ifdef QUORVEL_POPCOUNT_DISPATCH
// Whether the processor has the instruction. Safe in a static initialiser,
// which may run before the runtime's own constructors.
inline bool processorHasPopcount() {
    __builtin_cpu_init();
    return __builtin_cpu_supports("popcnt");
}
#endif
