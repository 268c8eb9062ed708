/*
 * Checks the strong search's transposition table from outside, by storing entries and probing them
 * back. The fixture makes keys that land in one bucket, so a few stores are enough to fill it and
 * show which entry is given up. Depth, bound type and the count of newSearch() calls decide that,
 * so the order of the stores is part of what a test says. The last test drives the same bucket
 * from four threads at once.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "search/score.h"
#include "search/strong/table.h"

namespace {

// Keys that share one bucket of a 1 MB table: the same low bits.
class StrongTableTest : public testing::Test {
protected:
    // Adding n << 40 changes only bits from 40 up, so a table that picks the bucket from lower
    // bits must tell these keys apart by the rest.
    Key keyInBucket(std::uint64_t n) const { return 0x1234 + (n << 40); }
    void store(Key key, std::int32_t depth, StrongBound bound = BOUND_LOWER, std::int32_t score = 10) {
        // The fixed move 12 to 28 matters: the test of stores without a move looks for it
        // afterwards.
        table.store(key, score, 0, Move{12, 28, EMPTY, 0}, depth, bound, 0);
    }
    // GoogleTest builds a new fixture for each test, so a test starts with its own table.
    StrongTable table{1};
};

TEST_F(StrongTableTest, MateScoresAreKeptAsDistancesFromTheStoringNode) {
    // Mating in 3 plies from a node at ply 5 is mating in 5 plies from one at ply 3.
    table.store(keyInBucket(0), INFINITE_SCORE - 8, 0, EMPTY_MOVE, 4, BOUND_EXACT, 5);
    // The mate lies 8 plies from the root, 3 beyond the storing ply 5; read at ply 3 it becomes 3
    // + 3 = 6.
    EXPECT_EQ(table.probe(keyInBucket(0), 3).score, INFINITE_SCORE - 6);
    table.store(keyInBucket(1), -INFINITE_SCORE + 8, 0, EMPTY_MOVE, 4, BOUND_EXACT, 5);
    // Being mated works with the opposite sign: 3 plies beyond the node, read at ply 7, gives 10.
    EXPECT_EQ(table.probe(keyInBucket(1), 7).score, -INFINITE_SCORE + 10);
    table.store(keyInBucket(2), 250, 0, EMPTY_MOVE, 4, BOUND_EXACT, 5);
    EXPECT_EQ(table.probe(keyInBucket(2), 9).score, 250) << "other scores do not move";
}

TEST_F(StrongTableTest, EntryKeepsItsFields) {
    table.store(keyInBucket(0), -35, 17, Move{52, 60, BLACK_QUEEN, 0}, 7, BOUND_UPPER, 0);
    const StrongProbe hit = table.probe(keyInBucket(0), 0);
    ASSERT_TRUE(hit.found);
    EXPECT_EQ(hit.score, -35);
    EXPECT_EQ(hit.staticEval, 17);
    EXPECT_EQ(hit.depth, 7);
    EXPECT_EQ(hit.bound, BOUND_UPPER);
    EXPECT_TRUE(hit.move.sameMove(Move{52, 60, BLACK_QUEEN, 0}));
    // Same bucket but never stored, so a hit here would mean the key was not compared.
    EXPECT_FALSE(table.probe(keyInBucket(1), 0).found);
}

TEST_F(StrongTableTest, FullBucketGivesUpItsShallowestEntry) {
    store(keyInBucket(0), 10);
    store(keyInBucket(1), 2);
    // Two entries fill the bucket. This third one meets depths 10 and 2, and the 2 goes.
    store(keyInBucket(2), 5);
    EXPECT_TRUE(table.probe(keyInBucket(0), 0).found);
    EXPECT_FALSE(table.probe(keyInBucket(1), 0).found);
    EXPECT_TRUE(table.probe(keyInBucket(2), 0).found);
}

TEST_F(StrongTableTest, EntriesOfEarlierSearchesGiveWay) {
    store(keyInBucket(0), 6);
    store(keyInBucket(1), 5);
    table.newSearch();
    store(keyInBucket(2), 1);
    // The remaining old entry must go here, though it is deeper than the depth 1 entry just
    // stored.
    store(keyInBucket(3), 1);
    EXPECT_FALSE(table.probe(keyInBucket(0), 0).found);
    EXPECT_FALSE(table.probe(keyInBucket(1), 0).found);
    EXPECT_TRUE(table.probe(keyInBucket(3), 0).found);
}

TEST_F(StrongTableTest, EntriesFromManySearchesAgoNeverPassForCurrentOnes) {
    // A game of a few hundred moves: an entry from each of these distances
    // still gives way to a shallower one of the current search.
    for (int searchesAgo : {1, 63, 64, 65, 128, 255, 256, 300}) {
        StrongTable fresh{1};
        fresh.store(keyInBucket(0), 10, 0, EMPTY_MOVE, 6, BOUND_LOWER, 0);
        for (int i = 0; i < searchesAgo; ++i) fresh.newSearch();
        fresh.store(keyInBucket(1), 10, 0, EMPTY_MOVE, 5, BOUND_LOWER, 0);
        // The bucket now holds an old depth 6 and a current depth 5. If the age wrapped round and
        // the old entry looked current, the depth 5 would be given up as the shallower.
        fresh.store(keyInBucket(2), 10, 0, EMPTY_MOVE, 1, BOUND_LOWER, 0);
        EXPECT_FALSE(fresh.probe(keyInBucket(0), 0).found) << searchesAgo << " searches ago";
        EXPECT_TRUE(fresh.probe(keyInBucket(1), 0).found) << searchesAgo << " searches ago";
    }
}

TEST_F(StrongTableTest, SamePositionKeepsADeeperEntryUnlessExact) {
    store(keyInBucket(0), 9, BOUND_LOWER, 100);
    // Depth 2 with a mere bound loses to the stored depth 9; the exact score below replaces it at
    // the same depth 2.
    store(keyInBucket(0), 2, BOUND_UPPER, 50);
    EXPECT_EQ(table.probe(keyInBucket(0), 0).depth, 9);
    store(keyInBucket(0), 2, BOUND_EXACT, 60);
    EXPECT_EQ(table.probe(keyInBucket(0), 0).score, 60);
    // A store without a move keeps the move the entry had.
    table.store(keyInBucket(0), 70, 0, EMPTY_MOVE, 12, BOUND_LOWER, 0);
    EXPECT_TRUE(table.probe(keyInBucket(0), 0).move.sameMove(Move{12, 28, EMPTY, 0}));
}

TEST_F(StrongTableTest, ClearForgetsEverything) {
    for (std::uint64_t n = 0; n < 50; ++n) store(0x9999 * n + 1, 3);
    EXPECT_GT(table.hashfull(), -1);
    table.clear();
    for (std::uint64_t n = 0; n < 50; ++n) EXPECT_FALSE(table.probe(0x9999 * n + 1, 0).found);
    EXPECT_EQ(table.hashfull(), 0);
}

TEST_F(StrongTableTest, ThreadsWritingOneBucketNeverMixTheirEntries) {
    // Each thread stores its own positions' entries into the same bucket
    // while reading the others': a hit must carry its own key's fields.
    std::atomic<bool> mixed{false};
    std::vector<std::thread> threads;
    for (std::uint64_t id = 0; id < 4; ++id) {
        threads.emplace_back([this, id, &mixed] {
            for (int round = 0; round < 20000; ++round) {
                // The fields depend on n alone, so threads storing the same key write the same
                // entry. For n = 4 that is score 1004, static evaluation 4, depth 5 and move 4 to
                // 44.
                const std::uint64_t n = (id + static_cast<std::uint64_t>(round)) % 6;
                const auto value = static_cast<std::int32_t>(n);
                table.store(keyInBucket(n), 1000 + value, value, Move{value, 40 + value, EMPTY, 0}, value + 1,
                            BOUND_LOWER, 0);
                const std::uint64_t other = (n + 3) % 6;
                const StrongProbe hit = table.probe(keyInBucket(other), 0);
                const auto expected = static_cast<std::int32_t>(other);
                // A miss is normal, as six keys compete for the bucket; only a hit with another
                // key's fields counts.
                if (hit.found && (hit.score != 1000 + expected || hit.staticEval != expected ||
                                  hit.depth != expected + 1 || hit.move.to != 40 + expected))
                    mixed = true;
            }
        });
    }
    // Joining comes before the flag is read and before it goes out of scope, since the threads
    // hold a reference to it.
    for (std::thread& t : threads) t.join();
    EXPECT_FALSE(mixed.load());
}

} // namespace
