#pragma once

#include <cstdint>

// MT19937-64, the 64-bit Mersenne Twister, with its three reference
// operations. One global state; used on the main thread during start-up only.
void initGenrand64(std::uint64_t seed);
void initByArray64(const std::uint64_t* key, std::uint64_t keyLength);
std::uint64_t genrand64Int64();

// The engine's fixed seeding: the four-word key 0x12345, 0x23456, 0x34567, 0x45678.
void seedRandom();
std::uint64_t nextRandom();
