#include "core/processors.h"

#include <sched.h>
#include <unistd.h>

#include <algorithm>

std::int32_t defaultThreads() {
    long usable = 0;
    cpu_set_t allowed;
    CPU_ZERO(&allowed);
    // More threads than the processors the process may use only take turns
    // on them, and the clock of every move pays for the turns.
    if (sched_getaffinity(0, sizeof allowed, &allowed) == 0) usable = CPU_COUNT(&allowed);
    if (usable < 1) usable = sysconf(_SC_NPROCESSORS_ONLN);
    return static_cast<std::int32_t>(std::clamp<long>(usable, 1, MAX_THREADS));
}
