// quorvel_random_network SEED FILE [HIDDEN KING-BUCKETS [OUTPUT-BUCKETS]]:
// writes a network of seeded random weights, of the first net's shape or the
// one given, for measuring the speed of the learned evaluation before a
// trained network exists (build an engine with -DQUORVEL_NETWORK=FILE).

#include <cstdio>
#include <cstdlib>
#include <string>

#include "random_network.h"

int main(int argc, char** argv) {
    if (argc != 3 && argc != 5 && argc != 6) {
        std::fprintf(stderr, "usage: %s SEED FILE [HIDDEN KING-BUCKETS [OUTPUT-BUCKETS]]\n", argv[0]);
        return 2;
    }
    NetworkShape shape;
    if (argc >= 5)
        shape = test::networkShape(std::atoi(argv[3]), std::atoi(argv[4]), argc == 6 ? std::atoi(argv[5]) : 8);
    if (const std::string fault = networkShapeFault(shape); !fault.empty()) {
        std::fprintf(stderr, "%s: %s\n", argv[0], fault.c_str());
        return 2;
    }
    const auto network = test::randomNetwork(std::strtoull(argv[1], nullptr, 10), shape);
    if (!test::writeNetworkFile(argv[2], *network)) {
        std::fprintf(stderr, "%s: cannot write %s\n", argv[0], argv[2]);
        return 1;
    }
    return 0;
}
