/*
 * Packs search results into 64-bit words, finds them again by key and decides which old ones give
 * way. A store turns an entry into two data words and a check word, and load() reverses that for
 * probe(), store() and hashfull() alike. Scores pass through scoreToTable on the way in and
 * scoreFromTable on the way out, each with the ply of its own node. The generation, which
 * newSearch() steps, drives both replacement and the fill figure.
 */
#include "search/strong/table.h"

#include <algorithm>

#include "search/score.h"

// From takes bits 0-5, to bits 6-11 and the promotion bits 12-15: from 12 to 28 without promotion
// gives 12 + 28 * 64 = 1804. The promotion is stored plus one, so that 0 can mean none.
std::uint16_t packMove(const Move& move) {
    if (move.isEmpty()) return 0;
    return static_cast<std::uint16_t>(move.from | (move.to << 6) | ((move.promotion == EMPTY ? 0 : move.promotion + 1) << 12));
}

// The move's ordering score is not stored, so it comes back as the default.
Move unpackMove(std::uint16_t packed) {
    if (packed == 0) return EMPTY_MOVE;
    const int promotion = packed >> 12;
    return Move{packed & 63, (packed >> 6) & 63, promotion == 0 ? EMPTY : promotion - 1, DEFAULT_MOVE_SCORE};
}

StrongTable::StrongTable(std::int64_t megabytes) : table("StrongHashTable", megabytes) {}

namespace {

// The signed fields become unsigned of their own width first; otherwise a negative score would
// extend its sign bits over the evaluation and the move.
std::uint64_t lowWord(const StrongEntry& e) {
    return static_cast<std::uint32_t>(e.score) | std::uint64_t{static_cast<std::uint16_t>(e.staticEval)} << 32 |
           std::uint64_t{e.move} << 48;
}

std::uint64_t highWord(const StrongEntry& e) {
    return e.depth | std::uint64_t{e.boundBits} << 8 | std::uint64_t{e.searchGeneration} << 16;
}

} // namespace

StrongTable::Loaded StrongTable::load(const Slot& slot) {
    const std::uint64_t low = slot.data.low.load(std::memory_order_relaxed);
    const std::uint64_t high = slot.data.high.load(std::memory_order_relaxed);
    const std::uint64_t check = slot.key.load(std::memory_order_relaxed);
    Loaded loaded;
    // XOR with the same two words undoes the store's. A zeroed slot therefore reads as key 0,
    // which is why probe() also checks the bound.
    loaded.key = check ^ low ^ high;
    loaded.entry.score = static_cast<std::int32_t>(static_cast<std::uint32_t>(low));
    loaded.entry.staticEval = static_cast<std::int16_t>(static_cast<std::uint16_t>(low >> 32));
    loaded.entry.move = static_cast<std::uint16_t>(low >> 48);
    loaded.entry.depth = static_cast<std::uint8_t>(high);
    loaded.entry.boundBits = static_cast<std::uint8_t>(high >> 8);
    loaded.entry.searchGeneration = static_cast<std::uint16_t>(high >> 16);
    return loaded;
}

void StrongTable::clear() {
    const std::uint64_t count = stored.load(std::memory_order_relaxed);
    // Up to 8192 stores the log names every slot written, so only those are zeroed; repeated slots
    // do no harm. A count of 8193 means that some went unlogged.
    if (count <= STORE_LOG_SIZE) {
        for (std::uint64_t i = 0; i < count; ++i) {
            Slot& slot = table.entries[storeLog[i]];
            slot.key.store(0, std::memory_order_relaxed);
            slot.data.low.store(0, std::memory_order_relaxed);
            slot.data.high.store(0, std::memory_order_relaxed);
        }
    } else {
        table.clearAll();
    }
    stored.store(0, std::memory_order_relaxed);
    generation = 0;
}

StrongProbe StrongTable::probe(Key key, std::int32_t ply) const {
    StrongProbe result;
    if (!table.isAllocated()) return result;
    // Clearing the lowest bit gives the bucket's even slot: index 7 leads to slots 6 and 7.
    const std::uint64_t first = key & table.mask & ~std::uint64_t{1};
    for (std::uint64_t slot = first; slot <= (first | 1) && slot < table.size; ++slot) {
        const Loaded e = load(table.slotAt(slot));
        if (e.key != key || e.entry.bound() == BOUND_NONE) continue;
        result.found = true;
        result.score = scoreFromTable(e.entry.score, ply);
        result.staticEval = e.entry.staticEval;
        result.depth = e.entry.depth;
        result.bound = e.entry.bound();
        result.move = unpackMove(e.entry.move);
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
    Loaded old{};
    std::int32_t lowestWorth = INT32_MAX;
    for (std::uint64_t slot = first; slot <= last; ++slot) {
        const Loaded e = load(table.slotAt(slot));
        if (e.key == key) {
            chosen = slot;
            old = e;
            break;
        }
        // The 16-bit cast keeps the age right when the generation wraps: 2 - 65535 gives 3.
        const std::int32_t age = static_cast<std::uint16_t>(generation - e.entry.generation());
        // Each search of age costs eight plies: depth 20 from two searches ago is worth 4 and
        // yields before a current depth 5.
        const std::int32_t worth = e.entry.bound() == BOUND_NONE ? -1000 : e.entry.depth - 8 * age;
        if (worth < lowestWorth) {
            lowestWorth = worth;
            chosen = slot;
            old = e;
        }
    }
    const std::int32_t storedDepth = std::clamp(depth, 0, 255);
    // Against a current entry of depth 12, an inexact result of depth 8 is dropped, while one of
    // depth 9 replaces it.
    if (old.key == key && old.entry.generation() == generation && bound != BOUND_EXACT &&
        storedDepth + 3 < old.entry.depth)
        return;
    Move kept = move;
    // A result without a move keeps the one already known for this position.
    if (kept.isEmpty() && old.key == key) kept = unpackMove(old.entry.move);
    StrongEntry e;
    e.score = scoreToTable(score, ply);
    e.staticEval = static_cast<std::int16_t>(std::clamp(staticEval, -32000, 32000));
    e.move = packMove(kept);
    e.depth = static_cast<std::uint8_t>(storedDepth);
    e.boundBits = bound;
    e.searchGeneration = generation;
    // Past the log's size only the load remains: no thread writes the count.
    if (stored.load(std::memory_order_relaxed) <= STORE_LOG_SIZE) {
        const std::uint64_t at = stored.fetch_add(1, std::memory_order_relaxed);
        // Several threads can pass the test above together, so the index is checked again before
        // writing.
        if (at < STORE_LOG_SIZE) storeLog[at] = static_cast<std::uint32_t>(chosen);
    }
    Slot& slot = table.entries[chosen];
    const std::uint64_t low = lowWord(e);
    const std::uint64_t high = highWord(e);
    slot.data.low.store(low, std::memory_order_relaxed);
    slot.data.high.store(high, std::memory_order_relaxed);
    slot.key.store(key ^ low ^ high, std::memory_order_relaxed);
}

int StrongTable::hashfull() const {
    if (!table.isAllocated()) return 0;
    const std::uint64_t count = std::min<std::uint64_t>(1000, table.size);
    int used = 0;
    for (std::uint64_t i = 0; i < count; ++i) {
        const StrongEntry e = load(table.slotAt(i)).entry;
        // Entries of earlier searches don't count, so the figure starts again from 0 with a new
        // generation.
        if (e.bound() != BOUND_NONE && e.generation() == generation) ++used;
    }
    return static_cast<int>(used * 1000 / static_cast<int>(count));
}
