#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include <unistd.h>

#include "board/board.h"
#include "eval/nnue/accumulator.h"
#include "eval/nnue/network.h"
#include "eval/nnue/format.h"
#include "eval/nnue/kernels.h"
#include "moves/legal_moves.h"
#include "train/float_network.h"
#include "train/record_set.h"
#include "train/trainer.h"
#include "training_record.h"

namespace fs = std::filesystem;

namespace {

// Positions of random games, scored by material for the side to move, the
// result going the material's way: a set a net can learn in a few epochs. A
// game's records lie in the order played, as the generator writes them;
// `games`, if given, gets each record's game.
std::vector<TrainingRecord> materialSet(std::size_t count, std::uint64_t seed, std::vector<int>* games = nullptr) {
    static const int values[] = {100, 300, 300, 500, 900, 0};
    std::mt19937_64 random(seed);
    std::vector<TrainingRecord> records;
    for (int game = 0; records.size() < count; ++game) {
        Board board;
        board.setStartPosition();
        const int plies = 10 + static_cast<int>(random() % 70);
        for (int ply = 0; ply < plies; ++ply) {
            MoveIterator legal;
            generateLegalMoves(board, legal);
            if (legal.size == 0) break;
            MoveBackup backup;
            board.doMove(legal.moves[random() % legal.size], backup);
            int material = 0;
            for (Square s = 0; s < SQUARE_COUNT; ++s) {
                const Piece piece = board.squares[s];
                if (piece == EMPTY) continue;
                material += (colorOf[piece] == board.sideToMove ? 1 : -1) * values[piece % 6];
            }
            const RecordResult result = material > 150 ? RESULT_WIN : material < -150 ? RESULT_LOSS : RESULT_DRAW;
            if (ply % 3 != 0) continue;
            records.push_back(packRecord(board, static_cast<std::int16_t>(material), result, (ply + 1) / 2 + 1));
            if (games) games->push_back(game);
        }
    }
    records.resize(count);
    if (games) games->resize(count);
    return records;
}

TrainSettings smallSettings() {
    // The loss and value margins in the tests below hold for these numbers. A smaller epoch count
    // or another rate can make them fail without any fault in the trainer.
    TrainSettings settings;
    settings.epochs = 12;
    settings.batch = 512;
    settings.learningRate = 0.005;
    settings.seed = 5;
    return settings;
}

// The engine's own evaluation of a record's position with the exported file.
double engineEvaluation(const std::vector<unsigned char>& file, const TrainingRecord& record) {
    std::string fault;
    const auto network = readNetwork(file.data(), file.size(), fault);
    EXPECT_TRUE(network) << fault;
    if (!network) return 0;
    Board board;
    board.loadFromFen(recordToFen(record));
    Accumulator accumulator;
    refreshAccumulator(*network, fastestKernels(), board.pieceBitboards, accumulator);
    return networkValue(*network, fastestKernels(), accumulator, board);
}

// The engine's values of the export of a net on the file's grid are the
// float net's up to the engine's divisions; the largest of them, which shows
// that the net values positions differently at all.
double expectTheEngineAgreesOnTheGrid(const FloatNetwork& onGrid, const std::vector<TrainingRecord>& records) {
    const std::vector<unsigned char> file = quantiseNetwork(onGrid);
    double largest = 0;
    for (const TrainingRecord& record : records) {
        const double exact = onGrid.evaluate(record);
        largest = std::max(largest, std::abs(exact));
        EXPECT_NEAR(engineEvaluation(file, record), exact, 1.0) << recordToFen(record);
    }
    return largest;
}

// One trained net for the tests that need a net with something learned.
class TrainedNetworkTest : public testing::Test {
protected:
    // Called once before the first test of the suite, so the cost of training is paid once. A new
    // fixture object is made for each test, which is why the shared data is static.
    static void SetUpTestSuite() {
        records = new std::vector<TrainingRecord>(materialSet(8000, 1));
        trainer = new Trainer(smallSettings(), 2);
        // Measured before the first epoch, since it stands for the untrained net in the loss test.
        initialLoss = trainer->loss(*records);
        for (int epoch = 0; epoch < smallSettings().epochs; ++epoch) trainer->trainEpoch(*records);
    }
    static void TearDownTestSuite() {
        delete trainer;
        delete records;
    }
    void SetUp() override {
        // The name holds the process id but no test name: tests of one process use the directory
        // in turn, each making and removing it.
        dir = fs::temp_directory_path() / ("quorvel-train-" + std::to_string(::getpid()));
        fs::create_directories(dir);
    }
    void TearDown() override { fs::remove_all(dir); }

    static std::vector<TrainingRecord>* records;
    static Trainer* trainer;
    static double initialLoss;
    fs::path dir;
};

std::vector<TrainingRecord>* TrainedNetworkTest::records = nullptr;
Trainer* TrainedNetworkTest::trainer = nullptr;
double TrainedNetworkTest::initialLoss = 0;

TEST_F(TrainedNetworkTest, TrainingLowersTheLossAndLearnsTheMaterial) {
    const double finalLoss = trainer->loss(*records);
    EXPECT_LT(finalLoss, initialLoss * 0.5) << "from " << initialLoss;
    // Unseen positions: a side a rook or more ahead is valued above one a rook behind.
    double ahead = 0, behind = 0;
    int aheadCount = 0, behindCount = 0;
    // Seed 99 gives other games than the training seed 1. Scores between -400 and 400 are passed
    // over, so the two averages are clearly apart.
    for (const TrainingRecord& record : materialSet(400, 99)) {
        // The comma keeps the sum and the count under the same condition. The bound of 400 also
        // lets in a rook won for a pawn, 500 - 100.
        if (record.score >= 400) ahead += trainer->network.evaluate(record), ++aheadCount;
        if (record.score <= -400) behind += trainer->network.evaluate(record), ++behindCount;
    }
    // Both counts are divisors below.
    ASSERT_GT(aheadCount, 0);
    ASSERT_GT(behindCount, 0);
    EXPECT_GT(ahead / aheadCount, behind / behindCount + 300);
}

TEST_F(TrainedNetworkTest, TheExportHasTheFormatsSizeHeaderAndChecksum) {
    const fs::path path = dir / "net.qvnn";
    ASSERT_TRUE(exportNetwork(trainer->network, path.string()));
    const NetworkShape shape = trainer->network.shape;
    ASSERT_EQ(fs::file_size(path), networkFileBytes(shape));
    std::vector<unsigned char> file(networkFileBytes(shape));
    std::FILE* in = std::fopen(path.string().c_str(), "rb");
    ASSERT_NE(in, nullptr);
    ASSERT_EQ(std::fread(file.data(), 1, file.size(), in), file.size());
    std::fclose(in);

    EXPECT_EQ(std::memcmp(file.data(), NETWORK_MAGIC, 4), 0);
    std::uint32_t fields[4];
    std::memcpy(fields, file.data() + 4, sizeof fields);
    EXPECT_EQ(fields[0], NETWORK_VERSION);
    EXPECT_EQ(fields[1], std::uint32_t(shape.hidden));
    EXPECT_EQ(fields[2], std::uint32_t(shape.kingBuckets));
    std::uint64_t checksum;
    std::memcpy(&checksum, file.data() + file.size() - 8, 8);
    EXPECT_EQ(checksum, networkChecksum(file.data(), file.size() - 8));
}

TEST_F(TrainedNetworkTest, TheEngineEvaluatesTheExportAsTheTrainerDoes) {
    // Weights on the integers' grid export without rounding: the engine's
    // arithmetic then gives the float value up to its divisions. The net as
    // trained differs from it by the rounding of its weights alone.
    const FloatNetwork& trained = trainer->network;
    const std::vector<TrainingRecord> positions = materialSet(50, 7);
    EXPECT_GT(expectTheEngineAgreesOnTheGrid(trained.onFileGrid(), positions), 50.0)
        << "a net that values everything alike shows no fault of the layout";
    const std::vector<unsigned char> trainedFile = quantiseNetwork(trained);
    for (const TrainingRecord& record : positions) {
        // The rounding's share grows with the value.
        const double value = trained.evaluate(record);
        EXPECT_NEAR(engineEvaluation(trainedFile, record), value, 4.0 + std::abs(value) * 0.04) << recordToFen(record);
    }
}

// The other shapes the trainer makes: the engine reads each export with its
// shape and values every position as the float net on the file's grid does
// (the king buckets and the mirroring computed alike on both sides); a
// checkpoint of one shape does not resume a run of another.
TEST(TrainedShapesTest, EveryShapeExportsToTheEnginesValuesAndKeepsItsCheckpoints) {
    struct Case {
        int hidden, kingBuckets, outputBuckets;
    };
    const std::vector<TrainingRecord> records = materialSet(2000, 21);
    const fs::path path = fs::temp_directory_path() / ("quorvel-shapes-" + std::to_string(::getpid()) + ".bin");
    for (const Case c : {Case{512, 8, 8}, Case{1024, 2, 1}, Case{256, 32, 16}}) {
        SCOPED_TRACE(std::to_string(c.hidden) + " wide, " + std::to_string(c.kingBuckets) + " king buckets");
        TrainSettings settings = smallSettings();
        settings.shape.hidden = c.hidden;
        settings.shape.outputBuckets = c.outputBuckets;
        ASSERT_TRUE(standardKingBuckets(c.kingBuckets, settings.shape));
        Trainer trainer(settings, 2);
        for (int epoch = 0; epoch < 3; ++epoch) trainer.trainEpoch(records);
        EXPECT_GT(expectTheEngineAgreesOnTheGrid(trainer.network.onFileGrid(), materialSet(30, 22)), 50.0);

        ASSERT_TRUE(trainer.saveCheckpoint(path.string(), 0, 0));
        Trainer same(settings, 1);
        std::string error;
        EXPECT_TRUE(same.loadCheckpoint(path.string(), error)) << error;
        Trainer other(smallSettings(), 1);
        EXPECT_FALSE(other.loadCheckpoint(path.string(), error));
        EXPECT_NE(error.find("another shape"), std::string::npos) << error;
    }
    fs::remove(path);
}

// Output weights of a unit and more (the file once clipped them at 127 / QB)
// reach the engine whole: its SIMD output takes any weight of the file.
TEST_F(TrainedNetworkTest, LargeOutputWeightsEvaluateInTheEngineAsInTheTrainer) {
    FloatNetwork large = trainer->network;
    float largest = 0;
    for (std::size_t i = large.layout.outputWeights; i < large.layout.outputBias; ++i) {
        large.weights[i] *= 8.0f;
        largest = std::max(largest, std::abs(large.weights[i]));
    }
    large.clip();
    ASSERT_GT(largest, 1.0f);
    expectTheEngineAgreesOnTheGrid(large.onFileGrid(), materialSet(50, 8));
}

TEST_F(TrainedNetworkTest, ACheckpointReloadsToTheSameNetAndTrainsOnAlike) {
    const fs::path path = dir / "checkpoint.bin";
    ASSERT_TRUE(trainer->saveCheckpoint(path.string(), 0.1, 0.2));
    Trainer reloaded(smallSettings(), 3);
    std::string error;
    ASSERT_TRUE(reloaded.loadCheckpoint(path.string(), error)) << error;
    EXPECT_EQ(reloaded.epochsDone, trainer->epochsDone);
    EXPECT_EQ(reloaded.steps, trainer->steps);
    // No training has happened since the save, so the values must be equal and not just close.
    for (const TrainingRecord& record : materialSet(20, 3))
        EXPECT_EQ(reloaded.network.evaluate(record), trainer->network.evaluate(record));

    // The optimizer's state came back too: one more epoch moves both alike.
    Trainer original(smallSettings(), 2);
    // A second trainer is loaded from the file, so the extra epoch does not advance the net shared
    // by the suite.
    ASSERT_TRUE(original.loadCheckpoint(path.string(), error));
    // Each trainer gets its own copy in the same order; whatever an epoch does to its set reaches
    // neither the other trainer nor the shared records.
    std::vector<TrainingRecord> a = *records, b = *records;
    original.trainEpoch(a);
    reloaded.trainEpoch(b);
    for (const TrainingRecord& record : materialSet(20, 4))
        EXPECT_NEAR(reloaded.network.evaluate(record), original.network.evaluate(record), 0.01);

    // Not a checkpoint: refused, the trainer left as it was.
    const fs::path net = dir / "net.qvnn";
    // A readable file of another format, so the refusal has to come from its content.
    ASSERT_TRUE(exportNetwork(trainer->network, net.string()));
    EXPECT_FALSE(reloaded.loadCheckpoint(net.string(), error));
    // The fixture trained 12 epochs and this trainer one more. It must still stand at 13 after the
    // refused load.
    EXPECT_EQ(reloaded.epochsDone, trainer->epochsDone + 1);
}

// A run that starts from an exported net values positions as that net does:
// at its own shape exactly, and wider or with king buckets (each bucket
// taking the one bucket's rows, the new units silent) wherever no king
// stands on files a-d, where the mirrored buckets see the board otherwise.
TEST_F(TrainedNetworkTest, ARunStartedFromANetValuesPositionsAsThatNet) {
    const std::vector<unsigned char> file = quantiseNetwork(trainer->network);
    std::string error;
    const auto source = readNetwork(file.data(), file.size(), error);
    ASSERT_TRUE(source) << error;
    const FloatNetwork onGrid = trainer->network.onFileGrid();

    std::vector<TrainingRecord> kingsOnTheRight;
    for (const TrainingRecord& record : materialSet(400, 31)) {
        Piece pieces[32];
        Square squares[32];
        const int count = unpackPieces(record, pieces, squares);
        bool right = true;
        for (int i = 0; i < count; ++i)
            if (pieces[i] != EMPTY && pieces[i] % 6 == KING && (squares[i] & 7) < 4) right = false;
        if (right) kingsOnTheRight.push_back(record);
    }
    ASSERT_GT(kingsOnTheRight.size(), 20u);

    struct Case {
        int hidden, kingBuckets;
    };
    for (const Case c : {Case{256, 1}, Case{512, 1}, Case{512, 4}, Case{256, 32}}) {
        SCOPED_TRACE(std::to_string(c.hidden) + " wide, " + std::to_string(c.kingBuckets) + " king buckets");
        TrainSettings settings = smallSettings();
        settings.shape.hidden = c.hidden;
        ASSERT_TRUE(standardKingBuckets(c.kingBuckets, settings.shape));
        Trainer started(settings, 1);
        ASSERT_TRUE(startFromNetwork(started.network, *source, error)) << error;
        for (const TrainingRecord& record : kingsOnTheRight)
            EXPECT_NEAR(started.network.evaluate(record), onGrid.evaluate(record), 0.01) << recordToFen(record);
        if (c.kingBuckets == 1) {
            for (const TrainingRecord& record : materialSet(30, 32))
                EXPECT_NEAR(started.network.evaluate(record), onGrid.evaluate(record), 0.01) << recordToFen(record);
        }
    }

    // Shapes it cannot start: fewer hidden units, other output buckets,
    // another king bucket layout. The network is left as it was.
    TrainSettings wide = smallSettings();
    wide.shape.hidden = 512;
    ASSERT_TRUE(standardKingBuckets(4, wide.shape));
    Trainer wideTrainer(wide, 1);
    ASSERT_TRUE(startFromNetwork(wideTrainer.network, *source, error));
    const std::vector<unsigned char> wideFile = quantiseNetwork(wideTrainer.network);
    const auto wideSource = readNetwork(wideFile.data(), wideFile.size(), error);
    ASSERT_TRUE(wideSource) << error;
    TrainSettings narrow = smallSettings();
    TrainSettings otherOutputs = smallSettings();
    otherOutputs.shape.outputBuckets = 4;
    TrainSettings otherBuckets = smallSettings();
    otherBuckets.shape.hidden = 512;
    ASSERT_TRUE(standardKingBuckets(8, otherBuckets.shape));
    for (const auto& [settings, from] : {std::pair{narrow, wideSource.get()}, std::pair{otherOutputs, source.get()},
                                         std::pair{otherBuckets, wideSource.get()}}) {
        Trainer refused(settings, 1);
        const std::vector<float> before = refused.network.weights;
        error.clear();
        EXPECT_FALSE(startFromNetwork(refused.network, *from, error));
        EXPECT_NE(error.find("does not fit"), std::string::npos) << error;
        EXPECT_TRUE(refused.network.weights == before);
    }
}

// Each epoch's order comes from the records as given and the epoch's
// number, not from the order the epoch before left.
TEST(TrainerResumeTest, ARunResumedFromACheckpointEndsWithTheNetOfAStraightRun) {
    const std::vector<TrainingRecord> records = materialSet(3000, 11);
    TrainSettings settings = smallSettings();
    settings.epochs = 3;
    Trainer straight(settings, 2);
    for (int epoch = 0; epoch < settings.epochs; ++epoch) straight.trainEpoch(records);

    const fs::path path = fs::temp_directory_path() / ("quorvel-resume-" + std::to_string(::getpid()) + ".bin");
    {
        Trainer stopped(settings, 2);
        stopped.trainEpoch(records);
        ASSERT_TRUE(stopped.saveCheckpoint(path.string(), 0, 0));
    }
    Trainer resumed(settings, 2);
    std::string error;
    ASSERT_TRUE(resumed.loadCheckpoint(path.string(), error)) << error;
    fs::remove(path);
    while (resumed.epochsDone < settings.epochs) resumed.trainEpoch(records);
    EXPECT_EQ(resumed.steps, straight.steps);
    EXPECT_TRUE(resumed.network.weights == straight.network.weights);
}

TEST(FloatNetworkTest, WeightsBeyondTheClipExportWithoutWrapping) {
    FloatNetwork network;
    network.initialise(1);
    network.weights[network.layout.featureWeights] = 1000.0f;
    network.weights[network.layout.outputWeights] = -500.0f;
    network.clip();
    const std::vector<unsigned char> bytes = quantiseNetwork(network);
    ASSERT_EQ(bytes.size(), networkFileBytes(network.shape));
    std::int16_t feature, output;
    std::memcpy(&feature, bytes.data() + NETWORK_HEADER_BYTES, 2);
    std::memcpy(&output, bytes.data() + NETWORK_HEADER_BYTES + 2 * network.layout.outputWeights, 2);
    EXPECT_EQ(feature, std::lround(MAX_FEATURE_WEIGHT * NETWORK_QA));
    EXPECT_EQ(output, std::lround(-MAX_OUTPUT_WEIGHT * NETWORK_QB));
}

TEST(TrainingTargetTest, TheResultAndTheScoreBlendByTheResultsShare) {
    // The target is share * result + (1 - share) * sigmoid(score / 400), with a win as 1 and a
    // loss as 0. A win with score 0 and share 0.3 gives 0.3 + 0.7 * 0.5 = 0.65. A loss with score
    // 400 and share 0.5 gives half of sigmoid(1), about 0.366.
    TrainingRecord record{};
    record.score = 0;
    record.result = RESULT_WIN;
    EXPECT_FLOAT_EQ(trainingTarget(record, 0.0), 0.5f);
    EXPECT_FLOAT_EQ(trainingTarget(record, 1.0), 1.0f);
    EXPECT_FLOAT_EQ(trainingTarget(record, 0.3), 0.65f);
    record.score = 400;
    record.result = RESULT_LOSS;
    EXPECT_NEAR(trainingTarget(record, 0.0), 1.0 / (1.0 + std::exp(-1.0)), 1e-6);
    EXPECT_NEAR(trainingTarget(record, 0.5), 0.5 / (1.0 + std::exp(-1.0)), 1e-6);
}

TEST(TrainingScheduleTest, TheRateDropsForTheLastThirdOrFollowsACosine) {
    struct Case {
        LrSchedule schedule;
        int epochs;
        int epoch;
        double share; // of the base rate
    };
    // Epochs count from 1. Of 30 epochs, the step lowers the rate from epoch 21 on. The cosine
    // falls from 1 to 0.01, so the middle one of three epochs gets 0.01 + 0.99 / 2 = 0.505. A run
    // of one epoch keeps the full rate under both schedules.
    const Case cases[] = {
        {LrSchedule::STEP, 30, 1, 1.0},   {LrSchedule::STEP, 30, 20, 1.0},   {LrSchedule::STEP, 30, 21, 0.1},
        {LrSchedule::STEP, 30, 30, 0.1},  {LrSchedule::STEP, 1, 1, 1.0},     {LrSchedule::STEP, 3, 2, 1.0},
        {LrSchedule::STEP, 3, 3, 0.1},    {LrSchedule::COSINE, 30, 1, 1.0},  {LrSchedule::COSINE, 30, 30, 0.01},
        {LrSchedule::COSINE, 3, 2, 0.505}, {LrSchedule::COSINE, 1, 1, 1.0},
    };
    for (const Case& c : cases) {
        TrainSettings settings;
        settings.schedule = c.schedule;
        settings.epochs = c.epochs;
        settings.learningRate = 0.002;
        const Trainer trainer(settings, 1);
        EXPECT_NEAR(trainer.learningRate(c.epoch), 0.002 * c.share, 1e-9)
            << (c.schedule == LrSchedule::STEP ? "step " : "cosine ") << c.epoch << " of " << c.epochs;
    }
}

TEST(RecordSetTest, ADirectoryIsReadWholeAndRecordsThatAreNoPositionsAreLeftOut) {
    const fs::path dir = fs::temp_directory_path() / ("quorvel-records-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    std::vector<TrainingRecord> written = materialSet(300, 2);
    TrainingRecord kingless = written[0];
    kingless.pieces[0] = 0xFF; // no piece on occupied squares
    written.push_back(kingless);
    for (const char* name : {"data-0.bin", "data-1.bin"}) {
        std::FILE* file = std::fopen((dir / name).string().c_str(), "wb");
        ASSERT_NE(file, nullptr);
        writeRecords(file, written.data(), written.size());
        std::fclose(file);
    }
    LoadedRecords loaded;
    std::string error;
    ASSERT_TRUE(loadRecords({dir.string()}, loaded, error)) << error;
    EXPECT_EQ(loaded.files, 2u);
    EXPECT_EQ(loaded.records.size(), 600u);
    EXPECT_EQ(loaded.rejected, 2u);

    EXPECT_FALSE(loadRecords({(dir / "missing.bin").string()}, loaded, error));
    fs::remove_all(dir);
}

// The held-out share is made of whole games: a position of a game the net
// trains on says little of how it values games it has not seen.
TEST(RecordSetTest, WholeGamesAreHeldOut) {
    std::vector<int> games;
    std::vector<TrainingRecord> all = materialSet(3000, 4, &games);
    // Each record carries its game in the byte the trainer does not read.
    ASSERT_LT(games.back(), 256);
    std::map<int, std::size_t> gameSize;
    for (std::size_t i = 0; i < all.size(); ++i) {
        all[i].reserved = static_cast<std::uint8_t>(games[i]);
        ++gameSize[games[i]];
    }
    const auto bytes = [](const TrainingRecord& r) { return std::string(reinterpret_cast<const char*>(&r), sizeof r); };

    for (const double share : {0.0, 0.01, 0.1, 0.5}) {
        std::vector<TrainingRecord> records = all;
        const std::vector<TrainingRecord> heldOut = holdOut(records, share, 3);
        EXPECT_EQ(records.size() + heldOut.size(), all.size()) << share;
        std::map<int, std::size_t> outOfGame;
        for (const TrainingRecord& r : heldOut) ++outOfGame[r.reserved];
        std::size_t largest = 0;
        for (const auto& [game, count] : outOfGame) {
            EXPECT_EQ(count, gameSize[game]) << "game " << game << " split at share " << share;
            largest = std::max(largest, count);
        }
        const auto wanted = static_cast<std::size_t>(share * static_cast<double>(all.size()));
        EXPECT_GE(heldOut.size(), wanted) << share;
        EXPECT_LT(heldOut.size(), wanted + std::max<std::size_t>(largest, 1)) << share;

        std::vector<TrainingRecord> again = all;
        const std::vector<TrainingRecord> heldOutAgain = holdOut(again, share, 3);
        EXPECT_TRUE(std::equal(heldOut.begin(), heldOut.end(), heldOutAgain.begin(), heldOutAgain.end(),
                               [&](const TrainingRecord& a, const TrainingRecord& b) { return bytes(a) == bytes(b); }))
            << "the same seed holds out other records at share " << share;
    }
}

} // namespace
