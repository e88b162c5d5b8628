#pragma once
// The host's byte order, known once, and the one family of byte swaps. Every reader and writer of
// binary samples and fields asks here and never works the order out again.
#include <cstdint>

constexpr bool kHostIsBigEndian = __BYTE_ORDER__ == __ORDER_BIG_ENDIAN__;

inline uint16_t SwapBytes16(uint16_t v) { return __builtin_bswap16(v); }
inline uint32_t SwapBytes32(uint32_t v) { return __builtin_bswap32(v); }
inline uint64_t SwapBytes64(uint64_t v) { return __builtin_bswap64(v); }
