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

struct Network {
    // Row f is the hidden layer's weights of input f: an accumulator adds and
    // subtracts whole rows, so rows are contiguous and aligned for SIMD loads.
    alignas(64) std::int16_t featureWeights[NETWORK_INPUTS][NETWORK_HIDDEN];
    alignas(64) std::int16_t featureBias[NETWORK_HIDDEN];
    alignas(64) std::int16_t outputWeights[NETWORK_BUCKETS][2 * NETWORK_HIDDEN];
    std::int32_t outputBias[NETWORK_BUCKETS];
};

// Fills `network` from the bytes of a file; false, with `fault` saying why,
// when they are not a network this engine reads (wrong size, magic,
// version, shape or checksum).
bool readNetwork(const unsigned char* bytes, std::size_t size, Network& network, std::string& fault);
// The bytes of a network file holding `network`: what readNetwork reads back.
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
