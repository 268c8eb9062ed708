#include "core/line_attacks.h"

#include "core/magic_seeds.h"

SliderTables sliderTables;

namespace {

using Scan = Bitboard (*)(Square, Bitboard);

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

// Every blocker subset of one square with its attack set, and the search's
// scratch space.
struct SquareWork {
    Bitboard occupied[MAX_SQUARE_SLOTS];
    Bitboard attacks[MAX_SQUARE_SLOTS];
    // The attempt that last wrote a slot: a slot written by an earlier
    // attempt counts as empty, so nothing is cleared between attempts.
    std::uint32_t attempt[MAX_SQUARE_SLOTS];
    std::uint32_t attempts;
    int count;
};

SquareWork work;

// The square's entry without its magic, and its subsets in work.
void prepareSquare(SliderSquare& entry, SliderIndex index, bool straight, Square s, Bitboard* slots) {
    const Scan scan = straight ? straightScan : diagonalScan;
    entry.mask = straight ? straightMasks[s] : diagonalMasks[s];
    entry.magic = 0;
    entry.attacks = slots;
    entry.shift = static_cast<std::uint32_t>((index == SliderIndex::MULTIPLY ? 64 : 32) - popCount(entry.mask));
    // Every subset of the mask, by the carry-rippler walk.
    int count = 0;
    Bitboard subset = 0;
    do {
        work.occupied[count] = subset;
        work.attacks[count] = scan(s, subset);
        ++count;
        subset = (subset - entry.mask) & entry.mask;
    } while (subset);
    work.count = count;
}

// Whether the entry's magic sends no two subsets with different attacks to
// one slot; it writes the slots as it goes. Subsets with equal attacks may
// share a slot, which is what lets each square get by with as many slots as
// it has subsets.
template <SliderIndex INDEX>
bool fits(const SliderSquare& entry, Bitboard* slots) {
    const std::uint32_t attempt = ++work.attempts;
    for (int i = 0; i < work.count; ++i) {
        const std::uint32_t slot = sliderSlot<INDEX>(entry, work.occupied[i]);
        if (work.attempt[slot] != attempt) {
            work.attempt[slot] = attempt;
            slots[slot] = work.attacks[i];
        } else if (slots[slot] != work.attacks[i]) {
            return false;
        }
    }
    return true;
}

template <SliderIndex INDEX>
int searchMagic(SliderSquare& entry, Bitboard* slots, SearchRandom random, int limit) {
    for (int tried = 1; tried <= limit; ++tried) {
        do {
            entry.magic = random.sparse();
            // A 64-bit magic that leaves few bits in the top byte of the
            // product spreads the subsets badly; skipping it costs less
            // than trying it.
        } while (INDEX == SliderIndex::MULTIPLY && popCount((entry.mask * entry.magic) >> 56) < 6);
        if (fits<INDEX>(entry, slots)) return tried;
    }
    return limit + 1;
}

int searchMagic(SliderIndex index, SliderSquare& entry, Bitboard* slots, SearchRandom random, int limit) {
    return index == SliderIndex::MULTIPLY ? searchMagic<SliderIndex::MULTIPLY>(entry, slots, random, limit)
                                          : searchMagic<SliderIndex::MULTIPLY_HALVES>(entry, slots, random, limit);
}

// With the seeds of magic_seeds.h every search takes its first magic; the
// search still runs to the end for any square, should a seed not fit.
Bitboard* buildSquares(SliderSquare (&squares)[SQUARE_COUNT], SliderIndex index, bool straight, Bitboard* slots) {
    for (Square s = 0; s < SQUARE_COUNT; ++s) {
        SliderSquare& entry = squares[s];
        prepareSquare(entry, index, straight, s, slots);
        if (index == SliderIndex::PEXT) {
#if defined(__x86_64__)
            for (int i = 0; i < work.count; ++i)
                slots[sliderSlot<SliderIndex::PEXT>(entry, work.occupied[i])] = work.attacks[i];
#endif
        } else {
            const std::uint32_t seed = magicSeeds[index == SliderIndex::MULTIPLY_HALVES][straight][s];
            searchMagic(index, entry, slots, SearchRandom(seed, straight, s), INT32_MAX);
        }
        slots += work.count;
    }
    return slots;
}

} // namespace

void buildSliderTables(SliderTables& tables, SliderIndex index) {
    Bitboard* const slots = buildSquares(tables.diagonal, index, false, tables.attacks);
    buildSquares(tables.straight, index, true, slots);
}

int magicAttempts(SliderIndex index, bool straight, Square s, std::uint32_t seed, int limit) {
    static Bitboard slots[MAX_SQUARE_SLOTS];
    static SliderSquare entry;
    // The tool asks one square many times: its subsets are listed once.
    static int prepared = -1;
    const int which = (static_cast<int>(index) * 2 + straight) * SQUARE_COUNT + s;
    if (which != prepared) prepareSquare(entry, index, straight, s, slots);
    prepared = which;
    return searchMagic(index, entry, slots, SearchRandom(seed, straight, s), limit);
}

void initLineAttacks() { buildSliderTables(sliderTables, BUILD_INDEX); }
