#include <gtest/gtest.h>

#include "eval/nnue/network.h"

namespace {

// The unit tests of the strong search and its evaluation hold for the
// hand-crafted evaluation, whatever network the build has built in; the
// tests of the network choose their own.
class HandCraftedEvaluationEnvironment : public testing::Environment {
public:
    void SetUp() override { useNetwork(nullptr); }
};

[[maybe_unused]] testing::Environment* const handCrafted =
    testing::AddGlobalTestEnvironment(new HandCraftedEvaluationEnvironment);

} // namespace
