/*
 * Turns the bytes of a network file into a Network and back, and keeps the one the evaluation
 * uses. Reading checks the magic, the header's shape, the exact length and the checksum in that
 * order, and allocates weights only when all of them agree. The built-in and the loaded network
 * are owned by one object, made on first use, which also holds the active pointer and the loops
 * picked for it. Each switch goes through its activate(), so pointer and loops change together. A
 * pointer got from currentNetwork() must not be kept across a switch.
 */
#include "eval/nnue/network.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <fstream>
#include <new>

#include "eval/nnue/embedded_network.h"
#include "eval/nnue/kernels.h"

namespace {

// The file is little-endian whatever the machine: every number is put
// together from its bytes.
class Reader {
public:
    // Keeps no end of the buffer: the callers compare the size with what they are about to read
    // before they read it.
    explicit Reader(const unsigned char* start) : at(start) {}
    std::uint32_t u32() {
        std::uint32_t v = 0;
        // Widened before the shift, since a byte promoted to int and moved up 24 places could
        // reach the sign bit. The bytes 2, 1, 0, 0 give 2 + 256 = 258.
        for (int i = 0; i < 4; ++i) v |= static_cast<std::uint32_t>(at[i]) << (8 * i);
        at += 4;
        return v;
    }
    std::int16_t i16() {
        // Put together unsigned, then reinterpreted: the bytes 255, 255 give 65535, which is
        // returned as -1.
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
    // Appends to the caller's vector through a reference, so the vector must outlive the writer.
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

// Version 1's header after the version: inputs, hidden, buckets, QA, QB, scale.
constexpr std::uint32_t FIRST_SHAPE[] = {NETWORK_INPUTS, 256, 8, NETWORK_QA, NETWORK_QB, NETWORK_SCALE};
// Parallel to FIRST_SHAPE: readShape takes the name of a wrong field by the same index, so both
// lists keep one order.
const char* const FIRST_SHAPE_NAMES[] = {"inputs", "hidden size", "buckets", "QA", "QB", "scale"};

std::string mismatch(const char* name, std::uint32_t value, std::uint32_t expected) {
    return std::string("wrong ") + name + ": " + std::to_string(value) + ", expected " + std::to_string(expected);
}

std::string tooShort(std::size_t size) { return "too short: " + std::to_string(size) + " bytes"; }

// The shape from the header, `at` past it; false with the fault.
bool readShape(const unsigned char* bytes, std::size_t size, NetworkShape& shape, std::size_t& at,
               std::string& fault) {
    // The magic and the version must both be there before the version can tell which header length
    // to ask for.
    if (size < 8) {
        fault = tooShort(size);
        return false;
    }
    Reader in(bytes + sizeof(NETWORK_MAGIC));
    const std::uint32_t version = in.u32();
    if (version == NETWORK_FIRST_VERSION) {
        if (size < NETWORK_FIRST_HEADER_BYTES) {
            fault = tooShort(size);
            return false;
        }
        // Version 1 allows a single shape, so its fields are only compared, never stored: the
        // first that differs ends the read, and a full match stands for the default shape.
        for (std::size_t i = 0; i < std::size(FIRST_SHAPE); ++i)
            if (const std::uint32_t value = in.u32(); value != FIRST_SHAPE[i]) {
                fault = mismatch(FIRST_SHAPE_NAMES[i], value, FIRST_SHAPE[i]);
                return false;
            }
        shape = NetworkShape{};
        at = NETWORK_FIRST_HEADER_BYTES;
        return true;
    }
    if (version != NETWORK_VERSION) {
        fault = mismatch("version", version, NETWORK_VERSION);
        return false;
    }
    if (size < NETWORK_HEADER_BYTES) {
        fault = tooShort(size);
        return false;
    }
    // Read as signed, so that a huge field is a wrong one and not a size.
    const auto field = [&in] { return static_cast<int>(std::min<std::uint32_t>(in.u32(), 1u << 30)); };
    // Each call moves the reader on four bytes, so these statements must stay in the header's
    // order. A field of 4294967295 comes out as 1073741824, where a plain cast to int would make
    // it -1.
    shape.hidden = field();
    shape.kingBuckets = field();
    const std::uint32_t mirrored = in.u32();
    shape.outputBuckets = field();
    // Braces evaluate their elements from left to right, which keeps the three reads in the file's
    // order; function arguments would not promise that.
    const std::uint32_t scales[] = {in.u32(), in.u32(), in.u32()};
    const std::uint32_t expectedScales[] = {NETWORK_QA, NETWORK_QB, NETWORK_SCALE};
    const char* const scaleNames[] = {"QA", "QB", "scale"};
    // The header's last 64 bytes give one king bucket a square. They are single bytes, so they are
    // taken directly and not through the reader.
    const unsigned char* layout = bytes + NETWORK_HEADER_BYTES - 64;
    for (int square = 0; square < SQUARE_COUNT; ++square) shape.kingBucketOf[square] = layout[square];
    if (mirrored > 1) {
        fault = "wrong mirroring: " + std::to_string(mirrored) + ", expected 0 or 1";
        return false;
    }
    shape.mirrored = mirrored == 1;
    for (int i = 0; i < 3; ++i)
        if (scales[i] != expectedScales[i]) {
            fault = mismatch(scaleNames[i], scales[i], expectedScales[i]);
            return false;
        }
    // The fields above were stored unchecked and are judged together here, an empty string meaning
    // a usable shape. Callers may rely on `shape` and `at` only when the result is true.
    fault = networkShapeFault(shape);
    at = NETWORK_HEADER_BYTES;
    return fault.empty();
}

std::uint64_t fileBytesOf(const NetworkShape& shape, std::uint64_t headerBytes) {
    // networkFileBytes counts the current header, so that is taken off and the length of the
    // header really read put in its place. This lets a version 1 file pass the exact length check.
    return networkFileBytes(shape) - NETWORK_HEADER_BYTES + headerBytes;
}

std::uint64_t nextNetworkId() {
    static std::atomic<std::uint64_t> made{0};
    // Atomic, so that networks made on different threads still get different ids. The first id is
    // 1, which leaves 0 free to mean no network.
    return ++made;
}

AlignedWeights alignedWeights(std::size_t count) {
    // Memory from an aligned new must go back through the delete of the same alignment: the 64
    // here and the one in AlignedDelete have to change together.
    auto* p = static_cast<std::int16_t*>(::operator new[](count * sizeof(std::int16_t), std::align_val_t(64)));
    // The new expression leaves the weights uninitialised; this is what makes a fresh network all
    // zero.
    std::fill_n(p, count, std::int16_t{0});
    return AlignedWeights(p);
}

// The built-in network, read once on first use, and the one in use. Only
// the command thread changes `active`, and only while no search runs: a
// search reads it when it starts.
struct NetworkChoice {
    // Kept even while a loaded network is in use, so that going back needs no second read.
    // `active` is null or points into one of these two owners.
    std::unique_ptr<Network> builtIn;
    std::unique_ptr<Network> chosen;
    const Network* active = nullptr;
    // The fastest loops for the active network.
    const NetworkKernels* kernels = nullptr;

    // Null is allowed: the && stops before the dereference and the loops for any network are
    // taken, so `kernels` is set in every case. Call it after changing an owner.
    void activate(const Network* network) {
        active = network;
        kernels = &fastestKernels(network && hasNarrowOutput(*network));
    }
};

NetworkChoice& choice() {
    // A local static is initialised once even if several threads arrive together. `active` stays
    // right when `made` is returned, because moving a unique_ptr does not move the network it
    // owns.
    static NetworkChoice networks = [] {
        NetworkChoice made;
        const EmbeddedBytes embedded = embeddedNetworkBytes();
        if (embedded.size > 0) {
            std::string fault;
            // A damaged built-in network leaves the hand-crafted evaluation;
            // a unit test keeps a build from shipping one.
            made.builtIn = readNetwork(embedded.data, embedded.size, fault);
        }
        made.activate(made.builtIn.get());
        return made;
    }();
    return networks;
}

} // namespace

std::uint64_t networkChecksum(const unsigned char* bytes, std::size_t size) {
    // The product wraps modulo 2^64, as unsigned arithmetic does. The order, xor and then
    // multiply, is part of the format: swapping the two would reject every existing file.
    std::uint64_t hash = 0xcbf29ce484222325ULL;
    for (std::size_t i = 0; i < size; ++i) {
        hash ^= bytes[i];
        hash *= 0x100000001b3ULL;
    }
    return hash;
}

void AlignedDelete::operator()(std::int16_t* p) const { ::operator delete[](p, std::align_val_t(64)); }

// The counts are widened to size_t before they are multiplied. With 8 output buckets and 256
// hidden values there are 8 * 2 * 256 = 4096 output weights, the 2 standing for the two sides'
// halves.
Network::Network(const NetworkShape& given)
    : shape(given), id(nextNetworkId()),
      featureWeights(alignedWeights(std::size_t(given.inputs()) * given.hidden)),
      featureBias(alignedWeights(std::size_t(given.hidden))),
      outputWeights(alignedWeights(std::size_t(given.outputBuckets) * 2 * given.hidden)),
      outputBias(std::size_t(given.outputBuckets), 0) {}

std::unique_ptr<Network> readNetwork(const unsigned char* bytes, std::size_t size, std::string& fault) {
    // The size is tested first so that memcmp never reads past a short buffer.
    if (size < sizeof(NETWORK_MAGIC) || std::memcmp(bytes, NETWORK_MAGIC, sizeof(NETWORK_MAGIC)) != 0) {
        fault = "not a network file (no QVNN magic)";
        return nullptr;
    }
    NetworkShape shape;
    std::size_t at = 0;
    if (!readShape(bytes, size, shape, at, fault)) return nullptr;
    const std::uint64_t expected = fileBytesOf(shape, at);
    if (size < expected) {
        fault = tooShort(size) + ", a network of its shape has " + std::to_string(expected);
        return nullptr;
    }
    if (size > expected) {
        fault = "too long: a network of its shape has " + std::to_string(expected) + " bytes";
        return nullptr;
    }
    // The last 8 bytes hold the checksum of everything before them, the magic and header included.
    std::uint64_t stored = 0;
    for (int i = 0; i < 8; ++i) stored |= static_cast<std::uint64_t>(bytes[size - 8 + i]) << (8 * i);
    if (networkChecksum(bytes, size - 8) != stored) {
        fault = "checksum mismatch (a damaged file)";
        return nullptr;
    }
    // Made only after the length has matched, so a short file whose header claims a huge network
    // costs no memory.
    auto network = std::make_unique<Network>(shape);
    Reader in(bytes + at);
    const auto read = [&in](std::int16_t* to, std::size_t count) {
        for (std::size_t i = 0; i < count; ++i) to[i] = in.i16();
    };
    // This order is the file's layout. networkBytes writes the same one, and a change to either
    // needs the other.
    read(network->featureWeights.get(), std::size_t(shape.inputs()) * shape.hidden);
    read(network->featureBias.get(), std::size_t(shape.hidden));
    read(network->outputWeights.get(), std::size_t(shape.outputBuckets) * 2 * shape.hidden);
    for (std::int32_t& b : network->outputBias) b = in.i32();
    return network;
}

std::vector<unsigned char> networkBytes(const Network& network) {
    const NetworkShape& shape = network.shape;
    std::vector<unsigned char> bytes(NETWORK_MAGIC, NETWORK_MAGIC + sizeof(NETWORK_MAGIC));
    bytes.reserve(static_cast<std::size_t>(networkFileBytes(shape)));
    Writer out(bytes);
    // The order readShape reads them in. The version is always the current one, so a network read
    // from a version 1 file is written back as version 2.
    for (const std::uint32_t value :
         {NETWORK_VERSION, std::uint32_t(shape.hidden), std::uint32_t(shape.kingBuckets), std::uint32_t(shape.mirrored),
          std::uint32_t(shape.outputBuckets), std::uint32_t(NETWORK_QA), std::uint32_t(NETWORK_QB),
          std::uint32_t(NETWORK_SCALE)})
        out.u32(value);
    bytes.insert(bytes.end(), shape.kingBucketOf, shape.kingBucketOf + SQUARE_COUNT);
    const auto write = [&out](const std::int16_t* from, std::size_t count) {
        for (std::size_t i = 0; i < count; ++i) out.i16(from[i]);
    };
    write(network.featureWeights.get(), std::size_t(shape.inputs()) * shape.hidden);
    write(network.featureBias.get(), std::size_t(shape.hidden));
    write(network.outputWeights.get(), std::size_t(shape.outputBuckets) * 2 * shape.hidden);
    for (std::int32_t b : network.outputBias) out.i32(b);
    // The argument is computed before anything is appended, so the checksum covers all bytes but
    // its own.
    out.u64(networkChecksum(bytes.data(), bytes.size()));
    return bytes;
}

bool hasNarrowOutput(const Network& network) {
    const std::int16_t* weights = network.outputWeights.get();
    // Looks at every bucket, since the loops are picked once for the whole network. Both limits
    // count as narrow: -128 and 128 pass, and a single 129 gives false.
    return std::all_of(weights, weights + std::size_t(network.shape.outputBuckets) * 2 * network.shape.hidden,
                       [](std::int16_t w) { return w >= -NARROW_OUTPUT_WEIGHT && w <= NARROW_OUTPUT_WEIGHT; });
}

const NetworkKernels& currentKernels() { return *choice().kernels; }

void initNetworks() {
    choice();
    // Settles the choice for any network too: choice() asks only for the narrow one when the
    // active network's weights are narrow.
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
    // One byte more than the largest network has tells a long file from a
    // right one without reading all of a large one.
    NetworkShape largest;
    largest.hidden = NETWORK_MAX_HIDDEN;
    largest.kingBuckets = NETWORK_MAX_KING_BUCKETS;
    largest.outputBuckets = NETWORK_MAX_OUTPUT_BUCKETS;
    in.seekg(0, std::ios::end);
    const std::streamoff length = in.tellg();
    in.seekg(0, std::ios::beg);
    // tellg gives -1 when the position cannot be told, as for something that cannot be sought in.
    if (length < 0) {
        fault = "cannot read the file";
        return false;
    }
    std::vector<unsigned char> bytes(
        static_cast<std::size_t>(std::min<std::uint64_t>(std::uint64_t(length), networkFileBytes(largest) + 1)));
    in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    // A file that yields less than its length promised is cut to what arrived, and readNetwork
    // then reports it as too short. Hitting the end does not set bad(), which is left for real
    // read errors.
    bytes.resize(static_cast<std::size_t>(in.gcount()));
    if (in.bad()) {
        fault = "cannot read the file";
        return false;
    }
    std::unique_ptr<Network> network = readNetwork(bytes.data(), bytes.size(), fault);
    if (!network) return false;
    useNetwork(std::move(network));
    return true;
}

void useNetwork(std::unique_ptr<Network> network) {
    NetworkChoice& networks = choice();
    // Destroys the network loaded before, to which `active` may still point until the next line:
    // hence no search may run meanwhile.
    networks.chosen = std::move(network);
    networks.activate(networks.chosen.get());
}

void useBuiltInNetwork() {
    NetworkChoice& networks = choice();
    networks.chosen.reset();
    networks.activate(networks.builtIn.get());
}
