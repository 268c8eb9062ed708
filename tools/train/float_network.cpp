/*
 * Turns training records into network inputs, evaluates the float network on them, and converts
 * its weights to the engine's integers. Evaluation runs from a record through inputsOf, accumulate
 * for each perspective and the output row of the position's bucket; a Board is first packed into a
 * record so that it takes the same path. Initialising, clipping and rounding walk the single
 * weight array by the offsets of network_layout, so these functions must agree with that layout.
 * Export scales each part by its own factor and hands the bytes to replaceFile.
 */
#include "float_network.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>

#include "whole_file.h"

using namespace network_layout;

namespace {

template <typename T>
void put(std::vector<unsigned char>& bytes, T value) {
    unsigned char raw[sizeof(T)];
    std::memcpy(raw, &value, sizeof(T));
    bytes.insert(bytes.end(), raw, raw + sizeof(T));
}

// Rounds to the nearest step, halves away from zero, then limits the result to a symmetric range
// that leaves out -32768. At a scale of 64, for instance, 0.3 becomes 19.2 and is stored as 19.
std::int16_t toInt16(float value, int scale) {
    const long scaled = std::lround(static_cast<double>(value) * scale);
    return static_cast<std::int16_t>(std::clamp<long>(scaled, -32767, 32767));
}

} // namespace

// Lists each piece twice, once as seen by the side to move and once by its opponent, at the same
// index in both arrays. The arrays hold 32 entries, the most pieces a record is unpacked to here.
NetworkInputs inputsOf(const TrainingRecord& record) {
    Piece pieces[32];
    Square squares[32];
    NetworkInputs inputs;
    const int count = unpackPieces(record, pieces, squares);
    const Color side = record.sideToMove == BLACK ? BLACK : WHITE;
    for (int i = 0; i < count; ++i) {
        if (pieces[i] == EMPTY) continue;
        inputs.us[inputs.count] = static_cast<std::uint16_t>(networkFeature(side, pieces[i], squares[i]));
        inputs.them[inputs.count] = static_cast<std::uint16_t>(networkFeature(side ^ 1, pieces[i], squares[i]));
        ++inputs.count;
    }
    // Chosen from the pieces kept, so it has to follow the loop; empty entries do not count.
    inputs.bucket = networkBucket(inputs.count);
    return inputs;
}

// The generator is seeded afresh and the ranges are filled in layout order, so changing the order
// of the draws changes the network a given seed produces.
void FloatNetwork::initialise(std::uint64_t seed) {
    std::mt19937_64 random(seed);
    // About 30 active inputs: their sum starts with a spread of about 0.3
    // around a bias of 0.5, where the clamp's slope is.
    std::uniform_real_distribution<float> feature(-0.1f, 0.1f);
    std::uniform_real_distribution<float> output(-0.05f, 0.05f);
    for (std::size_t i = FEATURE_WEIGHTS; i < FEATURE_BIAS; ++i) weights[i] = feature(random);
    for (std::size_t i = FEATURE_BIAS; i < OUTPUT_WEIGHTS; ++i) weights[i] = 0.5f;
    for (std::size_t i = OUTPUT_WEIGHTS; i < OUTPUT_BIAS; ++i) weights[i] = output(random);
    for (std::size_t i = OUTPUT_BIAS; i < PARAMETERS; ++i) weights[i] = 0.0f;
}

// Overwrites hidden with the biases, then adds one weight row per active feature. The inputs are 0
// or 1, so no multiplication is needed, and with no features the result is the biases alone.
void accumulate(const FloatNetwork& network, const std::uint16_t* features, int count, float* hidden) {
    std::copy_n(network.featureBias(), NETWORK_HIDDEN, hidden);
    for (int i = 0; i < count; ++i) {
        const float* row = network.featureRow(features[i]);
        for (int j = 0; j < NETWORK_HIDDEN; ++j) hidden[j] += row[j];
    }
}

float FloatNetwork::output(const NetworkInputs& inputs) const {
    float us[NETWORK_HIDDEN];
    float them[NETWORK_HIDDEN];
    accumulate(*this, inputs.us, inputs.count, us);
    accumulate(*this, inputs.them, inputs.count, them);
    const float* row = outputRow(inputs.bucket);
    float sum = 0;
    for (int j = 0; j < NETWORK_HIDDEN; ++j) {
        const float a = std::clamp(us[j], 0.0f, 1.0f);
        const float b = std::clamp(them[j], 0.0f, 1.0f);
        sum += a * a * row[j] + b * b * row[NETWORK_HIDDEN + j];
    }
    return sum + outputBias(inputs.bucket);
}

float FloatNetwork::evaluate(const TrainingRecord& record) const { return output(inputsOf(record)) * NETWORK_SCALE; }

// The score, result and last argument are placeholders: the inputs are built from the pieces and
// the side to move.
float FloatNetwork::evaluate(const Board& board) const { return evaluate(packRecord(board, 0, RESULT_DRAW, 1)); }

void FloatNetwork::clip() {
    for (std::size_t i = 0; i < PARAMETERS; ++i) weights[i] = clipWeight(i, weights[i]);
}

FloatNetwork FloatNetwork::onFileGrid() const {
    FloatNetwork rounded = *this;
    for (std::size_t i = 0; i < PARAMETERS; ++i) {
        // The scales must match those in quantiseNetwork: QA for the feature part, QB for the
        // output weights, and their product for the output biases.
        const double scale = i < OUTPUT_WEIGHTS ? NETWORK_QA : i < OUTPUT_BIAS ? NETWORK_QB : NETWORK_QA * NETWORK_QB;
        rounded.weights[i] = static_cast<float>(std::round(static_cast<double>(weights[i]) * scale) / scale);
    }
    return rounded;
}

std::vector<unsigned char> quantiseNetwork(const FloatNetwork& network) {
    // Kept on the heap because the full weight tables would be large for a stack frame.
    auto quantised = std::make_unique<Network>();
    const auto& w = network.weights;
    for (int input = 0; input < NETWORK_INPUTS; ++input)
        for (int unit = 0; unit < NETWORK_HIDDEN; ++unit)
            quantised->featureWeights[input][unit] =
                toInt16(w[FEATURE_WEIGHTS + std::size_t(input) * NETWORK_HIDDEN + unit], NETWORK_QA);
    for (int unit = 0; unit < NETWORK_HIDDEN; ++unit)
        quantised->featureBias[unit] = toInt16(network.featureBias()[unit], NETWORK_QA);
    for (int bucket = 0; bucket < NETWORK_BUCKETS; ++bucket) {
        for (int unit = 0; unit < 2 * NETWORK_HIDDEN; ++unit)
            quantised->outputWeights[bucket][unit] = toInt16(network.outputRow(bucket)[unit], NETWORK_QB);
        // Scaled in double and stored in 32 bits, as the product of both scales can exceed what 16
        // bits hold.
        quantised->outputBias[bucket] = static_cast<std::int32_t>(
            std::lround(static_cast<double>(network.outputBias(bucket)) * NETWORK_QA * NETWORK_QB));
    }
    return networkBytes(*quantised);
}

bool exportNetwork(const FloatNetwork& network, const std::string& path) {
    return replaceFile(path, quantiseNetwork(network));
}
