/*
 * Checks the slider attacks, the tables and seeds behind them, and the board's answers on attacked
 * pieces and castling. A walk from square to square is the plain reference: the table lookups and
 * the line scans are both held to it, and tables built for each kind of index are then held to the
 * scans. Most suites are parameterised, so one test body serves several implementations or a list
 * of positions, and the name in a case becomes part of the test's name.
 */
#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <utility>

#include "core/line_attacks.h"
#include "core/magic_seeds.h"
#include "test_support.h"

namespace {

using test::fromFen;
using test::square;
using test::squareSet;

// Slider attacks walked square by square: each direction up to and including
// the first occupied square.
Bitboard walkedAttacks(Square s, Bitboard occupied, std::initializer_list<std::pair<int, int>> directions) {
    Bitboard attacks = 0;
    for (const auto& [df, dr] : directions) {
        // File and rank are stepped separately so that a walk ends at the edge of the board. From
        // h4, square 31, adding 1 to the number would lead to a5; here the file becomes 8 and the
        // loop stops.
        for (int f = s % 8 + df, r = s / 8 + dr; f >= 0 && f < 8 && r >= 0 && r < 8; f += df, r += dr) {
            const Bitboard b = Bitboard{1} << (r * 8 + f);
            attacks |= b;
            // The square is added before this test, so the blocker itself counts as attacked,
            // whatever its colour. Leaving out a side's own pieces is up to the caller.
            if (occupied & b) break;
        }
    }
    return attacks;
}

// Passes the four diagonal steps as pairs of file and rank; walkedRook does the same with the
// straight ones.
Bitboard walkedBishop(Square s, Bitboard occupied) {
    return walkedAttacks(s, occupied, {{1, 1}, {-1, -1}, {-1, 1}, {1, -1}});
}

Bitboard walkedRook(Square s, Bitboard occupied) {
    return walkedAttacks(s, occupied, {{1, 0}, {-1, 0}, {0, 1}, {0, -1}});
}

// The entry points read the tables; the line scans build them and are
// tested here too, as the reference the tables are held to.
struct SliderFunctions {
    // Ends up in the test's name, where GoogleTest accepts only letters, digits and underscores.
    const char* name;
    Bitboard (*diagonal)(Square, Bitboard);
    Bitboard (*straight)(Square, Bitboard);
};

// GoogleTest prints a parameter through this operator when a test fails; without it the message
// would show raw bytes.
std::ostream& operator<<(std::ostream& out, const SliderFunctions& f) { return out << f.name; }

// Each test of this suite runs once for the tables and once for the scans. The bodies call bishop
// and rook, which take the function from the parameter, so a new implementation needs only another
// entry in the instantiation.
class SliderAttacks : public testing::TestWithParam<SliderFunctions> {
protected:
    Bitboard bishop(Square s, Bitboard occupied) const { return GetParam().diagonal(s, occupied); }
    Bitboard rook(Square s, Bitboard occupied) const { return GetParam().straight(s, occupied); }
};

TEST_P(SliderAttacks, EmptyBoard) {
    // Index 0 is a1. The rays leave out the square they start from, so rank and file give 7 + 7 =
    // 14 squares.
    EXPECT_EQ(rook(square("a1"), 0), (rankRays[0] | fileRays[0]));
    EXPECT_EQ(popCount(rook(square("a1"), 0)), 14);
    EXPECT_EQ(bishop(square("d4"), 0),
              squareSet({"a1", "b2", "c3", "e5", "f6", "g7", "h8", "a7", "b6", "c5", "e3", "f2", "g1"}));
}

TEST_P(SliderAttacks, RookStopsOnItsNearestBlockers) {
    const Bitboard occupied = squareSet({"d6", "b4"});
    // Up and left end on the blockers d6 and b4, which are included; d7, d8 and a4 are not. Down
    // and right run to the edge.
    EXPECT_EQ(rook(square("d4"), occupied), squareSet({"d5", "d6", "d3", "d2", "d1", "c4", "b4", "e4", "f4", "g4", "h4"}));
}

TEST_P(SliderAttacks, PiecesBeyondTheBlockerAndOnTheSquareChangeNothing) {
    const Square d4 = square("d4");
    const Bitboard occupied = squareSet({"d6", "b4", "f6", "b2"});
    // d7 and d8 lie behind d6, a4 behind b4, g7 behind f6 and a1 behind b2. The bit of d4 is added
    // as well, because in a real position the slider's own square is occupied and a lookup must
    // not react to it.
    const Bitboard more = occupied | squareSet({"d7", "d8", "a4", "g7", "a1"}) | squareBits[d4];
    EXPECT_EQ(rook(d4, more), rook(d4, occupied));
    EXPECT_EQ(bishop(d4, more), bishop(d4, occupied));
    EXPECT_EQ(bishop(d4, occupied), squareSet({"e5", "f6", "c3", "b2", "c5", "b6", "a7", "e3", "f2", "g1"}));
}

// The corners have one diagonal, or a file and a rank that meet nothing else:
// every occupancy of their lines is tried.
TEST_P(SliderAttacks, CornersMatchTheWalkForEveryOccupancy) {
    for (Square corner : {square("a1"), square("h1"), square("a8"), square("h8")}) {
        SCOPED_TRACE(std::string(squareNames[corner].view()));
        // One of the two diagonals is empty in a corner, and which one depends on the corner; the
        // union fits both cases.
        const Bitboard diagonal = diagonalRays[corner] | antiDiagonalRays[corner];
        const Bitboard lines = rankRays[corner] | fileRays[corner];
        // Walk every subset of a line with the carry-rippler trick.
        Bitboard subset = 0;
        // The walk starts with the empty subset and is over when it returns to it, so the
        // condition has to stand at the end. A bishop's 7 squares give 128 subsets, a rook's 14
        // give 16384.
        do {
            ASSERT_EQ(bishop(corner, subset), walkedBishop(corner, subset)) << subset;
            // Subtracting the mask and cutting to it counts upwards through the mask's bits alone.
            // For the mask 101 the subsets are 000, 001, 100, 101 and then 000 again.
            subset = (subset - diagonal) & diagonal;
        } while (subset);
        subset = 0;
        do {
            ASSERT_EQ(rook(corner, subset), walkedRook(corner, subset)) << subset;
            subset = (subset - lines) & lines;
        } while (subset);
    }
}

TEST_P(SliderAttacks, MatchTheWalkForRandomOccupancies) {
    // A fixed seed gives the same boards in each run, so a failure can be repeated.
    std::mt19937_64 random(20240611);
    for (int round = 0; round < 4000; ++round) {
        // Sparse and dense boards both, by and-ing or or-ing two draws.
        const Bitboard a = random();
        const Bitboard b = random();
        // On average 16 squares are occupied in the first case, 32 in the second and 48 in the
        // third. Long rays are tested by the sparse boards, near blockers by the dense ones.
        const Bitboard occupied = round % 3 == 0 ? a & b : round % 3 == 1 ? a : a | b;
        for (Square s = 0; s < SQUARE_COUNT; ++s) {
            ASSERT_EQ(bishop(s, occupied), walkedBishop(s, occupied)) << s << " " << occupied;
            ASSERT_EQ(rook(s, occupied), walkedRook(s, occupied)) << s << " " << occupied;
        }
    }
}

// The entry points and the scans share one signature, so both pairs fit the same parameter. The
// lambda replaces GoogleTest's running numbers with the names.
INSTANTIATE_TEST_SUITE_P(Attacks, SliderAttacks,
                         testing::Values(SliderFunctions{"Tables", diagonalAttacks, straightAttacks},
                                         SliderFunctions{"Scans", diagonalScan, straightScan}),
                         [](const testing::TestParamInfo<SliderFunctions>& entry) {
                             return std::string(entry.param.name);
                         });

// Tables of every index the processor can run, whichever one the engine
// chose: every blocker subset of every square, each time with random pieces
// off the blocking squares, gives the scans' answer.
class SliderTableIndex : public testing::TestWithParam<SliderIndex> {};

// Names the index in test names and failure messages. The return after the switch covers a value
// outside the enumerators, for which C++ would otherwise reach the end of the function without a
// result.
std::string indexName(SliderIndex index) {
    switch (index) {
    case SliderIndex::MULTIPLY: return "Multiply";
    case SliderIndex::MULTIPLY_HALVES: return "MultiplyHalves";
    case SliderIndex::PEXT: return "Pext";
    }
    return "";
}

template <SliderIndex INDEX>
void expectTablesMatchTheScans(const SliderTables& tables) {
    // INDEX must be the kind the tables were built with. Another kind would compute other slots,
    // and a slot would then hold the attacks of a different set of blockers.
    std::mt19937_64 random(20261221);
    for (Square s = 0; s < SQUARE_COUNT; ++s) {
        using Scan = Bitboard (*)(Square, Bitboard);
        // Pairs the bishop's entry with the diagonal scan and the rook's with the straight scan,
        // so one loop body tests both.
        for (const auto& [entry, scan] : {std::pair<SliderSquare, Scan>{tables.diagonal[s], diagonalScan},
                                          std::pair<SliderSquare, Scan>{tables.straight[s], straightScan}}) {
            Bitboard subset = 0;
            do {
                // Anding two draws sets a bit with a chance of one in four. The bits of the mask
                // are cleared first, so the blockers stay exactly the subset being tried, and the
                // pieces added elsewhere must not change the slot or the answer.
                const Bitboard occupied = subset | (random() & random() & ~entry.mask);
                ASSERT_EQ(entry.attacks[sliderSlot<INDEX>(entry, occupied)], scan(s, occupied)) << s << " " << occupied;
                // The same step through the subsets as in the corner test, here over the entry's
                // own mask.
                subset = (subset - entry.mask) & entry.mask;
            } while (subset);
        }
    }
}

TEST_P(SliderTableIndex, MatchTheScansOnEveryBlockerSubset) {
    const auto tables = std::make_unique<SliderTables>();
    // The index is known only at run time, but the check takes it as a template argument, so each
    // kind needs its own case. The same kind goes to the build and to the check.
    switch (GetParam()) {
    case SliderIndex::MULTIPLY:
        buildSliderTables(*tables, SliderIndex::MULTIPLY);
        expectTablesMatchTheScans<SliderIndex::MULTIPLY>(*tables);
        break;
    case SliderIndex::MULTIPLY_HALVES:
        buildSliderTables(*tables, SliderIndex::MULTIPLY_HALVES);
        expectTablesMatchTheScans<SliderIndex::MULTIPLY_HALVES>(*tables);
        break;
    case SliderIndex::PEXT:
#if defined(__x86_64__)
        // PEXT belongs to the BMI2 extension, and a processor without it would stop on an illegal
        // instruction. The test therefore asks before it builds anything; GTEST_SKIP returns from
        // the test at once.
        if (!__builtin_cpu_supports("bmi2")) GTEST_SKIP() << "no PEXT on this processor";
        buildSliderTables(*tables, SliderIndex::PEXT);
        expectTablesMatchTheScans<SliderIndex::PEXT>(*tables);
#else
        GTEST_SKIP() << "PEXT is an x86-64 instruction";
#endif
        break;
    }
}

// PEXT is listed on every platform, so a machine that cannot run it reports a skipped test instead
// of silently having one fewer.
INSTANTIATE_TEST_SUITE_P(Attacks, SliderTableIndex,
                         testing::Values(SliderIndex::MULTIPLY, SliderIndex::MULTIPLY_HALVES, SliderIndex::PEXT),
                         [](const testing::TestParamInfo<SliderIndex>& entry) { return indexName(entry.param); });

// A stale seed (after a change to the search, its generator or the masks)
// still builds correct tables, but the search may then take a quarter of a
// second at start-up instead of one magic per square: run quorvel-magics.
TEST(MagicSeeds, FitTheirFirstMagic) {
    // Only the two multiplying kinds use magics. With two kinds of slider and 64 squares, this
    // checks 2 * 2 * 64 = 256 seeds.
    for (SliderIndex index : {SliderIndex::MULTIPLY, SliderIndex::MULTIPLY_HALVES})
        for (bool straight : {false, true})
            for (Square s = 0; s < SQUARE_COUNT; ++s) {
                // The comparison serves as the first index: 0 for MULTIPLY, 1 for MULTIPLY_HALVES.
                // The second is 0 for diagonal and 1 for straight sliders.
                const std::uint32_t seed = magicSeeds[index == SliderIndex::MULTIPLY_HALVES][straight][s];
                ASSERT_EQ(magicAttempts(index, straight, s, seed, 1), 1) << indexName(index) << " " << straight << " " << s;
            }
}

// Colour and type name the piece that may be under attack, not the attacker: WHITE and KING ask
// whether White's king is attacked. With several such pieces, the answer is about the one on the
// lowest square.
struct AttackCase {
    const char* name;
    const char* fen;
    Color color;
    PieceType type;
    bool attacked;
};

// Prints the position, so a failed case can be set up from the message.
std::ostream& operator<<(std::ostream& out, const AttackCase& c) { return out << c.fen; }

class IsAttacked : public testing::TestWithParam<AttackCase> {};

TEST_P(IsAttacked, Answers) {
    const Board board = fromFen(GetParam().fen);
    EXPECT_EQ(board.isAttacked(GetParam().color, GetParam().type), GetParam().attacked);
}

// Many cases differ from a neighbour in one detail, such as a blocker on the line or a pawn in
// front instead of to the side. A black pawn attacks downwards: from d3 it reaches e2, but from d1
// it does not, while a white pawn attacks upwards. Asking for a piece the side does not have must
// give false.
INSTANTIATE_TEST_SUITE_P(
    Attacks, IsAttacked,
    testing::Values(
        AttackCase{"NoSuchPiece", "4k3/8/8/8/8/8/8/r3K3 w - - 0 1", WHITE, QUEEN, false},
        // Two white knights: only the one on the lower square (b1) counts.
        AttackCase{"LowerPieceAttacked", "4k3/8/8/8/8/8/8/rN4NK w - - 0 1", WHITE, KNIGHT, true},
        AttackCase{"OnlyHigherPieceAttacked", "4k3/8/8/8/8/8/8/1N4Nr w - - 0 1", WHITE, KNIGHT, false},
        AttackCase{"PawnDiagonallyInFront", "4k3/8/8/8/8/3p4/4K3/8 w - - 0 1", WHITE, KING, true},
        AttackCase{"PawnStraightInFront", "4k3/8/8/8/8/4p3/4K3/8 w - - 0 1", WHITE, KING, false},
        AttackCase{"PawnBehind", "4k3/8/8/8/8/8/4K3/3p4 w - - 0 1", WHITE, KING, false},
        AttackCase{"WhitePawnAttacksBlackKing", "8/8/8/4k3/3P4/8/8/4K3 b - - 0 1", BLACK, KING, true},
        AttackCase{"WhitePawnStraightBelow", "8/8/8/4k3/4P3/8/8/4K3 b - - 0 1", BLACK, KING, false},
        AttackCase{"KnightCheck", "4k3/8/8/8/8/5n2/8/4K3 w - - 0 1", WHITE, KING, true},
        AttackCase{"BishopCheck", "4k3/8/8/b7/8/8/8/4K3 w - - 0 1", WHITE, KING, true},
        AttackCase{"BishopBlocked", "4k3/8/8/b7/8/2P5/8/4K3 w - - 0 1", WHITE, KING, false},
        AttackCase{"QueenOnFile", "4k3/8/8/4q3/8/8/8/4K3 w - - 0 1", WHITE, KING, true},
        AttackCase{"QueenOnDiagonal", "4k3/8/8/8/7q/8/8/4K3 w - - 0 1", WHITE, KING, true},
        AttackCase{"RookOnRank", "4k3/8/8/8/8/8/8/r3K3 w - - 0 1", WHITE, KING, true},
        AttackCase{"RookBehindOwnPiece", "4k3/8/8/8/8/8/8/rN2K3 w - - 0 1", WHITE, KING, false},
        AttackCase{"EnemyKingAdjacent", "8/8/8/8/8/8/3k4/4K3 w - - 0 1", WHITE, KING, true},
        AttackCase{"OwnPiecesDoNotAttack", "4k3/8/8/8/8/8/3PPP2/3QKR2 w - - 0 1", WHITE, KING, false}),
    [](const testing::TestParamInfo<AttackCase>& entry) { return std::string(entry.param.name); });

// A case asks about one side of one colour. The answer needs the castling right, empty squares
// between king and rook, and a king that neither stands on, crosses nor reaches an attacked
// square.
struct CastleCase {
    const char* name;
    const char* fen;
    Color color;
    int side;
    bool allowed;
};

std::ostream& operator<<(std::ostream& out, const CastleCase& c) { return out << c.fen; }

class CanCastle : public testing::TestWithParam<CastleCase> {};

TEST_P(CanCastle, Answers) {
    // The board is const: the question must be answered without making the move.
    const Board board = fromFen(GetParam().fen);
    EXPECT_EQ(board.canCastle(GetParam().color, GetParam().side), GetParam().allowed);
}

// The king's path counts for attacks, the whole gap for pieces. On the queen side b1 has to be
// empty, but an attack on it does no harm, since the king goes only from e1 over d1 to c1. An
// attacked rook on h1 is no obstacle either. A black pawn on e2 hits both d1 and f1 and so closes
// both sides without giving check. The black cases repeat the rules on the eighth rank.
INSTANTIATE_TEST_SUITE_P(
    Attacks, CanCastle,
    testing::Values(
        CastleCase{"KingSideFree", "4k3/8/8/8/8/8/8/R3K2R w KQ - 0 1", WHITE, KING_SIDE, true},
        CastleCase{"QueenSideFree", "4k3/8/8/8/8/8/8/R3K2R w KQ - 0 1", WHITE, QUEEN_SIDE, true},
        CastleCase{"NoRights", "4k3/8/8/8/8/8/8/R3K2R w - - 0 1", WHITE, KING_SIDE, false},
        CastleCase{"OnlyKingSideRight", "4k3/8/8/8/8/8/8/R3K2R w K - 0 1", WHITE, QUEEN_SIDE, false},
        CastleCase{"OnlyQueenSideRight", "4k3/8/8/8/8/8/8/R3K2R w Q - 0 1", WHITE, KING_SIDE, false},
        CastleCase{"KingSideRightAsked", "4k3/8/8/8/8/8/8/R3K2R w K - 0 1", WHITE, KING_SIDE, true},
        CastleCase{"G1Occupied", "4k3/8/8/8/8/8/8/R3K1NR w KQ - 0 1", WHITE, KING_SIDE, false},
        CastleCase{"F1Occupied", "4k3/8/8/8/8/8/8/R3KB1R w KQ - 0 1", WHITE, KING_SIDE, false},
        CastleCase{"B1Occupied", "4k3/8/8/8/8/8/8/RN2K2R w KQ - 0 1", WHITE, QUEEN_SIDE, false},
        CastleCase{"B1OccupiedByEnemy", "4k3/8/8/8/8/8/8/Rn2K2R w KQ - 0 1", WHITE, QUEEN_SIDE, false},
        CastleCase{"PawnOnE2HitsF1", "4k3/8/8/8/8/8/4p3/R3K2R w KQ - 0 1", WHITE, KING_SIDE, false},
        CastleCase{"PawnOnE2HitsD1", "4k3/8/8/8/8/8/4p3/R3K2R w KQ - 0 1", WHITE, QUEEN_SIDE, false},
        CastleCase{"OnlyB1Attacked", "4k3/8/8/8/8/8/1r6/R3K2R w KQ - 0 1", WHITE, QUEEN_SIDE, true},
        CastleCase{"C1Attacked", "4k3/8/8/8/8/8/2r5/R3K2R w KQ - 0 1", WHITE, QUEEN_SIDE, false},
        CastleCase{"G1Attacked", "4k3/8/8/8/8/8/6r1/R3K2R w KQ - 0 1", WHITE, KING_SIDE, false},
        CastleCase{"H1AttackedOnly", "4k3/8/8/8/8/8/7r/R3K2R w KQ - 0 1", WHITE, KING_SIDE, true},
        CastleCase{"InCheckKingSide", "4k3/8/8/8/8/8/4r3/R3K2R w KQ - 0 1", WHITE, KING_SIDE, false},
        CastleCase{"InCheckQueenSide", "4k3/8/8/8/8/8/4r3/R3K2R w KQ - 0 1", WHITE, QUEEN_SIDE, false},
        CastleCase{"InCheckByKnight", "4k3/8/8/8/8/3n4/8/R3K2R w KQ - 0 1", WHITE, QUEEN_SIDE, false},
        CastleCase{"BlackKingSide", "r3k2r/8/8/8/8/8/8/4K3 b kq - 0 1", BLACK, KING_SIDE, true},
        CastleCase{"BlackQueenSide", "r3k2r/8/8/8/8/8/8/4K3 b kq - 0 1", BLACK, QUEEN_SIDE, true},
        CastleCase{"BlackThroughD8", "r3k2r/8/8/8/8/8/8/3RK3 b kq - 0 1", BLACK, QUEEN_SIDE, false},
        CastleCase{"BlackThroughF8", "r3k2r/8/8/8/8/8/8/4KR2 b kq - 0 1", BLACK, KING_SIDE, false},
        CastleCase{"BlackG8ByPawn", "r3k2r/7P/8/8/8/8/8/4K3 b kq - 0 1", BLACK, KING_SIDE, false},
        CastleCase{"BlackB8AttackedOnly", "r3k2r/8/8/8/8/8/8/1R2K3 b kq - 0 1", BLACK, QUEEN_SIDE, true}),
    [](const testing::TestParamInfo<CastleCase>& entry) { return std::string(entry.param.name); });

} // namespace
