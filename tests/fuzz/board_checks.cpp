/*
 * Checks a board by playing its generated moves and comparing what comes back. The recursive walk
 * generates captures and quiet moves, makes each one, tests the result, goes deeper and undoes it,
 * then compares the board with a copy taken beforehand. A failed requirement prints the position
 * and aborts the process, so the walk has no error path.
 */
#include "board_checks.h"

#include <cstdio>
#include <cstdlib>
#include <string>

#include "moves/move.h"

namespace fuzz {

void require(bool condition, const char* what, const Board& board) {
    if (condition) return;
    std::fprintf(stderr, "fuzz check failed: %s\n  position: %s\n", what, board.toFen().c_str());
    std::abort();
}

// The castles of the rights both boards hold start from the same squares.
bool sameCastles(const Board& a, const Board& b) {
    // Only rights held by the first board are looked at, which is enough because samePosition
    // compares the rights themselves first. Squares left over from a lost right may differ.
    for (Color c : {WHITE, BLACK})
        for (const int side : {KING_SIDE, QUEEN_SIDE})
            if ((a.castleRights[c] & side) && (a.castles[c][side].kingFrom != b.castles[c][side].kingFrom ||
                                               a.castles[c][side].rookFrom != b.castles[c][side].rookFrom))
                return false;
    return a.isChess960() == b.isChess960();
}

bool samePosition(const Board& a, const Board& b) {
    for (int p = 0; p < PIECE_COUNT; ++p)
        if (a.pieceBitboards[p] != b.pieceBitboards[p]) return false;
    for (Square s = 0; s < SQUARE_COUNT; ++s)
        if (a.squares[s] != b.squares[s]) return false;
    // Of the key history only the entry at the current counter is compared, since making and
    // undoing moves may leave other entries changed.
    return a.key == b.key && a.colorBitboards[WHITE] == b.colorBitboards[WHITE] &&
           a.colorBitboards[BLACK] == b.colorBitboards[BLACK] && a.castleRights[WHITE] == b.castleRights[WHITE] &&
           a.castleRights[BLACK] == b.castleRights[BLACK] && a.enPassant == b.enPassant &&
           a.sideToMove == b.sideToMove && a.moveCounter == b.moveCounter && a.halfMoveClock == b.halfMoveClock &&
           a.historyAt(a.moveCounter) == b.historyAt(b.moveCounter) && sameCastles(a, b);
}

bool hasOneKingEach(const Board& board) {
    for (Color c : {WHITE, BLACK}) {
        const Bitboard kings = board.pieceBitboards[pieceOf[c][KING]];
        // Clearing the lowest set bit leaves zero only for a single king: 8 & 7 is 0, but 12 & 11
        // is 8.
        if (!kings || (kings & (kings - 1))) return false;
    }
    return true;
}

void checkMovesToDepth(Board& board, int plies) {
    if (plies == 0) return;
    MoveIterator list;
    board.generateCaptures(list, board.sideToMove);
    // Quiet moves are added to the same list after this, so an index below this count marks a
    // capture.
    const std::uint64_t captures = list.size;
    board.generateNonCaptures(list, board.sideToMove);
    // One copy serves the whole loop, because each undo must lead back to it before the next move
    // is tried.
    const Board before = board;
    for (std::uint64_t i = 0; i < list.size; ++i) {
        const Move& move = list.moves[i];
        const Piece target = board.squares[move.to];
        // A Chess960 castle names its own rook's square.
        const bool castle = board.castleOf(move.from, move.to) != nullptr;
        // A castle must be among the quiet moves even if its target square holds a rook. Any other
        // move onto an occupied square must be among the captures. An empty target passes in
        // either part, which leaves room for en passant.
        require(castle ? i >= captures : target == EMPTY || i < captures, "a capture among the quiet moves", board);
        require(target != pieceOf[board.sideToMove ^ 1][KING], "a king capture generated", board);
        MoveBackup backup;
        board.doMove(move, backup);
        require(board.isConsistent(), "inconsistent after a move", board);
        require(hasOneKingEach(board), "a king lost by a move", board);
        // The deeper call has undone its own moves when it returns, so this backup still fits the
        // board.
        checkMovesToDepth(board, plies - 1);
        board.undoMove(backup);
        require(samePosition(board, before), "undo did not restore the position", board);
    }
}

} // namespace fuzz
