// A tile of few colours: a palette of up to 16 pixel values and an index of 1, 2 or 4 bits per
// pixel. Pixels are numbered row by row through the tile; pixel p's index lies in bits
// (p * bits) % 64 onward of word (p * bits) / 64, lowest bits first.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace Ovaq::detail {

struct PaletteTile {
  static constexpr uint32_t kMaxColors = 16;
  static constexpr uint32_t kMaxBits = 4;

  uint8_t bits;   // 1, 2 or 4
  uint8_t count;  // colours in use: 1 to 2^bits
  uint8_t reserved[6];
  uint32_t colors[kMaxColors];
  // The index words follow the header.

  static constexpr size_t kHeaderBytes = 8 + 4 * kMaxColors;

  uint64_t* words() { return reinterpret_cast<uint64_t*>(reinterpret_cast<uint8_t*>(this) + kHeaderBytes); }
  const uint64_t* words() const {
    return reinterpret_cast<const uint64_t*>(reinterpret_cast<const uint8_t*>(this) + kHeaderBytes);
  }
  // Bytes of a palette tile of `pixels` pixels at `bits` bits each, in whole 64-byte pieces.
  static size_t bytesFor(size_t pixels, uint32_t bits) { return (kHeaderBytes + pixels * bits / 8 + 63) & ~size_t{63}; }
  static size_t wordsFor(size_t pixels, uint32_t bits) { return (pixels * bits + 63) / 64; }

  uint32_t capacity() const { return 1u << bits; }
  uint64_t mask() const { return (uint64_t{1} << bits) - 1; }

  // The palette index of a value, or -1.
  int32_t find(uint32_t value) const {
    for (uint32_t i = 0; i < count; ++i) {
      if (colors[i] == value) {
        return static_cast<int32_t>(i);
      }
    }
    return -1;
  }

  uint32_t indexAt(size_t pixel) const {
    const size_t bit = pixel * bits;
    return static_cast<uint32_t>((words()[bit >> 6] >> (bit & 63)) & mask());
  }
  uint32_t valueAt(size_t pixel) const { return colors[indexAt(pixel)]; }

  // Gives pixel p the palette index `i`.
  void set(size_t p, uint32_t i) {
    const size_t bit = p * bits;
    uint64_t& word = words()[bit >> 6];
    word = (word & ~(mask() << (bit & 63))) | (uint64_t{i} << (bit & 63));
  }

  // The index i repeated through a word.
  uint64_t repeated(uint32_t i) const {
    return i * (bits == 1 ? ~uint64_t{0} : bits == 2 ? 0x5555555555555555u : 0x1111111111111111u);
  }

  // Gives pixels [first, first + n) the palette index `i`.
  void fill(size_t first, size_t n, uint32_t i) {
    const uint64_t pattern = repeated(i);
    uint64_t* const index = words();
    size_t bit = first * bits;
    const size_t end = (first + n) * bits;
    if ((bit & 63) + (end - bit) <= 64) {
      // Inside one word, as most runs of a line are.
      const size_t low = bit & 63, width = end - bit;
      const uint64_t keep = (width == 64 ? ~uint64_t{0} : ((uint64_t{1} << width) - 1)) << low;
      uint64_t& word = index[bit >> 6];
      word = (word & ~keep) | (pattern & keep);
      return;
    }
    while (bit < end) {
      const size_t word = bit >> 6;
      const size_t low = bit & 63;
      const size_t high = end - (bit - low) >= 64 ? 64 : end - (bit - low);
      const uint64_t keep = (high == 64 ? ~uint64_t{0} : (uint64_t{1} << high) - 1) & ~((uint64_t{1} << low) - 1);
      index[word] = (index[word] & ~keep) | (pattern & keep);
      bit += high - low;
    }
  }

  // True when every pixel of a tile of `words` index words has the palette index `i`.
  bool allIndex(size_t words, uint32_t i) const {
    const uint64_t pattern = repeated(i);
    const uint64_t* const index = this->words();
    for (size_t w = 0; w < words; ++w) {
      if (index[w] != pattern) {
        return false;
      }
    }
    return true;
  }

  // True, with the index in `i`, when pixels [first, first + n) all have one palette index.
  bool sameIndex(size_t first, size_t n, uint32_t* i) const {
    const uint64_t* const index = words();
    size_t bit = first * bits;
    const size_t end = (first + n) * bits;
    if (((bit | end) & 63) == 0) {
      // Whole words, as a whole tile row is: the first word says it all for one bit a pixel.
      const uint64_t w0 = index[bit >> 6];
      *i = static_cast<uint32_t>(w0 & mask());
      if (bits == 1) {
        if (w0 != 0 && w0 != ~uint64_t{0}) return false;
      } else if (w0 != repeated(*i)) {
        return false;
      }
      for (size_t w = (bit >> 6) + 1; w < (end >> 6); ++w) {
        if (index[w] != w0) return false;
      }
      return true;
    }
    *i = indexAt(first);
    const uint64_t pattern = repeated(*i);
    while (bit < end) {
      const size_t low = bit & 63;
      const size_t high = end - (bit - low) >= 64 ? 64 : end - (bit - low);
      const uint64_t keep = (high == 64 ? ~uint64_t{0} : (uint64_t{1} << high) - 1) & ~((uint64_t{1} << low) - 1);
      if (((index[bit >> 6] ^ pattern) & keep) != 0) {
        return false;
      }
      bit += high - low;
    }
    return true;
  }

  // Writes pixels [first, first + n) as values of `bytesPerPixel` bytes (1 or 4) into out.
  void expand(size_t first, size_t n, uint32_t bytesPerPixel, uint8_t* out) const {
    const uint64_t* const index = words();
    if (bits == 1 && bytesPerPixel == 4 && n == 64 && (first & 63) == 0) {
      // A whole word of two colours, as a tile row of a line on paper mostly is: the colour most
      // of the pixels have first, then the few others.
      uint64_t w = index[first >> 6];
      const int ones = __builtin_popcountll(w);
      if (ones <= 16 || ones >= 48) {
        const uint32_t most = colors[ones >= 48 ? 1 : 0], few = colors[ones >= 48 ? 0 : 1];
        if (ones >= 48) w = ~w;
        uint32_t block[4] = {most, most, most, most};
        for (size_t k = 0; k < 64; k += 4) std::memcpy(out + 4 * k, block, 16);
        for (; w != 0; w &= w - 1) std::memcpy(out + 4 * __builtin_ctzll(w), &few, 4);
        return;
      }
    }
    const size_t perWord = 64 / bits;
    if (bytesPerPixel == 4 && bits != 1 && first % perWord == 0 && n % perWord == 0) {
      // Word by word: a word of one index (paper beside a line) as a fill, the others pixel by
      // pixel.
      // A pixel whose index is not 0 has a bit of `groups` set at its lowest index bit.
      const uint64_t groups = bits == 2 ? 0x5555555555555555u : 0x1111111111111111u;
      const uint32_t zero[4] = {colors[0], colors[0], colors[0], colors[0]};
      for (size_t k = 0; k < n; k += perWord) {
        const uint64_t w = index[(first + k) / perWord];
        uint8_t* to = out + 4 * k;
        if (w == repeated(static_cast<uint32_t>(w & mask()))) {
          const uint32_t v = colors[w & mask()];
          const uint32_t block[4] = {v, v, v, v};
          for (size_t j = 0; j < perWord; j += 4) std::memcpy(to + 4 * j, block, 16);
          continue;
        }
        uint64_t others = w;
        for (uint32_t b = 1; b < bits; ++b) others |= w >> b;
        others &= groups;
        if (__builtin_popcountll(others) * 4 <= perWord) {
          // Mostly index 0 (paper beside a line): a fill, then the few others.
          for (size_t j = 0; j < perWord; j += 4) std::memcpy(to + 4 * j, zero, 16);
          for (; others != 0; others &= others - 1) {
            const int at = __builtin_ctzll(others);
            std::memcpy(to + 4 * static_cast<size_t>(at / bits), &colors[(w >> at) & mask()], 4);
          }
          continue;
        }
        for (size_t j = 0; j < perWord; ++j) std::memcpy(to + 4 * j, &colors[(w >> (j * bits)) & mask()], 4);
      }
      return;
    }
    if (bits == 1 && bytesPerPixel == 4) {
      // Two colours, four pixels at a time from a table of the sixteen ways four pixels can be.
      uint32_t quads[16][4];
      for (uint32_t q = 0; q < 16; ++q) {
        for (uint32_t k = 0; k < 4; ++k) {
          quads[q][k] = colors[(q >> k) & 1];
        }
      }
      size_t k = 0;
      for (; k < n && ((first + k) & 3) != 0; ++k) {
        std::memcpy(out + 4 * k, &colors[indexAt(first + k)], 4);
      }
      for (; k + 4 <= n; k += 4) {
        const size_t p = first + k;
        std::memcpy(out + 4 * k, quads[(index[p >> 6] >> (p & 63)) & 15], 16);
      }
      for (; k < n; ++k) {
        std::memcpy(out + 4 * k, &colors[indexAt(first + k)], 4);
      }
      return;
    }
    const uint64_t m = mask();
    size_t bit = first * bits;
    uint64_t word = index[bit >> 6] >> (bit & 63);
    size_t left = 64 - (bit & 63);  // bits of `word` still to take
    for (size_t k = 0; k < n; ++k) {
      if (left == 0) {
        bit = (first + k) * bits;
        word = index[bit >> 6];
        left = 64;
      }
      const uint32_t v = colors[word & m];
      word >>= bits;
      left -= bits;
      if (bytesPerPixel == 4) {
        std::memcpy(out + 4 * k, &v, 4);
      } else {
        out[k] = static_cast<uint8_t>(v);
      }
    }
  }

  // Copies the indexes of `from`, whose index is half as wide, into this tile's zero index; both
  // have `pixels` pixels.
  void widenFrom(const PaletteTile& from, size_t pixels) {
    const uint64_t* const source = from.words();
    uint64_t* const target = words();
    const size_t sourceWords = wordsFor(pixels, from.bits);
    for (size_t w = 0; w < sourceWords; ++w) {
      target[2 * w] = spread(static_cast<uint32_t>(source[w]), from.bits);
      if (2 * w + 1 < wordsFor(pixels, bits)) {
        target[2 * w + 1] = spread(static_cast<uint32_t>(source[w] >> 32), from.bits);
      }
    }
  }

 private:
  // The groups of `width` bits (1 or 2) of x moved apart to twice the width, zeros between.
  static uint64_t spread(uint32_t x32, uint32_t width) {
    uint64_t x = x32;
    x = (x | x << 16) & 0x0000FFFF0000FFFFu;
    x = (x | x << 8) & 0x00FF00FF00FF00FFu;
    x = (x | x << 4) & 0x0F0F0F0F0F0F0F0Fu;
    x = (x | x << 2) & 0x3333333333333333u;
    if (width == 1) {
      x = (x | x << 1) & 0x5555555555555555u;
    }
    return x;
  }
};

}  // namespace Ovaq::detail
