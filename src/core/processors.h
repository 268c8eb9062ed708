#pragma once

#include <cstdint>

// The most threads the "Threads" option offers and defaults to.
inline constexpr std::int32_t MAX_THREADS = 8;

// The default of "Threads": the processors this process may run on (its
// affinity mask, which taskset and a container's CPU limit narrow), at most
// MAX_THREADS. Where the mask cannot be read, the processors online.
std::int32_t defaultThreads();
