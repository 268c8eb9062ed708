#include "eval/nnue/network.h"

#include <algorithm>
#include <cstring>
#include <fstream>

#include "eval/nnue/embedded_network.h"
#include "eval/nnue/kernels.h"

namespace {

// The file is little-endian whatever the machine: every number is put
// together from its bytes.
class Reader {
public:
    explicit Reader(const unsigned char* start) : at(start) {}
    std::uint32_t u32() {
        std::uint32_t v = 0;
        for (int i = 0; i < 4; ++i) v |= static_cast<std::uint32_t>(at[i]) << (8 * i);
        at += 4;
        return v;
    }
    std::int16_t i16() {
        const auto v = static_cast<std::uint16_t>(at[0] | at[1] << 8);
        at += 2;
        return static_cast<std::int16_t>(v);
    }
    std::int32_t i32() { return static_cast<std::int32_t>(u32()); }

private:
    const unsigned char* at;
};

class Writer {
public:
    explicit Writer(std::vector<unsigned char>& out) : bytes(out) {}
    void u32(std::uint32_t v) {
        for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<unsigned char>(v >> (8 * i)));
    }
    void u64(std::uint64_t v) {
        for (int i = 0; i < 8; ++i) bytes.push_back(static_cast<unsigned char>(v >> (8 * i)));
    }
    void i16(std::int16_t v) {
        const auto u = static_cast<std::uint16_t>(v);
        bytes.push_back(static_cast<unsigned char>(u));
        bytes.push_back(static_cast<unsigned char>(u >> 8));
    }
    void i32(std::int32_t v) { u32(static_cast<std::uint32_t>(v)); }

private:
    std::vector<unsigned char>& bytes;
};

constexpr std::uint32_t EXPECTED_SHAPE[] = {NETWORK_VERSION, NETWORK_INPUTS, NETWORK_HIDDEN, NETWORK_BUCKETS,
                                            NETWORK_QA,      NETWORK_QB,     NETWORK_SCALE};
const char* const SHAPE_NAMES[] = {"version", "inputs", "hidden size", "buckets", "QA", "QB", "scale"};

// The built-in network, read once on first use, and the one in use. Only
// the command thread changes `active`, and only while no search runs: a
// search reads it when it starts.
struct NetworkChoice {
    std::unique_ptr<Network> builtIn;
    std::unique_ptr<Network> chosen;
    const Network* active = nullptr;
    // The fastest loops for the active network.
    const NetworkKernels* kernels = nullptr;

    void activate(const Network* network) {
        active = network;
        kernels = &fastestKernels(network && hasNarrowOutput(*network));
    }
};

NetworkChoice& choice() {
    static NetworkChoice networks = [] {
        NetworkChoice made;
        const EmbeddedBytes embedded = embeddedNetworkBytes();
        if (embedded.size > 0) {
            auto network = std::make_unique<Network>();
            std::string fault;
            // A damaged built-in network leaves the hand-crafted evaluation;
            // a unit test keeps a build from shipping one.
            if (readNetwork(embedded.data, embedded.size, *network, fault)) made.builtIn = std::move(network);
        }
        made.activate(made.builtIn.get());
        return made;
    }();
    return networks;
}

} // namespace

std::uint64_t networkChecksum(const unsigned char* bytes, std::size_t size) {
    std::uint64_t hash = 0xcbf29ce484222325ULL;
    for (std::size_t i = 0; i < size; ++i) {
        hash ^= bytes[i];
        hash *= 0x100000001b3ULL;
    }
    return hash;
}

bool readNetwork(const unsigned char* bytes, std::size_t size, Network& network, std::string& fault) {
    if (size < sizeof(NETWORK_MAGIC) || std::memcmp(bytes, NETWORK_MAGIC, sizeof(NETWORK_MAGIC)) != 0) {
        fault = "not a network file (no QVNN magic)";
        return false;
    }
    if (size < NETWORK_FILE_BYTES) {
        fault = "too short: " + std::to_string(size) + " bytes, a network has " + std::to_string(NETWORK_FILE_BYTES);
        return false;
    }
    if (size > NETWORK_FILE_BYTES) {
        fault = "too long: a network has " + std::to_string(NETWORK_FILE_BYTES) + " bytes";
        return false;
    }
    Reader in(bytes + sizeof(NETWORK_MAGIC));
    for (std::size_t i = 0; i < std::size(EXPECTED_SHAPE); ++i) {
        const std::uint32_t value = in.u32();
        if (value != EXPECTED_SHAPE[i]) {
            fault = std::string("wrong ") + SHAPE_NAMES[i] + ": " + std::to_string(value) + ", expected " +
                    std::to_string(EXPECTED_SHAPE[i]);
            return false;
        }
    }
    std::uint64_t stored = 0;
    for (int i = 0; i < 8; ++i) stored |= static_cast<std::uint64_t>(bytes[size - 8 + i]) << (8 * i);
    if (networkChecksum(bytes, size - 8) != stored) {
        fault = "checksum mismatch (a damaged file)";
        return false;
    }
    for (auto& row : network.featureWeights)
        for (std::int16_t& w : row) w = in.i16();
    for (std::int16_t& b : network.featureBias) b = in.i16();
    for (auto& bucket : network.outputWeights)
        for (std::int16_t& w : bucket) w = in.i16();
    for (std::int32_t& b : network.outputBias) b = in.i32();
    return true;
}

std::vector<unsigned char> networkBytes(const Network& network) {
    std::vector<unsigned char> bytes(NETWORK_MAGIC, NETWORK_MAGIC + sizeof(NETWORK_MAGIC));
    bytes.reserve(NETWORK_FILE_BYTES);
    Writer out(bytes);
    for (std::uint32_t value : EXPECTED_SHAPE) out.u32(value);
    for (const auto& row : network.featureWeights)
        for (std::int16_t w : row) out.i16(w);
    for (std::int16_t b : network.featureBias) out.i16(b);
    for (const auto& bucket : network.outputWeights)
        for (std::int16_t w : bucket) out.i16(w);
    for (std::int32_t b : network.outputBias) out.i32(b);
    out.u64(networkChecksum(bytes.data(), bytes.size()));
    return bytes;
}

bool hasNarrowOutput(const Network& network) {
    const std::int16_t* weights = &network.outputWeights[0][0];
    return std::all_of(weights, weights + NETWORK_BUCKETS * 2 * NETWORK_HIDDEN,
                       [](std::int16_t w) { return w >= -NARROW_OUTPUT_WEIGHT && w <= NARROW_OUTPUT_WEIGHT; });
}

const NetworkKernels& currentKernels() { return *choice().kernels; }

void initNetworks() {
    choice();
    fastestKernels();
}

const Network* currentNetwork() { return choice().active; }

bool hasEmbeddedNetwork() { return choice().builtIn != nullptr; }

bool useNetworkFile(const std::string& path, std::string& fault) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        fault = "cannot open the file";
        return false;
    }
    // One byte more than a network has tells a long file from a right one
    // without reading all of a large one.
    std::vector<unsigned char> bytes(NETWORK_FILE_BYTES + 1);
    in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    bytes.resize(static_cast<std::size_t>(in.gcount()));
    if (in.bad()) {
        fault = "cannot read the file";
        return false;
    }
    auto network = std::make_unique<Network>();
    if (!readNetwork(bytes.data(), bytes.size(), *network, fault)) return false;
    useNetwork(std::move(network));
    return true;
}

void useNetwork(std::unique_ptr<Network> network) {
    NetworkChoice& networks = choice();
    networks.chosen = std::move(network);
    networks.activate(networks.chosen.get());
}

void useBuiltInNetwork() {
    NetworkChoice& networks = choice();
    networks.chosen.reset();
    networks.activate(networks.builtIn.get());
}
