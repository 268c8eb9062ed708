#pragma once

// Slider attacks by table lookup. For each square and kind of line (the two
// diagonals, or the file and the rank) every subset of the squares that can
// block it has one slot in an attack array that all squares share. Only the
// lines without their last square can block: a piece there ends the line
// where the board ends it anyway. The slot is found by multiplying the
// blockers by a "magic" number that sends every subset with a different
// attack set to a different slot, or, in builds that may assume a fast PEXT
// instruction, by gathering the blocker bits side by side.
//
// The tables are built by initLineAttacks(), which start-up calls before
// anything asks for an attack, and are read-only after: any thread may read
// them. The magics come from a seeded search; the seeds of magic_seeds.h let
// every square's search fit its first magic. The functions read no board,
// only the occupancy given.

#include <algorithm>
#include <cassert>
#include <cstdint>

#include "core/line_scans.h"

// How a blocker set becomes a slot. MULTIPLY takes the top bits of its
// product with a 64-bit magic. On 32-bit x86 a 64-bit product is three
// multiplications, so MULTIPLY_HALVES multiplies each half of the blockers by
// its own 32-bit magic and takes the top bits of their xor. PEXT gathers the
// blocker bits side by side and needs no magic.
enum class SliderIndex : std::uint32_t { MULTIPLY, MULTIPLY_HALVES, PEXT };

// One square's part of the tables for one kind of line. The fields that the
// lookup reads sit together, 32 bytes (24 on 32-bit x86) per square.
struct SliderSquare {
    Bitboard mask;           // the squares that can block the lines
    Bitboard magic;          // for MULTIPLY_HALVES the low half's 32-bit magic in the low bits
    const Bitboard* attacks; // this square's slots in the shared array
    std::uint32_t shift;     // the slot is the top bits of the product
};
static_assert(sizeof(SliderSquare) == (sizeof(void*) == 8 ? 32 : 24));

namespace detail {

inline constexpr Bitboard EDGE_FILES = FILE_A | FILE_H;
inline constexpr Bitboard EDGE_RANKS = RANK_1 | RANK_8;

constexpr int slotCount(const SquareTable& masks) {
    int count = 0;
    for (Bitboard mask : masks) count += 1 << popCount(mask);
    return count;
}

constexpr int largestSlotCount(const SquareTable& masks) {
    int largest = 0;
    for (Bitboard mask : masks) largest = std::max(largest, 1 << popCount(mask));
    return largest;
}

} // namespace detail

inline constexpr SquareTable diagonalMasks = detail::buildTable([](Square s) {
    return (diagonalRays[s] | antiDiagonalRays[s]) & ~(detail::EDGE_FILES | detail::EDGE_RANKS);
});
inline constexpr SquareTable straightMasks = detail::buildTable([](Square s) {
    return (fileRays[s] & ~detail::EDGE_RANKS) | (rankRays[s] & ~detail::EDGE_FILES);
});

inline constexpr int DIAGONAL_SLOTS = detail::slotCount(diagonalMasks);
inline constexpr int STRAIGHT_SLOTS = detail::slotCount(straightMasks);
// The number of blocker subsets summed over the squares: nothing is wasted,
// as each square has exactly as many slots as subsets.
static_assert(DIAGONAL_SLOTS == 5248 && STRAIGHT_SLOTS == 102400);
// A corner rook's 12 blocking squares are the most any square has.
inline constexpr int MAX_SQUARE_SLOTS = 4096;
static_assert(detail::largestSlotCount(straightMasks) == MAX_SQUARE_SLOTS &&
              detail::largestSlotCount(diagonalMasks) <= MAX_SQUARE_SLOTS);

struct SliderTables {
    SliderSquare diagonal[SQUARE_COUNT];
    SliderSquare straight[SQUARE_COUNT];
    Bitboard attacks[DIAGONAL_SLOTS + STRAIGHT_SLOTS];
};

extern SliderTables sliderTables;

// The index this build reads the tables with. PEXT only where the build may
// assume the instruction, and not for AMD's processors before Zen 3, which
// run it as slow microcode.
#if defined(__x86_64__) && defined(__BMI2__) && !defined(__bdver4__) && !defined(__znver1__) && !defined(__znver2__)
inline constexpr SliderIndex BUILD_INDEX = SliderIndex::PEXT;
#else
inline constexpr SliderIndex BUILD_INDEX = NARROW_REGISTERS ? SliderIndex::MULTIPLY_HALVES : SliderIndex::MULTIPLY;
#endif

// Builds sliderTables for BUILD_INDEX.
void initLineAttacks();
// Builds a set of tables for the given index; for the multiplying indexes
// this runs the magic search.
void buildSliderTables(SliderTables& tables, SliderIndex index);

// The magic search for one square and kind of line, with the magics drawn
// from the given seed: how many it tried before one fitted, or limit + 1
// when none of the first limit did. For the tool that chooses the seeds.
int magicAttempts(SliderIndex index, bool straight, Square s, std::uint32_t seed, int limit);

template <SliderIndex INDEX>
[[gnu::always_inline]] inline std::uint32_t sliderSlot(const SliderSquare& entry, Bitboard occupied) {
    if constexpr (INDEX == SliderIndex::PEXT) {
#if defined(__x86_64__) && defined(__BMI2__)
        return static_cast<std::uint32_t>(__builtin_ia32_pext_di(occupied, entry.mask));
#elif defined(__x86_64__)
        // The assembler takes PEXT whatever the target; only a processor
        // that has it may run this (the tests do where it has).
        Bitboard slot;
        asm("pextq %2, %1, %0" : "=r"(slot) : "r"(occupied), "rm"(entry.mask));
        return static_cast<std::uint32_t>(slot);
#else
        static_assert(INDEX != SliderIndex::PEXT, "PEXT is an x86-64 instruction");
        return 0;
#endif
    } else if constexpr (INDEX == SliderIndex::MULTIPLY_HALVES) {
        const Bitboard blockers = occupied & entry.mask;
        const auto low = static_cast<std::uint32_t>(blockers) * static_cast<std::uint32_t>(entry.magic);
        const auto high = static_cast<std::uint32_t>(blockers >> 32) * static_cast<std::uint32_t>(entry.magic >> 32);
        return (low ^ high) >> entry.shift;
    } else {
        return static_cast<std::uint32_t>(((occupied & entry.mask) * entry.magic) >> entry.shift);
    }
}

inline Bitboard sliderLookup(const SliderSquare& entry, Bitboard occupied) {
    assert(entry.attacks && "initLineAttacks() must run first");
    return entry.attacks[sliderSlot<BUILD_INDEX>(entry, occupied)];
}

inline Bitboard diagonalAttacks(Square s, Bitboard occupied) {
    return sliderLookup(sliderTables.diagonal[s], occupied);
}

inline Bitboard straightAttacks(Square s, Bitboard occupied) {
    return sliderLookup(sliderTables.straight[s], occupied);
}
