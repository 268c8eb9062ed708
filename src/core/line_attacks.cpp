#include "core/line_attacks.h"

#include <climits>

#include "core/magic_seeds.h"

SliderTables sliderTables;

namespace {

// The magic search's own generator (xorshift64*): the Zobrist keys come from
// the engine's shared generator, whose sequence must not move. Each square
// starts from its own seed, so that one square's search never depends on how
// long another's took.
class SearchRandom {
public:
    SearchRandom(std::uint32_t seed, bool straight, Square s)
        : state((std::uint64_t{seed} << 8 | std::uint64_t{straight} << 7 | static_cast<std::uint64_t>(s)) *
                    0x9E3779B97F4A7C15ULL |
                1) {}
    std::uint64_t next() {
        state ^= state >> 12;
        state ^= state << 25;
        state ^= state >> 27;
        return state * 0x2545F4914F6CDD1DULL;
    }
    // Magics with few set bits fit far more often.
    std::uint64_t sparse() { return next() & next() & next(); }

private:
    std::uint64_t state;
};

// The attack sets along one line through a square for every subset of the
// line's blocking squares (six at most), walked by the carry-rippler trick.
struct LineSubsets {
    Bitboard occupied[64];
    Bitboard attacks[64];
    int count = 0;
};

LineSubsets lineSubsets(Bitboard line, Square s, Bitboard mask) {
    LineSubsets result;
    const Bitboard blockers = line & mask;
    Bitboard subset = 0;
    do {
        result.occupied[result.count] = subset;
        result.attacks[result.count] = lineScan(line, s, subset);
        ++result.count;
        subset = (subset - blockers) & blockers;
    } while (subset);
    return result;
}

// The entry of a square, all but its magic.
template <bool STRAIGHT>
SliderSquare emptyEntry(SliderIndex index, Square s, Bitboard* slots) {
    const Bitboard mask = STRAIGHT ? straightMasks[s] : diagonalMasks[s];
    const int width = index == SliderIndex::MULTIPLY ? 64 : 32;
    return SliderSquare{mask, 0, slots, static_cast<std::uint32_t>(width - popCount(mask))};
}

// The attempt that last wrote each slot of the square being built: a slot
// written by an earlier attempt counts as empty, so nothing is cleared
// between attempts.
std::uint32_t slotAttempt[MAX_SQUARE_SLOTS];
std::uint32_t attempts = 0;

// Writes the attacks of every blocker subset into the slot the entry gives
// it, and answers whether no two subsets with different attacks met in one
// slot. Subsets with equal attacks may share a slot, which is what lets each
// square get by with as many slots as it has subsets. A subset is one subset
// of each of the square's two lines, and its attacks are theirs joined: each
// line is scanned once per subset of its own.
template <SliderIndex INDEX, bool STRAIGHT>
bool fill(const SliderSquare& entry, Square s, Bitboard* slots) {
    const std::uint32_t attempt = ++attempts;
    const LineSubsets first = lineSubsets(STRAIGHT ? fileRays[s] : diagonalRays[s], s, entry.mask);
    const LineSubsets second = lineSubsets(STRAIGHT ? rankRays[s] : antiDiagonalRays[s], s, entry.mask);
    for (int i = 0; i < first.count; ++i) {
        for (int j = 0; j < second.count; ++j) {
            const Bitboard attacks = first.attacks[i] | second.attacks[j];
            const std::uint32_t slot = sliderSlot<INDEX>(entry, first.occupied[i] | second.occupied[j]);
            if (slotAttempt[slot] != attempt) {
                slotAttempt[slot] = attempt;
                slots[slot] = attacks;
            } else if (slots[slot] != attacks) {
                return false;
            }
        }
    }
    return true;
}

// Tries the magics drawn from the seed until one fits or `limit` have not:
// how many it tried, or limit + 1.
template <SliderIndex INDEX, bool STRAIGHT>
int searchMagic(SliderSquare& entry, Square s, Bitboard* slots, std::uint32_t seed, int limit) {
    SearchRandom random(seed, STRAIGHT, s);
    for (int tried = 1; tried <= limit; ++tried) {
        do {
            entry.magic = random.sparse();
            // A 64-bit magic that leaves few bits in the top byte of the
            // product spreads the subsets badly; skipping it costs less
            // than trying it.
        } while (INDEX == SliderIndex::MULTIPLY && popCount((entry.mask * entry.magic) >> 56) < 6);
        if (fill<INDEX, STRAIGHT>(entry, s, slots)) return tried;
    }
    return limit + 1;
}

template <bool STRAIGHT>
int searchMagic(SliderIndex index, SliderSquare& entry, Square s, Bitboard* slots, std::uint32_t seed, int limit) {
    return index == SliderIndex::MULTIPLY
               ? searchMagic<SliderIndex::MULTIPLY, STRAIGHT>(entry, s, slots, seed, limit)
               : searchMagic<SliderIndex::MULTIPLY_HALVES, STRAIGHT>(entry, s, slots, seed, limit);
}

// With the seeds of magic_seeds.h every search takes its first magic; should
// a seed not fit, the search goes on until it finds one.
template <bool STRAIGHT>
Bitboard* buildSquares(SliderSquare (&squares)[SQUARE_COUNT], SliderIndex index, Bitboard* slots) {
    for (Square s = 0; s < SQUARE_COUNT; ++s) {
        SliderSquare& entry = squares[s];
        entry = emptyEntry<STRAIGHT>(index, s, slots);
        if (index == SliderIndex::PEXT) {
#if defined(__x86_64__)
            fill<SliderIndex::PEXT, STRAIGHT>(entry, s, slots);
#endif
        } else {
            const std::uint32_t seed = magicSeeds[index == SliderIndex::MULTIPLY_HALVES][STRAIGHT][s];
            searchMagic<STRAIGHT>(index, entry, s, slots, seed, INT_MAX);
        }
        slots += Bitboard{1} << popCount(entry.mask);
    }
    return slots;
}

} // namespace

void buildSliderTables(SliderTables& tables, SliderIndex index) {
    Bitboard* const slots = buildSquares<false>(tables.diagonal, index, tables.attacks);
    buildSquares<true>(tables.straight, index, slots);
}

int magicAttempts(SliderIndex index, bool straight, Square s, std::uint32_t seed, int limit) {
    static Bitboard slots[MAX_SQUARE_SLOTS];
    if (straight) {
        SliderSquare entry = emptyEntry<true>(index, s, slots);
        return searchMagic<true>(index, entry, s, slots, seed, limit);
    }
    SliderSquare entry = emptyEntry<false>(index, s, slots);
    return searchMagic<false>(index, entry, s, slots, seed, limit);
}

void initLineAttacks() { buildSliderTables(sliderTables, BUILD_INDEX); }
