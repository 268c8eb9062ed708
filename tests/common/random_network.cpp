/*
 * Turns a seed into a reproducible network in memory and saves one as the bytes networkBytes makes
 * of it.
 */
#include "random_network.h"

#include <fstream>
#include <random>
#include <vector>

namespace test {

std::unique_ptr<Network> randomNetwork(std::uint64_t seed, const NetworkShape& shape) {
    // Plain modulo of the generator's words: the same weights from every
    // standard library and word size.
    std::mt19937_64 random(seed);
    // Both ends are included: for bound 64, the remainder modulo 129 is 0 to 128, which becomes
    // -64 to 64.
    const auto within = [&random](int bound) {
        return static_cast<int>(random() % static_cast<std::uint64_t>(2 * bound + 1)) - bound;
    };
    auto network = std::make_unique<Network>(shape);
    const auto fill = [&within](std::int16_t* weights, std::size_t count, int bound) {
        for (std::size_t i = 0; i < count; ++i) weights[i] = static_cast<std::int16_t>(within(bound));
    };
    // All fills draw from one generator, so their order and counts are part of what a seed means:
    // swapping two changes the weights.
    fill(network->featureWeights.get(), std::size_t(shape.inputs()) * shape.hidden, 64);
    fill(network->featureBias.get(), std::size_t(shape.hidden), 64);
    fill(network->outputWeights.get(), std::size_t(shape.outputBuckets) * 2 * shape.hidden, 40);
    for (std::int32_t& b : network->outputBias) b = within(NETWORK_QA * NETWORK_QB);
    return network;
}

NetworkShape networkShape(int hidden, int kingBuckets, int outputBuckets) {
    NetworkShape shape;
    shape.hidden = hidden;
    shape.outputBuckets = outputBuckets;
    // An unknown count is reported only through this -1, so check the shape before building a
    // network from it.
    if (!standardKingBuckets(kingBuckets, shape)) shape.kingBuckets = -1;
    return shape;
}

bool writeNetworkFile(const std::string& path, const Network& network) {
    const std::vector<unsigned char> bytes = networkBytes(network);
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    // After a failed open this writes nothing and the stream stays failed, so the return covers
    // both.
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(out);
}

} // namespace test
