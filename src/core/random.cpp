/*
 * Produces 64-bit pseudo-random numbers from one array of 312 words and an index into it. Seeding
 * fills the array, each draw hands out one word, and a draw that finds the array used up
 * regenerates all of it first. A fixed sequence therefore needs seedRandom() before the first
 * nextRandom().
 */
#include "core/random.h"

namespace {

constexpr int NN = 312;
constexpr int MM = 156;
constexpr std::uint64_t MATRIX_A = 0xB5026F5AA96619E9ULL;
constexpr std::uint64_t UPPER_MASK = 0xFFFFFFFF80000000ULL;
constexpr std::uint64_t LOWER_MASK = 0x7FFFFFFFULL;

std::uint64_t state[NN];
// Below NN it is the next word to hand out; NN means seeded but used up.
int stateIndex = NN + 1; // NN + 1: never seeded

} // namespace

void initGenrand64(std::uint64_t seed) {
    state[0] = seed;
    // The shared index is the loop counter, so it ends at NN and the next draw regenerates.
    for (stateIndex = 1; stateIndex < NN; ++stateIndex)
        state[stateIndex] = 6364136223846793005ULL * (state[stateIndex - 1] ^ (state[stateIndex - 1] >> 62)) +
                            static_cast<std::uint64_t>(stateIndex);
}

void initByArray64(const std::uint64_t* key, std::uint64_t keyLength) {
    initGenrand64(19650218ULL);
    std::uint64_t i = 1;
    std::uint64_t j = 0;
    // Enough rounds to reach every key word: the four-word key is cycled 78 times in 312 rounds.
    // The key needs at least one word, as key[0] is read at once.
    std::uint64_t k = NN > keyLength ? NN : keyLength;
    for (; k; --k) {
        state[i] = (state[i] ^ ((state[i - 1] ^ (state[i - 1] >> 62)) * 3935559000370003845ULL)) + key[j] + j;
        ++i;
        ++j;
        if (i >= NN) {
            state[0] = state[NN - 1];
            i = 1;
        }
        if (j >= keyLength) j = 0;
    }
    for (k = NN - 1; k; --k) {
        state[i] = (state[i] ^ ((state[i - 1] ^ (state[i - 1] >> 62)) * 2862933555777941757ULL)) - i;
        ++i;
        if (i >= NN) {
            state[0] = state[NN - 1];
            i = 1;
        }
    }
    state[0] = 1ULL << 63; // non-zero initial state is assured
}

std::uint64_t genrand64Int64() {
    static constexpr std::uint64_t mag01[2] = {0ULL, MATRIX_A};
    if (stateIndex >= NN) {
        if (stateIndex == NN + 1) initGenrand64(5489ULL);
        int i = 0;
        for (; i < NN - MM; ++i) {
            // One bit of word i and the low 31 bits of the next are joined, so word i + 1 must
            // still be old here.
            const std::uint64_t x = (state[i] & UPPER_MASK) | (state[i + 1] & LOWER_MASK);
            state[i] = state[i + MM] ^ (x >> 1) ^ mag01[x & 1ULL];
        }
        for (; i < NN - 1; ++i) {
            const std::uint64_t x = (state[i] & UPPER_MASK) | (state[i + 1] & LOWER_MASK);
            // From i = 156 the partner index restarts at 0 and reads words this pass has already
            // replaced, so the loops must run in ascending order.
            state[i] = state[i + (MM - NN)] ^ (x >> 1) ^ mag01[x & 1ULL];
        }
        const std::uint64_t x = (state[NN - 1] & UPPER_MASK) | (state[0] & LOWER_MASK);
        state[NN - 1] = state[MM - 1] ^ (x >> 1) ^ mag01[x & 1ULL];
        stateIndex = 0;
    }
    std::uint64_t x = state[stateIndex++];
    // These shifts scramble only the returned copy; the stored word stays as the recurrence needs
    // it.
    x ^= (x >> 29) & 0x5555555555555555ULL;
    x ^= (x << 17) & 0x71D67FFFEDA60000ULL;
    x ^= (x << 37) & 0xFFF7EEE000000000ULL;
    x ^= (x >> 43);
    return x;
}

void seedRandom() {
    const std::uint64_t key[4] = {0x12345ULL, 0x23456ULL, 0x34567ULL, 0x45678ULL};
    initByArray64(key, 4);
}

std::uint64_t nextRandom() { return genrand64Int64(); }
