// The learned evaluation: its file, its SIMD and plain loops, the
// accumulators a search keeps, and the evaluation built on them, all on
// networks of random weights.

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <functional>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "eval/nnue/accumulator.h"
#include "eval/nnue/embedded_network.h"
#include "eval/classic/endgame.h"
#include "eval/nnue/network.h"
#include "eval/nnue/kernels.h"
#include "eval/strong_evaluator.h"
#include "moves/legal_moves.h"
#include "random_network.h"
#include "search/strong/search.h"
#include "test_support.h"

namespace {

using test::fromFen;

constexpr std::uint64_t SEED = 24;

// Sanitizer builds, many times slower, walk one ply less.
#ifdef NDEBUG
constexpr int WALK_PLIES = 3;
#else
constexpr int WALK_PLIES = 2;
#endif

// The shapes the tests run on: the first net's, a wider one with king
// buckets and the board mirrored, and one with more of everything.
struct ShapeCase {
    const char* name;
    int hidden, kingBuckets, outputBuckets;
};
const ShapeCase SHAPES[] = {{"first", 256, 1, 8}, {"wide8", 512, 8, 8}, {"wider4", 768, 4, 16}};

// The network of a test: random weights, in use for the test's length.
class WithRandomNetwork : public testing::TestWithParam<ShapeCase> {
protected:
    void SetUp() override {
        const ShapeCase& c = GetParam();
        useNetwork(test::randomNetwork(SEED, test::networkShape(c.hidden, c.kingBuckets, c.outputBuckets)));
        network = currentNetwork();
    }
    void TearDown() override { useNetwork(nullptr); }

    const Network* network = nullptr;
};

// ---- The file ----

std::vector<unsigned char> withChecksum(std::vector<unsigned char> bytes) {
    // The sum covers everything but the last eight bytes, where it is stored, lowest byte first:
    // 0x0102 would be written as 02, 01 and six zeros. The input needs at least eight bytes, or
    // the length wraps around. Cases use this to get a deliberate change past the checksum, to the
    // test meant for it.
    const std::uint64_t sum = networkChecksum(bytes.data(), bytes.size() - 8);
    for (int i = 0; i < 8; ++i) bytes[bytes.size() - 8 + i] = static_cast<unsigned char>(sum >> (8 * i));
    return bytes;
}

TEST(NetworkFile, ReadsBackWhatItWritesInEveryShape) {
    for (const ShapeCase& c : SHAPES) {
        SCOPED_TRACE(c.name);
        const NetworkShape shape = test::networkShape(c.hidden, c.kingBuckets, c.outputBuckets);
        const auto network = test::randomNetwork(SEED, shape);
        const std::vector<unsigned char> bytes = networkBytes(*network);
        ASSERT_EQ(bytes.size(), networkFileBytes(shape));
        std::string fault;
        const auto read = readNetwork(bytes.data(), bytes.size(), fault);
        ASSERT_TRUE(read) << fault;
        EXPECT_TRUE(read->shape == shape);
        EXPECT_EQ(networkBytes(*read), bytes);
        EXPECT_EQ(read->featureRow(shape.inputs() - 1)[7], network->featureRow(shape.inputs() - 1)[7]);
        EXPECT_EQ(read->outputBias.back(), network->outputBias.back());
    }
}

// The first net's files, without the shape in their header, still read.
TEST(NetworkFile, ReadsTheFirstVersionsFilesWithTheirShape) {
    const auto network = test::randomNetwork(SEED);
    const std::vector<unsigned char> current = networkBytes(*network);
    std::vector<unsigned char> first(NETWORK_MAGIC, NETWORK_MAGIC + 4);
    for (const std::uint32_t field : {NETWORK_FIRST_VERSION, std::uint32_t(NETWORK_INPUTS), 256u, 8u,
                                      std::uint32_t(NETWORK_QA), std::uint32_t(NETWORK_QB), std::uint32_t(NETWORK_SCALE)})
        for (int i = 0; i < 4; ++i) first.push_back(static_cast<unsigned char>(field >> (8 * i)));
    first.insert(first.end(), current.begin() + NETWORK_HEADER_BYTES, current.end());
    first = withChecksum(first);
    std::string fault;
    const auto read = readNetwork(first.data(), first.size(), fault);
    ASSERT_TRUE(read) << fault;
    EXPECT_TRUE(read->shape == NetworkShape{});
    EXPECT_EQ(networkBytes(*read), current);
    first[12] = 1; // hidden 257
    first = withChecksum(first);
    EXPECT_FALSE(readNetwork(first.data(), first.size(), fault));
    EXPECT_NE(fault.find("wrong hidden size: 257"), std::string::npos) << fault;
}

TEST(NetworkFile, RefusesWhatIsNoNetworkOrOfAnotherShapeAndSaysWhy) {
    // Offsets into the file: the header's fields, the king bucket layout.
    constexpr std::size_t VERSION_AT = 4;
    constexpr std::size_t HIDDEN_AT = 8;
    constexpr std::size_t KING_BUCKETS_AT = 12;
    constexpr std::size_t MIRRORED_AT = 16;
    constexpr std::size_t OUTPUT_BUCKETS_AT = 20;
    constexpr std::size_t QB_AT = 28;
    constexpr std::size_t LAYOUT_AT = 36;
    struct Case {
        const char* name;
        std::function<void(std::vector<unsigned char>&)> damage;
        const char* fault;
    };
    const auto field = [](std::size_t at, std::uint32_t value) {
        return [at, value](std::vector<unsigned char>& b) {
            for (int i = 0; i < 4; ++i) b[at + std::size_t(i)] = static_cast<unsigned char>(value >> (8 * i));
            b = withChecksum(b);
        };
    };
    const Case cases[] = {
        {"empty", [](auto& b) { b.clear(); }, "no QVNN magic"},
        {"short", [](auto& b) { b.resize(b.size() / 2); }, "too short"},
        {"header only", [](auto& b) { b.resize(20); }, "too short"},
        {"one byte short", [](auto& b) { b.pop_back(); }, "too short"},
        {"long", [](auto& b) { b.push_back(0); }, "too long"},
        {"magic", [](auto& b) { b[0] = 'X'; }, "no QVNN magic"},
        {"version", field(VERSION_AT, 3), "wrong version: 3"},
        {"hidden size", field(HIDDEN_AT, 300), "wrong hidden size: 300"},
        {"too wide", field(HIDDEN_AT, 1280), "wrong hidden size: 1280"},
        {"king buckets", field(KING_BUCKETS_AT, 33), "wrong king buckets: 33"},
        {"no king bucket", field(KING_BUCKETS_AT, 0), "wrong king buckets: 0"},
        {"mirroring", field(MIRRORED_AT, 2), "wrong mirroring"},
        {"output buckets", field(OUTPUT_BUCKETS_AT, 0), "wrong output buckets: 0"},
        {"QB", field(QB_AT, 128), "wrong QB"},
        {"layout", [](auto& b) {
             b[LAYOUT_AT + 63] = 8;
             b = withChecksum(b);
         }, "wrong king bucket layout: square 63 in bucket 8 of 8"},
        // A shape the engine reads, but not this file's size.
        {"another shape", field(HIDDEN_AT, 512), "too short"},
        {"checksum", [](auto& b) { b[b.size() / 2] ^= 1; }, "checksum"},
    };
    const std::vector<unsigned char> good = networkBytes(*test::randomNetwork(SEED, test::networkShape(256, 8)));
    for (const Case& c : cases) {
        std::vector<unsigned char> bytes = good;
        c.damage(bytes);
        std::string fault;
        EXPECT_FALSE(readNetwork(bytes.data(), bytes.size(), fault)) << c.name;
        EXPECT_NE(fault.find(c.fault), std::string::npos) << c.name << ": " << fault;
    }
}

// A damaged built-in network would leave the engine on the hand-crafted
// evaluation without a word: the build must not have one.
TEST(NetworkFile, TheBuiltInNetworkIsValidWhenThereIsOne) {
    const EmbeddedBytes embedded = embeddedNetworkBytes();
    if (embedded.size == 0) GTEST_SKIP() << "this build has no network built in";
    std::string fault;
    EXPECT_TRUE(readNetwork(embedded.data, embedded.size, fault)) << fault;
    EXPECT_TRUE(hasEmbeddedNetwork());
}

// ---- The loops ----

TEST(NetworkKernels, EveryVersionGivesThePlainResultsAtEveryWidth) {
    std::mt19937_64 random(SEED);
    using Values = std::array<std::int16_t, NETWORK_MAX_HIDDEN>;
    const auto fill = [&random](Values& v, int low, int high) {
        for (std::int16_t& x : v)
            x = static_cast<std::int16_t>(low + static_cast<int>(random() % static_cast<std::uint64_t>(high - low + 1)));
    };
    std::vector<Values> rows(40);
    for (Values& row : rows) fill(row, INT16_MIN, INT16_MAX);
    std::vector<const std::int16_t*> pointers;
    for (const Values& row : rows) pointers.push_back(row.data());

    // Hidden values around and beyond the clamp, weights to the limit; the
    // saturated cases give the largest sums the 32-bit lanes must hold.
    struct OutputCase {
        const char* name;
        int low, high, weightLow, weightHigh;
    };
    const OutputCase outputs[] = {
        {"typical", -300, 400, -40, 40},
        {"beyond a byte", -300, 400, -400, 400},
        {"full range", INT16_MIN, INT16_MAX, INT16_MIN, INT16_MAX},
        {"saturated high", NETWORK_QA, INT16_MAX, INT16_MAX, INT16_MAX},
        {"saturated low", NETWORK_QA, INT16_MAX, INT16_MIN, INT16_MIN},
        {"high with a negative low byte", NETWORK_QA, INT16_MAX, 32640 + 128, 32640 + 128},
    };
    const NetworkKernels& plain = plainKernels();
    for (const NetworkKernels* kernels : availableKernels())
        for (int hidden = NETWORK_HIDDEN_STEP; hidden <= NETWORK_MAX_HIDDEN; hidden += NETWORK_HIDDEN_STEP) {
            SCOPED_TRACE(std::string(kernels->name) + ", " + std::to_string(hidden) + " wide");
            for (int added = 0; added <= 32; added += added < 4 ? 1 : 28)
                for (int removed = 0; removed <= 4; ++removed) {
                    Values in, expected, actual;
                    fill(in, INT16_MIN, INT16_MAX);
                    expected = actual = in;
                    plain.accumulate(expected.data(), in.data(), pointers.data(), added, pointers.data() + 32, removed,
                                     hidden);
                    kernels->accumulate(actual.data(), in.data(), pointers.data(), added, pointers.data() + 32,
                                        removed, hidden);
                    EXPECT_EQ(actual, expected) << added << " added, " << removed << " removed";
                    // In place, as a refresh in groups does it.
                    kernels->accumulate(in.data(), in.data(), pointers.data(), added, pointers.data() + 32, removed,
                                        hidden);
                    EXPECT_EQ(in, expected) << added << " added, " << removed << " removed, in place";
                }
            // The loops for narrow output weights, at their limit.
            const int limit = kernels->outputWeightLimit;
            for (const OutputCase& c : outputs) {
                Values us, them;
                std::array<std::int16_t, 2 * NETWORK_MAX_HIDDEN> weights;
                fill(us, c.low, c.high);
                fill(them, c.low, c.high);
                for (std::int16_t& w : weights)
                    w = static_cast<std::int16_t>(std::clamp(
                        c.weightLow + static_cast<int>(random() % static_cast<std::uint64_t>(c.weightHigh - c.weightLow + 1)),
                        -limit, limit));
                EXPECT_EQ(kernels->outputSum(us.data(), them.data(), weights.data(), hidden),
                          plain.outputSum(us.data(), them.data(), weights.data(), hidden))
                    << c.name;
            }
        }
}

// The loops in use suit the network in use: the narrow output only where
// every output weight is narrow.
TEST(NetworkKernels, TheNetworkInUseGetsLoopsForItsOutputWeights) {
    auto narrow = test::randomNetwork(SEED);
    auto wide = test::randomNetwork(SEED);
    wide->outputRow(3)[5] = NARROW_OUTPUT_WEIGHT + 1;
    EXPECT_TRUE(hasNarrowOutput(*narrow));
    EXPECT_FALSE(hasNarrowOutput(*wide));
    useNetwork(std::move(wide));
    EXPECT_EQ(&currentKernels(), &fastestKernels(false));
    EXPECT_EQ(currentKernels().outputWeightLimit, INT16_MAX);
    useNetwork(std::move(narrow));
    EXPECT_EQ(&currentKernels(), &fastestKernels(true));
    useNetwork(nullptr);
}

// ---- The accumulators ----

bool sameAsRefresh(const Network& network, const NetworkKernels& kernels, AccumulatorStack& stack,
                   const Board& board) {
    auto fresh = std::make_unique<Accumulator>();
    refreshAccumulator(network, kernels, board.pieceBitboards, *fresh);
    const std::size_t bytes = sizeof(std::int16_t) * std::size_t(network.shape.hidden);
    const Accumulator& current = stack.current();
    if (std::memcmp(current.values[WHITE], fresh->values[WHITE], bytes) == 0 &&
        std::memcmp(current.values[BLACK], fresh->values[BLACK], bytes) == 0)
        return true;
    ADD_FAILURE() << "the incremental accumulator differs from a refresh at " << board.toFen() << " (ply "
                  << stack.depth() << ")";
    return false;
}

// Every legal move to `plies`, and a null move where the side is not in
// check, each made and unmade as the search does; the accumulator is
// compared with a refresh after every make and unmake, or at the leaves
// only, where it is brought up to date over several plies at once.
bool walk(const Network& network, const NetworkKernels& kernels, AccumulatorStack& stack, Board& board, int plies,
          bool everyStep) {
    if ((everyStep || plies == 0) && !sameAsRefresh(network, kernels, stack, board)) return false;
    if (plies == 0) return true;
    MoveIterator list;
    generateLegalMoves(board, list);
    for (std::uint64_t i = 0; i < list.size; ++i) {
        MoveBackup backup;
        board.doMove(list.moves[i], backup);
        // Board first, then stack: push is given the position after the move. On the way back both
        // are undone before the comparison and before any return, so that a failed walk leaves
        // them as it found them.
        stack.push(board);
        const bool same = walk(network, kernels, stack, board, plies - 1, everyStep);
        board.undoMove(backup);
        stack.pop();
        // Asking for the accumulator brings it up to date, so in the leaves-only mode it is not
        // asked for here; the updates over several plies would be cut short otherwise.
        if (!same || (everyStep && !sameAsRefresh(network, kernels, stack, board))) return false;
    }
    // A side in check may not pass, since its king could be taken.
    if (!board.isAttacked(board.sideToMove, KING)) {
        MoveBackup backup;
        board.doNullMove(backup);
        // No piece has moved, but the line is one ply longer, and the pop below needs an entry to
        // remove.
        stack.push(board);
        const bool same = walk(network, kernels, stack, board, plies - 1, everyStep);
        board.undoNullMove(backup);
        stack.pop();
        if (!same) return false;
    }
    return true;
}

// Castling both ways, en passant, promotions with and without a capture.
std::vector<std::string> walkPositions() {
    std::vector<std::string> fens = test::perftPositions();
    fens.push_back("n1n5/PPPk4/8/8/8/8/4Kppp/5N1N b - - 0 1");
    // Kings on the files where they cross the mirror and between buckets.
    fens.push_back("r6r/1p2pk2/8/3K4/8/8/1P6/R6R w - - 0 1");
    fens.push_back("rnbqkbnr/ppp1p1pp/8/3pPp2/8/8/PPPP1PPP/RNBQKBNR w KQkq f6 0 3");
    fens.push_back("r3k2r/8/8/8/3pP3/8/8/R3K2R b KQkq e3 0 1");
    return fens;
}

TEST_P(WithRandomNetwork, IncrementalAccumulatorsEqualARefreshAfterEveryMakeAndUnmake) {
    auto stack = std::make_unique<AccumulatorStack>();
    for (const bool everyStep : {true, false})
        for (const std::string& fen : walkPositions()) {
            SCOPED_TRACE(fen + (everyStep ? ", every step" : ", leaves only"));
            Board board = fromFen(fen);
            stack->reset(*network, fastestKernels(), board);
            ASSERT_TRUE(walk(*network, fastestKernels(), *stack, board, WALK_PLIES, everyStep));
        }
}

// Two positions no move apart: the stack refreshes instead.
TEST_P(WithRandomNetwork, AJumpOfManyPiecesIsRefreshed) {
    auto stack = std::make_unique<AccumulatorStack>();
    Board board = fromFen(std::string(START_FEN));
    stack->reset(*network, fastestKernels(), board);
    const Board other = fromFen("r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1");
    stack->push(other);
    EXPECT_TRUE(sameAsRefresh(*network, fastestKernels(), *stack, other));
}

// ---- The evaluation ----

std::int32_t rawValue(const Network& network, const Board& board) {
    auto accumulator = std::make_unique<Accumulator>();
    // The yardstick for the evaluator: a fresh accumulator and the plain loops, before any rule
    // outside the network applies.
    refreshAccumulator(network, plainKernels(), board.pieceBitboards, *accumulator);
    return networkValue(network, plainKernels(), *accumulator, board);
}

// The position of the FEN mirrored left to right, without castling rights
// or an en passant square (which a network does not see).
std::string leftRightTwin(const std::string& fen) {
    std::istringstream in(fen);
    std::string placement, side;
    in >> placement >> side;
    std::string twin, rank;
    std::istringstream ranks(placement);
    while (std::getline(ranks, rank, '/')) {
        if (!twin.empty()) twin.push_back('/');
        twin.append(rank.rbegin(), rank.rend());
    }
    return twin + " " + side + " - - 0 1";
}

// With the board mirrored, a position and its twin mirrored left to right
// are one position to the network: each side's king on the other wing.
TEST_P(WithRandomNetwork, WithTheBoardMirroredALeftRightTwinScoresTheSame) {
    if (!network->shape.mirrored) GTEST_SKIP() << "a shape without the mirroring";
    std::vector<std::string> fens = walkPositions();
    for (const std::string& fen : fens) {
        Board board = fromFen(fen);
        test::forEachPositionWithin(board, 1, [&](const Board& position) {
            const std::string text = position.toFen();
            ASSERT_EQ(rawValue(*network, position), rawValue(*network, fromFen(leftRightTwin(text)))) << text;
        });
    }
}

TEST_P(WithRandomNetwork, AColourFlippedTwinScoresTheSame) {
    auto evaluator = std::make_unique<StrongEvaluator>();
    std::vector<std::string> fens = walkPositions();
    for (const char* fen : {"8/8/4k3/8/2BN4/8/8/4K3 w - - 0 1", "7k/8/8/8/8/8/8/KQ6 b - - 0 1",
                            "8/8/4k3/3b4/8/8/8/R3K3 w - - 37 80", "6k1/5ppp/8/8/8/8/5PPP/3R2K1 w - - 60 70"})
        fens.emplace_back(fen);
    for (const std::string& fen : fens) {
        Board board = fromFen(fen);
        test::forEachPositionWithin(board, 1, [&](const Board& position) {
            const std::string text = position.toFen();
            ASSERT_EQ(evaluator->evaluate(position), evaluator->evaluate(fromFen(test::mirrored(text)))) << text;
        });
    }
}

// What the evaluation adds to the network's value: the endgame rules that
// need a side without pawns. The fifty-move counter has no part in it.
TEST_P(WithRandomNetwork, TheEndgameRulesApplyToTheNetworksValue) {
    struct Case {
        const char* name;
        const char* fen;
        std::function<std::int32_t(std::int32_t raw, const Board& board)> expected;
    };
    const Case cases[] = {
        {"pawns on both sides", "r1bqkbnr/pppp1ppp/2n5/4p3/4P3/5N2/PPPP1PPP/RNBQKB1R w KQkq - 0 3",
         [](std::int32_t raw, const Board&) { return raw; }},
        {"40 plies since a capture", "r1bqkbnr/pppp1ppp/2n5/4p3/4P3/5N2/PPPP1PPP/RNBQKB1R w KQkq - 40 30",
         [](std::int32_t raw, const Board&) { return raw; }},
        {"a lone knight", "8/8/4k3/8/8/3NK3/8/8 w - - 0 1", [](std::int32_t, const Board&) { return 0; }},
        {"bishops of one colour", "8/8/4k3/8/8/8/8/3BKB2 w - - 0 1", [](std::int32_t, const Board&) { return 0; }},
        {"bishop and knight", "8/8/4k3/8/2BN4/8/8/4K3 w - - 0 1",
         [](std::int32_t, const Board& board) { return bishopAndKnightMateScore(board, WHITE); }},
        // The bare king on h8 and the kings 14 rook steps apart: 120 for
        // the edge, nothing for the distance. Only White can be ahead.
        {"queen, White to move", "7k/8/8/8/8/8/8/KQ6 w - - 0 1",
         [](std::int32_t raw, const Board&) { return std::max(raw, 0) + 120; }},
        {"queen, Black to move", "7k/8/8/8/8/8/8/KQ6 b - - 0 1",
         [](std::int32_t raw, const Board&) { return std::min(raw, 0) - 120; }},
        // e6 against e1: 20 for the edge, 90 for the kings.
        {"two bishops", "8/8/4k3/8/8/8/8/2B1KB2 w - - 0 1",
         [](std::int32_t raw, const Board&) { return std::max(raw, 0) + 110; }},
        // A rook against a bishop keeps a quarter; the bishop cannot win.
        {"rook against bishop", "8/8/4k3/3b4/8/8/8/R3K3 w - - 0 1",
         [](std::int32_t raw, const Board&) { return raw >= 0 ? raw * 16 / 64 : 0; }},
    };
    auto evaluator = std::make_unique<StrongEvaluator>();
    for (const Case& c : cases) {
        const Board board = fromFen(c.fen);
        EXPECT_EQ(evaluator->evaluate(board), c.expected(rawValue(*network, board), board)) << c.name;
    }
}

// The search damps the value by the counter, once: evenly from the last
// capture or pawn move, halved from the fifty moves on.
TEST_P(WithRandomNetwork, TheSearchDampsTheValueByTheFiftyMoveCounter) {
    struct Case {
        int plies;
        std::function<std::int32_t(std::int32_t)> expected;
    };
    const Case cases[] = {{0, [](std::int32_t v) { return v; }},
                          {40, [](std::int32_t v) { return v * 160 / 200; }},
                          {130, [](std::int32_t v) { return v / 2; }}};
    auto evaluator = std::make_unique<StrongEvaluator>();
    const std::string position = "r1bqkbnr/pppp1ppp/2n5/4p3/4P3/5N2/PPPP1PPP/RNBQKB1R w KQkq - ";
    const std::int32_t raw = evaluator->evaluate(fromFen(position + "0 3"));
    ASSERT_NE(raw / 2, raw);
    for (const Case& c : cases) {
        const Board board = fromFen(position + std::to_string(c.plies) + " 80");
        evaluator->startSearch(board);
        EXPECT_EQ(evaluator->evaluate(board), raw) << c.plies;
        EXPECT_EQ(evaluator->withFiftyMoveDamping(board, raw), c.expected(raw)) << c.plies;
    }
}

// The table's keys hold no fifty-move counter: what it keeps of a position's
// evaluation must not depend on one, or a probe at another count (or the
// search's own correction at the root) would bend it a second time.
TEST_P(WithRandomNetwork, TheTableKeepsTheEvaluationAsTheEvaluatorGivesIt) {
    auto state = std::make_unique<StrongState>(8);
    auto evaluator = std::make_unique<StrongEvaluator>();
    std::atomic<bool> searching{true};
    const Board root = fromFen("r1bqkbnr/pppp1ppp/2n5/4p3/4P3/5N2/PPPP1PPP/RNBQKB1R w KQkq - 70 40");
    StrongSearch search(searching, *state);
    search.uciOutput = false;
    search.iterate(root, depthLimits(6));
    std::vector<Board> positions{root};
    MoveIterator legal;
    generateLegalMoves(root, legal);
    for (std::uint64_t i = 0; i < legal.size; ++i) {
        Board child = root;
        MoveBackup backup;
        child.doMove(legal.moves[i], backup);
        positions.push_back(child);
    }
    int found = 0;
    for (const Board& position : positions) {
        const StrongProbe hit = state->table->probe(position.getKey(), 1);
        if (!hit.found || position.isAttacked(position.sideToMove, KING)) continue;
        ++found;
        EXPECT_EQ(hit.staticEval, evaluator->evaluate(position)) << position.toFen();
    }
    EXPECT_GT(found, 10);
}

// The data generator's searches leave the evaluation undamped, so that its
// labels are the same at every count.
TEST_P(WithRandomNetwork, AnUndampedSearchScoresAlikeAtEveryFiftyMoveCount) {
    auto state = std::make_unique<StrongState>(8);
    std::atomic<bool> searching{true};
    std::int32_t scores[2][2];
    for (int damped = 0; damped < 2; ++damped)
        for (int at = 0; at < 2; ++at) {
            state->clear();
            StrongSearch search(searching, *state);
            search.uciOutput = false;
            search.fiftyMoveDamping = damped == 1;
            searching = true;
            scores[damped][at] = search.iterate(
                fromFen(std::string("r1bqkbnr/pppp1ppp/2n5/4p3/4P3/5N2/PPPP1PPP/RNBQKB1R w KQkq - ") +
                        (at ? "80 45" : "0 5")),
                depthLimits(5));
        }
    EXPECT_EQ(scores[0][0], scores[0][1]);
    EXPECT_NE(scores[1][0], scores[1][1]);
}

// The search's hooks: the value from the line's accumulators is the value
// from scratch.
TEST_P(WithRandomNetwork, TheSearchsEvaluationEqualsAFreshOne) {
    auto searched = std::make_unique<StrongEvaluator>();
    auto fresh = std::make_unique<StrongEvaluator>();
    for (const std::string& fen : walkPositions()) {
        Board board = fromFen(fen);
        searched->startSearch(board);
        const std::function<void(int)> visit = [&](int plies) {
            ASSERT_EQ(searched->evaluateInSearch(board), fresh->evaluate(board)) << board.toFen();
            if (plies == 0) return;
            MoveIterator list;
            generateLegalMoves(board, list);
            for (std::uint64_t i = 0; i < list.size; ++i) {
                MoveBackup backup;
                board.doMove(list.moves[i], backup);
                searched->afterMove(board);
                visit(plies - 1);
                board.undoMove(backup);
                searched->afterUndo();
            }
        };
        visit(2);
    }
}

TEST_P(WithRandomNetwork, TheStrongSearchSearchesWithTheNetworkAndRepeatsItself) {
    auto state = std::make_unique<StrongState>(8);
    std::atomic<bool> searching{true};
    std::uint64_t nodes[2] = {0, 0};
    Move best[2];
    for (int run = 0; run < 2; ++run) {
        state->clear();
        StrongSearch search(searching, *state);
        search.uciOutput = false;
        searching = true;
        search.iterate(fromFen("r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1"), depthLimits(7));
        nodes[run] = search.nodes;
        best[run] = search.getBestMove();
    }
    EXPECT_GT(nodes[0], 1000u);
    EXPECT_EQ(nodes[0], nodes[1]);
    EXPECT_TRUE(best[0].sameMove(best[1]));
    EXPECT_FALSE(best[0].isEmpty());
}

INSTANTIATE_TEST_SUITE_P(Shapes, WithRandomNetwork, testing::ValuesIn(SHAPES),
                         [](const testing::TestParamInfo<ShapeCase>& param) { return std::string(param.param.name); });

} // namespace
