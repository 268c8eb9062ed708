#pragma once

// The learned evaluation's weights as the engine holds them, read from the
// bytes of a network file (nnue/format.h), and the network the strong
// evaluation uses: the one built into the program, or one that the EvalFile
// option loaded.
//
// A network is read-only once made and shared by every search thread; each
// thread keeps its own accumulators (accumulator.h). The network in use
// changes only while no search runs.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "eval/nnue/format.h"
#include "eval/nnue/kernels.h"

// 16-bit weights in memory aligned for SIMD loads.
struct AlignedDelete {
    void operator()(std::int16_t* p) const;
};
using AlignedWeights = std::unique_ptr<std::int16_t[], AlignedDelete>;

struct Network {
    // A network of this shape (a valid one), every weight 0.
    explicit Network(const NetworkShape& shape = NetworkShape{});

    NetworkShape shape;
    // Different for every network made: what a cache of accumulators was
    // computed with.
    std::uint64_t id;
    // Row f is the hidden layer's weights of input f: an accumulator adds and
    // subtracts whole rows, so rows are contiguous and aligned for SIMD loads.
    AlignedWeights featureWeights;
    AlignedWeights featureBias;
    // Bucket b's 2 * hidden weights from b * 2 * hidden on.
    AlignedWeights outputWeights;
    std::vector<std::int32_t> outputBias;

    std::int16_t* featureRow(int feature) { return featureWeights.get() + std::size_t(feature) * shape.hidden; }
    const std::int16_t* featureRow(int feature) const {
        return featureWeights.get() + std::size_t(feature) * shape.hidden;
    }
    std::int16_t* outputRow(int bucket) { return outputWeights.get() + std::size_t(bucket) * 2 * shape.hidden; }
    const std::int16_t* outputRow(int bucket) const {
        return outputWeights.get() + std::size_t(bucket) * 2 * shape.hidden;
    }
};

// The network of a file's bytes; null, with `fault` saying why, when they
// are not a network this engine reads (wrong size, magic, version, shape or
// checksum). Files of version 1 are read with that version's shape.
std::unique_ptr<Network> readNetwork(const unsigned char* bytes, std::size_t size, std::string& fault);
// The bytes of a (version 2) network file holding `network`: what
// readNetwork reads back.
std::vector<unsigned char> networkBytes(const Network& network);
// FNV-1a, the file's checksum.
std::uint64_t networkChecksum(const unsigned char* bytes, std::size_t size);

// Reads the built-in network and chooses the loops of the evaluation, so
// that no search has to: once, at start-up. The functions below do it on
// their first call otherwise.
void initNetworks();

// The network in use: the built-in one unless a file was loaded; null when
// neither exists, and the strong evaluation is the hand-crafted one.
const Network* currentNetwork();
// The fastest loops for the network in use: those for narrow output weights
// when all of its are (kernels.h).
const NetworkKernels& currentKernels();
bool hasNarrowOutput(const Network& network);
// Whether the program has a network built in (a valid one).
bool hasEmbeddedNetwork();
// Reads a network file and uses it. A file that cannot be read or is not a
// valid network leaves the network in use as it was: false, and `fault`
// says why. No search may be running.
bool useNetworkFile(const std::string& path, std::string& fault);
// Uses the given network (tests make their own); null uses none, so that
// the strong evaluation is the hand-crafted one. No search may be running.
void useNetwork(std::unique_ptr<Network> network);
// Back to the built-in network (none when the program has none). No search
// may be running.
void useBuiltInNetwork();
