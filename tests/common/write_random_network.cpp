// quorvel_random_network SEED FILE: writes a network of seeded random weights,
// for measuring the speed of the learned evaluation before a trained network
// exists (build an engine with -DQUORVEL_NETWORK=FILE).

#include <cstdio>
#include <cstdlib>

#include "random_network.h"

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s SEED FILE\n", argv[0]);
        return 2;
    }
    const auto network = test::randomNetwork(std::strtoull(argv[1], nullptr, 10));
    if (!test::writeNetworkFile(argv[2], *network)) {
        std::fprintf(stderr, "%s: cannot write %s\n", argv[0], argv[2]);
        return 1;
    }
    return 0;
}
