// Chess960 boards: castling fields in every FEN form and bad ones, the FEN
// written back, each kind of castle made and taken back, the rights moves
// lose, perft counts, and standard boards untouched by any of it.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

#include "moves/legal_moves.h"
#include "test_support.h"

namespace {

Board chess960(const std::string& fen) {
    Board board;
    board.setChess960(true);
    board.loadFromFen(fen);
    return board;
}

// The castling field of a FEN text.
std::string castlingField(const std::string& fen) {
    std::istringstream in(fen);
    std::string field;
    for (int i = 0; i < 3; ++i) in >> field;
    return field;
}

// Every castle the legal-move generator gives starts from its king and rook,
// is read from its text, and leaves a consistent board with the king safe.
void expectEveryCastleLegal(const Board& position) {
    Board board = position;
    MoveIterator list;
    generateLegalMoves(board, list);
    while (list.hasNext()) {
        const Move move = list.next();
        const CastlePath* castle = board.castleOf(move.from, move.to);
        if (!castle) continue;
        SCOPED_TRACE(test::text(move));
        EXPECT_EQ(board.squares[castle->kingFrom], pieceOf[board.sideToMove][KING]);
        EXPECT_EQ(board.squares[castle->rookFrom], pieceOf[board.sideToMove][ROOK]);
        EXPECT_TRUE(board.legalMoveFromText(test::text(move)).sameMove(move));
        MoveBackup backup;
        board.doMove(move, backup);
        EXPECT_FALSE(board.isAttacked(board.sideToMove ^ 1, KING));
        EXPECT_TRUE(board.isConsistent());
        board.undoMove(backup);
    }
}

struct FenCase {
    const char* read;
    const char* written;
};

std::ostream& operator<<(std::ostream& out, const FenCase& c) { return out << c.read; }

class Chess960Fen : public testing::TestWithParam<FenCase> {};

// What is written names the rooks: KQkq the outermost on that side of the
// king, a file letter another one.
TEST_P(Chess960Fen, ReadsTheRightsAndWritesThemInXFen) {
    const Board board = chess960(GetParam().read);
    EXPECT_EQ(board.toFen(), GetParam().written);
    EXPECT_TRUE(board.isConsistent());
    expectEveryCastleLegal(board);
    const Board again = chess960(board.toFen());
    EXPECT_EQ(again.toFen(), GetParam().written);
}


INSTANTIATE_TEST_SUITE_P(
    Forms, Chess960Fen,
    testing::Values(
        FenCase{"bqnb1rkr/pp3ppp/3ppn2/2p5/5P2/P2P4/NPP1P1PP/BQ1BNRKR w HFhf - 2 9",
                "bqnb1rkr/pp3ppp/3ppn2/2p5/5P2/P2P4/NPP1P1PP/BQ1BNRKR w KQkq - 2 9"},
        FenCase{"bqnb1rkr/pp3ppp/3ppn2/2p5/5P2/P2P4/NPP1P1PP/BQ1BNRKR w KQkq - 2 9",
                "bqnb1rkr/pp3ppp/3ppn2/2p5/5P2/P2P4/NPP1P1PP/BQ1BNRKR w KQkq - 2 9"},
        FenCase{"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w HAha - 0 1", START_FEN.data()},
        // With two rooks on a side, KQkq is the outer one and a letter the other.
        FenCase{"rr2k1rr/8/8/8/8/8/8/RR2K1RR w KQkq - 0 1", "rr2k1rr/8/8/8/8/8/8/RR2K1RR w KQkq - 0 1"},
        FenCase{"rr2k1rr/8/8/8/8/8/8/RR2K1RR w HAha - 0 1", "rr2k1rr/8/8/8/8/8/8/RR2K1RR w KQkq - 0 1"},
        FenCase{"rr2k1rr/8/8/8/8/8/8/RR2K1RR w GBgb - 0 1", "rr2k1rr/8/8/8/8/8/8/RR2K1RR w GBgb - 0 1"},
        FenCase{"rr2k1rr/8/8/8/8/8/8/RR2K1RR w Gq - 0 1", "rr2k1rr/8/8/8/8/8/8/RR2K1RR w Gq - 0 1"},
        FenCase{"r4rk1/8/8/8/8/8/8/R4RK1 b Ff - 0 1", "r4rk1/8/8/8/8/8/8/R4RK1 b Ff - 0 1"},
        // The order of the letters does not matter.
        FenCase{"rr2k1rr/8/8/8/8/8/8/RR2K1RR w bgBG - 0 1", "rr2k1rr/8/8/8/8/8/8/RR2K1RR w GBgb - 0 1"}));

// Fields that no form writes: every right that cannot exist is dropped, the
// first letter for a side decides its rook, and the rest of the FEN stands.
INSTANTIATE_TEST_SUITE_P(
    BadInput, Chess960Fen,
    testing::Values(
        FenCase{"1r2k1r1/8/8/8/8/8/8/1R2K1R1 w K?Q*k.q3 e6 4 20", "1r2k1r1/8/8/8/8/8/8/1R2K1R1 w KQkq - 4 20"},
        FenCase{"1r2k1r1/8/8/8/8/8/8/1R2K1R1 w xyzXYZ - 0 1", "1r2k1r1/8/8/8/8/8/8/1R2K1R1 w - - 0 1"},
        FenCase{"1r2k1r1/8/8/8/8/8/8/1R2K1R1 w KKGGkk - 0 1", "1r2k1r1/8/8/8/8/8/8/1R2K1R1 w Kk - 0 1"},
        // Three rights for White: the king side is granted once.
        FenCase{"rr2k1rr/8/8/8/8/8/8/RR2K1RR w KGQ - 0 1", "rr2k1rr/8/8/8/8/8/8/RR2K1RR w KQ - 0 1"},
        FenCase{"rr2k1rr/8/8/8/8/8/8/RR2K1RR w GKB - 0 1", "rr2k1rr/8/8/8/8/8/8/RR2K1RR w GB - 0 1"},
        // Letters for a file without a rook of that colour, or the king's own.
        FenCase{"1r2k1r1/8/8/8/8/8/8/1R2K1R1 w CcEeHh - 0 1", "1r2k1r1/8/8/8/8/8/8/1R2K1R1 w - - 0 1"},
        FenCase{"4k3/8/8/8/8/8/8/r3K2R w AQH - 0 1", "4k3/8/8/8/8/8/8/r3K2R w K - 0 1"},
        FenCase{"4k3/8/8/8/8/8/R7/4K2R w AH - 0 1", "4k3/8/8/8/8/8/R7/4K2R w K - 0 1"},
        // A king outside its rooks has no castle towards the side without one.
        FenCase{"1rr3k1/8/8/8/8/8/8/RR4K1 w KQkq - 0 1", "1rr3k1/8/8/8/8/8/8/RR4K1 w Qq - 0 1"},
        FenCase{"k6r/8/8/8/8/8/8/R6K w KQkq - 0 1", "k6r/8/8/8/8/8/8/R6K w Qk - 0 1"},
        // A king off its home rank has none.
        FenCase{"r6r/4k3/8/8/8/8/4K3/R6R w KQkqHAha - 0 1", "r6r/4k3/8/8/8/8/4K3/R6R w - - 0 1"},
        FenCase{"4k3/8/8/8/8/8/8/R1K1K2R w KQ - 0 1", "4k3/8/8/8/8/8/8/R1K1K2R w - - 0 1"}));

// A castle read as the move text names it, made, and taken back.
struct CastleCase {
    const char* fen;
    const char* move;
    const char* after;
};

std::ostream& operator<<(std::ostream& out, const CastleCase& c) { return out << c.fen << " " << c.move; }

class Chess960Castle : public testing::TestWithParam<CastleCase> {};

TEST_P(Chess960Castle, MovesKingAndRookAndTakesThemBack) {
    const CastleCase& c = GetParam();
    Board board = chess960(c.fen);
    const Board before = board;
    const Move move = board.legalMoveFromText(c.move);
    ASSERT_FALSE(move.isEmpty()) << "refused";
    ASSERT_NE(board.castleOf(move.from, move.to), nullptr);
    MoveBackup backup;
    board.doMove(move, backup);
    EXPECT_EQ(board.toFen(), c.after);
    EXPECT_TRUE(board.isConsistent());
    EXPECT_FALSE(backup.hasCapture);
    EXPECT_EQ(backup.whiteKingSideCastle || backup.blackKingSideCastle || backup.whiteQueenSideCastle ||
                  backup.blackQueenSideCastle,
              true);
    board.undoMove(backup);
    test::expectSameBoardBelowCounter(board, before);
}

INSTANTIATE_TEST_SUITE_P(
    EveryKind, Chess960Castle,
    testing::Values(
        // King and rook both travel; the standard squares in 960 notation.
        CastleCase{"r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1", "e1h1", "r3k2r/8/8/8/8/8/8/R4RK1 b kq - 1 2"},
        CastleCase{"r3k2r/8/8/8/8/8/8/R3K2R b KQkq - 0 1", "e8a8", "2kr3r/8/8/8/8/8/8/R3K2R w KQ - 1 2"},
        // The king does not move.
        CastleCase{"r5kr/8/8/8/8/8/8/R5KR w KQkq - 0 1", "g1h1", "r5kr/8/8/8/8/8/8/R4RK1 b kq - 1 2"},
        CastleCase{"rrk5/8/8/8/8/8/8/RRK5 w Bb - 0 1", "c1b1", "rrk5/8/8/8/8/8/8/R1KR4 b b - 1 2"},
        // The rook does not move.
        CastleCase{"4k3/8/8/8/8/8/8/4KR2 w K - 0 1", "e1f1", "4k3/8/8/8/8/8/8/5RK1 b - - 1 2"},
        CastleCase{"4k3/8/8/8/8/8/8/3RK3 w Q - 0 1", "e1d1", "4k3/8/8/8/8/8/8/2KR4 b - - 1 2"},
        // King and rook swap squares.
        CastleCase{"6rk/6pp/8/8/8/8/8/5KR1 w Gg - 0 1", "f1g1", "6rk/6pp/8/8/8/8/8/5RK1 b q - 1 2"},
        CastleCase{"2rk4/2p5/8/8/8/8/2P5/2RK4 b Cc - 0 1", "d8c8", "2kr4/2p5/8/8/8/8/2P5/2RK4 w Q - 1 2"},
        // The rook on the king's destination, the king on the rook's.
        CastleCase{"1r2k1r1/pppppppp/8/8/8/8/PPPPPPPP/1R2K1R1 w GBgb - 0 1", "e1g1",
                   "1r2k1r1/pppppppp/8/8/8/8/PPPPPPPP/1R3RK1 b kq - 1 2"},
        CastleCase{"r4k1r/8/8/8/8/8/8/R4K1R w HAha - 0 1", "f1h1", "r4k1r/8/8/8/8/8/8/R4RK1 b kq - 1 2"},
        CastleCase{"4k3/8/8/8/8/8/8/R2K4 w Q - 0 1", "d1a1", "4k3/8/8/8/8/8/8/2KR4 b - - 1 2"},
        // The king walks five files; the en-passant square goes.
        CastleCase{"rk5r/8/8/8/3pP3/8/8/RK5R b KQkq e3 0 1", "b8h8", "r4rk1/8/8/8/3pP3/8/8/RK5R w KQ - 1 2"}));

// Castles the generators must not give, and ones they must.
struct GenerationCase {
    const char* fen;
    std::vector<std::string> castles;
};

std::ostream& operator<<(std::ostream& out, const GenerationCase& c) { return out << c.fen; }

class Chess960Generation : public testing::TestWithParam<GenerationCase> {};

TEST_P(Chess960Generation, GivesExactlyTheLegalCastles) {
    const Board board = chess960(GetParam().fen);
    MoveIterator list;
    generateLegalMoves(board, list);
    std::vector<std::string> castles;
    while (list.hasNext()) {
        const Move move = list.next();
        if (board.castleOf(move.from, move.to)) castles.push_back(test::text(move));
    }
    std::sort(castles.begin(), castles.end());
    EXPECT_EQ(castles, GetParam().castles);
    expectEveryCastleLegal(board);
}

INSTANTIATE_TEST_SUITE_P(
    Rules, Chess960Generation,
    testing::Values(
        GenerationCase{"1r2k1r1/pppppppp/8/8/8/8/8/1R2K1R1 w GBgb - 0 1", {"e1b1", "e1g1"}},
        // g1 is attacked through the g-file, though the rook stands on it.
        GenerationCase{"1r2k1r1/8/8/8/8/8/8/1R2K1R1 w GBgb - 0 1", {"e1b1"}},
        // Out of check only.
        GenerationCase{"1r2k1r1/8/8/8/8/4r3/8/1R2K1R1 w GBgb - 0 1", {}},
        // e1 attacked: the king may not cross it; the king on c1 stays on the queen side.
        GenerationCase{"1rk3r1/pppppppp/8/8/1b6/8/8/1RK3R1 w GBgb - 0 1", {"c1b1"}},
        // The destination of the king or the rook taken, or a piece on the rook's path.
        GenerationCase{"4k3/8/8/8/8/8/8/RN2K1BR w KQ - 0 1", {}},
        GenerationCase{"4k3/8/8/8/8/8/8/R1N1K2R w KQ - 0 1", {"e1h1"}},
        // The rook b1 shields c1 from a1: castling would uncover a check.
        GenerationCase{"4k3/8/8/8/8/8/8/rR1K3R w KQ - 0 1", {"d1h1"}},
        // The king crosses an attacked square on its walk to g1.
        GenerationCase{"rk5r/8/8/8/8/8/3r4/RK5R w KQ - 0 1", {"b1a1"}}));

// The rights a move takes away, by the castling field it leaves.
struct RightsCase {
    const char* fen;
    const char* move;
    const char* field;
};

std::ostream& operator<<(std::ostream& out, const RightsCase& c) { return out << c.fen << " " << c.move; }

class Chess960Rights : public testing::TestWithParam<RightsCase> {};

TEST_P(Chess960Rights, GoWithTheirKingOrRook) {
    Board board = chess960(GetParam().fen);
    MoveBackup backup;
    ASSERT_TRUE(board.doLegalMove(test::move(board, GetParam().move), backup));
    const std::string fen = board.toFen();
    EXPECT_EQ(castlingField(fen), GetParam().field) << fen;
    EXPECT_TRUE(board.isConsistent());
}

INSTANTIATE_TEST_SUITE_P(
    Moves, Chess960Rights,
    testing::Values(
        RightsCase{"rr2k1rr/8/8/8/8/8/8/RR2K1RR w GBgb - 0 1", "b1b5", "Ggb"},
        // The rook further out is no castle's; once it is gone the inner one is the outermost.
        RightsCase{"rr2k1rr/8/8/8/8/8/8/RR2K1RR w GBgb - 0 1", "a1a5", "GQgb"},
        RightsCase{"rr2k1rr/8/8/8/8/8/8/RR2K1RR w GBgb - 0 1", "e1d2", "gb"},
        RightsCase{"rr2k1rr/8/8/8/8/8/8/RR2K1RR w GBgb - 0 1", "g1g8", "Bb"},
        RightsCase{"1k5r/1b6/8/8/8/8/8/RK5R b KQk - 0 1", "b7h1", "Qk"},
        RightsCase{"4k3/8/8/8/8/8/8/RK5R w Q - 0 1", "a1a5", "-"},
        RightsCase{"4k3/8/8/8/8/8/8/RK5R w Q - 0 1", "h1h5", "Q"}));

// Move paths two ways: the legal-move generator, and the search's rule
// (pseudo-legal moves, each made and kept when the king is safe).
std::uint64_t legalPaths(Board& board, int depth) {
    if (depth == 0) return 1;
    MoveIterator list;
    generateLegalMoves(board, list);
    std::uint64_t paths = 0;
    while (list.hasNext()) {
        MoveBackup backup;
        board.doMove(list.next(), backup);
        paths += legalPaths(board, depth - 1);
        board.undoMove(backup);
    }
    return paths;
}

std::uint64_t searchRulePaths(Board& board, int depth) {
    if (depth == 0) return 1;
    MoveIterator list;
    board.generateCaptures(list, board.sideToMove);
    board.generateNonCaptures(list, board.sideToMove);
    std::uint64_t paths = 0;
    while (list.hasNext()) {
        MoveBackup backup;
        if (!board.doLegalMove(list.next(), backup)) continue;
        paths += searchRulePaths(board, depth - 1);
        board.undoMove(backup);
    }
    return paths;
}

struct PerftCase {
    const char* fen;
    int depth;
    std::uint64_t paths;
};

std::ostream& operator<<(std::ostream& out, const PerftCase& c) { return out << c.fen << " depth " << c.depth; }

class Chess960Perft : public testing::TestWithParam<PerftCase> {};

TEST_P(Chess960Perft, CountsThePublishedPaths) {
    Board board = chess960(GetParam().fen);
    const Board before = board;
    EXPECT_EQ(legalPaths(board, GetParam().depth), GetParam().paths);
    EXPECT_EQ(searchRulePaths(board, GetParam().depth), GetParam().paths);
    test::expectSameBoardBelowCounter(board, before);
}

// From tests/perft/chess960.epd, which has deeper counts.
INSTANTIATE_TEST_SUITE_P(
    Positions, Chess960Perft,
    testing::Values(
        PerftCase{"bqnb1rkr/pp3ppp/3ppn2/2p5/5P2/P2P4/NPP1P1PP/BQ1BNRKR w HFhf - 2 9", 4, 326672},
        PerftCase{"rkrnnqbb/pppppppp/8/8/8/8/PPPPPPPP/RKRNNQBB w KQkq - 0 1", 4, 201143},
        PerftCase{"1r2k1r1/pppppppp/8/8/8/8/PPPPPPPP/1R2K1R1 w GBgb - 0 1", 4, 366277},
        PerftCase{"6rk/pp3ppp/8/8/8/8/PP3PPP/5KR1 w Gg - 0 1", 4, 63335},
        PerftCase{"rrk5/ppp5/8/8/8/8/PPP5/RRK5 w Bb - 0 1", 4, 9897},
        PerftCase{"r5kr/pppppppp/8/8/8/8/PPPPPPPP/R5KR w HAha - 0 1", 3, 13542},
        PerftCase{"1rk3r1/pppp1ppp/8/8/1b6/8/PPP1PPPP/1RK3R1 w GBgb - 0 1", 3, 12402},
        PerftCase{"4k3/pppppppp/8/8/8/8/PPPPPPPP/rR1K3R w HB - 0 1", 4, 213704},
        PerftCase{"1k5r/pb3ppp/8/8/8/8/P4P2/RK5R b HAh - 0 1", 4, 226513},
        PerftCase{"2rk3r/pp3ppp/8/8/8/8/PP3PPP/2RK3R b HChc - 0 1", 3, 15992},
        PerftCase{"r4k1r/pppppppp/8/8/8/8/PPPPPPPP/R4K1R w HAha - 0 1", 3, 15181}));

// A standard board reads, writes and names castles as it always has, and a
// Chess960 board names the same castle king-takes-rook.
TEST(Chess960, StandardBoardsAreUntouched) {
    const Board standard = test::fromFen("1r2k1r1/8/8/8/8/8/8/1R2K1R1 w GBgbKQkq - 0 1");
    EXPECT_EQ(standard.toFen(), "1r2k1r1/8/8/8/8/8/8/1R2K1R1 w - - 0 1");
    const Board shredder = test::fromFen("r3k2r/8/8/8/8/8/8/R3K2R w HAha - 0 1");
    EXPECT_EQ(shredder.toFen(), "r3k2r/8/8/8/8/8/8/R3K2R w - - 0 1");

    const std::string fen = "r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1";
    const Board plain = test::fromFen(fen);
    EXPECT_FALSE(plain.legalMoveFromText("e1g1").isEmpty());
    EXPECT_TRUE(plain.legalMoveFromText("e1h1").isEmpty());
    const Board fischer = chess960(fen);
    EXPECT_TRUE(fischer.legalMoveFromText("e1g1").isEmpty());
    EXPECT_FALSE(fischer.legalMoveFromText("e1h1").isEmpty());
    EXPECT_EQ(fischer.key, plain.key);

    // The mode holds for the positions read after it is set, the start position too.
    Board board;
    board.setChess960(true);
    EXPECT_FALSE(board.isChess960());
    board.applyMoves("e2e4 e7e5 g1f3 b8c6 f1c4 g8f6");
    EXPECT_TRUE(board.isChess960());
    EXPECT_TRUE(board.legalMoveFromText("e1g1").isEmpty());
    EXPECT_FALSE(board.legalMoveFromText("e1h1").isEmpty());
}

} // namespace
