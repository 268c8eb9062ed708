#include "eval/nnue/embedded_network.h"

#ifdef QUORVEL_EMBEDDED_NETWORK

// The file goes into the read-only data as it is, by the assembler: no
// generated source, and the build's path stays out of the program.
asm(".section .rodata\n"
    ".balign 64\n"
    ".hidden quorvelEmbeddedNetwork\n"
    ".globl quorvelEmbeddedNetwork\n"
    "quorvelEmbeddedNetwork:\n"
    ".incbin \"" QUORVEL_EMBEDDED_NETWORK "\"\n"
    ".hidden quorvelEmbeddedNetworkEnd\n"
    ".globl quorvelEmbeddedNetworkEnd\n"
    "quorvelEmbeddedNetworkEnd:\n"
    ".previous\n");

extern "C" {
extern const unsigned char quorvelEmbeddedNetwork[];
extern const unsigned char quorvelEmbeddedNetworkEnd[];
}

EmbeddedBytes embeddedNetworkBytes() {
    return {quorvelEmbeddedNetwork, static_cast<std::size_t>(quorvelEmbeddedNetworkEnd - quorvelEmbeddedNetwork)};
}

#else

EmbeddedBytes embeddedNetworkBytes() { return {nullptr, 0}; }

#endif
