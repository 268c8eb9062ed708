#pragma once

// Replace-always transposition table. One slot per key (index = key & mask),
// no buckets, no second probe. The entry count is the largest power of two
// whose product with the 28-byte payload fits the requested megabytes; the
// 8-byte key per slot comes on top, so the table uses more memory than asked.

#include <sys/mman.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>

#include "moves/move.h"

enum HashFlag : std::int32_t { LOWER_BOUND = 0, UPPER_BOUND = 1, EXACT = 2 };

// Payload: seven 32-bit values; its 28 bytes enter the sizing rule.
struct HashData {
    std::int32_t score = 0;
    std::int32_t depth = 0;
    std::int32_t flag = 0;
    Move move{};
};
inline constexpr std::uint64_t HASH_DATA_BYTES = 28;
static_assert(sizeof(HashData) == HASH_DATA_BYTES);

template <typename KeyType, typename Data>
struct HashEntry {
    KeyType key;
    Data data;
};

template <typename KeyType, typename Data>
class TranspositionTable {
public:
    using Entry = HashEntry<KeyType, Data>;

    static std::uint64_t entryCountFor(std::int64_t megabytes) {
        const std::uint64_t bytes = static_cast<std::uint64_t>(megabytes < 0 ? 0 : megabytes) * 1048576ULL;
        if (bytes <= 55) return 1;
        std::uint64_t count = 2;
        while (count * HASH_DATA_BYTES <= bytes) count *= 2;
        return count / 2;
    }

    // The entries are fresh anonymous pages: the system hands them out zeroed
    // and makes a page resident only when it is first written, so even the
    // largest table is ready at once and the part a search never reaches costs
    // no memory. When they cannot be had, the table has no entries
    // (isAllocated() is false) and the owner keeps the table it had.
    TranspositionTable(std::string tableName, std::int64_t mb)
        : megabytes(mb), name(std::move(tableName)), size(entryCountFor(mb)), mask(size - 1) {
        if (size > std::numeric_limits<std::size_t>::max() / sizeof(Entry)) return;
        bytes = static_cast<std::size_t>(size) * sizeof(Entry);
        void* pages = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (pages == MAP_FAILED) return;
        entries = static_cast<Entry*>(pages);
    }
    TranspositionTable(const TranspositionTable&) = delete;
    TranspositionTable& operator=(const TranspositionTable&) = delete;
    virtual ~TranspositionTable() {
        if (entries) munmap(entries, bytes);
    }

    bool isAllocated() const { return entries != nullptr; }

    // After few stores since the last clear only their slots are zeroed, and
    // the pages stay resident: a page handed back costs a fault and a zeroed
    // page at its next touch, which made up a tenth of the benchmark (it
    // clears before each of its short searches). After more, handing all the
    // pages back gives zero pages on the next touch without writing (and
    // making resident) the whole table.
    void clear() {
        if (!entries) return;
        if (stored <= STORE_LOG_SIZE) {
            for (std::uint64_t i = 0; i < stored; ++i)
                std::memset(static_cast<void*>(&entries[storeLog[i]]), 0, sizeof(Entry));
        } else {
            clearAll();
        }
        stored = 0;
    }
    // For a table that logs its stores itself.
    void clearAll() {
        if (entries && madvise(entries, bytes, MADV_DONTNEED) != 0) std::memset(static_cast<void*>(entries), 0, bytes);
    }

    void put(KeyType key, const Data& data) {
        const std::uint64_t slot = key & mask;
        if (stored < STORE_LOG_SIZE) storeLog[stored] = static_cast<std::uint32_t>(slot);
        ++stored;
        Entry& e = entries[slot];
        e.key = key;
        e.data = data;
        ++writes;
    }

    // For a table with a replacement rule of its own: the slot it chose to
    // write, counted and logged for clear() as put() does.
    Entry& slotToWrite(std::uint64_t slot) {
        if (stored < STORE_LOG_SIZE) storeLog[stored] = static_cast<std::uint32_t>(slot);
        ++stored;
        ++writes;
        return entries[slot];
    }
    const Entry& slotAt(std::uint64_t slot) const { return entries[slot]; }

    const Data* get(KeyType key) const {
        const Entry& e = entries[key & mask];
        return e.key == key ? &e.data : nullptr;
    }

    // Expected per-mille of occupied slots after `writes` stores to random slots.
    int hashfull() const {
        const double empty = std::pow(1.0 - 1.0 / static_cast<double>(size), static_cast<double>(writes));
        return static_cast<int>(1000.0 * (1.0 - empty));
    }

    std::int64_t megabytes;
    std::string name;
    std::uint64_t size;
    std::uint64_t mask;
    Entry* entries = nullptr;
    std::uint64_t writes = 0;

private:
    // The slots of the first stores since the last clear (a slot index fits
    // 32 bits: 2^32 entries would take 160 GB).
    static constexpr std::uint64_t STORE_LOG_SIZE = 8192;
    std::size_t bytes = 0;
    std::uint64_t stored = 0;
    std::uint32_t storeLog[STORE_LOG_SIZE];
};

using HashTable = TranspositionTable<Key, HashData>;
