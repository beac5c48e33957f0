// Bit and byte run helpers for packed rows. Bits are numbered from the most significant bit of the
// first byte; a position counts bits from the start of the given address.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace Ovaq::detail {

// Mask of the top k bits of a byte (k = 0..8).
inline uint8_t topMask(unsigned k) { return static_cast<uint8_t>((0xFF00u >> k) & 0xFFu); }

// k bits (1..8) starting at bit `at` (0..7) of src[0], placed in the top k bits of the result.
// Reads src[1] only when the bits reach into it.
inline uint8_t takeBits(const uint8_t* src, unsigned at, unsigned k) {
  unsigned v = static_cast<unsigned>(src[0]) << 8;
  if (at + k > 8) {
    v |= src[1];
  }
  return static_cast<uint8_t>(((v << at) >> 8) & topMask(k));
}

// Writes the top k bits of `bits` into *dst from bit `at` on (at + k <= 8).
inline void mergeBits(uint8_t* dst, unsigned at, unsigned k, uint8_t bits) {
  const uint8_t mask = static_cast<uint8_t>(topMask(k) >> at);
  *dst = static_cast<uint8_t>((*dst & ~mask) | ((bits >> at) & mask));
}

// Copies n bits from src (from bit srcPos) to dst (from bit dstPos). The areas must not overlap.
inline void copyBits(uint8_t* dst, size_t dstPos, const uint8_t* src, size_t srcPos, size_t n) {
  if (n == 0) {
    return;
  }
  dst += dstPos >> 3;
  src += srcPos >> 3;
  const unsigned d = dstPos & 7;
  unsigned s = srcPos & 7;
  if (d != 0) {
    const unsigned k = n < 8 - d ? static_cast<unsigned>(n) : 8 - d;
    mergeBits(dst, d, k, takeBits(src, s, k));
    ++dst;
    s += k;
    src += s >> 3;
    s &= 7;
    n -= k;
  }
  const size_t whole = n >> 3;
  if (s == 0) {
    std::memcpy(dst, src, whole);
  } else {
    for (size_t i = 0; i < whole; ++i) {
      dst[i] = static_cast<uint8_t>((src[i] << s) | (src[i + 1] >> (8 - s)));
    }
  }
  dst += whole;
  src += whole;
  const unsigned tail = n & 7;
  if (tail != 0) {
    mergeBits(dst, 0, tail, takeBits(src, s, tail));
  }
}

// Sets (or clears) n bits of dst from bit dstPos on.
inline void fillBits(uint8_t* dst, size_t dstPos, size_t n, bool set) {
  if (n == 0) {
    return;
  }
  const uint8_t all = set ? 0xFF : 0x00;
  dst += dstPos >> 3;
  const unsigned d = dstPos & 7;
  if (d != 0) {
    const unsigned k = n < 8 - d ? static_cast<unsigned>(n) : 8 - d;
    mergeBits(dst, d, k, all);
    ++dst;
    n -= k;
  }
  std::memset(dst, all, n >> 3);
  dst += n >> 3;
  if ((n & 7) != 0) {
    mergeBits(dst, 0, n & 7, all);
  }
}

// True when the n bits of src from bit srcPos on are all set (or all clear).
inline bool bitsAllEqual(const uint8_t* src, size_t srcPos, size_t n, bool set) {
  const uint8_t all = set ? 0xFF : 0x00;
  src += srcPos >> 3;
  unsigned s = srcPos & 7;
  while (n >= 8) {
    const uint8_t v = s == 0 ? src[0] : takeBits(src, s, 8);
    if (v != all) {
      return false;
    }
    ++src;
    n -= 8;
  }
  if (n == 0) {
    return true;
  }
  const unsigned k = static_cast<unsigned>(n);
  return takeBits(src, s, k) == (all & topMask(k));
}

// The four bytes of a fill pattern, lowest first, as the image stores them.
inline bool patternIsOneByte(uint32_t pattern) { return pattern == (pattern & 0xFFu) * 0x01010101u; }

// Fills `bytes` bytes with the 4-byte pattern (bytes is a multiple of 4 unless the pattern's four
// bytes are equal).
inline void fillWithPattern(uint8_t* dst, size_t bytes, uint32_t pattern) {
  if (patternIsOneByte(pattern)) {
    std::memset(dst, static_cast<int>(pattern & 0xFFu), bytes);
    return;
  }
  uint8_t p[4];
  std::memcpy(p, &pattern, 4);
  for (size_t i = 0; i + 4 <= bytes; i += 4) {
    std::memcpy(dst + i, p, 4);
  }
}

// True when `bytes` bytes of src repeat the 4-byte pattern (as fillWithPattern would write it).
inline bool matchesPattern(const uint8_t* src, size_t bytes, uint32_t pattern) {
  if (patternIsOneByte(pattern)) {
    const uint8_t b = static_cast<uint8_t>(pattern & 0xFFu);
    for (size_t i = 0; i < bytes; ++i) {
      if (src[i] != b) {
        return false;
      }
    }
    return true;
  }
  for (size_t i = 0; i + 4 <= bytes; i += 4) {
    uint32_t v;
    std::memcpy(&v, src + i, 4);
    if (v != pattern) {
      return false;
    }
  }
  return true;
}

}  // namespace Ovaq::detail
