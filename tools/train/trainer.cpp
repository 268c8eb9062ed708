/*
 * Fits the float network by gradient descent, with the work of each batch spread over a thread
 * pool. trainEpoch runs the pool twice a batch: backward reads the shared weights and writes only
 * its own slice, then update reads the slices and writes only its own range of blocks. The first
 * run has to return before the second starts, and this split is what makes locks unnecessary.
 * Gradient buffers are zero between batches, because update clears what it sums. Checkpoints carry
 * the weights, both moments and the counters, but not the rate, schedule, seed or batch size, so a
 * resumed run needs the same settings again.
 */
#include "trainer.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <numeric>
#include <random>

#include "whole_file.h"

namespace {

constexpr float ADAM_BETA1 = 0.9f;
constexpr float ADAM_BETA2 = 0.999f;
constexpr float ADAM_EPSILON = 1e-8f;

constexpr char CHECKPOINT_MAGIC[4] = {'Q', 'V', 'T', 'C'};
constexpr std::uint32_t CHECKPOINT_VERSION = 2;

// Written and read as raw bytes, so the order and width of the fields are the file format: a
// change to them needs a new CHECKPOINT_VERSION, or older files would be misread.
struct CheckpointHeader {
    char magic[4];
    std::uint32_t version;
    std::uint64_t parameters;
    std::int64_t epochsDone;
    std::uint64_t steps;
    double trainLoss;
    double validationLoss;
    std::int32_t hidden;
    std::int32_t kingBuckets;
    std::int32_t mirrored;
    std::int32_t outputBuckets;
    std::uint8_t kingBucketOf[64];
};

float sigmoid(float x) { return 1.0f / (1.0f + std::exp(-x)); }

// The SplitMix64 step: neighbouring inputs, such as epochs 1 and 2, come out as unrelated seeds.
std::uint64_t mix(std::uint64_t x) {
    x += 0x9E3779B97F4A7C15ull;
    x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ull;
    x = (x ^ (x >> 27)) * 0x94D049BB133111EBull;
    return x ^ (x >> 31);
}

// The share of `total` that slice `index` of `parts` takes.
std::size_t sliceStart(std::size_t total, int parts, int index) {
    // Multiplying before dividing spreads the remainder, and index == parts gives `total`, so
    // slices meet without gap or overlap: 10 in 4 parts starts at 0, 2, 5, 7 and ends at 10. With
    // fewer items than parts some slices are empty.
    return total * static_cast<std::size_t>(index) / static_cast<std::size_t>(parts);
}

} // namespace

// Result and score must both be from the side to move's view, as the output they are compared with
// is. A won record with score 0 and wdl 0.3 gives 0.3 * 1 + 0.7 * 0.5 = 0.65; a result that is
// neither win nor loss counts as a half.
float trainingTarget(const TrainingRecord& record, double wdl) {
    const double result = record.result == RESULT_WIN ? 1.0 : record.result == RESULT_LOSS ? 0.0 : 0.5;
    const double score = 1.0 / (1.0 + std::exp(-static_cast<double>(record.score) / NETWORK_SCALE));
    return static_cast<float>(wdl * result + (1.0 - wdl) * score);
}

// The moments are sized from network.layout, which works because `network` is declared before them
// in the class. Each slice has a gradient for the whole network, so memory grows with the thread
// count. The zero fill here is the start of the rule that backward finds its buffer clear.
Trainer::Trainer(const TrainSettings& given, int threads)
    : network(given.shape), settings(given), pool(std::max(threads, 1)), moment(network.layout.parameters, 0.0f),
      velocity(network.layout.parameters, 0.0f) {
    network.initialise(settings.seed);
    slices.resize(static_cast<std::size_t>(pool.size()));
    for (Slice& slice : slices) {
        slice.gradient.assign(network.layout.parameters, 0.0f);
        slice.touched.assign(std::size_t(network.shape.inputs()), 0);
    }
}

double Trainer::learningRate(int epoch) const {
    const double base = settings.learningRate;
    if (settings.schedule == LrSchedule::COSINE) {
        // Progress runs from 0 at epoch 1 to 1 at the last epoch; a run of one epoch stays at 0
        // instead of dividing by 0.
        const double progress = settings.epochs > 1 ? double(epoch - 1) / double(settings.epochs - 1) : 0.0;
        return base * (0.01 + 0.99 * 0.5 * (1.0 + std::cos(progress * 3.14159265358979323846)));
    }
    // In whole numbers, with no rounding at the border: of 30 epochs, epoch 21 is the first at a
    // tenth, as 20 * 3 >= 60.
    return (epoch - 1) * 3 >= settings.epochs * 2 ? base * 0.1 : base;
}

// Adds sums, not means: update divides by the batch size, since one slice does not know the
// others' counts. The stack arrays need the hidden width to be at most NETWORK_MAX_HIDDEN.
void Trainer::backward(const TrainingRecord* records, std::size_t count, Slice& slice) const {
    float* gradient = slice.gradient.data();
    const int width = network.shape.hidden;
    const NetworkLayout& layout = network.layout;
    float us[NETWORK_MAX_HIDDEN], them[NETWORK_MAX_HIDDEN];
    float gradUs[NETWORK_MAX_HIDDEN], gradThem[NETWORK_MAX_HIDDEN];
    for (std::size_t n = 0; n < count; ++n) {
        const TrainingRecord& record = records[n];
        const NetworkInputs inputs = network.inputs(record);
        accumulate(network, inputs.us, inputs.count, us);
        accumulate(network, inputs.them, inputs.count, them);
        const float* row = network.outputRow(inputs.bucket);
        float out = network.outputBias(inputs.bucket);
        for (int j = 0; j < width; ++j) {
            const float a = std::clamp(us[j], 0.0f, 1.0f);
            const float b = std::clamp(them[j], 0.0f, 1.0f);
            out += a * a * row[j] + b * b * row[width + j];
        }
        const float predicted = sigmoid(out);
        const float error = predicted - trainingTarget(record, settings.wdl);
        slice.loss += static_cast<double>(error) * error;
        // The chain rule through the square and the sigmoid gives the loss's slope by `out`:
        // predicted 0.75 against a target of 0.5 gives 2 * 0.25 * 0.75 * 0.25 = 0.09375.
        const float g = 2.0f * error * predicted * (1.0f - predicted);

        float* outputGradient = gradient + layout.outputWeights + std::size_t(inputs.bucket) * 2 * width;
        gradient[layout.outputBias + std::size_t(inputs.bucket)] += g;
        for (int j = 0; j < width; ++j) {
            const float a = std::clamp(us[j], 0.0f, 1.0f);
            const float b = std::clamp(them[j], 0.0f, 1.0f);
            outputGradient[j] += g * a * a;
            outputGradient[width + j] += g * b * b;
            // The activation's slope, 2a inside the clamp and 0 outside it.
            gradUs[j] = us[j] > 0.0f && us[j] < 1.0f ? g * row[j] * 2.0f * us[j] : 0.0f;
            gradThem[j] = them[j] > 0.0f && them[j] < 1.0f ? g * row[width + j] * 2.0f * them[j] : 0.0f;
        }
        // Both perspectives share the one feature bias, so it takes the gradient of both.
        float* biasGradient = gradient + layout.featureBias;
        for (int j = 0; j < width; ++j) biasGradient[j] += gradUs[j] + gradThem[j];
        for (int i = 0; i < inputs.count; ++i) {
            // The flag has to go with each write to a row: update skips unflagged rows, and a
            // gradient left in one would leak into a later batch.
            slice.touched[inputs.us[i]] = 1;
            slice.touched[inputs.them[i]] = 1;
            // Feature rows start at offset 0 of the layout, so the feature's number times the
            // width is enough. An active feature enters the accumulator with a factor of 1, so its
            // row gets the hidden gradient unchanged.
            float* rowUs = gradient + std::size_t(inputs.us[i]) * width;
            float* rowThem = gradient + std::size_t(inputs.them[i]) * width;
            for (int j = 0; j < width; ++j) rowUs[j] += gradUs[j];
            for (int j = 0; j < width; ++j) rowThem[j] += gradThem[j];
        }
    }
}

// `steps` must already count this batch: at 0 both corrections would be 0 and divide the moments.
// Concurrent calls need block ranges that do not overlap, as each writes the weights, the moments
// and the slices' gradients of its blocks.
void Trainer::update(std::size_t firstBlock, std::size_t endBlock, std::size_t batch, double rate) {
    const float scale = 1.0f / static_cast<float>(batch);
    const auto t = static_cast<double>(steps);
    // The moments start at 0 and are too small at first: after step 1, m is 0.1 * g, and dividing
    // by 1 - 0.9 gives g back.
    const auto correction1 = static_cast<float>(1.0 - std::pow(ADAM_BETA1, t));
    const auto correction2 = static_cast<float>(1.0 - std::pow(ADAM_BETA2, t));
    const auto lr = static_cast<float>(rate);
    const auto decay = static_cast<float>(rate * settings.weightDecay);
    // The update walks the weights in blocks of a feature row: the rows a
    // thread's positions touched are the blocks with a gradient from it.
    // Every block lies within one part of the layout.
    const auto rowSize = std::size_t(network.shape.hidden);
    const auto featureRows = std::size_t(network.shape.inputs());
    const std::size_t parameters = network.layout.parameters;
    float gradient[NETWORK_MAX_HIDDEN];
    for (std::size_t block = firstBlock; block < endBlock; ++block) {
        const std::size_t begin = block * rowSize;
        // The output biases at the end may fill only part of a block: with a width of 256 and 8
        // buckets the last block has 8 weights.
        const std::size_t size = std::min(rowSize, parameters - begin);
        std::fill_n(gradient, size, 0.0f);
        for (Slice& slice : slices) {
            // An unflagged row holds only zeros in that slice. The blocks past the feature rows
            // have no flag and are summed from every slice. A row no slice touched is still
            // stepped, with a gradient of 0: its moments fade and its decay applies.
            if (block < featureRows && !slice.touched[block]) continue;
            float* part = slice.gradient.data() + begin;
            for (std::size_t k = 0; k < size; ++k) gradient[k] += part[k];
            std::fill_n(part, size, 0.0f);
        }
        // A block lies within one part of the layout, so one clip holds for it.
        const float limit = network.clipOf(begin);
        float* w = network.weights.data() + begin;
        float* m = moment.data() + begin;
        float* v = velocity.data() + begin;
        for (std::size_t k = 0; k < size; ++k) {
            const float g = gradient[k] * scale;
            m[k] = ADAM_BETA1 * m[k] + (1 - ADAM_BETA1) * g;
            v[k] = ADAM_BETA2 * v[k] + (1 - ADAM_BETA2) * g * g;
            const float step = (m[k] / correction1) / (std::sqrt(v[k] / correction2) + ADAM_EPSILON);
            // The decay acts on the weight itself and stays out of the moments, which is what sets
            // AdamW apart from Adam with an L2 term. Clipping at each step keeps the weights
            // exportable throughout the training.
            w[k] = std::clamp(w[k] - lr * step - decay * w[k], -limit, limit);
        }
    }
}

double Trainer::trainEpoch(const std::vector<TrainingRecord>& records) {
    const int epoch = epochsDone + 1;
    // The epoch's order is a shuffle of the records as given, made from the
    // seed and the epoch's number alone: a run resumed from a checkpoint
    // goes on as the run would have.
    order.resize(records.size());
    std::iota(order.begin(), order.end(), std::uint32_t{0});
    std::mt19937_64 random(mix(settings.seed ^ mix(static_cast<std::uint64_t>(epoch))));
    std::shuffle(order.begin(), order.end(), random);
    batchRecords.resize(std::min(settings.batch, records.size()));
    const double rate = learningRate(epoch);
    const int parts = pool.size();
    // Rounded up, so that a short last block is counted and its weights are stepped.
    const std::size_t blocks = (network.layout.parameters + std::size_t(network.shape.hidden) - 1) /
                               std::size_t(network.shape.hidden);
    double lossSum = 0;
    std::size_t seen = 0;
    for (std::size_t first = 0; first < records.size(); first += settings.batch) {
        // The last batch may be smaller, and update gets this count so that its mean is right:
        // 40000 records in batches of 16384 end with one of 7232.
        const std::size_t count = std::min(settings.batch, records.size() - first);
        ++steps;
        // Each thread gathers its own part of the batch, so backward walks contiguous records. The
        // slice bounds depend on the thread count and so does the order of the float sums: runs
        // repeat bit for bit only with the same number of threads.
        pool.run([&](int index) {
            const std::size_t begin = sliceStart(count, parts, index);
            const std::size_t end = sliceStart(count, parts, index + 1);
            for (std::size_t k = begin; k < end; ++k) batchRecords[k] = records[order[first + k]];
            backward(batchRecords.data() + begin, end - begin, slices[std::size_t(index)]);
        });
        pool.run([&](int index) {
            update(sliceStart(blocks, parts, index), sliceStart(blocks, parts, index + 1), count, rate);
        });
        // Only after the second run: until then update still reads the flags.
        for (Slice& slice : slices) {
            std::fill(slice.touched.begin(), slice.touched.end(), std::uint8_t{0});
            lossSum += slice.loss;
            slice.loss = 0;
        }
        seen += count;
    }
    ++epochsDone;
    // Each batch's loss is taken before its own step, so this is a mean over weights that change
    // during the epoch, not the loss of the final ones.
    return seen ? lossSum / static_cast<double>(seen) : 0.0;
}

double Trainer::loss(const std::vector<TrainingRecord>& records) {
    const int parts = pool.size();
    std::vector<double> sums(static_cast<std::size_t>(parts), 0.0);
    pool.run([&](int index) {
        double sum = 0;
        for (std::size_t n = sliceStart(records.size(), parts, index); n < sliceStart(records.size(), parts, index + 1);
             ++n) {
            const float error = sigmoid(network.output(network.inputs(records[n]))) - trainingTarget(records[n], settings.wdl);
            sum += static_cast<double>(error) * error;
        }
        // One store per thread, after a local sum: the threads share no running total, and the
        // slots are added up once all are done.
        sums[std::size_t(index)] = sum;
    });
    double total = 0;
    for (double sum : sums) total += sum;
    return records.empty() ? 0.0 : total / static_cast<double>(records.size());
}

bool Trainer::saveCheckpoint(const std::string& path, double trainLoss, double validationLoss) const {
    const std::size_t parameters = network.layout.parameters;
    CheckpointHeader header{};
    std::memcpy(header.magic, CHECKPOINT_MAGIC, sizeof header.magic);
    header.version = CHECKPOINT_VERSION;
    header.parameters = parameters;
    header.epochsDone = epochsDone;
    header.steps = steps;
    header.trainLoss = trainLoss;
    header.validationLoss = validationLoss;
    header.hidden = network.shape.hidden;
    header.kingBuckets = network.shape.kingBuckets;
    header.mirrored = network.shape.mirrored ? 1 : 0;
    header.outputBuckets = network.shape.outputBuckets;
    std::memcpy(header.kingBucketOf, network.shape.kingBucketOf, sizeof header.kingBucketOf);
    std::vector<unsigned char> bytes(sizeof header + 3 * parameters * sizeof(float));
    std::memcpy(bytes.data(), &header, sizeof header);
    std::size_t at = sizeof header;
    // loadCheckpoint reads the three arrays back in this same order; nothing in the file marks
    // which is which.
    for (const std::vector<float>* part : {&network.weights, &moment, &velocity}) {
        std::memcpy(bytes.data() + at, part->data(), part->size() * sizeof(float));
        at += part->size() * sizeof(float);
    }
    return replaceFile(path, bytes);
}

// Reads into locals and moves them into the trainer only after the last check, so a failed load
// leaves the network, moments and counters as they were. The two losses in the header are not
// restored.
bool Trainer::loadCheckpoint(const std::string& path, std::string& error) {
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (!file) {
        error = path + ": cannot open";
        return false;
    }
    const std::size_t parameters = network.layout.parameters;
    CheckpointHeader header{};
    bool ok = std::fread(&header, sizeof header, 1, file) == 1 &&
              std::memcmp(header.magic, CHECKPOINT_MAGIC, sizeof header.magic) == 0 &&
              header.version == CHECKPOINT_VERSION;
    NetworkShape shape;
    shape.hidden = header.hidden;
    shape.kingBuckets = header.kingBuckets;
    shape.mirrored = header.mirrored != 0;
    shape.outputBuckets = header.outputBuckets;
    std::memcpy(shape.kingBucketOf, header.kingBucketOf, sizeof shape.kingBucketOf);
    // Only tested once the magic and version match; otherwise the header's fields mean nothing and
    // the message about the shape would mislead.
    if (ok && (!(shape == network.shape) || header.parameters != parameters)) {
        std::fclose(file);
        error = path + ": a checkpoint of another shape (hidden " + std::to_string(shape.hidden) + ", " +
                std::to_string(shape.kingBuckets) + " king buckets, " + std::to_string(shape.outputBuckets) +
                " output buckets)";
        return false;
    }
    std::vector<float> weights(parameters), m(parameters), v(parameters);
    for (std::vector<float>* part : {&weights, &m, &v})
        ok = ok && std::fread(part->data(), sizeof(float), part->size(), file) == part->size();
    // The file must end right after the third array; extra bytes mean it is not what
    // saveCheckpoint wrote.
    ok = ok && std::fgetc(file) == EOF;
    std::fclose(file);
    if (!ok) {
        error = path + ": not a checkpoint of this network";
        return false;
    }
    network.weights = std::move(weights);
    moment = std::move(m);
    velocity = std::move(v);
    epochsDone = static_cast<int>(header.epochsDone);
    steps = header.steps;
    return true;
}
