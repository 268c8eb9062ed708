#pragma once

// The bytes of the network file built into the program (the CMake variable
// QUORVEL_NETWORK names it); empty when the build has none.

#include <cstddef>

struct EmbeddedBytes {
    const unsigned char* data;
    std::size_t size;
};

EmbeddedBytes embeddedNetworkBytes();
