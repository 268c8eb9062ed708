#pragma once

// Networks for tests, made from a seed: no trained network is needed to test
// the code that reads and evaluates one.

#include <cstdint>
#include <memory>
#include <string>

#include "eval/nnue/network.h"

namespace test {

// Weights of the sizes a trained network has: feature weights and biases
// within +-64 (about +-0.25 before the scaling by QA), output weights within
// +-40 of QB's scale, output biases within +-QA * QB. The first net's shape
// unless another is given.
std::unique_ptr<Network> randomNetwork(std::uint64_t seed, const NetworkShape& shape = NetworkShape{});

// A shape of the trainer's: the hidden width, one of its king bucket
// layouts (a shape the engine refuses for another count), output buckets.
NetworkShape networkShape(int hidden, int kingBuckets, int outputBuckets = 8);

// Writes the network's file; false when it cannot be written.
bool writeNetworkFile(const std::string& path, const Network& network);

} // namespace test
