#pragma once

// Square sets and the tables built from them. Every table is computed by the
// compiler, so nothing here needs initialising at start-up and any thread may
// read it at any time.

#include <array>
#include <bit>
#include <string_view>

#include "core/types.h"

// 32-bit x86 holds a square set in two registers: it has no 64-bit bit scan
// (the library call that std::countr_zero becomes there costs more than two
// 32-bit scans), and a 64-bit shift by a variable count is a branchy
// sequence where a table read is one load per half.
#if defined(__i386__)
inline constexpr bool NARROW_REGISTERS = true;
#else
inline constexpr bool NARROW_REGISTERS = false;
#endif

// Index of the lowest set bit; NO_SQUARE (64) for the empty set.
constexpr Square bitScanForward(Bitboard b) {
    if constexpr (NARROW_REGISTERS) {
        const auto low = static_cast<std::uint32_t>(b);
        return low ? std::countr_zero(low) : 32 + std::countr_zero(static_cast<std::uint32_t>(b >> 32));
    }
    return std::countr_zero(b);
}

// Index of the highest set bit. Callers test for the empty set first.
constexpr Square bitScanReverse(Bitboard b) {
    if constexpr (NARROW_REGISTERS) {
        const auto high = static_cast<std::uint32_t>(b >> 32);
        return high ? 63 - std::countl_zero(high) : 31 - std::countl_zero(static_cast<std::uint32_t>(b));
    }
    return 63 - std::countl_zero(b);
}

// std::popcount is a single instruction where the target has one; the default
// x86-64 target does not, and there the library call costs more than this.
constexpr int popCount(Bitboard b) {
#if defined(__POPCNT__) || !(defined(__x86_64__) || defined(__i386__))
    return std::popcount(b);
#else
    b = b - ((b >> 1) & 0x5555555555555555ULL);
    b = (b & 0x3333333333333333ULL) + ((b >> 2) & 0x3333333333333333ULL);
    b = (b + (b >> 4)) & 0x0F0F0F0F0F0F0F0FULL;
    return static_cast<int>((b * 0x0101010101010101ULL) >> 56);
#endif
}

struct SquareName {
    char text[3];
    constexpr std::string_view view() const { return {text, 2}; }
    constexpr operator std::string_view() const { return view(); }
};

// Files and ranks as square sets, for moving whole sets of pawns at once and
// for the board's edges.
inline constexpr Bitboard FILE_A = 0x0101010101010101ULL;
inline constexpr Bitboard FILE_H = FILE_A << 7;
inline constexpr Bitboard RANK_1 = 0xFF;
inline constexpr Bitboard RANK_3 = RANK_1 << 16;
inline constexpr Bitboard RANK_6 = RANK_1 << 40;
inline constexpr Bitboard RANK_8 = RANK_1 << 56;

using SquareTable = std::array<Bitboard, SQUARE_COUNT>;
using SquareInts = std::array<std::int32_t, SQUARE_COUNT>;

namespace detail {

constexpr bool onBoard(int file, int rank) {
    return file >= 0 && file < FILE_COUNT && rank >= 0 && rank < RANK_COUNT;
}

constexpr Bitboard bit(int file, int rank) {
    return Bitboard{1} << makeSquare(file, rank);
}

// All squares reached from s by repeated steps (df, dr), s itself excluded.
constexpr Bitboard walk(Square s, int df, int dr) {
    Bitboard result = 0;
    int file = s % 8 + df;
    int rank = s / 8 + dr;
    while (onBoard(file, rank)) {
        result |= bit(file, rank);
        file += df;
        rank += dr;
    }
    return result;
}

template <typename Rule>
constexpr SquareTable buildTable(Rule rule) {
    SquareTable table{};
    for (Square s = 0; s < SQUARE_COUNT; ++s) table[s] = rule(s);
    return table;
}

template <std::size_t N>
constexpr Bitboard leaps(Square s, const int (&steps)[N][2]) {
    Bitboard result = 0;
    for (const auto& step : steps) {
        int file = s % 8 + step[0];
        int rank = s / 8 + step[1];
        if (onBoard(file, rank)) result |= bit(file, rank);
    }
    return result;
}

inline constexpr int knightSteps[8][2] = {{1, 2}, {2, 1}, {2, -1}, {1, -2},
                                          {-1, -2}, {-2, -1}, {-2, 1}, {-1, 2}};
inline constexpr int kingSteps[8][2] = {{1, 0}, {1, 1}, {0, 1}, {-1, 1},
                                        {-1, 0}, {-1, -1}, {0, -1}, {1, -1}};

constexpr Bitboard pawnReachOf(Color color, Square s) {
    const int file = s % 8;
    const int rank = s / 8;
    const int forward = color == WHITE ? 1 : -1;
    const int startRank = color == WHITE ? 1 : 6;
    const int next = rank + forward;
    Bitboard result = 0;
    if (next < 0 || next >= RANK_COUNT) return 0;
    for (int df = -1; df <= 1; ++df)
        if (onBoard(file + df, next)) result |= bit(file + df, next);
    if (rank == startRank) result |= bit(file, rank + 2 * forward);
    return result;
}

} // namespace detail

inline constexpr auto squareNames = [] {
    std::array<SquareName, SQUARE_COUNT> names{};
    for (Square s = 0; s < SQUARE_COUNT; ++s)
        names[s] = SquareName{{static_cast<char>('a' + s % 8), static_cast<char>('1' + s / 8), '\0'}};
    return names;
}();

inline constexpr SquareTable squareBits =
    detail::buildTable([](Square s) { return Bitboard{1} << s; });

inline constexpr SquareInts rankOf = [] {
    SquareInts t{};
    for (Square s = 0; s < SQUARE_COUNT; ++s) t[s] = s / 8;
    return t;
}();

inline constexpr SquareInts fileOf = [] {
    SquareInts t{};
    for (Square s = 0; s < SQUARE_COUNT; ++s) t[s] = s % 8;
    return t;
}();

inline constexpr SquareTable rankRays = detail::buildTable(
    [](Square s) { return detail::walk(s, 1, 0) | detail::walk(s, -1, 0); });
inline constexpr SquareTable fileRays = detail::buildTable(
    [](Square s) { return detail::walk(s, 0, 1) | detail::walk(s, 0, -1); });
inline constexpr SquareTable diagonalRays = detail::buildTable(
    [](Square s) { return detail::walk(s, 1, 1) | detail::walk(s, -1, -1); });
inline constexpr SquareTable antiDiagonalRays = detail::buildTable(
    [](Square s) { return detail::walk(s, -1, 1) | detail::walk(s, 1, -1); });

inline constexpr SquareTable upperMasks =
    detail::buildTable([](Square s) { return ~Bitboard{0} << s; });
inline constexpr SquareTable lowerMasks =
    detail::buildTable([](Square s) { return (Bitboard{1} << s) - 1; });

inline constexpr SquareTable knightAttacks =
    detail::buildTable([](Square s) { return detail::leaps(s, detail::knightSteps); });
inline constexpr SquareTable kingAttacks =
    detail::buildTable([](Square s) { return detail::leaps(s, detail::kingSteps); });

inline constexpr std::array<SquareTable, COLOR_COUNT> pawnReach = {
    detail::buildTable([](Square s) { return detail::pawnReachOf(WHITE, s); }),
    detail::buildTable([](Square s) { return detail::pawnReachOf(BLACK, s); }),
};

// Squares between king and rook that must be empty to castle; [colour][side].
inline constexpr Bitboard castlePathMasks[COLOR_COUNT][CASTLE_SIDE_COUNT] = {
    {0, 0x60, 0x0E},
    {0, 0x6000000000000000ULL, 0x0E00000000000000ULL},
};

inline constexpr std::array<std::int32_t, CASTLE_INDEX_COUNT> castleIndexTable = [] {
    std::array<std::int32_t, CASTLE_INDEX_COUNT> t{};
    for (int i = 0; i < CASTLE_INDEX_COUNT; ++i) t[i] = i;
    return t;
}();

inline constexpr std::string_view pieceLetters = "PNBRQKpnbrqk ";

inline constexpr std::int32_t colorOf[PIECE_COUNT] = {0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 1, 1, 2};

inline constexpr Piece pieceOf[COLOR_COUNT + 1][PIECE_TYPE_COUNT] = {
    {0, 1, 2, 3, 4, 5, 12},
    {6, 7, 8, 9, 10, 11, 12},
    {12, 12, 12, 12, 12, 12, 12},
};

static_assert(rankRays[0] == 0xFE && fileRays[0] == 0x0101010101010100ULL);
static_assert(diagonalRays[0] == 0x8040201008040200ULL && antiDiagonalRays[7] == 0x0102040810204000ULL);
static_assert(knightAttacks[0] == 0x20400 && kingAttacks[0] == 0x302);
static_assert(pawnReach[WHITE][8] == 0x1030000 && pawnReach[BLACK][48] == 0x30100000000ULL);
