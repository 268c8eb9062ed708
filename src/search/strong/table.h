#pragma once

// The strong search's transposition table: the shared table template with an
// entry of its own and its own replacement rule. Slots are taken in buckets
// of two neighbours. A store goes to the slot of the same position, else to
// the slot whose entry is worth least: entries of earlier searches first
// (each search has a generation number), then the shallowest. A store for the
// same position keeps a deeper entry of the current search unless it brings
// an exact score. Mate scores are kept as distances from the storing node.
//
// The search threads share one table without locks. A slot is three words
// read and written one at a time: two words of data and a check word, the
// key XOR both data words. A slot torn by two threads writing it at once
// then reads as another key, a miss, and never as a wrong entry of this one.

#include <atomic>
#include <cstdint>

#include "core/types.h"
#include "moves/move.h"
#include "search/transposition_table.h"

enum StrongBound : std::uint8_t { BOUND_NONE = 0, BOUND_UPPER = 1, BOUND_LOWER = 2, BOUND_EXACT = 3 };

// 12 bytes: the score, the static evaluation, the move in 16 bits (from, to,
// promotion piece), the depth, the bound and the generation. The generation
// has 16 bits so that an entry left from many searches ago never passes for
// one of the current search: a game has far fewer moves.
struct StrongEntry {
    std::int32_t score = 0;
    std::int16_t staticEval = 0;
    std::uint16_t move = 0;
    std::uint8_t depth = 0;
    std::uint8_t boundBits = 0;
    std::uint16_t searchGeneration = 0;

    StrongBound bound() const { return static_cast<StrongBound>(boundBits); }
    std::uint16_t generation() const { return searchGeneration; }
};
static_assert(sizeof(StrongEntry) == 12);

// What a probe finds, with the score made relative to the probing node.
struct StrongProbe {
    bool found = false;
    std::int32_t score = 0;
    std::int32_t staticEval = 0;
    std::int32_t depth = 0;
    StrongBound bound = BOUND_NONE;
    Move move = EMPTY_MOVE;
};

std::uint16_t packMove(const Move& move);
Move unpackMove(std::uint16_t packed);

// The two data words of a slot, as StrongEntry packs into them.
struct StrongWords {
    std::atomic<std::uint64_t> low;
    std::atomic<std::uint64_t> high;
};

class StrongTable {
public:
    explicit StrongTable(std::int64_t megabytes);

    bool isAllocated() const { return table.isAllocated(); }
    std::int64_t megabytes() const { return table.megabytes; }
    void clear();
    // Ages every entry by one search.
    void newSearch() { generation = static_cast<std::uint16_t>(generation + 1); }

    StrongProbe probe(Key key, std::int32_t ply) const;
    // Depths below 0 (the capture search) are stored as 0.
    void store(Key key, std::int32_t score, std::int32_t staticEval, const Move& move, std::int32_t depth,
               StrongBound bound, std::int32_t ply);
    // Per-mille of the first thousand slots written by the current search.
    int hashfull() const;

private:
    using Slot = HashEntry<std::atomic<std::uint64_t>, StrongWords>;
    struct Loaded {
        Key key;
        StrongEntry entry;
    };
    static Loaded load(const Slot& slot);

    TranspositionTable<std::atomic<std::uint64_t>, StrongWords> table;
    std::uint16_t generation = 0;
    // The slots of the first stores since the last clear, from every thread;
    // past the log's size, clear() hands back the whole table.
    static constexpr std::uint64_t STORE_LOG_SIZE = 8192;
    std::atomic<std::uint64_t> stored{0};
    std::uint32_t storeLog[STORE_LOG_SIZE];
};
