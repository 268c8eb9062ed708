/*
 * Adds and subtracts feature rows on a hidden layer, and sums the squared, clipped activations
 * times the output weights, in plain, SSE2 and AVX2 versions that give equal results. Each loop is
 * compiled once per hidden width, and kernelsOf gathers one version's loops into a constant table.
 * fastestKernels picks a table by what the processor supports and by whether the output weights
 * are narrow, while availableKernels lists every table this processor can run. Callers then work
 * through the table's pointers, so no processor test is made inside the loops.
 */
#include "eval/nnue/kernels.h"

#include <utility>

#if (defined(__x86_64__) || defined(__i386__)) && (defined(__GNUC__) || defined(__clang__))
// Limited to these compilers because the code relies on their target attributes and processor
// checks, which let one build carry AVX2 code and still run without it.
#define QUORVEL_X86_KERNELS 1
#include <immintrin.h>
#endif

namespace {

// The vector registers a block of the accumulator loops keeps: 16 on
// x86-64, 8 on 32-bit x86.
constexpr int REGISTERS = sizeof(void*) == 8 ? 16 : 8;
// The largest block is AVX2's on x86-64, 16 lanes in 16 registers, or 256 values: exactly one step
// of the hidden width, so no loop needs a tail.
static_assert(NETWORK_HIDDEN_STEP % (16 * REGISTERS) == 0, "the SIMD loops take the hidden layer in whole blocks");

// Row by row, which the compiler can vectorise; in 16 bits and modular, as
// the SIMD additions are.
template <int HIDDEN>
void plainAccumulate(std::int16_t* out, const std::int16_t* in, const std::int16_t* const* added, int addedCount,
                     const std::int16_t* const* removed, int removedCount) {
    // Working on a local array lets out and in be the same memory, as the refresh cache passes
    // them, and spares the compiler from assuming that a write to out changes a row.
    std::int16_t v[HIDDEN];
    for (int i = 0; i < HIDDEN; ++i) v[i] = in[i];
    for (int a = 0; a < addedCount; ++a)
        for (int i = 0; i < HIDDEN; ++i) v[i] = static_cast<std::int16_t>(v[i] + added[a][i]);
    for (int r = 0; r < removedCount; ++r)
        for (int i = 0; i < HIDDEN; ++i) v[i] = static_cast<std::int16_t>(v[i] - removed[r][i]);
    for (int i = 0; i < HIDDEN; ++i) out[i] = v[i];
}

// The definition the SIMD versions have to match. The first HIDDEN weights belong to us and the
// next HIDDEN to them, so swapping the two layers changes the result.
template <int HIDDEN>
std::int64_t plainOutputSum(const std::int16_t* us, const std::int16_t* them, const std::int16_t* weights) {
    std::int64_t sum = 0;
    const auto term = [](std::int16_t x, std::int16_t w) {
        // 300 counts as 255 and -5 as 0. An activation of 100 with a weight of -3 gives 100 * 100
        // * -3 = -30000.
        const std::int64_t a = x < 0 ? 0 : x > NETWORK_QA ? NETWORK_QA : x;
        return a * a * w;
    };
    for (int i = 0; i < HIDDEN; ++i) sum += term(us[i], weights[i]) + term(them[i], weights[HIDDEN + i]);
    return sum;
}

// The SIMD loops multiply an activation a (at most QA) by a weight in 16
// bits, and a * w overflows 16 bits for a weight beyond +-128: each weight
// is taken as 256 * high + low, with low its sign-extended low byte and high
// the rest (both within -128..128), and a * a * w as 256 * a * (a * high) +
// a * (a * low), two sums of 32-bit pairs. A 32-bit lane adds at most 64
// products (a chunk of 256 values over SSE2's four lanes) of at most
// 255 * 255 * 128 before its sum goes to 64 bits. A network whose output
// weights all lie within -128..128 (as the first nets' do) needs only the
// low product: the loops for it (WIDE false) leave the split out.
constexpr int OUTPUT_CHUNK = 256;
// Every width is then a whole number of chunks, and the output loops never read past the end of a
// layer.
static_assert(NETWORK_HIDDEN_STEP % OUTPUT_CHUNK == 0);

#ifdef QUORVEL_X86_KERNELS

// Blocks of REGISTERS registers' worth of values, kept in registers while
// every row is added: a row costs one load and one addition a register.
template <int HIDDEN>
__attribute__((target("avx2"))) void avx2Accumulate(std::int16_t* out, const std::int16_t* in,
                                                    const std::int16_t* const* added, int addedCount,
                                                    const std::int16_t* const* removed, int removedCount) {
    // Sixteen 16-bit values fill a 256-bit register.
    constexpr int LANES = 16;
    // A block is loaded from in completely before any of it is stored, so in and out may be the
    // same array. They must not overlap at an offset, since a store could then change a block not
    // yet read.
    for (int block = 0; block < HIDDEN; block += LANES * REGISTERS) {
        __m256i v[REGISTERS];
        for (int r = 0; r < REGISTERS; ++r)
            v[r] = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(in + block + r * LANES));
        // These additions wrap instead of saturating. Adding a row and later subtracting it
        // therefore restores the old values exactly, even if a sum left the 16-bit range in
        // between, and incremental updates agree with a refresh from scratch.
        for (int a = 0; a < addedCount; ++a)
            for (int r = 0; r < REGISTERS; ++r)
                v[r] = _mm256_add_epi16(
                    v[r], _mm256_loadu_si256(reinterpret_cast<const __m256i*>(added[a] + block + r * LANES)));
        for (int a = 0; a < removedCount; ++a)
            for (int r = 0; r < REGISTERS; ++r)
                v[r] = _mm256_sub_epi16(
                    v[r], _mm256_loadu_si256(reinterpret_cast<const __m256i*>(removed[a] + block + r * LANES)));
        for (int r = 0; r < REGISTERS; ++r)
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + block + r * LANES), v[r]);
    }
}

// Lanes are widened to 64 bits before they are added together, since eight 32-bit lanes that each
// fit may have a total that does not. The aligned store needs the array's 32-byte alignment.
__attribute__((target("avx2"))) std::int64_t avx2Lanes(__m256i sum) {
    alignas(32) std::int32_t lanes[8];
    _mm256_store_si256(reinterpret_cast<__m256i*>(lanes), sum);
    std::int64_t total = 0;
    for (std::int32_t lane : lanes) total += lane;
    return total;
}

// Handles us and then them, each against its own half of the weights. WIDE decides at compile time
// whether the weights are split, so the narrow loop pays nothing for the choice.
template <bool WIDE, int HIDDEN>
__attribute__((target("avx2"))) std::int64_t avx2OutputSum(const std::int16_t* us, const std::int16_t* them,
                                                           const std::int16_t* weights) {
    const __m256i zero = _mm256_setzero_si256();
    const __m256i limit = _mm256_set1_epi16(NETWORK_QA);
    std::int64_t high = 0, low = 0;
    const std::int16_t* const halves[2] = {us, them};
    for (int h = 0; h < 2; ++h)
        for (int chunk = 0; chunk < HIDDEN; chunk += OUTPUT_CHUNK) {
            // The lanes start from zero for each chunk. Over 256 values a lane takes 16 steps of
            // two products, at most 32 * 255 * 255 * 128 = 266342400, well inside 32 bits.
            __m256i highSum = _mm256_setzero_si256();
            __m256i lowSum = _mm256_setzero_si256();
            for (int i = chunk; i < chunk + OUTPUT_CHUNK; i += 16) {
                __m256i a = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(halves[h] + i));
                // The comparisons are signed, so negative activations become 0 before the upper
                // limit applies. Without the clamp the 16-bit products below could overflow.
                a = _mm256_min_epi16(_mm256_max_epi16(a, zero), limit);
                const __m256i w = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(weights + h * HIDDEN + i));
                if constexpr (WIDE) {
                    // Shifting left and back right copies bit 7 of the low byte through the upper
                    // half. A weight of 200 has the low byte 0xC8, which becomes -56.
                    const __m256i wLow = _mm256_srai_epi16(_mm256_slli_epi16(w, 8), 8);
                    // A negative low part has borrowed 256, and subtracting its sign (-1) gives
                    // that back: for 200 the high part is 0 - (-1) = 1, and 256 * 1 - 56 = 200.
                    const __m256i wHigh = _mm256_sub_epi16(_mm256_srai_epi16(w, 8), _mm256_srai_epi16(wLow, 8));
                    // a * part fits 16 bits; a * (a * part) is then added in pairs into 32.
                    highSum = _mm256_add_epi32(highSum, _mm256_madd_epi16(_mm256_mullo_epi16(a, wHigh), a));
                    lowSum = _mm256_add_epi32(lowSum, _mm256_madd_epi16(_mm256_mullo_epi16(a, wLow), a));
                } else {
                    // The multiplication keeps only the low 16 bits, so this is exact only while
                    // the weight stays within -128..128: 255 * 128 = 32640 fits, 255 * 129 = 32895
                    // does not.
                    lowSum = _mm256_add_epi32(lowSum, _mm256_madd_epi16(_mm256_mullo_epi16(a, w), a));
                }
            }
            if constexpr (WIDE) high += avx2Lanes(highSum);
            low += avx2Lanes(lowSum);
        }
    // Puts the split weights back together in 64 bits. In the narrow version high is still 0 and
    // low is the whole sum.
    return high * 256 + low;
}

template <int HIDDEN>
__attribute__((target("sse2"))) void sse2Accumulate(std::int16_t* out, const std::int16_t* in,
                                                    const std::int16_t* const* added, int addedCount,
                                                    const std::int16_t* const* removed, int removedCount) {
    // Registers are half as wide as AVX2's, so a block is 128 values on x86-64 and 64 on 32-bit
    // x86, and a width takes more blocks.
    constexpr int LANES = 8;
    for (int block = 0; block < HIDDEN; block += LANES * REGISTERS) {
        __m128i v[REGISTERS];
        for (int r = 0; r < REGISTERS; ++r)
            v[r] = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + block + r * LANES));
        for (int a = 0; a < addedCount; ++a)
            for (int r = 0; r < REGISTERS; ++r)
                v[r] = _mm_add_epi16(v[r],
                                     _mm_loadu_si128(reinterpret_cast<const __m128i*>(added[a] + block + r * LANES)));
        for (int a = 0; a < removedCount; ++a)
            for (int r = 0; r < REGISTERS; ++r)
                v[r] = _mm_sub_epi16(
                    v[r], _mm_loadu_si128(reinterpret_cast<const __m128i*>(removed[a] + block + r * LANES)));
        for (int r = 0; r < REGISTERS; ++r) _mm_storeu_si128(reinterpret_cast<__m128i*>(out + block + r * LANES), v[r]);
    }
}

// The same widening sum as avx2Lanes, over four lanes and with 16-byte alignment.
__attribute__((target("sse2"))) std::int64_t sse2Lanes(__m128i sum) {
    alignas(16) std::int32_t lanes[4];
    _mm_store_si128(reinterpret_cast<__m128i*>(lanes), sum);
    std::int64_t total = 0;
    for (std::int32_t lane : lanes) total += lane;
    return total;
}

template <bool WIDE, int HIDDEN>
__attribute__((target("sse2"))) std::int64_t sse2OutputSum(const std::int16_t* us, const std::int16_t* them,
                                                           const std::int16_t* weights) {
    const __m128i zero = _mm_setzero_si128();
    const __m128i limit = _mm_set1_epi16(NETWORK_QA);
    std::int64_t high = 0, low = 0;
    const std::int16_t* const halves[2] = {us, them};
    for (int h = 0; h < 2; ++h)
        for (int chunk = 0; chunk < HIDDEN; chunk += OUTPUT_CHUNK) {
            __m128i highSum = _mm_setzero_si128();
            __m128i lowSum = _mm_setzero_si128();
            // Thirty-two steps of two products reach at most 64 * 255 * 255 * 128 = 532684800 in a
            // lane, about a quarter of what 32 bits hold.
            for (int i = chunk; i < chunk + OUTPUT_CHUNK; i += 8) {
                __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(halves[h] + i));
                a = _mm_min_epi16(_mm_max_epi16(a, zero), limit);
                const __m128i w = _mm_loadu_si128(reinterpret_cast<const __m128i*>(weights + h * HIDDEN + i));
                if constexpr (WIDE) {
                    // The split for a negative weight: -200 has the low byte 0x38, so low is 56
                    // and high is -1, and 256 * -1 + 56 = -200.
                    const __m128i wLow = _mm_srai_epi16(_mm_slli_epi16(w, 8), 8);
                    const __m128i wHigh = _mm_sub_epi16(_mm_srai_epi16(w, 8), _mm_srai_epi16(wLow, 8));
                    highSum = _mm_add_epi32(highSum, _mm_madd_epi16(_mm_mullo_epi16(a, wHigh), a));
                    lowSum = _mm_add_epi32(lowSum, _mm_madd_epi16(_mm_mullo_epi16(a, wLow), a));
                } else {
                    lowSum = _mm_add_epi32(lowSum, _mm_madd_epi16(_mm_mullo_epi16(a, w), a));
                }
            }
            if constexpr (WIDE) high += sse2Lanes(highSum);
            low += sse2Lanes(lowSum);
        }
    return high * 256 + low;
}

#endif

// Each SIMD version's loops, at a width and (the output) for wide or narrow
// weights.
struct PlainLoops {
    template <int HIDDEN>
    static constexpr AccumulateLoop accumulate = plainAccumulate<HIDDEN>;
    // The flag is ignored, since the plain loop multiplies in 64 bits and takes any 16-bit weight.
    template <bool, int HIDDEN>
    static constexpr OutputLoop outputSum = plainOutputSum<HIDDEN>;
};

#ifdef QUORVEL_X86_KERNELS
// The loop structs share the same member names, which is what lets kernelsOf build a table from
// any of them.
struct Sse2Loops {
    template <int HIDDEN>
    static constexpr AccumulateLoop accumulate = sse2Accumulate<HIDDEN>;
    template <bool WIDE, int HIDDEN>
    static constexpr OutputLoop outputSum = sse2OutputSum<WIDE, HIDDEN>;
};

struct Avx2Loops {
    template <int HIDDEN>
    static constexpr AccumulateLoop accumulate = avx2Accumulate<HIDDEN>;
    template <bool WIDE, int HIDDEN>
    static constexpr OutputLoop outputSum = avx2OutputSum<WIDE, HIDDEN>;
};
#endif

// Expands STEP into one loop per width: 0 gives 256, 1 gives 512 and so on, so a layer of 768
// values uses the entry at index 2. The values are listed in the order of the table's fields and
// have to follow any change to it.
template <typename Loops, bool WIDE, std::size_t... STEP>
constexpr NetworkKernels kernelsOf(const char* name, std::index_sequence<STEP...>) {
    return {name,
            {Loops::template accumulate<int(STEP + 1) * NETWORK_HIDDEN_STEP>...},
            {Loops::template outputSum<WIDE, int(STEP + 1) * NETWORK_HIDDEN_STEP>...},
            WIDE ? INT16_MAX : NARROW_OUTPUT_WEIGHT};
}

// Supplies the sequence 0 to NETWORK_WIDTHS - 1 that the overload above expands.
template <typename Loops, bool WIDE>
constexpr NetworkKernels kernelsOf(const char* name) {
    return kernelsOf<Loops, WIDE>(name, std::make_index_sequence<NETWORK_WIDTHS>{});
}

#ifdef QUORVEL_X86_KERNELS
// Building a table only takes the loops' addresses, so the AVX2 tables can exist on a processor
// that could not run them. The tables are constants with static lifetime, so references and
// pointers to them stay valid.
constexpr NetworkKernels SSE2_KERNELS = kernelsOf<Sse2Loops, true>("sse2");
constexpr NetworkKernels AVX2_KERNELS = kernelsOf<Avx2Loops, true>("avx2");
constexpr NetworkKernels SSE2_NARROW_KERNELS = kernelsOf<Sse2Loops, false>("sse2, narrow output");
constexpr NetworkKernels AVX2_NARROW_KERNELS = kernelsOf<Avx2Loops, false>("avx2, narrow output");
#endif

// One plain table is enough, as its loops are the same for wide and narrow weights.
constexpr NetworkKernels PLAIN_KERNELS = kernelsOf<PlainLoops, true>("plain");

} // namespace

const NetworkKernels& plainKernels() { return PLAIN_KERNELS; }

// Starts with the plain table, which needs no processor support, then adds SSE2 and AVX2 where
// present. Narrow tables are listed whatever the network, so a caller has to skip them when the
// output weights exceed their limit.
std::vector<const NetworkKernels*> availableKernels() {
    std::vector<const NetworkKernels*> kernels{&PLAIN_KERNELS};
#ifdef QUORVEL_X86_KERNELS
    // Needed in case the call comes during static initialisation, before the runtime has recorded
    // the processor's features.
    __builtin_cpu_init();
    if (__builtin_cpu_supports("sse2")) kernels.insert(kernels.end(), {&SSE2_NARROW_KERNELS, &SSE2_KERNELS});
    if (__builtin_cpu_supports("avx2")) kernels.insert(kernels.end(), {&AVX2_NARROW_KERNELS, &AVX2_KERNELS});
#endif
    return kernels;
}

const NetworkKernels& fastestKernels(bool narrowOutput) {
    const auto fastestOf = []([[maybe_unused]] bool narrow) {
#ifdef QUORVEL_X86_KERNELS
        __builtin_cpu_init();
        // AVX2 is asked first because processors that have it also have SSE2; in the other order
        // this branch would never be reached.
        if (__builtin_cpu_supports("avx2")) return narrow ? &AVX2_NARROW_KERNELS : &AVX2_KERNELS;
        if (__builtin_cpu_supports("sse2")) return narrow ? &SSE2_NARROW_KERNELS : &SSE2_KERNELS;
#endif
        return &PLAIN_KERNELS;
    };
    // Without the list: the first call may come from a search, which
    // allocates nothing.
    static const NetworkKernels* const fastest[2] = {fastestOf(false), fastestOf(true)};
    // Index 1 holds the narrow choice. Passing true promises that every output weight is within
    // the narrow limit; with a larger one the 16-bit products would wrap and give a wrong sum
    // without any error.
    return *fastest[narrowOutput ? 1 : 0];
}
