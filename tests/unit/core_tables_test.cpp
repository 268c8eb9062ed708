/*
 * Checks the precomputed bitboard tables and bit helpers against answers reached another way:
 * constants written by hand, and loops over the 64 squares that work from file and rank. Squares
 * run from a1 = 0 along the rank to h1 = 7 and on to h8 = 63, and bit s of a Bitboard stands for
 * square s. The spot values fix that numbering; later tests lean on squareBits, so a wrong entry
 * there makes several of them fail at once.
 */
#include <gtest/gtest.h>

#include <cctype>
#include <cstdlib>
#include <string>

#include "core/bitboard.h"
#include "test_support.h"

namespace {

using test::square;
using test::squareSet;

constexpr Bitboard ALL = ~Bitboard{0};

// The name is used both in failure messages and, stripped to letters and digits, as the test's own
// name, so two entries must still differ once the brackets are gone.
struct TableEntry {
    const char* name;
    Bitboard actual;
    Bitboard expected;
};

// Googletest finds this by argument-dependent lookup, so it has to stay in the namespace of
// TableEntry; without it a failing parameter is shown as raw bytes.
std::ostream& operator<<(std::ostream& out, const TableEntry& e) { return out << e.name; }

class TellingEntries : public testing::TestWithParam<TableEntry> {};

TEST_P(TellingEntries, HoldTheirValue) {
    EXPECT_EQ(GetParam().actual, GetParam().expected) << GetParam().name;
}

// The constants can be read bit by bit. pawnReach[WHITE][a2] is 0x1030000, bits 16, 17 and 24: the
// single step a3, the capture b3 and the double step a4. The castling paths hold the squares
// between king and rook, so 0x60 is f1 and g1 while 0x0E is b1, c1 and d1.
INSTANTIATE_TEST_SUITE_P(
    Bitboards, TellingEntries,
    testing::Values(
        TableEntry{"squareBits[a1]", squareBits[0], 0x1},
        TableEntry{"squareBits[h8]", squareBits[63], 0x8000000000000000ULL},
        TableEntry{"rankRays[a1]", rankRays[0], 0xFE},
        TableEntry{"rankRays[b1]", rankRays[1], 0xFD},
        TableEntry{"rankRays[a2]", rankRays[8], 0xFE00},
        TableEntry{"fileRays[a1]", fileRays[0], 0x0101010101010100ULL},
        TableEntry{"fileRays[a8]", fileRays[56], 0x0001010101010101ULL},
        TableEntry{"diagonalRays[a1]", diagonalRays[0], 0x8040201008040200ULL},
        TableEntry{"diagonalRays[h1]", diagonalRays[7], 0},
        TableEntry{"diagonalRays[a8]", diagonalRays[56], 0},
        TableEntry{"antiDiagonalRays[a1]", antiDiagonalRays[0], 0},
        TableEntry{"antiDiagonalRays[h1]", antiDiagonalRays[7], 0x0102040810204000ULL},
        TableEntry{"antiDiagonalRays[h8]", antiDiagonalRays[63], 0},
        TableEntry{"upperMasks[a1]", upperMasks[0], ALL},
        TableEntry{"upperMasks[h8]", upperMasks[63], 0x8000000000000000ULL},
        TableEntry{"lowerMasks[a1]", lowerMasks[0], 0},
        TableEntry{"lowerMasks[b1]", lowerMasks[1], 0x1},
        TableEntry{"lowerMasks[h8]", lowerMasks[63], 0x7FFFFFFFFFFFFFFFULL},
        TableEntry{"castlePathMasks[WHITE][KING_SIDE]", castlePathMasks[WHITE][KING_SIDE], 0x60},
        TableEntry{"castlePathMasks[WHITE][QUEEN_SIDE]", castlePathMasks[WHITE][QUEEN_SIDE], 0x0E},
        TableEntry{"castlePathMasks[BLACK][KING_SIDE]", castlePathMasks[BLACK][KING_SIDE], 0x6000000000000000ULL},
        TableEntry{"castlePathMasks[BLACK][QUEEN_SIDE]", castlePathMasks[BLACK][QUEEN_SIDE], 0x0E00000000000000ULL},
        TableEntry{"knightAttacks[a1]", knightAttacks[0], 0x20400},
        TableEntry{"knightAttacks[d4]", knightAttacks[27], squareSet({"c2", "e2", "b3", "f3", "b5", "f5", "c6", "e6"})},
        TableEntry{"knightAttacks[h8]", knightAttacks[63], squareSet({"g6", "f7"})},
        TableEntry{"kingAttacks[a1]", kingAttacks[0], 0x302},
        TableEntry{"kingAttacks[e1]", kingAttacks[4], squareSet({"d1", "f1", "d2", "e2", "f2"})},
        TableEntry{"pawnReach[WHITE][a1]", pawnReach[WHITE][0], 0x300},
        TableEntry{"pawnReach[WHITE][a2]", pawnReach[WHITE][8], 0x1030000},
        TableEntry{"pawnReach[WHITE][h2]", pawnReach[WHITE][15], squareSet({"g3", "h3", "h4"})},
        TableEntry{"pawnReach[WHITE][e5]", pawnReach[WHITE][36], squareSet({"d6", "e6", "f6"})},
        TableEntry{"pawnReach[BLACK][a7]", pawnReach[BLACK][48], 0x30100000000ULL},
        TableEntry{"pawnReach[BLACK][e4]", pawnReach[BLACK][28], squareSet({"d3", "e3", "f3"})}),
    [](const testing::TestParamInfo<TableEntry>& entry) {
        std::string name;
        // Googletest accepts only letters, digits and underscores in a generated name, so
        // rankRays[a1] becomes rankRaysa1. The cast matters because isalnum is undefined for a
        // negative char.
        for (const char* c = entry.param.name; *c; ++c)
            if (std::isalnum(static_cast<unsigned char>(*c))) name += *c;
        return name;
    });

TEST(SmallTables, NamesRanksAndFiles) {
    EXPECT_EQ(squareNames[0].view(), "a1");
    EXPECT_EQ(squareNames[7].view(), "h1");
    EXPECT_EQ(squareNames[8].view(), "a2");
    // Square 28 is 3 * 8 + 4, which is e4; ranks and files count from 0, hence the 3 and 4 below.
    EXPECT_EQ(squareNames[28].view(), "e4");
    EXPECT_EQ(squareNames[63].view(), "h8");
    EXPECT_EQ(rankOf[0], 0);
    EXPECT_EQ(fileOf[0], 0);
    EXPECT_EQ(rankOf[28], 3);
    EXPECT_EQ(fileOf[28], 4);
    EXPECT_EQ(rankOf[63], 7);
    EXPECT_EQ(fileOf[63], 7);
}

TEST(SmallTables, PiecesColoursAndCastleIndex) {
    // The string fixes the piece numbering: the white letters at 0 to 5, the black ones at 6 to
    // 11, and a blank at 12.
    EXPECT_EQ(pieceLetters, "PNBRQKpnbrqk ");
    for (Piece p = 0; p < 12; ++p) {
        EXPECT_EQ(colorOf[p], p < 6 ? WHITE : BLACK);
        // Taking a piece apart and putting it together must give it back: piece 8 is BLACK with
        // type 2, and that pair maps to 8 again.
        EXPECT_EQ(pieceOf[colorOf[p]][p % 6], p) << "piece " << p;
    }
    EXPECT_EQ(colorOf[EMPTY], NO_COLOR);
    // pieceOf has a row for NO_COLOR and a column for NO_PIECE_TYPE, so a lookup with either of
    // them stays inside the array and yields EMPTY.
    for (Color c : {WHITE, BLACK, NO_COLOR}) EXPECT_EQ(pieceOf[c][NO_PIECE_TYPE], EMPTY);
    for (PieceType t = 0; t < PIECE_TYPE_COUNT; ++t) EXPECT_EQ(pieceOf[NO_COLOR][t], EMPTY);
    for (int i = 0; i < CASTLE_INDEX_COUNT; ++i) EXPECT_EQ(castleIndexTable[i], i);
}

TEST(BitScans, EdgesOfTheWord) {
    EXPECT_EQ(bitScanForward(0), NO_SQUARE);
    EXPECT_EQ(bitScanForward(0x8000000000000000ULL), 63);
    EXPECT_EQ(bitScanForward(0x1), 0);
    EXPECT_EQ(bitScanForward(0x8000000000000100ULL), 8);
    EXPECT_EQ(bitScanReverse(0x1), 0);
    EXPECT_EQ(bitScanReverse(ALL), 63);
    EXPECT_EQ(bitScanReverse(0x8000000000000100ULL), 63);
    for (Square s = 0; s < SQUARE_COUNT; ++s) {
        // upperMasks[s] holds s and everything above it, which leaves s as the lowest bit.
        // lowerMasks[s] stops just below s, so the square's own bit has to be added to become the
        // highest.
        EXPECT_EQ(bitScanForward(squareBits[s] | upperMasks[s]), s);
        EXPECT_EQ(bitScanReverse(squareBits[s] | lowerMasks[s]), s);
    }
}

TEST(BitCounts, MatchACountBitByBit) {
    for (Bitboard b : {Bitboard{0}, ALL, Bitboard{0x8000000000000001ULL}, Bitboard{0x5555555555555555ULL},
                       Bitboard{0xAAAAAAAAAAAAAAAAULL}, Bitboard{0xFF00FF00FF00FF00ULL}, Bitboard{0x0123456789ABCDEFULL}}) {
        int bits = 0;
        for (Square s = 0; s < SQUARE_COUNT; ++s) bits += (b & squareBits[s]) != 0;
        EXPECT_EQ(popCount(b), bits) << std::hex << b;
    }
}

// A ray walked square by square from file and rank, independently of how the
// tables were built.
Bitboard walkedRay(Square s, int df, int dr) {
    Bitboard ray = 0;
    // The first step is taken before the bounds are tested, so the start square is left out. File
    // and rank are checked separately, which stops a ray at the h-file instead of letting it wrap
    // to the next rank. From a1 with (1, 1) it sets bits 9, 18 and so on up to 63.
    for (int f = s % 8 + df, r = s / 8 + dr; f >= 0 && f < 8 && r >= 0 && r < 8; f += df, r += dr)
        ray |= Bitboard{1} << (r * 8 + f);
    return ray;
}

TEST(Rays, EqualASquareBySquareWalkEverywhere) {
    for (Square s = 0; s < SQUARE_COUNT; ++s) {
        SCOPED_TRACE(std::string(squareNames[s].view()));
        EXPECT_EQ(rankRays[s], walkedRay(s, 1, 0) | walkedRay(s, -1, 0));
        EXPECT_EQ(fileRays[s], walkedRay(s, 0, 1) | walkedRay(s, 0, -1));
        EXPECT_EQ(diagonalRays[s], walkedRay(s, 1, 1) | walkedRay(s, -1, -1));
        EXPECT_EQ(antiDiagonalRays[s], walkedRay(s, -1, 1) | walkedRay(s, 1, -1));
    }
}

TEST(Rays, NeverHoldTheirSquareAndHaveTheRightLength) {
    for (Square s = 0; s < SQUARE_COUNT; ++s) {
        SCOPED_TRACE(std::string(squareNames[s].view()));
        const Bitboard own = squareBits[s];
        EXPECT_FALSE((rankRays[s] | fileRays[s] | diagonalRays[s] | antiDiagonalRays[s]) & own);
        EXPECT_EQ(popCount(rankRays[s]), 7);
        EXPECT_EQ(popCount(fileRays[s]), 7);
    }
    EXPECT_EQ(popCount(diagonalRays[0]), 7);
    EXPECT_EQ(popCount(diagonalRays[7]), 0);
}

TEST(Masks, SplitTheBoardAtEverySquare) {
    for (Square s = 0; s < SQUARE_COUNT; ++s) {
        EXPECT_EQ(upperMasks[s] | lowerMasks[s], ALL) << s;
        EXPECT_EQ(upperMasks[s] & lowerMasks[s], 0u) << s;
        EXPECT_TRUE(upperMasks[s] & squareBits[s]) << s;
    }
}

TEST(Leapers, KnightAndKingTargetsAreTheirDistancesAway) {
    for (Square s = 0; s < SQUARE_COUNT; ++s) {
        int knights = 0;
        int kings = 0;
        for (Square t = 0; t < SQUARE_COUNT; ++t) {
            const int df = std::abs(s % 8 - t % 8);
            const int dr = std::abs(s / 8 - t / 8);
            const bool knight = (df == 1 && dr == 2) || (df == 2 && dr == 1);
            const bool king = s != t && df <= 1 && dr <= 1;
            EXPECT_EQ((knightAttacks[s] & squareBits[t]) != 0, knight) << s << "->" << t;
            EXPECT_EQ((kingAttacks[s] & squareBits[t]) != 0, king) << s << "->" << t;
            knights += knight;
            kings += king;
        }
        EXPECT_EQ(popCount(knightAttacks[s]), knights);
        EXPECT_EQ(popCount(kingAttacks[s]), kings);
    }
}

TEST(PawnReach, EmptyOnTheLastRankOfEachColour) {
    for (int file = 0; file < 8; ++file) {
        EXPECT_EQ(pawnReach[WHITE][56 + file], 0u) << file;
        EXPECT_EQ(pawnReach[BLACK][file], 0u) << file;
    }
}

TEST(PawnReach, DoubleStepOnlyFromTheStartRank) {
    for (Square s = 0; s < SQUARE_COUNT; ++s) {
        // An a-pawn or h-pawn has one capture square, the others two, and the single step adds
        // one; file % 7 == 0 picks out files 0 and 7. The start rank adds the double step, so a2
        // gives 2 + 1 and e2 gives 3 + 1.
        const int expectedWhite = rankOf[s] == 7 ? 0 : (fileOf[s] % 7 == 0 ? 2 : 3) + (rankOf[s] == 1);
        const int expectedBlack = rankOf[s] == 0 ? 0 : (fileOf[s] % 7 == 0 ? 2 : 3) + (rankOf[s] == 6);
        EXPECT_EQ(popCount(pawnReach[WHITE][s]), expectedWhite) << squareNames[s].view();
        EXPECT_EQ(popCount(pawnReach[BLACK][s]), expectedBlack) << squareNames[s].view();
    }
}

TEST(PawnReach, DiagonalPartNamesThePawnsThatAttackASquare) {
    const auto attackers = [](Color defender, const char* name) {
        const Square s = square(name);
        // The diagonals cut the forward steps out of the pawn's reach and leave its capture
        // squares. Pawn captures mirror each other, so an enemy pawn attacks s from exactly the
        // squares a defender's pawn on s could capture on.
        return pawnReach[defender][s] & (diagonalRays[s] | antiDiagonalRays[s]);
    };
    // Black pawns attacking a white piece on e4 stand on d5 and f5.
    EXPECT_EQ(attackers(WHITE, "e4"), squareSet({"d5", "f5"}));
    EXPECT_EQ(attackers(BLACK, "e5"), squareSet({"d4", "f4"}));
    EXPECT_EQ(attackers(WHITE, "a2"), squareSet({"b3"}));
    EXPECT_EQ(attackers(WHITE, "e2"), squareSet({"d3", "f3"})); // not the double-step square e4
}

} // namespace
