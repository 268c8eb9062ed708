#pragma once

// The trainer's network: the learned evaluation of eval/nnue/format.h in
// floats, its weights unscaled and the activation's clamp at 1. Its output
// times NETWORK_SCALE is the value in centipawns for the side to move, which
// the engine's integer network reproduces within rounding from the export.
//
// The weights lie in one array, in the order the file lays them out, so
// that the optimizer, the checkpoint and the gradient buffers treat them as
// one vector.

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "board/board.h"
#include "eval/nnue/network.h"
#include "eval/nnue/format.h"
#include "training_record.h"

namespace network_layout {
inline constexpr std::size_t FEATURE_WEIGHTS = 0;
inline constexpr std::size_t FEATURE_BIAS = FEATURE_WEIGHTS + std::size_t{NETWORK_INPUTS} * NETWORK_HIDDEN;
inline constexpr std::size_t OUTPUT_WEIGHTS = FEATURE_BIAS + NETWORK_HIDDEN;
inline constexpr std::size_t OUTPUT_BIAS = OUTPUT_WEIGHTS + std::size_t{NETWORK_BUCKETS} * 2 * NETWORK_HIDDEN;
inline constexpr std::size_t PARAMETERS = OUTPUT_BIAS + NETWORK_BUCKETS;
} // namespace network_layout

// The weights are clipped to what the export can hold: a feature weight
// times QA and an output weight times QB within int16.
inline constexpr float MAX_FEATURE_WEIGHT = 32767.0f / NETWORK_QA - 1.0f;
inline constexpr float MAX_OUTPUT_WEIGHT = 32767.0f / NETWORK_QB;

// The weight at `index` of the layout within its clip (the output biases,
// 32-bit in the file, have none).
inline float clipWeight(std::size_t index, float weight) {
    const float limit = index < network_layout::OUTPUT_WEIGHTS ? MAX_FEATURE_WEIGHT
                        : index < network_layout::OUTPUT_BIAS  ? MAX_OUTPUT_WEIGHT
                                                               : 1e30f;
    return weight < -limit ? -limit : weight > limit ? limit : weight;
}

// The inputs a position gives: both perspectives' active features and the
// output bucket.
struct NetworkInputs {
    int count = 0;
    int bucket = 0;
    std::uint16_t us[32];
    std::uint16_t them[32];
};

NetworkInputs inputsOf(const TrainingRecord& record);

struct FloatNetwork {
    std::vector<float> weights = std::vector<float>(network_layout::PARAMETERS, 0.0f);

    // Small random weights: hidden units that start inside the clamp's
    // slope, outputs near 0.
    void initialise(std::uint64_t seed);
    // The output before the scale: the value is this times NETWORK_SCALE.
    float output(const NetworkInputs& inputs) const;
    // Centipawns for the side to move.
    float evaluate(const TrainingRecord& record) const;
    float evaluate(const Board& board) const;
    // Every weight within its clip.
    void clip();
    // The net the integer file holds, in floats: every weight rounded to a
    // step of its scale. Its values are the engine's up to the engine's one
    // division, while the unrounded net's differ from them by the rounding
    // of the output weights (1/QB a step), a few centipawns on a trained net.
    FloatNetwork onFileGrid() const;

    const float* featureRow(int feature) const {
        return weights.data() + network_layout::FEATURE_WEIGHTS + std::size_t(feature) * NETWORK_HIDDEN;
    }
    const float* featureBias() const { return weights.data() + network_layout::FEATURE_BIAS; }
    // The bucket's output weights: the side to move's half, then the other's.
    const float* outputRow(int bucket) const {
        return weights.data() + network_layout::OUTPUT_WEIGHTS + std::size_t(bucket) * 2 * NETWORK_HIDDEN;
    }
    float outputBias(int bucket) const { return weights[network_layout::OUTPUT_BIAS + std::size_t(bucket)]; }
};

// The accumulator of one perspective, before the activation.
void accumulate(const FloatNetwork& network, const std::uint16_t* features, int count, float* hidden);

// The integer file the engine reads, NETWORK_FILE_BYTES long.
std::vector<unsigned char> quantiseNetwork(const FloatNetwork& network);
bool exportNetwork(const FloatNetwork& network, const std::string& path);
