// quorvel-magics: chooses the seeds of the magic search (src/core/magic_seeds.h).
// For every square, kind of line and multiplying index it looks for the
// smallest seed whose search fits its first magic, so that building the
// tables at start-up tries one magic per square, and prints the header.
// Run it again whenever the search, its generator or the masks change.

#include <cstdio>

#include "core/line_attacks.h"

namespace {

std::uint32_t firstFittingSeed(SliderIndex index, bool straight, Square s) {
    std::uint32_t seed = 0;
    while (magicAttempts(index, straight, s, seed, 1) != 1) ++seed;
    return seed;
}

} // namespace

int main() {
    std::printf("#pragma once\n\n"
                "// Written by quorvel-magics (tools/magics.cpp): for each multiplying index\n"
                "// (MULTIPLY, MULTIPLY_HALVES), kind of line (diagonal, straight) and square,\n"
                "// the seed whose magic search fits its first magic.\n\n"
                "#include <cstdint>\n\n"
                "#include \"core/types.h\"\n\n"
                "inline constexpr std::uint32_t magicSeeds[2][2][SQUARE_COUNT] = {\n");
    for (SliderIndex index : {SliderIndex::MULTIPLY, SliderIndex::MULTIPLY_HALVES}) {
        std::printf("    {\n");
        for (bool straight : {false, true}) {
            std::printf("        {\n");
            for (Square s = 0; s < SQUARE_COUNT; ++s)
                std::printf("%s%u,%s", s % 8 == 0 ? "            " : " ", firstFittingSeed(index, straight, s),
                            s % 8 == 7 ? "\n" : "");
            std::printf("        },\n");
        }
        std::printf("    },\n");
    }
    std::printf("};\n");
    return 0;
}
