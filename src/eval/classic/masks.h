#pragma once

// Square sets the strong evaluation asks about pawns and files with, all
// computed by the compiler. "Forward" is toward the far rank of the colour
// named; a relative rank is 0 on a colour's own back rank.

#include <array>

#include "core/bitboard.h"

namespace eval {

constexpr Bitboard fileMask(int file) { return FILE_A << file; }
constexpr Bitboard rankMask(int rank) { return RANK_1 << (8 * rank); }

constexpr int relativeRank(Color color, Square s) { return color == WHITE ? s / 8 : 7 - s / 8; }
constexpr Square forwardSquare(Color color, Square s) { return color == WHITE ? s + 8 : s - 8; }

constexpr Bitboard shiftForward(Color color, Bitboard b) { return color == WHITE ? b << 8 : b >> 8; }

// The squares the pawns of `color` attack.
constexpr Bitboard pawnAttacksOf(Color color, Bitboard pawns) {
    return color == WHITE ? ((pawns & ~FILE_A) << 7) | ((pawns & ~FILE_H) << 9)
                          : ((pawns & ~FILE_A) >> 9) | ((pawns & ~FILE_H) >> 7);
}

// Every square ahead of the set's squares on their files, the squares themselves included.
constexpr Bitboard fillForward(Color color, Bitboard b) {
    if (color == WHITE) {
        b |= b << 8;
        b |= b << 16;
        b |= b << 32;
    } else {
        b |= b >> 8;
        b |= b >> 16;
        b |= b >> 32;
    }
    return b;
}

// Every square a pawn of the set attacks now or could attack after advancing.
constexpr Bitboard pawnAttackSpan(Color color, Bitboard pawns) { return pawnAttacksOf(color, fillForward(color, pawns)); }

// The square's file and its neighbours, and the neighbours alone.
inline constexpr std::array<Bitboard, FILE_COUNT> adjacentFiles = [] {
    std::array<Bitboard, FILE_COUNT> t{};
    for (int f = 0; f < FILE_COUNT; ++f)
        t[f] = (f > 0 ? fileMask(f - 1) : 0) | (f < FILE_COUNT - 1 ? fileMask(f + 1) : 0);
    return t;
}();

// [colour][rank]: the ranks strictly ahead of `rank`.
inline constexpr auto ranksAhead = [] {
    std::array<std::array<Bitboard, RANK_COUNT>, COLOR_COUNT> t{};
    for (int r = 0; r < RANK_COUNT; ++r)
        for (int other = 0; other < RANK_COUNT; ++other) {
            if (other > r) t[WHITE][r] |= rankMask(other);
            if (other < r) t[BLACK][r] |= rankMask(other);
        }
    return t;
}();

// [colour][square]: the squares ahead on the square's own file.
inline constexpr auto forwardFile = [] {
    std::array<SquareTable, COLOR_COUNT> t{};
    for (Color c = WHITE; c <= BLACK; ++c)
        for (Square s = 0; s < SQUARE_COUNT; ++s) t[c][s] = ranksAhead[c][s / 8] & fileMask(s % 8);
    return t;
}();

// [colour][square]: where an enemy pawn stops a pawn on the square from being passed.
inline constexpr auto passedMask = [] {
    std::array<SquareTable, COLOR_COUNT> t{};
    for (Color c = WHITE; c <= BLACK; ++c)
        for (Square s = 0; s < SQUARE_COUNT; ++s)
            t[c][s] = ranksAhead[c][s / 8] & (fileMask(s % 8) | adjacentFiles[s % 8]);
    return t;
}();

constexpr int fileDistance(Square a, Square b) { return a % 8 > b % 8 ? a % 8 - b % 8 : b % 8 - a % 8; }
constexpr int rankDistance(Square a, Square b) { return a / 8 > b / 8 ? a / 8 - b / 8 : b / 8 - a / 8; }
// King steps between two squares.
constexpr int distance(Square a, Square b) {
    return fileDistance(a, b) > rankDistance(a, b) ? fileDistance(a, b) : rankDistance(a, b);
}

static_assert(passedMask[WHITE][8] == 0x0303030303030000ULL);
static_assert(passedMask[BLACK][55] == 0x0000C0C0C0C0C0C0ULL);
static_assert(pawnAttacksOf(WHITE, Bitboard{1} << 8) == Bitboard{1} << 17);

} // namespace eval
