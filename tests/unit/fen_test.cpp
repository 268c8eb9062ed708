/*
 * Reads FEN strings into boards, many of them odd or broken, and checks the fields, the placement,
 * the way back through toFen and the printed diagrams. The reader is lenient: in the cases here a
 * missing or senseless field falls back to a default, and a castling or en passant claim the
 * pieces do not support is dropped. Two parameterised suites cover the single fields and the piece
 * placement; the malformed strings go through move generation, doMove and undoMove as well. The
 * diagram tests capture standard output and compare it line by line.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "core/keys.h"
#include "test_support.h"

namespace {

using test::fromFen;
using test::square;

TEST(Fen, StartPosition) {
    const Board board = fromFen(std::string(START_FEN));
    EXPECT_EQ(board.moveCounter, 1);
    EXPECT_EQ(board.halfMoveClock, 0);
    // A literal, so a change to the keys this position uses, or to how they are combined, shows up
    // here.
    EXPECT_EQ(board.key, 0x2015984A90932F51ULL);
    EXPECT_EQ(board.keyHistory[1], board.key);
    EXPECT_EQ(board.toFen(), START_FEN);
}

TEST(Fen, EnPassantAfterAWhiteDoubleStep) {
    const std::string fen = "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3 0 1";
    const Board board = fromFen(fen);
    EXPECT_EQ(board.sideToMove, BLACK);
    // The board stores the square of the pawn that moved, e4 = 28, while the FEN names the square
    // it passed over, e3; toFen has to turn it back.
    EXPECT_EQ(board.enPassant, 28);
    const Board plain = fromFen("rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR w KQkq - 0 1");
    // The boards differ in side to move and en passant, so their keys differ by exactly those two
    // XOR terms. The en passant key is picked by file, 4 for e, and is included although no black
    // pawn stands beside e4.
    EXPECT_EQ(board.key, plain.key ^ enPassantKeys[4] ^ sideKey);
    EXPECT_EQ(board.toFen(), fen);
}

TEST(Fen, EmptyBoardWithFourFields) {
    const Board board = fromFen("8/8/8/8/8/8/8/8 w - -");
    EXPECT_EQ(board.occupancy(), 0u);
    for (Piece p = 0; p < PIECE_COUNT; ++p) EXPECT_EQ(board.pieceBitboards[p], 0u);
    for (Square s = 0; s < SQUARE_COUNT; ++s) EXPECT_EQ(board.squares[s], EMPTY);
    EXPECT_EQ(board.sideToMove, WHITE);
    EXPECT_EQ(board.castleRights[WHITE], 0);
    EXPECT_EQ(board.castleRights[BLACK], 0);
    EXPECT_EQ(board.enPassant, NO_SQUARE);
    EXPECT_EQ(board.halfMoveClock, 0);
    EXPECT_EQ(board.moveCounter, 1);
    // The rights index castleKeys, and the entry for no rights goes into the key too; on an empty
    // board with White to move it is all that is left.
    EXPECT_EQ(board.key, castleKeys[0]);
    EXPECT_EQ(board.keyHistory[1], board.key);
    EXPECT_TRUE(board.isConsistent());
}

struct FieldCase {
    std::string fen;
    Color side;
    // Castling rights are two bits for each side: 1 for the king side, 2 for the queen side, 3 for
    // both.
    int whiteRights;
    int blackRights;
    Square enPassant;
    int halfMoveClock;
    int moveCounter;
};

std::ostream& operator<<(std::ostream& out, const FieldCase& c) { return out << c.fen; }

class FenFields : public testing::TestWithParam<FieldCase> {};

TEST_P(FenFields, ReadAsExpected) {
    const FieldCase& c = GetParam();
    const Board board = fromFen(c.fen);
    EXPECT_EQ(board.sideToMove, c.side);
    EXPECT_EQ(board.castleRights[WHITE], c.whiteRights);
    EXPECT_EQ(board.castleRights[BLACK], c.blackRights);
    EXPECT_EQ(board.enPassant, c.enPassant);
    EXPECT_EQ(board.halfMoveClock, c.halfMoveClock);
    EXPECT_EQ(board.moveCounter, c.moveCounter);
    EXPECT_TRUE(board.isConsistent());
}

constexpr const char* CORNERS = "r3k2r/8/8/8/8/8/8/R3K2R";
std::string corners(const char* rest) { return std::string(CORNERS) + " " + rest; }
std::string startWith(const char* rest) { return "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR " + std::string(rest); }
// A white pawn that has just reached d4 and a black one that has just reached e5.
constexpr const char* PAWNS_BLACK_TO_MOVE = "4k3/8/8/8/3P4/8/8/4K3 b - ";
constexpr const char* PAWNS_WHITE_TO_MOVE = "4k3/8/8/4p3/8/8/8/4K3 w - ";
// The prefix already holds the side to move and a trailing space, so rest begins with the en
// passant field, whereas corners and startWith expect the side first.
std::string pawns(const char* prefix, const char* rest) { return std::string(prefix) + rest; }

std::vector<FieldCase> fieldCases() {
    // Numbers are clamped: 99999999999 becomes MAX_MOVE_COUNTER in either field, and negative or
    // unreadable text gives clock 0 and move 1. Both castling rights need the letters side by side
    // as KQ or kq; otherwise the king-side letter wins, so QK gives White 1 and qkQ gives Black 1.
    // For en passant, d3 with Black to move needs a white pawn on d4, and d4 is the square stored.
    const int MAX = MAX_MOVE_COUNTER;
    return {
        // Castling fields are substring searches.
        {corners("w Kq - 0 1"), WHITE, 1, 2, NO_SQUARE, 0, 1},
        {corners("w kq - 0 1"), WHITE, 0, 3, NO_SQUARE, 0, 1},
        {corners("w QK - 0 1"), WHITE, 1, 0, NO_SQUARE, 0, 1},
        {corners("w qkQ - 0 1"), WHITE, 2, 1, NO_SQUARE, 0, 1},
        {corners("w - - 0 1"), WHITE, 0, 0, NO_SQUARE, 0, 1},
        {corners("w"), WHITE, 0, 0, NO_SQUARE, 0, 1},
        // A right whose king or rook is not at home is dropped.
        {"4k3/8/8/8/8/8/8/4K3 w KQkq - 0 1", WHITE, 0, 0, NO_SQUARE, 0, 1},
        {"r3k3/8/8/8/8/8/8/4K2R w KQkq - 0 1", WHITE, 1, 2, NO_SQUARE, 0, 1},
        {"r3k2r/8/8/8/8/8/8/R4K1R w KQkq - 0 1", WHITE, 0, 3, NO_SQUARE, 0, 1},
        {"r3k2r/8/8/8/8/8/8/R3K2B w KQkq - 0 1", WHITE, 2, 3, NO_SQUARE, 0, 1},
        {"r3k2r/8/8/8/8/8/8/R3K2r w KQkq - 0 1", WHITE, 2, 3, NO_SQUARE, 0, 1},
        // Side to move: anything but "w" is Black.
        {startWith("x KQkq - 0 1"), BLACK, 3, 3, NO_SQUARE, 0, 1},
        {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR", BLACK, 0, 0, NO_SQUARE, 0, 1},
        {startWith("W KQkq - 0 1"), BLACK, 3, 3, NO_SQUARE, 0, 1},
        // Clocks, and text after the sixth field.
        {startWith("w KQkq - 3 40 moves e2e4"), WHITE, 3, 3, NO_SQUARE, 3, 40},
        {startWith("w KQkq - 99999999999 99999999999"), WHITE, 3, 3, NO_SQUARE, MAX, MAX},
        {startWith("w KQkq - 5 -7"), WHITE, 3, 3, NO_SQUARE, 5, 1},
        {startWith("w KQkq - -5 7"), WHITE, 3, 3, NO_SQUARE, 0, 7},
        {startWith("w KQkq - 5 -99999999999"), WHITE, 3, 3, NO_SQUARE, 5, 1},
        {startWith("w KQkq - x y"), WHITE, 3, 3, NO_SQUARE, 0, 1},
        // Full moves count from 1: a missing or zero count is move 1.
        {startWith("w KQkq - 0 0"), WHITE, 3, 3, NO_SQUARE, 0, 1},
        {startWith("w KQkq - 0 512"), WHITE, 3, 3, NO_SQUARE, 0, 512},
        {startWith("w KQkq - 0 5000"), WHITE, 3, 3, NO_SQUARE, 0, 5000},
        // En passant: only a real double step of the side not to move counts.
        {pawns(PAWNS_BLACK_TO_MOVE, "d3 0 1"), BLACK, 0, 0, square("d4"), 0, 1},
        {pawns(PAWNS_WHITE_TO_MOVE, "e6 0 1"), WHITE, 0, 0, square("e5"), 0, 1},
        {pawns(PAWNS_BLACK_TO_MOVE, "- 0 1"), BLACK, 0, 0, NO_SQUARE, 0, 1},
        {pawns(PAWNS_BLACK_TO_MOVE, "d 0 1"), BLACK, 0, 0, NO_SQUARE, 0, 1},
        {pawns(PAWNS_BLACK_TO_MOVE, ""), BLACK, 0, 0, NO_SQUARE, 0, 1},
        {pawns(PAWNS_BLACK_TO_MOVE, "d9 0 1"), BLACK, 0, 0, NO_SQUARE, 0, 1},
        {pawns(PAWNS_BLACK_TO_MOVE, "i3 0 1"), BLACK, 0, 0, NO_SQUARE, 0, 1},
        {pawns(PAWNS_BLACK_TO_MOVE, "d4 0 1"), BLACK, 0, 0, NO_SQUARE, 0, 1},
        {pawns(PAWNS_BLACK_TO_MOVE, "d6 0 1"), BLACK, 0, 0, NO_SQUARE, 0, 1},
        {pawns(PAWNS_BLACK_TO_MOVE, "e3 0 1"), BLACK, 0, 0, NO_SQUARE, 0, 1},
        {pawns(PAWNS_WHITE_TO_MOVE, "e3 0 1"), WHITE, 0, 0, NO_SQUARE, 0, 1},
        {pawns(PAWNS_WHITE_TO_MOVE, "d6 0 1"), WHITE, 0, 0, NO_SQUARE, 0, 1},
        {"4k3/8/8/8/3P4/3N4/8/4K3 b - d3 0 1", BLACK, 0, 0, NO_SQUARE, 0, 1},  // passed-over square occupied
        {"4k3/8/8/8/3p4/8/8/4K3 b - d3 0 1", BLACK, 0, 0, NO_SQUARE, 0, 1},    // pawn of the wrong colour
        {"4k3/8/8/8/3B4/8/8/4K3 b - d3 0 1", BLACK, 0, 0, NO_SQUARE, 0, 1},    // not a pawn
    };
}

// Without a name generator the tests are just numbered; the FEN printed by operator<< tells which
// case failed.
INSTANTIATE_TEST_SUITE_P(Fen, FenFields, testing::ValuesIn(fieldCases()));

// Segments are taken in order, each from its last character back, while the squares count down
// from h8. A slash does not jump to a new rank, so seven pieces fill h8 to b8 and the next segment
// starts on a8. Everything after it sits one square higher than in a proper FEN: the a1 rook lands
// on b1, the h1 rook on a2, and a1 stays empty.
TEST(Fen, SegmentOfSevenSquaresShiftsEverythingAfterIt) {
    const Board board = fromFen("rnbqkbn/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w - - 0 1");
    const Piece eighth[] = {BLACK_ROOK, BLACK_KNIGHT, BLACK_BISHOP, BLACK_QUEEN, BLACK_KING, BLACK_BISHOP, BLACK_KNIGHT};
    for (int i = 0; i < 7; ++i) EXPECT_EQ(board.squares[square("b8") + i], eighth[i]) << i;
    EXPECT_EQ(board.squares[square("a8")], BLACK_PAWN);
    EXPECT_EQ(board.pieceBitboards[BLACK_PAWN], Bitboard{0xFF} << 49);
    EXPECT_EQ(board.squares[square("a1")], EMPTY);
    EXPECT_EQ(board.squares[square("b1")], WHITE_ROOK);
    EXPECT_EQ(board.squares[square("f1")], WHITE_KING);
    EXPECT_EQ(board.squares[square("a2")], WHITE_ROOK);
    EXPECT_TRUE(board.isConsistent());
}

struct PlacementCase {
    const char* placement;
    std::vector<std::pair<const char*, Piece>> pieces; // every occupied square
};

std::ostream& operator<<(std::ostream& out, const PlacementCase& c) { return out << '"' << c.placement << '"'; }

class Placement : public testing::TestWithParam<PlacementCase> {};

TEST_P(Placement, PutsPiecesWhereTheCountLands) {
    const Board board = fromFen(std::string(GetParam().placement) + " w - - 0 1");
    Bitboard expected = 0;
    for (const auto& [name, piece] : GetParam().pieces) {
        EXPECT_EQ(board.squares[square(name)], piece) << name;
        expected |= squareBits[square(name)];
    }
    // Comparing the whole occupancy catches pieces that appear on squares the case does not list.
    EXPECT_EQ(board.occupancy(), expected);
    EXPECT_TRUE(board.isConsistent());
}

// K9k puts k on h8 (63), passes nine squares down to 54 and puts K on 53, f7. The digit 0 passes
// none, an unknown letter such as x passes one, and the dash and the dot pass none. 99999999k asks
// for 72 empty squares when 63 are left, so the count has to stop at the end of the board.
INSTANTIATE_TEST_SUITE_P(
    Fen, Placement,
    testing::Values(PlacementCase{"K9k", {{"h8", BLACK_KING}, {"f7", WHITE_KING}}},
                    PlacementCase{"K0k", {{"h8", BLACK_KING}, {"g8", WHITE_KING}}},
                    PlacementCase{"Kxk", {{"h8", BLACK_KING}, {"f8", WHITE_KING}}},
                    PlacementCase{"K-.k", {{"h8", BLACK_KING}, {"g8", WHITE_KING}}},
                    PlacementCase{"7k/8/8/8/8/8/8/K7", {{"h8", BLACK_KING}, {"a1", WHITE_KING}}},
                    // Placing stops once the board is full: 99 squares described.
                    PlacementCase{"8/8/8/8/8/8/8/7K/8/8/8/8/Q2", {{"h1", WHITE_KING}}},
                    PlacementCase{"k7/8/8/8/8/8/8/8/QQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQ", {{"a8", BLACK_KING}}},
                    PlacementCase{"99999999k", {{"h8", BLACK_KING}}}, PlacementCase{"", {}}));

TEST(Fen, RoundTrips) {
    std::vector<std::string> fens = test::perftPositions();
    fens.push_back("rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3 0 1");
    fens.push_back("rnbqkbnr/ppp1p1pp/8/3pPp2/8/8/PPPP1PPP/RNBQKBNR w KQkq f6 0 3");
    fens.push_back("r3k2r/8/8/8/8/8/8/R3K2R w Kq - 12 345");
    fens.push_back("r3k2r/8/8/8/8/8/8/R3K2R b Qk - 0 1");
    fens.push_back("8/8/8/8/8/8/8/8 w - - 0 1");
    for (const std::string& fen : fens) {
        const Board board = fromFen(fen);
        EXPECT_EQ(board.toFen(), fen);
        Board again = fromFen(board.toFen());
        test::expectSameBoardBelowCounter(again, board);
    }
}

// A lenient reader must never hand the engine a board that breaks its
// invariants, and the generators and make/unmake must cope with what it reads.
TEST(Fen, MalformedInputKeepsTheInvariants) {
    // The list mixes empty and meaningless text, too many ranks, boards with no king or eight a
    // side, pawns on the first and last ranks, bytes outside ASCII and numbers at and beyond the
    // 32-bit range.
    const std::vector<std::string> fens = {
        "",
        " ",
        "garbage",
        "////////////////",
        "8/8/8/8/8/8/8/8/8/8/PPPPPPPPPPPPPPPP/KKKKkkkk w KQkq e3 5 5",
        "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e 0 1",
        "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e9 0 1",
        "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq h1 0 1",
        "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR w KQkq e3 0 1",
        "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq \x7f\x80 0 1",
        "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - -5 -5",
        "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 2147483647 2147483647",
        "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - -99999999999 -99999999999",
        "4k3/8/8/8/8/8/8/4K3 w KQkq - 0 1",
        "P6P/8/8/8/8/8/8/p6p w KQkq - 0 1",
        "PPPPPPPP/pppppppp/8/8/8/8/PPPPPPPP/pppppppp b - a6 0 1",
        "8/8/8/8/8/8/8/8 w KQkq a6 0 1",
        "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1 ; extra ; fields",
        "kkkkkkkk/8/8/8/8/8/8/KKKKKKKK w - - 0 1",
    };
    for (const std::string& fen : fens) {
        SCOPED_TRACE(fen);
        Board board = fromFen(fen);
        ASSERT_TRUE(board.isConsistent());
        EXPECT_GE(board.moveCounter, 0);
        EXPECT_LE(board.moveCounter, MAX_MOVE_COUNTER);
        EXPECT_GE(board.halfMoveClock, 0);
        MoveIterator list;
        board.generateCaptures(list, board.sideToMove);
        board.generateNonCaptures(list, board.sideToMove);
        const Board before = board;
        while (list.hasNext()) {
            const Move move = list.next();
            // Stops before doMove, which would otherwise be given a square that is not on the
            // board.
            ASSERT_TRUE(isSquare(move.from) && isSquare(move.to)) << test::text(move);
            MoveBackup backup;
            board.doMove(move, backup);
            EXPECT_TRUE(board.isConsistent()) << test::text(move);
            board.undoMove(backup);
            test::expectSameBoardBelowCounter(board, before);
        }
    }
}

std::vector<std::string> captureStdout(const std::function<void()>& print) {
    testing::internal::CaptureStdout();
    print();
    const std::string out = testing::internal::GetCapturedStdout();
    std::vector<std::string> lines;
    std::size_t start = 0;
    // When the loop ends, start stands just behind the last line end. It equals out.size() only if
    // nothing follows, which is how the check below finds a missing final newline; empty output
    // passes with no lines.
    for (std::size_t end = out.find('\n'); end != std::string::npos; start = end + 1, end = out.find('\n', start))
        lines.push_back(out.substr(start, end - start));
    EXPECT_EQ(start, out.size()) << "output does not end with a line end";
    return lines;
}

// 34 is the width of a rank line: the digit and a bar, then eight cells of four characters.
const std::string RULE(34, '_');
const std::string FILES = "    a   b   c   d   e   f   g   h ";

// Gives 18 lines for eight ranks: a rule, then each rank with a rule under it, then the file
// letters, all with the prefix in front.
std::vector<std::string> diagram(const std::string& prefix, const std::vector<std::string>& rankLines) {
    std::vector<std::string> lines{prefix + RULE};
    for (const std::string& line : rankLines) {
        lines.push_back(prefix + line);
        lines.push_back(prefix + RULE);
    }
    lines.push_back(prefix + FILES);
    return lines;
}

const std::string EMPTY_RANK = "   |   |   |   |   |   |   |   |";

TEST(Diagram, StartPosition) {
    const Board board;
    const auto lines = captureStdout([&] { board.printBoard(""); });
    EXPECT_EQ(lines, diagram("", {"8| r | n | b | q | k | b | n | r |", "7| p | p | p | p | p | p | p | p |",
                                  "6|" + EMPTY_RANK, "5|" + EMPTY_RANK, "4|" + EMPTY_RANK, "3|" + EMPTY_RANK,
                                  "2| P | P | P | P | P | P | P | P |", "1| R | N | B | Q | K | B | N | R |"}));
    for (std::size_t i = 1; i + 1 < lines.size(); ++i) EXPECT_EQ(lines[i].size(), 34u) << i;
}

TEST(Diagram, EmptyBoardWithPrefix) {
    const Board board = fromFen("8/8/8/8/8/8/8/8 w - -");
    const auto lines = captureStdout([&] { board.printBoard("info "); });
    std::vector<std::string> ranks;
    for (char r = '8'; r >= '1'; --r) ranks.push_back(std::string(1, r) + "|" + EMPTY_RANK);
    EXPECT_EQ(lines, diagram("info ", ranks));
}

TEST(Diagram, SquareWhoseViewsDisagreeShowsEmpty) {
    Board board = fromFen("4k3/8/8/8/8/8/8/4K3 w - - 0 1");
    board.squares[square("d4")] = WHITE_QUEEN; // no bit in the queen's set
    const auto lines = captureStdout([&] { board.printBoard(""); });
    ASSERT_EQ(lines.size(), 18u);
    EXPECT_EQ(lines[1], "8|   |   |   |   | k |   |   |   |");
    EXPECT_EQ(lines[9], "4|" + EMPTY_RANK);
    EXPECT_EQ(lines[15], "1|   |   |   |   | K |   |   |   |");
}

TEST(Diagram, BitboardOfA1) {
    const auto lines = captureStdout([] { printBitboard(0x1); });
    // Here a1 comes first, with rank 1 on top, the opposite of printBoard; a blank line ends the
    // output.
    std::vector<std::string> expected{"10000000"};
    for (int i = 0; i < 7; ++i) expected.push_back("00000000");
    expected.push_back("");
    EXPECT_EQ(lines, expected);
}

TEST(Diagram, BitboardRanksRunUpwards) {
    const auto lines = captureStdout([] { printBitboard(0x8000000000000002ULL); });
    ASSERT_EQ(lines.size(), 9u);
    // Bit 1 is b1, second column of the first line; bit 63 is h8, last column of the eighth.
    EXPECT_EQ(lines[0], "01000000");
    EXPECT_EQ(lines[7], "00000001");
}

} // namespace
