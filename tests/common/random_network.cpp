/*
 * Makes a network whose weights depend only on the seed, and writes a network's bytes to a file,
 * replacing earlier contents.
 */
#include "random_network.h"

#include <fstream>
#include <random>
#include <vector>

namespace test {

std::unique_ptr<Network> randomNetwork(std::uint64_t seed) {
    // Plain modulo of the generator's words: the same weights from every
    // standard library and word size.
    std::mt19937_64 random(seed);
    // The remainder runs from 0 to 2 * bound, so a bound of 64 takes it modulo 129 and gives -64
    // to 64, both ends included.
    const auto within = [&random](int bound) {
        return static_cast<int>(random() % static_cast<std::uint64_t>(2 * bound + 1)) - bound;
    };
    // All fills draw from one generator, so changing their order changes the network that a seed
    // gives.
    auto network = std::make_unique<Network>();
    for (auto& row : network->featureWeights)
        for (std::int16_t& w : row) w = static_cast<std::int16_t>(within(64));
    for (std::int16_t& b : network->featureBias) b = static_cast<std::int16_t>(within(64));
    for (auto& bucket : network->outputWeights)
        for (std::int16_t& w : bucket) w = static_cast<std::int16_t>(within(40));
    for (std::int32_t& b : network->outputBias) b = within(NETWORK_QA * NETWORK_QB);
    return network;
}

bool writeNetworkFile(const std::string& path, const Network& network) {
    const std::vector<unsigned char> bytes = networkBytes(network);
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(out);
}

} // namespace test
