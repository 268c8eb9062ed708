#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <string>

#include "core/clock.h"
#include "search/search_agent.h"
#include "search/simple/pv_search.h"
#include "search/transposition_table.h"
#include "test_support.h"

namespace {

TEST(TranspositionTableSize, IsTheLargestPowerOfTwoWhosePayloadsFit) {
    struct Case {
        std::int64_t megabytes;
        std::uint64_t entries;
    };
    const Case cases[] = {
        {-1, 1}, {0, 1}, {1, 32768}, {16, 524288}, {64, 2097152}, {100, 2097152}, {128, 4194304},
        {4096, 134217728},
        // 7 MB is exactly 2^18 payloads: an entry count that fills the bytes exactly still fits.
        {7, 262144},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.megabytes) + " MB");
        EXPECT_EQ(HashTable::entryCountFor(c.megabytes), c.entries);
    }
}

TEST(TranspositionTable, MaskAndFreshSlots) {
    const HashTable one("t", 0);
    EXPECT_EQ(one.size, 1u);
    EXPECT_EQ(one.mask, 0u);

    const HashTable table("t", 1);
    EXPECT_EQ(table.size, 32768u);
    EXPECT_EQ(table.mask, 0x7FFFu);
    EXPECT_EQ(table.writes, 0u);
    const Board board;
    EXPECT_EQ(table.get(board.getKey()), nullptr);
    EXPECT_EQ(table.get(0x123456789ABCDEFULL), nullptr);
}

TEST(TranspositionTable, StoresOneEntryPerSlotAndReplacesAlways) {
    HashTable table("t", 1);
    const Key key = 0xDEADBEEF12345ULL;
    const Key sameSlot = key + table.size;
    ASSERT_EQ(key & table.mask, sameSlot & table.mask);

    const HashData deep{120, 9, EXACT, Move{12, 28, EMPTY, DEFAULT_MOVE_SCORE}};
    table.put(key, deep);
    ASSERT_NE(table.get(key), nullptr);
    EXPECT_EQ(table.get(key)->score, 120);
    EXPECT_EQ(table.get(key)->depth, 9);
    EXPECT_EQ(table.get(key)->flag, EXACT);
    EXPECT_EQ(table.get(key)->move.to, 28);
    EXPECT_EQ(table.get(sameSlot), nullptr) << "another key in the same slot must miss";

    // A shallower entry still takes the slot.
    table.put(sameSlot, HashData{-5, 1, UPPER_BOUND, EMPTY_MOVE});
    EXPECT_EQ(table.get(key), nullptr);
    ASSERT_NE(table.get(sameSlot), nullptr);
    EXPECT_EQ(table.get(sameSlot)->depth, 1);

    table.put(sameSlot, HashData{7, 2, LOWER_BOUND, EMPTY_MOVE});
    EXPECT_EQ(table.get(sameSlot)->score, 7);
    EXPECT_EQ(table.writes, 3u) << "an overwrite counts as a write";

    table.clear();
    EXPECT_EQ(table.get(sameSlot), nullptr);
    EXPECT_EQ(table.writes, 3u) << "clearing leaves the write counter alone";
}

// After a few stores clearing zeroes their slots, after many it hands the
// pages back; either way every slot reads as zero again, two clears in a row
// too, and the table stays usable.
TEST(TranspositionTable, ClearEmptiesEverySlot) {
    HashTable table("t", 1);
    // Few stores, scattered and some to one slot twice; then every slot.
    for (const std::uint64_t stores : {std::uint64_t{300}, table.size}) {
        SCOPED_TRACE(stores);
        for (std::uint64_t i = 0; i < stores; ++i)
            table.put((i * 7919) % table.size + table.size, HashData{1, 2, EXACT, EMPTY_MOVE});
        table.put(7919 + table.size, HashData{1, 3, EXACT, EMPTY_MOVE});
        table.clear();
        for (std::uint64_t i = 0; i < table.size; ++i) {
            ASSERT_EQ(table.entries[i].key, 0u) << i;
            ASSERT_EQ(table.entries[i].data.depth, 0) << i;
        }
        table.clear();
        table.put(5, HashData{3, 4, EXACT, EMPTY_MOVE});
        ASSERT_NE(table.get(5), nullptr);
        table.clear();
        ASSERT_EQ(table.get(5), nullptr);
    }
}

// A size the system cannot give leaves the table without entries, and the
// agent then keeps the table (and size) it had.
TEST(TranspositionTable, ImpossibleSizeKeepsTheOldTable) {
    constexpr std::int64_t TOO_LARGE = std::int64_t{1} << 42; // four exabytes
    EXPECT_FALSE(HashTable("t", TOO_LARGE).isAllocated());

    SearchAgent& agent = SearchAgent::getInstance();
    ASSERT_TRUE(agent.setHashSize(2));
    HashTable* const before = agent.table();
    before->put(42, HashData{9, 9, EXACT, EMPTY_MOVE});
    EXPECT_FALSE(agent.setHashSize(TOO_LARGE));
    EXPECT_EQ(agent.table(), before);
    EXPECT_EQ(agent.hashSize, 2);
    ASSERT_NE(agent.table()->get(42), nullptr) << "the old table keeps its entries";
    EXPECT_TRUE(agent.setHashSize(64));
}

TEST(TranspositionTable, HashfullIsTheExpectedFillAfterRandomWrites) {
    HashTable table("t", 64);
    const std::uint64_t n = table.size;
    ASSERT_EQ(n, 2097152u);
    struct Case {
        std::uint64_t writes;
        int perMille;
    };
    const Case cases[] = {{0, 0}, {n / 2, 393}, {n, 632}, {2 * n, 864}, {10 * n, 999}};
    for (const Case& c : cases) {
        table.writes = c.writes;
        EXPECT_EQ(table.hashfull(), c.perMille) << c.writes << " writes";
    }

    HashTable small("t", 1);
    small.writes = small.size;
    EXPECT_EQ(small.hashfull(), 632);
}

// Store and probe through the agent, which converts mate scores between
// distances from the root and distances from the storing node.
class AgentTable : public testing::Test {
protected:
    void SetUp() override { agent.clearHash(); }
    void TearDown() override {
        if (!agent.table()) agent.createHashTable();
        agent.clearHash();
    }
    SearchAgent& agent = SearchAgent::getInstance();
};

TEST_F(AgentTable, MateScoresAreStoredFromTheStoringNode) {
    struct Case {
        std::int32_t score;
        std::int32_t putPly;
        std::int32_t getPly;
        std::int32_t stored; // in the slot
        std::int32_t read;   // as the probing node sees it
    };
    const Case cases[] = {
        {199995, 3, 3, 199998, 199995},   // mate 2 plies after the node
        {199995, 3, 1, 199998, 199997},   // the same mate, 2 plies nearer the root
        {-199995, 3, 5, -199998, -199993}, // being mated, seen 2 plies deeper
        {150, 4, 0, 150, 150},             // ordinary scores are kept as they are
        {-150, 0, 6, -150, -150},
    };
    const Board board;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.score) + " at ply " + std::to_string(c.putPly));
        ASSERT_TRUE(agent.hashPut(board, c.score, 4, c.putPly, EXACT, EMPTY_MOVE));
        const HashData* raw = agent.table()->get(board.getKey());
        ASSERT_NE(raw, nullptr);
        EXPECT_EQ(raw->score, c.stored);
        const auto hit = agent.hashGet(board, c.getPly);
        ASSERT_TRUE(hit.has_value());
        EXPECT_EQ(hit->score, c.read);
        EXPECT_EQ(hit->depth, 4);
    }
}

TEST_F(AgentTable, WithoutATableStoresAreDroppedAndProbesMiss) {
    const Board board;
    agent.destroyHashTables();
    EXPECT_EQ(agent.table(), nullptr);
    EXPECT_FALSE(agent.hashPut(board, 10, 1, 0, EXACT, EMPTY_MOVE));
    EXPECT_FALSE(agent.hashGet(board, 0).has_value());
    EXPECT_EQ(agent.hashfull(), 1);
}

// An entry settles a node only when it is deep enough and its bound closes the
// window; a settled node counts itself and searches nothing below it.
struct ProbeCase {
    const char* name;
    HashFlag flag;
    std::int32_t storedDepth;
    std::int32_t nodeDepth;
    std::int32_t alpha;
    std::int32_t beta;
    bool settles;
};

const ProbeCase probeCases[] = {
    {"ExactAtItsDepth", EXACT, 2, 2, -100, 100, true},
    {"ExactFromDeeper", EXACT, 2, 1, -100, 100, true},
    {"ExactTooShallow", EXACT, 2, 3, -100, 100, false},
    {"ExactOutsideTheWindow", EXACT, 2, 2, 100, 200, true},
    {"UpperBoundAtAlpha", UPPER_BOUND, 2, 2, 50, 200, true},
    {"UpperBoundBelowAlpha", UPPER_BOUND, 2, 2, 60, 200, true},
    {"UpperBoundAboveAlpha", UPPER_BOUND, 2, 2, 49, 200, false},
    {"UpperBoundTooShallow", UPPER_BOUND, 2, 3, 50, 200, false},
    {"LowerBoundAtBeta", LOWER_BOUND, 2, 2, -200, 50, true},
    {"LowerBoundAboveBeta", LOWER_BOUND, 2, 2, -200, 40, true},
    {"LowerBoundBelowBeta", LOWER_BOUND, 2, 2, -200, 51, false},
    {"LowerBoundTooShallow", LOWER_BOUND, 2, 3, -200, 50, false},
};

void PrintTo(const ProbeCase& c, std::ostream* out) { *out << c.name; }

class TableProbe : public AgentTable, public testing::WithParamInterface<ProbeCase> {};

TEST_P(TableProbe, SettlesTheNodeOnlyWhenDeepEnoughAndBounding) {
    const ProbeCase& c = GetParam();
    const Board position = test::fromFen("rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3 0 1");
    ASSERT_TRUE(agent.hashPut(position, 50, c.storedDepth, 0, c.flag, EMPTY_MOVE));

    agent.searching = true;
    SimplePVSearch searcher(agent);
    searcher.uciOutput = false;
    searcher.setLimits(depthLimits(c.nodeDepth));
    searcher.startTime = wallMicros();
    Board board = position;
    PvLine pv;
    const std::int32_t s = searcher.pvSearch(board, c.alpha, c.beta, c.nodeDepth, 0, pv, true);
    agent.searching = false;

    if (c.settles) {
        EXPECT_EQ(s, 50);
        EXPECT_EQ(searcher.nodes, 1u);
    } else {
        EXPECT_GT(searcher.nodes, 1u) << "the entry must not settle this node";
    }
}

INSTANTIATE_TEST_SUITE_P(TranspositionTable, TableProbe, testing::ValuesIn(probeCases),
                         [](const testing::TestParamInfo<ProbeCase>& testInfo) { return std::string(testInfo.param.name); });

} // namespace
