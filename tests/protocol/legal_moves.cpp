/*
 * Answers legality questions for the protocol tests by driving the engine's own board code. Moves
 * are generated pseudo-legally, filtered by trying each one on a copy of the board, and compared
 * as coordinate text such as "e2e4". Replaying a position command uses the same path, so each move
 * of a list is checked against the position its predecessors reached.
 */
#include "legal_moves.h"

#include <sstream>

#include "core/bitboard.h"
#include "moves/move.h"

namespace legal {

namespace {

std::string text(const Move& move) {
    std::string t{squareNames[move.from].view()};
    t += squareNames[move.to].view();
    // The remainder folds piece codes six apart onto one lowercase letter, so the colour of the
    // promoted piece does not show.
    if (move.promotion != EMPTY) t += "pnbrqk"[move.promotion % 6];
    return t;
}

// The pseudo-legal moves whose mover's king is not attacked afterwards.
std::vector<Move> legalMoveList(const Board& board) {
    Board work = board;
    MoveIterator list;
    const Color side = work.sideToMove;
    work.generateCaptures(list, side);
    work.generateNonCaptures(list, side);
    std::vector<Move> result;
    for (std::uint64_t i = 0; i < list.size; ++i) {
        MoveBackup backup;
        // A refused move skips undoMove, so this relies on doLegalMove leaving the board as it was
        // when it returns false.
        if (!work.doLegalMove(list.moves[i], backup)) continue;
        result.push_back(list.moves[i]);
        work.undoMove(backup);
    }
    return result;
}

// Runs of spaces shrink to one so that the fixed markers in positionFromCommand match; tabs are
// kept.
std::string collapseBlanks(const std::string& line) {
    std::string out;
    for (char c : line) {
        if (c == ' ' && !out.empty() && out.back() == ' ') continue;
        out += c;
    }
    return out;
}

// Stops at the first move that is not legal: "e2e4 e7e5 e1g1 b8c6" from the start leaves the board
// after e7e5.
void playAll(Board& board, const std::string& moveText) {
    for (const std::string& m : words(moveText))
        if (!play(board, m)) return;
}

} // namespace

std::vector<std::string> moves(const Board& board) {
    std::vector<std::string> result;
    for (const Move& m : legalMoveList(board)) result.push_back(text(m));
    return result;
}

bool isLegal(const Board& board, const std::string& move) {
    for (const Move& m : legalMoveList(board))
        if (text(m) == move) return true;
    return false;
}

// On false the board is unchanged. The match is exact, so "g1f3q" fails where "g1f3" is legal.
bool play(Board& board, const std::string& move) {
    for (const Move& m : legalMoveList(board)) {
        if (text(m) == move) {
            MoveBackup backup;
            board.doMove(m, backup);
            return true;
        }
    }
    return false;
}

// The board is taken by value, so the caller's stays put; the result is also the index of the
// first illegal move, or the line's size.
std::size_t legalPrefix(Board board, const std::vector<std::string>& line) {
    std::size_t n = 0;
    while (n < line.size() && play(board, line[n])) ++n;
    return n;
}

bool inCheck(const Board& board) { return board.isAttacked(board.sideToMove, KING); }

std::vector<std::string> words(const std::string& text) {
    std::istringstream in(text);
    std::vector<std::string> result;
    for (std::string w; in >> w;) result.push_back(w);
    return result;
}

std::optional<Board> positionFromCommand(const std::string& rawLine, bool chess960) {
    const std::string line = collapseBlanks(rawLine);
    const std::string startMoves = "position startpos moves ";
    const std::string fenMarker = "position fen ";
    Board board;
    board.setChess960(chess960);
    board.setStartPosition();
    // The marker ends in a blank, so "position startpos moves" with nothing after it falls through
    // to the plain start position below.
    if (auto at = line.find(startMoves); at != std::string::npos) {
        playAll(board, line.substr(at + startMoves.size()));
        return board;
    }
    if (auto at = line.find(fenMarker); at != std::string::npos) {
        std::string fen = line.substr(at + fenMarker.size());
        std::string moveText;
        if (auto m = fen.find(" moves"); m != std::string::npos) {
            moveText = fen.substr(m + 6);
            fen.erase(m);
        }
        board.loadFromFen(fen);
        playAll(board, moveText);
        return board;
    }
    if (line.find("position startpos") != std::string::npos) return board;
    return std::nullopt;
}

std::vector<std::string> pvOf(const std::string& infoLine) {
    // The blank before "pv" keeps "multipv 1" from matching.
    const auto at = infoLine.find(" pv ");
    if (at == std::string::npos) return {};
    return words(infoLine.substr(at + 4));
}

} // namespace legal
