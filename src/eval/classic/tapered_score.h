#pragma once

// A term's worth in the middlegame and in the endgame. The strong evaluation
// adds these pairs up from White's point of view and blends the sum by the
// game phase once, at the end. Two plain integers rather than one packed
// word: a sum over a position of many queens cannot overflow into the other
// half.

#include <cstdint>

struct Score {
    std::int32_t mg = 0;
    std::int32_t eg = 0;

    constexpr Score& operator+=(Score other) {
        mg += other.mg;
        eg += other.eg;
        return *this;
    }
    constexpr Score& operator-=(Score other) {
        mg -= other.mg;
        eg -= other.eg;
        return *this;
    }
    friend constexpr Score operator+(Score a, Score b) { return a += b; }
    friend constexpr Score operator-(Score a, Score b) { return a -= b; }
    friend constexpr Score operator-(Score a) { return {-a.mg, -a.eg}; }
    friend constexpr Score operator*(Score a, std::int32_t n) { return {a.mg * n, a.eg * n}; }
    friend constexpr bool operator==(Score a, Score b) = default;
};

constexpr Score S(std::int32_t mg, std::int32_t eg) { return {mg, eg}; }
