/*
 * Evaluates positions with the network in floating point and converts its weights from and to the
 * engine's integer form. A record becomes two lists of active features, one for each side's view;
 * each list is summed into hidden values, and the output row chosen by the piece count weighs
 * both. All weights lie in one vector, in the order feature weights, feature biases, output
 * weights, output biases, and several loops here rely on that order. Reading a net divides by the
 * same scales that writing one multiplies by, so the two must change together.
 */
#include "float_network.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>

#include "whole_file.h"

namespace {

// Rounds to the nearest step and limits the result instead of letting it wrap. With a scale of 64,
// 0.3 gives 19.2 and so 19, while 1000 gives 64000 and so 32767.
std::int16_t toInt16(float value, int scale) {
    const long scaled = std::lround(static_cast<double>(value) * scale);
    return static_cast<std::int16_t>(std::clamp<long>(scaled, -32767, 32767));
}

} // namespace

NetworkInputs inputsOf(const NetworkShape& shape, const TrainingRecord& record) {
    Piece pieces[32];
    Square squares[32];
    NetworkInputs inputs;
    const int count = unpackPieces(record, pieces, squares);
    const Color side = record.sideToMove == BLACK ? BLACK : WHITE;
    // The kings are looked up in a pass of their own, because a view depends on its king's square
    // and must be known before the first feature is numbered. Piece codes run six to a colour: the
    // remainder by 6 is the kind, the quotient the colour.
    Square kings[COLOR_COUNT] = {0, 0};
    for (int i = 0; i < count; ++i)
        if (pieces[i] != EMPTY && pieces[i] % 6 == KING) kings[pieces[i] / 6] = squares[i];
    const FeatureView ours = featureView(shape, side, kings[side]);
    const FeatureView theirs = featureView(shape, side ^ 1, kings[side ^ 1]);
    for (int i = 0; i < count; ++i) {
        if (pieces[i] == EMPTY) continue;
        // Each piece enters both lists at the same position, numbered once from either side's
        // view, so one count serves both and is also the number of pieces that picks the output
        // bucket.
        inputs.us[inputs.count] = static_cast<std::uint16_t>(networkFeature(ours, side, pieces[i], squares[i]));
        inputs.them[inputs.count] = static_cast<std::uint16_t>(networkFeature(theirs, side ^ 1, pieces[i], squares[i]));
        ++inputs.count;
    }
    inputs.bucket = networkBucket(inputs.count, shape.outputBuckets);
    return inputs;
}

// The weights are sized from `layout`, so that member has to be initialised before them. They stay
// zero until they are set, for instance by `initialise`.
FloatNetwork::FloatNetwork(const NetworkShape& given)
    : shape(given), layout(given), weights(layout.parameters, 0.0f) {}

void FloatNetwork::initialise(std::uint64_t seed) {
    std::mt19937_64 random(seed);
    // About 30 active inputs: their sum starts with a spread of about 0.3
    // around a bias of 0.5, where the clamp's slope is.
    std::uniform_real_distribution<float> feature(-0.1f, 0.1f);
    std::uniform_real_distribution<float> output(-0.05f, 0.05f);
    // A uniform draw within 0.1 of 0 has a deviation of 0.1/√3, about 0.058; 30 of them add up to
    // 0.058 x √30, about 0.32, which is the spread named above.
    for (std::size_t i = layout.featureWeights; i < layout.featureBias; ++i) weights[i] = feature(random);
    for (std::size_t i = layout.featureBias; i < layout.outputWeights; ++i) weights[i] = 0.5f;
    for (std::size_t i = layout.outputWeights; i < layout.outputBias; ++i) weights[i] = output(random);
    for (std::size_t i = layout.outputBias; i < layout.parameters; ++i) weights[i] = 0.0f;
}

// Overwrites `hidden`, which needs room for shape.hidden values: the biases first, then the row of
// each active feature added on top.
void accumulate(const FloatNetwork& network, const std::uint16_t* features, int count, float* hidden) {
    const int width = network.shape.hidden;
    std::copy_n(network.featureBias(), width, hidden);
    for (int i = 0; i < count; ++i) {
        const float* row = network.featureRow(features[i]);
        for (int j = 0; j < width; ++j) hidden[j] += row[j];
    }
}

float FloatNetwork::output(const NetworkInputs& inputs) const {
    const int width = shape.hidden;
    float us[NETWORK_MAX_HIDDEN];
    float them[NETWORK_MAX_HIDDEN];
    accumulate(*this, inputs.us, inputs.count, us);
    accumulate(*this, inputs.them, inputs.count, them);
    const float* row = outputRow(inputs.bucket);
    float sum = 0;
    for (int j = 0; j < width; ++j) {
        // Clamped to 0 to 1 and then squared: 0.5 counts as 0.25, 1.3 as 1 and -0.2 as 0. The side
        // to move uses the first half of the output row and the opponent the second, so the halves
        // must not be swapped.
        const float a = std::clamp(us[j], 0.0f, 1.0f);
        const float b = std::clamp(them[j], 0.0f, 1.0f);
        sum += a * a * row[j] + b * b * row[width + j];
    }
    return sum + outputBias(inputs.bucket);
}

float FloatNetwork::evaluate(const TrainingRecord& record) const { return output(inputs(record)) * NETWORK_SCALE; }

// The values after the board merely fill the record; the evaluation needs its pieces and side to
// move.
float FloatNetwork::evaluate(const Board& board) const { return evaluate(packRecord(board, 0, RESULT_DRAW, 1)); }

void FloatNetwork::clip() {
    for (std::size_t i = 0; i < layout.parameters; ++i) weights[i] = std::clamp(weights[i], -clipOf(i), clipOf(i));
}

// A copy rounded to the steps of the integer file but still in floats, to show what rounding does
// to the scores. With a scale of 64, 0.3 becomes 19/64, or 0.296875.
FloatNetwork FloatNetwork::onFileGrid() const {
    FloatNetwork rounded = *this;
    for (std::size_t i = 0; i < layout.parameters; ++i) {
        const double scale = i < layout.outputWeights ? NETWORK_QA
                             : i < layout.outputBias  ? NETWORK_QB
                                                      : NETWORK_QA * NETWORK_QB;
        rounded.weights[i] = static_cast<float>(std::round(static_cast<double>(weights[i]) * scale) / scale);
    }
    return rounded;
}

bool startFromNetwork(FloatNetwork& network, const Network& source, std::string& error) {
    const NetworkShape& from = source.shape;
    const NetworkShape& to = network.shape;
    const bool bucketsFit = from.kingBuckets == 1 || (from.kingBuckets == to.kingBuckets && from.mirrored == to.mirrored &&
                                                      std::equal(from.kingBucketOf, from.kingBucketOf + 64, to.kingBucketOf));
    if (from.outputBuckets != to.outputBuckets || from.hidden > to.hidden || !bucketsFit) {
        error = "the net to start from has " + std::to_string(from.hidden) + " hidden units, " +
                std::to_string(from.kingBuckets) + " king buckets and " + std::to_string(from.outputBuckets) +
                " output buckets: it does not fit this run's " + std::to_string(to.hidden) + ", " +
                std::to_string(to.kingBuckets) + " and " + std::to_string(to.outputBuckets);
        return false;
    }
    // A narrower source fills only the first `width` hidden units; the feature weights and biases
    // of the others keep the values they had.
    const int width = from.hidden;
    for (int feature = 0; feature < to.inputs(); ++feature) {
        // A source with one king bucket is repeated for each bucket of the target: feature 2 x
        // NETWORK_INPUTS + 5 reads row 5.
        const std::int16_t* row = source.featureRow(from.kingBuckets == 1 ? feature % NETWORK_INPUTS : feature);
        float* target = network.weights.data() + network.layout.featureWeights + std::size_t(feature) * to.hidden;
        for (int j = 0; j < width; ++j) target[j] = static_cast<float>(row[j]) / NETWORK_QA;
    }
    for (int j = 0; j < width; ++j)
        network.weights[network.layout.featureBias + std::size_t(j)] = static_cast<float>(source.featureBias[j]) / NETWORK_QA;
    for (int bucket = 0; bucket < to.outputBuckets; ++bucket) {
        const std::int16_t* row = source.outputRow(bucket);
        float* target = network.weights.data() + network.layout.outputWeights + std::size_t(bucket) * 2 * to.hidden;
        // Added units start with output weights of 0, so they leave the source's score unchanged
        // until training gives them a say.
        std::fill_n(target, 2 * to.hidden, 0.0f);
        for (int j = 0; j < width; ++j) {
            target[j] = static_cast<float>(row[j]) / NETWORK_QB;
            // The opponent's half begins after the net's own width. Going from 256 to 512 units,
            // source weight 256 lands at 512.
            target[to.hidden + j] = static_cast<float>(row[width + j]) / NETWORK_QB;
        }
        network.weights[network.layout.outputBias + std::size_t(bucket)] =
            static_cast<float>(static_cast<double>(source.outputBias[std::size_t(bucket)]) / (NETWORK_QA * NETWORK_QB));
    }
    return true;
}

std::vector<unsigned char> quantiseNetwork(const FloatNetwork& network) {
    auto quantised = std::make_unique<Network>(network.shape);
    const auto& w = network.weights;
    const auto& layout = network.layout;
    for (std::size_t i = layout.featureWeights; i < layout.featureBias; ++i)
        quantised->featureWeights[i] = toInt16(w[i], NETWORK_QA);
    for (std::size_t i = layout.featureBias; i < layout.outputWeights; ++i)
        quantised->featureBias[i - layout.featureBias] = toInt16(w[i], NETWORK_QA);
    for (std::size_t i = layout.outputWeights; i < layout.outputBias; ++i)
        quantised->outputWeights[i - layout.outputWeights] = toInt16(w[i], NETWORK_QB);
    // The output bias carries the product of both scales and is stored in 32 bits, so it does not
    // go through toInt16.
    for (int bucket = 0; bucket < network.shape.outputBuckets; ++bucket)
        quantised->outputBias[std::size_t(bucket)] = static_cast<std::int32_t>(
            std::lround(static_cast<double>(network.outputBias(bucket)) * NETWORK_QA * NETWORK_QB));
    return networkBytes(*quantised);
}

bool exportNetwork(const FloatNetwork& network, const std::string& path) {
    return replaceFile(path, quantiseNetwork(network));
}
