#include "board/board.h"
#include "core/string_util.h"
#include "moves/legal_moves.h"
#include "moves/move.h"

namespace {

Square squareFromText(char file, char rank) {
    if (file < 'a' || file > 'h' || rank < '1' || rank > '8') return NO_SQUARE;
    return (file - 'a') + (rank - '1') * 8;
}

// The fifth letter means something only for a pawn reaching its last rank;
// on any other move it is ignored, so that it can never turn the mover (even a
// king) into another piece.
Piece promotionFromText(const std::string& token, Piece mover, Square to, Color side) {
    if (token.size() <= 4 || mover != pieceOf[side][PAWN] || rankOf[to] != (side == WHITE ? 7 : 0)) return EMPTY;
    switch (token[4]) {
    case 'q': case 'Q': return pieceOf[side][QUEEN];
    case 'r': case 'R': return pieceOf[side][ROOK];
    case 'n': case 'N': return pieceOf[side][KNIGHT];
    case 'b': case 'B': return pieceOf[side][BISHOP];
    default: return EMPTY;
    }
}

} // namespace

std::string Board::applyMoves(const std::string& moves) {
    setStartPosition();
    return playMoves(moves);
}

Move Board::legalMoveFromText(const std::string& token) const {
    if (token.size() < 4) return EMPTY_MOVE;
    const Square from = squareFromText(token[0], token[1]);
    const Square to = squareFromText(token[2], token[3]);
    if (from == NO_SQUARE || to == NO_SQUARE || squares[from] == EMPTY) return EMPTY_MOVE;
    const Move named{from, to, promotionFromText(token, squares[from], to, sideToMove), DEFAULT_MOVE_SCORE};
    MoveIterator list;
    generateLegalMoves(*this, list);
    while (list.hasNext()) {
        const Move& move = list.next();
        if (move.sameMove(named)) return move;
    }
    return EMPTY_MOVE;
}

// Every later move was meant for a position that a refused token did not
// produce, so the list ends at the first one.
std::string Board::playMoves(const std::string& moves) {
    std::string work = moves + " ";
    removeDoubleSpaces(work);
    std::size_t start = 0;
    for (std::size_t p = work.find(' '); p != std::string::npos; start = p + 1, p = work.find(' ', start)) {
        const std::string token = work.substr(start, p - start);
        if (token.empty()) return "";
        const Move move = legalMoveFromText(token);
        if (move.isEmpty()) return token;
        MoveBackup backup;
        doMove(move, backup);
    }
    return "";
}
