/*
 * Builds a node's line from its child's and turns moves and lines into protocol text.
 */
#include "search/pv_line.h"

#include <algorithm>

#include "core/bitboard.h"

void updatePv(PvLine& pv, const Move& move, const PvLine& childLine) {
    // Written before the copy, so childLine must not be pv itself.
    pv.moves[0] = move;
    // A full child line of 40 keeps 39 moves, giving size 40 again.
    const std::int32_t kept = std::min(childLine.size, PvLine::CAPACITY - 1);
    for (std::int32_t i = 0; i < kept; ++i) pv.moves[i + 1] = childLine.moves[i];
    pv.size = kept + 1;
}

std::string moveToString(const Move& move) {
    if (move.isEmpty()) return "";
    std::string text(squareNames[move.from].view());
    text += squareNames[move.to].view();
    // Piece codes six apart share a letter; remainder 4 gives 'q'.
    if (move.promotion != EMPTY) text += "pnbrqk"[move.promotion % 6];
    return text;
}

std::string pvToString(const PvLine& line) {
    std::string text;
    appendPv(text, line);
    return text;
}

void appendPv(std::string& text, const PvLine& line) {
    for (std::int32_t i = 0; i < line.size; ++i) {
        text += ' ';
        text += moveToString(line.moves[i]);
    }
}
