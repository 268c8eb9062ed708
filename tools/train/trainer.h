#pragma once

// Training of the float network on records: the squared error of
// sigmoid(output) against a blend of the game's result and the search's
// score, sigmoid(score / NETWORK_SCALE), minimised with AdamW over shuffled
// batches. Each batch is split over the pool's threads; every thread adds
// its positions' gradients into a buffer of its own, touching only the rows
// of the features its positions have, and the threads then sum the buffers
// and step the weights, each over its own range of them.

#include <cstdint>
#include <string>
#include <vector>

#include "float_network.h"
#include "training_record.h"
#include "worker_pool.h"

enum class LrSchedule { STEP, COSINE };

struct TrainSettings {
    int epochs = 30;
    std::size_t batch = 16384;
    double learningRate = 0.001;
    // The result's share of the target; the score has the rest.
    double wdl = 0.3;
    double weightDecay = 0.01;
    // STEP: the rate times 0.1 for the last third of the epochs. COSINE:
    // from the rate down to a hundredth of it over the epochs.
    LrSchedule schedule = LrSchedule::STEP;
    std::uint64_t seed = 1;
    // The network trained.
    NetworkShape shape;
};

// What a record is trained towards, in [0, 1].
float trainingTarget(const TrainingRecord& record, double wdl);

class Trainer {
public:
    Trainer(const TrainSettings& settings, int threads);

    // The rate of epoch `epoch` (counted from 1).
    double learningRate(int epoch) const;
    // One epoch over the records in an order of its own, shuffled from
    // theirs; the mean loss of its batches.
    double trainEpoch(const std::vector<TrainingRecord>& records);
    // The mean loss over the records, the weights left alone.
    double loss(const std::vector<TrainingRecord>& records);

    // The shape, the weights, the optimizer's moments and the epochs done,
    // with the epoch's losses for the record; resuming from it trains on as
    // if the run had not stopped. A checkpoint of another shape is refused.
    bool saveCheckpoint(const std::string& path, double trainLoss, double validationLoss) const;
    bool loadCheckpoint(const std::string& path, std::string& error);

    FloatNetwork network;
    int epochsDone = 0;
    std::uint64_t steps = 0;

private:
    struct Slice {
        std::vector<float> gradient;
        std::vector<std::uint8_t> touched; // feature rows with a gradient
        double loss = 0;
    };
    // Gradients of records[first, first + count) into the slice; the loss sum.
    void backward(const TrainingRecord* records, std::size_t count, Slice& slice) const;
    // Sums the slices' gradients of the weights' blocks [firstBlock,
    // endBlock), clears them and steps those weights.
    void update(std::size_t firstBlock, std::size_t endBlock, std::size_t batch, double rate);

    TrainSettings settings;
    WorkerPool pool;
    std::vector<Slice> slices;
    std::vector<float> moment;
    std::vector<float> velocity;
    // The epoch's order of the records, and the batch's records in it.
    std::vector<std::uint32_t> order;
    std::vector<TrainingRecord> batchRecords;
};
