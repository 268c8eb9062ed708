#pragma once

#include <cstdint>

// Processor time used by the whole process (all threads, user plus system) in
// milliseconds, truncated to 32 bits. Callers only ever take differences of
// two readings as unsigned 32-bit values, so the wrap is harmless.
std::int32_t currentTimeMillis();

// Milliseconds of processor time since an earlier reading, as an unsigned
// 32-bit difference (well defined across the wrap).
inline std::uint32_t millisSince(std::int32_t start) {
    return static_cast<std::uint32_t>(currentTimeMillis()) - static_cast<std::uint32_t>(start);
}
