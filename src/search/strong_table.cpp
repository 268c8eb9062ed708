/*
 * A hash table of search results in buckets of two neighbouring slots, picked by the low bits of
 * the key. store() overwrites the position's own slot or the less valuable of the two, and probe()
 * looks through the same pair. Moves are packed into 16 bits on the way in and unpacked on the way
 * out.
 */
#include "search/strong_table.h"

#include <algorithm>

#include "search/score.h"

std::uint16_t packMove(const Move& move) {
    if (move.isEmpty()) return 0;
    // From takes bits 0 to 5, to bits 6 to 11, and the promotion piece plus one the bits above, so
    // that 0 there means none. From 12 to 28 without promotion is 12 + 28 * 64 = 1804.
    return static_cast<std::uint16_t>(move.from | (move.to << 6) | ((move.promotion == EMPTY ? 0 : move.promotion + 1) << 12));
}

Move unpackMove(std::uint16_t packed) {
    if (packed == 0) return EMPTY_MOVE;
    const int promotion = packed >> 12;
    return Move{packed & 63, (packed >> 6) & 63, promotion == 0 ? EMPTY : promotion - 1, DEFAULT_MOVE_SCORE};
}

StrongTable::StrongTable(std::int64_t megabytes) : table("StrongHashTable", megabytes) {}

void StrongTable::clear() {
    table.clear();
    generation = 0;
}

StrongProbe StrongTable::probe(Key key, std::int32_t ply) const {
    StrongProbe result;
    if (!table.isAllocated()) return result;
    // Clearing the lowest bit gives the even slot of the pair: index 7 searches slots 6 and 7.
    const std::uint64_t first = key & table.mask & ~std::uint64_t{1};
    for (std::uint64_t slot = first; slot <= (first | 1) && slot < table.size; ++slot) {
        const auto& e = table.slotAt(slot);
        if (e.key != key || e.data.bound() == BOUND_NONE) continue;
        result.found = true;
        result.score = scoreFromTable(e.data.score, ply);
        result.staticEval = e.data.staticEval;
        result.depth = e.data.depth;
        result.bound = e.data.bound();
        result.move = unpackMove(e.data.move);
        return result;
    }
    return result;
}

void StrongTable::store(Key key, std::int32_t score, std::int32_t staticEval, const Move& move, std::int32_t depth,
                        StrongBound bound, std::int32_t ply) {
    if (!table.isAllocated()) return;
    const std::uint64_t first = key & table.mask & ~std::uint64_t{1};
    const std::uint64_t last = std::min(first | 1, table.size - 1);
    // The slot of the same position, else the least worth keeping.
    std::uint64_t chosen = first;
    std::int32_t lowestWorth = INT32_MAX;
    for (std::uint64_t slot = first; slot <= last; ++slot) {
        const auto& e = table.slotAt(slot);
        if (e.key == key) {
            chosen = slot;
            break;
        }
        const std::int32_t age = static_cast<std::uint16_t>(generation - e.data.generation());
        // Each generation of age costs as much as 8 of depth: depth 12 from two generations ago is
        // worth -4 and gives way before a current entry of depth 0.
        const std::int32_t worth = e.data.bound() == BOUND_NONE ? -1000 : e.data.depth - 8 * age;
        if (worth < lowestWorth) {
            lowestWorth = worth;
            chosen = slot;
        }
    }
    const auto& old = table.slotAt(chosen);
    const std::int32_t stored = std::clamp(depth, 0, 255);
    // A much deeper result of this generation survives a bound that is not exact: against depth
    // 10, a new depth 6 is dropped and 7 is written.
    if (old.key == key && old.data.generation() == generation && bound != BOUND_EXACT && stored + 3 < old.data.depth)
        return;
    Move kept = move;
    // A result without a move keeps the one already known for the position.
    if (kept.isEmpty() && old.key == key) kept = unpackMove(old.data.move);
    auto& e = table.slotToWrite(chosen);
    e.key = key;
    e.data.score = scoreToTable(score, ply);
    e.data.staticEval = static_cast<std::int16_t>(std::clamp(staticEval, -32000, 32000));
    e.data.move = packMove(kept);
    e.data.depth = static_cast<std::uint8_t>(stored);
    e.data.boundBits = bound;
    e.data.searchGeneration = generation;
}

// Samples up to the first 1000 slots and counts only entries of the current generation, in
// thousandths: 125 of 500 slots give 250.
int StrongTable::hashfull() const {
    if (!table.isAllocated()) return 0;
    const std::uint64_t count = std::min<std::uint64_t>(1000, table.size);
    int used = 0;
    for (std::uint64_t i = 0; i < count; ++i) {
        const auto& e = table.slotAt(i);
        if (e.data.bound() != BOUND_NONE && e.data.generation() == generation) ++used;
    }
    return static_cast<int>(used * 1000 / static_cast<int>(count));
}
