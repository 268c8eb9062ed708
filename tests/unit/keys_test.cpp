/*
 * Ties position keys to one fixed random sequence: the generator must give known outputs, the key
 * tables must hold its draws in order, and a board's key must be the XOR of the terms for its
 * pieces, side, castling rights and en passant file. Most position tests XOR the keys of two
 * boards that differ in one feature, so that the shared terms cancel. The generator's state is
 * global, so a test that compares draws seeds it first.
 */
#include <gtest/gtest.h>

#include <random>

#include "core/keys.h"
#include "core/random.h"
#include "test_support.h"

namespace {

// Reseeding only moves the generator; the key tables were filled before the
// first test and stay as they are.
TEST(Random, FirstOutputsForTheEngineSeed) {
    seedRandom();
    EXPECT_EQ(nextRandom(), 0x64D79B552A559D7FULL);
    EXPECT_EQ(nextRandom(), 0x44A572665A6EE240ULL);
}

TEST(Random, SingleNumberSeedingMatchesTheStandardLibrary) {
    // 0 is the edge case, and the last seed is wider than 32 bits, so a seed cut short on its way
    // in would show.
    for (std::uint64_t seed : {5489ULL, 0ULL, 0xDEADBEEFCAFEULL}) {
        std::mt19937_64 reference(seed);
        initGenrand64(seed);
        // 1000 draws cross several refills of the 312-word state.
        for (int i = 0; i < 1000; ++i) ASSERT_EQ(genrand64Int64(), reference()) << "seed " << seed << " draw " << i;
    }
}

TEST(Keys, TablesHoldTheDrawsInTheirFixedOrder) {
    EXPECT_EQ(pieceSquareKeys[WHITE_PAWN][0], 0x64D79B552A559D7FULL);
    EXPECT_EQ(pieceSquareKeys[WHITE_PAWN][1], 0x44A572665A6EE240ULL);
    EXPECT_EQ(sideKey, 0x33376166D9064FE8ULL);
    EXPECT_EQ(enPassantKeys[0], 0xD68C2399F968B905ULL);
    EXPECT_EQ(castleKeys[0], 0x60DE1F1050684297ULL);

    // The order of these loops is what is tested: one draw too many or too few would shift every
    // key after it.
    seedRandom();
    for (Piece p = 0; p < PIECE_COUNT; ++p)
        for (Square s = 0; s < SQUARE_COUNT; ++s) ASSERT_EQ(pieceSquareKeys[p][s], nextRandom()) << p << "/" << s;
    EXPECT_EQ(sideKey, nextRandom());
    for (int f = 0; f < FILE_COUNT; ++f) EXPECT_EQ(enPassantKeys[f], nextRandom()) << f;
    for (int i = 0; i < CASTLE_INDEX_COUNT; ++i) EXPECT_EQ(castleKeys[i], nextRandom()) << i;
}

TEST(Keys, StartPositionKey) {
    const Board board = test::fromFen(std::string(START_FEN));
    EXPECT_EQ(board.key, 0x2015984A90932F51ULL);
    EXPECT_EQ(board.computeKey(), 0x2015984A90932F51ULL);

    Key pieces = 0;
    for (Square s = 0; s < SQUARE_COUNT; ++s)
        if (board.squares[s] != EMPTY) pieces ^= pieceSquareKeys[board.squares[s]][s];
    // White to move and no en passant square add no term, which leaves the pieces and the full
    // castling rights, index 15.
    EXPECT_EQ(board.key, pieces ^ castleKeys[15]);
}

TEST(Keys, SideToMoveDiffersBySideKey) {
    const Board white = test::fromFen("4k3/8/8/3p4/8/8/8/4K3 w - - 0 1");
    const Board black = test::fromFen("4k3/8/8/3p4/8/8/8/4K3 b - - 0 1");
    EXPECT_EQ(white.key ^ black.key, sideKey);
}

TEST(Keys, CastlingRightsSwapTheirTerm) {
    const Board all = test::fromFen("r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1");
    const Board some = test::fromFen("r3k2r/8/8/8/8/8/8/R3K2R w Kq - 0 1");
    const Board none = test::fromFen("r3k2r/8/8/8/8/8/8/R3K2R w - - 0 1");
    EXPECT_EQ(all.getCastleIndex(), 15);
    // K with q gives 6, hence castleKeys[6] in the XOR below.
    EXPECT_EQ(some.getCastleIndex(), 1 * 4 + 2);
    EXPECT_EQ(none.getCastleIndex(), 0);
    EXPECT_EQ(all.key ^ some.key, castleKeys[15] ^ castleKeys[6]);
    EXPECT_EQ(all.key ^ none.key, castleKeys[15] ^ castleKeys[0]);

    Key pieces = 0;
    for (Square s = 0; s < SQUARE_COUNT; ++s)
        if (none.squares[s] != EMPTY) pieces ^= pieceSquareKeys[none.squares[s]][s];
    EXPECT_EQ(none.key, pieces ^ castleKeys[0]); // no rights still carries castleKeys[0]
}

TEST(Keys, EnPassantTermDependsOnlyOnTheFile) {
    // The same file from either side: a white pawn on e4 or a black one on e5.
    const Board afterWhite = test::fromFen("4k3/8/8/8/4P3/8/8/4K3 b - e3 0 1");
    const Board whiteNone = test::fromFen("4k3/8/8/8/4P3/8/8/4K3 b - - 0 1");
    const Board afterBlack = test::fromFen("4k3/8/8/4p3/8/8/8/4K3 w - e6 0 1");
    const Board blackNone = test::fromFen("4k3/8/8/4p3/8/8/8/4K3 w - - 0 1");
    // The e-file is 4, counting from 0. No enemy pawn could take here, yet the term is present: it
    // follows from the en passant square alone.
    EXPECT_EQ(afterWhite.key ^ whiteNone.key, enPassantKeys[4]);
    EXPECT_EQ(afterBlack.key ^ blackNone.key, enPassantKeys[4]);
}

} // namespace
