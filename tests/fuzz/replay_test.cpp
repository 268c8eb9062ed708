// Replays every kept fuzz input (the seed corpora and the inputs that once
// failed) through the fuzz targets' own checks, without libFuzzer.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <ostream>
#include <string>
#include <string_view>

#include "fuzz_checks.h"

namespace {

namespace fs = std::filesystem;

// Pairs a check with the name that serves both as its input directory and as its test's suffix.
struct Target {
    const char* name;
    void (*check)(std::string_view);
};

// GoogleTest prints the parameter through this operator, showing the name instead of raw bytes.
std::ostream& operator<<(std::ostream& out, const Target& target) { return out << target.name; }

const Target TARGETS[] = {
    {"fen", fuzz::checkFen},
    {"move_text", fuzz::checkMoveText},
    {"command", fuzz::checkCommands},
};

class FuzzReplay : public testing::TestWithParam<Target> {};

TEST_P(FuzzReplay, KeptInputsPassTheChecks) {
    // Each parameter's test calls this, so it works when run alone; later calls in the same
    // process return at once.
    fuzz::initialise();
    int replayed = 0;
    for (const char* kind : {"corpus", "regressions"}) {
        const fs::path dir = fs::path(QUORVEL_FUZZ_DIR) / kind / GetParam().name;
        // Either directory may be absent, as with a target that has no regressions yet.
        if (!fs::is_directory(dir)) continue;
        for (const auto& entry : fs::directory_iterator(dir)) {
            if (!entry.is_regular_file()) continue;
            SCOPED_TRACE(entry.path().string());
            // Binary mode keeps each byte as stored, since the checks take raw input.
            std::ifstream in(entry.path(), std::ios::binary);
            const std::string input{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
            GetParam().check(input); // a failed check aborts with its message
            ++replayed;
        }
    }
    // Without this, a wrong path or empty directories would let the test pass having checked
    // nothing.
    EXPECT_GT(replayed, 0) << "no kept inputs for " << GetParam().name;
}

// The name function makes tests end in "/fen" rather than "/0"; GoogleTest accepts only letters,
// digits and underscores there.
INSTANTIATE_TEST_SUITE_P(Fuzz, FuzzReplay, testing::ValuesIn(TARGETS),
                         [](const testing::TestParamInfo<Target>& entry) { return std::string(entry.param.name); });

} // namespace
