#include <gtest/gtest.h>

#include "core/keys.h"
#include "core/line_attacks.h"
#include "core/random.h"

namespace {

// Every Board takes its key from the Zobrist tables, and every attack from
// the attack tables, which the engine fills once at start-up; the test binary
// does the same before the first test.
class KeyTablesEnvironment : public testing::Environment {
public:
    void SetUp() override {
        seedRandom();
        initKeys();
        initLineAttacks();
    }
};

[[maybe_unused]] testing::Environment* const keyTables =
    testing::AddGlobalTestEnvironment(new KeyTablesEnvironment);

} // namespace
