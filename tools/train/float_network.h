#pragma once

// The trainer's network: the learned evaluation of eval/nnue/format.h in
// floats, of any shape the format has, its weights unscaled and the
// activation's clamp at 1. Its output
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

// Where each part of the weights starts in the one array, for a shape.
struct NetworkLayout {
    explicit NetworkLayout(const NetworkShape& shape)
        : featureBias(std::size_t(shape.inputs()) * shape.hidden), outputWeights(featureBias + shape.hidden),
          outputBias(outputWeights + std::size_t(shape.outputBuckets) * 2 * shape.hidden),
          parameters(outputBias + shape.outputBuckets) {}
    std::size_t featureWeights = 0;
    std::size_t featureBias;
    std::size_t outputWeights;
    std::size_t outputBias;
    std::size_t parameters;
};

// The weights are clipped to what the export can hold: a feature weight
// times QA and an output weight times QB within int16.
inline constexpr float MAX_FEATURE_WEIGHT = 32767.0f / NETWORK_QA - 1.0f;
inline constexpr float MAX_OUTPUT_WEIGHT = 32767.0f / NETWORK_QB;

// The inputs a position gives: both perspectives' active features and the
// output bucket.
struct NetworkInputs {
    int count = 0;
    int bucket = 0;
    std::uint16_t us[32];
    std::uint16_t them[32];
};

NetworkInputs inputsOf(const NetworkShape& shape, const TrainingRecord& record);

struct FloatNetwork {
    explicit FloatNetwork(const NetworkShape& shape = NetworkShape{});

    NetworkShape shape;
    NetworkLayout layout;
    std::vector<float> weights;

    // The clip of the weight at `index` of the layout (the output biases,
    // 32-bit in the file, have none).
    float clipOf(std::size_t index) const {
        return index < layout.outputWeights ? MAX_FEATURE_WEIGHT : index < layout.outputBias ? MAX_OUTPUT_WEIGHT : 1e30f;
    }
    // Small random weights: hidden units that start inside the clamp's
    // slope, outputs near 0.
    void initialise(std::uint64_t seed);
    // The output before the scale: the value is this times NETWORK_SCALE.
    float output(const NetworkInputs& inputs) const;
    NetworkInputs inputs(const TrainingRecord& record) const { return inputsOf(shape, record); }
    // Centipawns for the side to move.
    float evaluate(const TrainingRecord& record) const;
    float evaluate(const Board& board) const;
    // Every weight within its clip.
    void clip();
    // The net the integer file holds, in floats: every weight rounded to a
    // step of its scale. Its values are the engine's up to the engine's one
    // division, while the unrounded net's differ from them by the rounding
    // of the weights, a few centipawns on a trained net.
    FloatNetwork onFileGrid() const;

    const float* featureRow(int feature) const {
        return weights.data() + layout.featureWeights + std::size_t(feature) * shape.hidden;
    }
    const float* featureBias() const { return weights.data() + layout.featureBias; }
    // The bucket's output weights: the side to move's half, then the other's.
    const float* outputRow(int bucket) const {
        return weights.data() + layout.outputWeights + std::size_t(bucket) * 2 * shape.hidden;
    }
    float outputBias(int bucket) const { return weights[layout.outputBias + std::size_t(bucket)]; }
};

// The accumulator of one perspective, before the activation.
void accumulate(const FloatNetwork& network, const std::uint16_t* features, int count, float* hidden);

// Starts `network` from an engine net of the same output buckets and at
// most its hidden width, so that a new run goes on from what an earlier net
// learned (its data may be gone): each of its king buckets takes the rows of
// the engine net's bucket (of its only one, when it has one; the mirrored
// half then starts as the unmirrored net's view of the mirrored board), and
// hidden units beyond the engine net's keep their random start with output
// weights of 0, so that the values start as the engine net's. False, the
// network left, when the shapes do not fit; `error` says why.
bool startFromNetwork(FloatNetwork& network, const Network& source, std::string& error);

// The integer file the engine reads, networkFileBytes(shape) long.
std::vector<unsigned char> quantiseNetwork(const FloatNetwork& network);
bool exportNetwork(const FloatNetwork& network, const std::string& path);
