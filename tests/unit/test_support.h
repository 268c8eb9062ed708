#pragma once

// Small helpers shared by the board and move tests.

#include <gtest/gtest.h>

#include <cctype>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "board/board.h"
#include "core/bitboard.h"
#include "moves/move.h"

namespace test {

inline Board fromFen(const std::string& fen) {
    Board board;
    board.loadFromFen(fen);
    return board;
}

inline Square square(const std::string& name) { return (name[0] - 'a') + 8 * (name[1] - '1'); }

inline Bitboard squareSet(std::initializer_list<const char*> names) {
    Bitboard set = 0;
    for (const char* name : names) set |= squareBits[square(name)];
    return set;
}

// Coordinate text: e2e4, and a lowercase fifth letter for a promotion.
inline std::string text(const Move& move) {
    std::string t{squareNames[move.from].view()};
    t += squareNames[move.to].view();
    if (move.promotion != EMPTY) t += static_cast<char>(pieceLetters[move.promotion % 6 + 6]);
    return t;
}

// The move a coordinate text names for the side to move, built directly (not
// looked up), so that moves the generators would not produce can be made too.
inline Move move(const Board& board, const std::string& t) {
    Move m{square(t.substr(0, 2)), square(t.substr(2, 2)), EMPTY, DEFAULT_MOVE_SCORE};
    if (t.size() > 4) {
        const auto type = std::string("pnbrqk").find(t[4]);
        if (type != std::string::npos) m.promotion = pieceOf[board.sideToMove][type];
    }
    return m;
}

inline std::vector<std::string> texts(const MoveIterator& list) {
    std::vector<std::string> result;
    for (std::uint64_t i = 0; i < list.size; ++i) result.push_back(text(list.moves[i]));
    return result;
}

inline std::vector<std::string> captures(const Board& board) {
    MoveIterator list;
    board.generateCaptures(list, board.sideToMove);
    return texts(list);
}

inline std::vector<std::string> nonCaptures(const Board& board) {
    MoveIterator list;
    board.generateNonCaptures(list, board.sideToMove);
    return texts(list);
}

// The colour-mirrored twin: ranks flipped, colours swapped, the other side to
// move, castling and en passant mirrored. It must score the same for the
// side to move.
inline std::string mirrored(const std::string& fen) {
    std::istringstream in(fen);
    std::string placement, side, castling, enPassant, rest;
    in >> placement >> side >> castling >> enPassant;
    std::getline(in, rest);
    auto swapCase = [](std::string text) {
        for (char& ch : text) ch = std::isupper(static_cast<unsigned char>(ch)) ? static_cast<char>(std::tolower(ch))
                                                                               : static_cast<char>(std::toupper(ch));
        return text;
    };
    std::string flipped;
    for (std::size_t end = placement.size(); end != std::string::npos;) {
        const std::size_t slash = placement.rfind('/', end - 1);
        const std::size_t begin = slash == std::string::npos ? 0 : slash + 1;
        if (!flipped.empty()) flipped += '/';
        flipped += placement.substr(begin, end - begin);
        end = slash;
    }
    std::string rights;
    if (castling == "-") rights = "-";
    else
        for (char wanted : std::string("KQkq"))
            if (castling.find(static_cast<char>(std::isupper(wanted) ? std::tolower(wanted) : std::toupper(wanted))) !=
                std::string::npos)
                rights += wanted;
    if (enPassant != "-") enPassant[1] = enPassant[1] == '3' ? '6' : '3';
    return swapCase(flipped) + (side == "w" ? " b " : " w ") + rights + " " + enPassant + rest;
}

// Plies above the counter whose history entries moves may have left behind.
inline constexpr int LINE_ROOM = 64;

// Every field of the two boards agrees, but the key history entries just above
// the counter, which moves write and their undos leave behind.
inline void expectSameBoardBelowCounter(const Board& actual, const Board& expected) {
    EXPECT_EQ(actual.key, expected.key);
    for (Piece p = 0; p < PIECE_COUNT; ++p) EXPECT_EQ(actual.pieceBitboards[p], expected.pieceBitboards[p]) << "piece " << p;
    EXPECT_EQ(actual.castleRights[WHITE], expected.castleRights[WHITE]);
    EXPECT_EQ(actual.castleRights[BLACK], expected.castleRights[BLACK]);
    EXPECT_EQ(actual.enPassant, expected.enPassant);
    EXPECT_EQ(actual.sideToMove, expected.sideToMove);
    for (Square s = 0; s < SQUARE_COUNT; ++s) EXPECT_EQ(actual.squares[s], expected.squares[s]) << squareNames[s].view();
    EXPECT_EQ(actual.colorBitboards[WHITE], expected.colorBitboards[WHITE]);
    EXPECT_EQ(actual.colorBitboards[BLACK], expected.colorBitboards[BLACK]);
    EXPECT_EQ(actual.moveCounter, expected.moveCounter);
    EXPECT_EQ(actual.halfMoveClock, expected.halfMoveClock);
    EXPECT_EQ(actual.pliesSinceIrreversible, expected.pliesSinceIrreversible);
    // Entries from the counter on are compared; the rest of the ring is the
    // space a line of made and unmade moves writes into.
    for (int back = 0; back < KEY_HISTORY_SIZE - LINE_ROOM; ++back) {
        const int i = (expected.moveCounter - back) & KEY_HISTORY_MASK;
        EXPECT_EQ(actual.keyHistory[i], expected.keyHistory[i]) << "history " << i;
    }
}

// The six positions of the chessprogramming wiki's perft results page.
inline const std::vector<std::string>& perftPositions() {
    static const std::vector<std::string> positions = {
        std::string(START_FEN),
        "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1",
        "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1",
        "r3k2r/Pppp1ppp/1b3nbN/nP6/BBP1P3/q4N2/Pp1P2PP/R2Q1RK1 w kq - 0 1",
        "rnbq1k1r/pp1Pbppp/2p5/8/2B5/8/PPP1NnPP/RNBQK2R w KQ - 1 8",
        "r4rk1/1pp1qppp/p1np1n2/2b1p1B1/2B1P1b1/P1NP1N2/1PP1QPPP/R4RK1 w - - 0 10",
    };
    return positions;
}

// The positions of the perft test file, without their counts.
inline const std::vector<std::string>& perftEpdPositions() {
    static const std::vector<std::string> positions = [] {
        std::vector<std::string> fens;
        std::ifstream in(QUORVEL_PERFT_EPD);
        for (std::string line; std::getline(in, line);)
            if (!line.empty() && line[0] != '#') fens.push_back(line.substr(0, line.find(" ;")));
        return fens;
    }();
    return positions;
}

// Calls visit(board) in the board's position and in every position reached
// from it within `plies` legal moves (legal as making the move and testing the
// king has it); the board is as before afterwards.
template <typename Visit>
void forEachPositionWithin(Board& board, int plies, Visit&& visit) {
    visit(board);
    if (plies == 0) return;
    MoveIterator list;
    board.generateCaptures(list, board.sideToMove);
    board.generateNonCaptures(list, board.sideToMove);
    while (list.hasNext()) {
        MoveBackup backup;
        if (!board.doLegalMove(list.next(), backup)) continue;
        forEachPositionWithin(board, plies - 1, visit);
        board.undoMove(backup);
    }
}

} // namespace test
