// Palettes and colour cubes. A VT_Palette shares its entry data with its copies; the first write
// through one of them gives that palette a private copy (copy on write), so a copy keeps its
// entries whatever happens to the original afterwards.
#pragma once

#include <cstdint>

#include "vt_counted.h"
#include "vt_geometry.h"

// One palette entry: the colour word (bits 0-7 blue, 8-15 green, 16-23 red, 24-31 alpha) and a
// count that the writer raises each time it sets the entry.
struct VT_Palette_Entry {
  uint32_t color = 0;
  int32_t count = 0;
};
static_assert(sizeof(VT_Palette_Entry) == 8);

// Colour word of the given primaries, opaque.
constexpr uint32_t vt_color_word(uint32_t red, uint32_t green, uint32_t blue, uint32_t alpha = 0xFF) {
  return (alpha & 0xFF) << 24 | (red & 0xFF) << 16 | (green & 0xFF) << 8 | (blue & 0xFF);
}

// A regular cube of colours: levels per primary, spread from 0 to 255 by a gamma value, placed in
// a palette from a first index on. Entry i of the cube (from 0) has red level i / (G x B), green
// level (i / B) mod G and blue level i mod B, so blue varies fastest.
class VORLA_API VT_Color_Cube : public VT_Object {
 public:
  static constexpr int kMaxEntries = 256;

  // levels: colour levels per primary; gamma: 1.0 spreads the levels evenly, other positive
  // values bend them (level value = 255 x (i / (n - 1))^(1 / gamma)), zero or below counts as 1.0;
  // first_index: palette index of the cube's first colour. The cube is not valid until validate().
  VT_Color_Cube(const VT_Int_RGB& levels, float gamma, int first_index);

  // Replaces the levels; the cube needs validate() again.
  void set_levels(const VT_Int_RGB& levels);
  // Palette index of the cube's first colour (install() refuses a cube that does not fit).
  void set_first_index(int first_index) { m_first_index = first_index; }

  // Checks the levels (each 1 to 256, product at most 256) and answers the entry count, the
  // product of the levels; answers 0 and leaves the cube invalid when the levels do not fit.
  int validate();

  const VT_Int_RGB& levels() const { return m_levels; }
  float gamma() const { return m_gamma; }
  int first_index() const { return m_first_index; }
  // Entries after the last validate(); 0 when the cube is not valid.
  int entry_count() const { return m_entry_count; }
  // Colour word (alpha 0xFF) of cube entry i (0 to entry_count() - 1); 0 outside.
  uint32_t color(int i) const;

 private:
  static int level_value(int level, int levels, float gamma);

  VT_Int_RGB m_levels;
  float m_gamma;
  int m_first_index;
  int m_entry_count = 0;
};

// The shared entry data behind palettes; not used directly.
class VORLA_API VT_Palette_Data : public VT_Counted {
 public:
  static constexpr int kMaxEntries = 256;
  int size = 0;
  VT_Palette_Entry entries[kMaxEntries] = {};
};

class VORLA_API VT_Palette : public VT_Object {
 public:
  static constexpr int kMaxEntries = VT_Palette_Data::kMaxEntries;

  // An empty palette (no entries, no data).
  VT_Palette() = default;
  // Shares the other palette's entry data.
  VT_Palette(const VT_Palette& other) noexcept;
  VT_Palette& operator=(const VT_Palette& other) noexcept;
  // Drops this palette's reference to the entry data (the data goes with its last reference).
  ~VT_Palette() override;

  // Number of entries (0 for an empty palette).
  int size() const { return m_data ? m_data->size : 0; }

  // Makes sure entry `index` exists, growing the palette with zero entries (and taking a private
  // copy of shared data first). Answers the index, or -1 for an index outside 0 to 255 or when no
  // memory could be had; the palette is then unchanged.
  int entry_helper(int index);

  // The entry at `index` for reading, or null when the palette has no such entry.
  const VT_Palette_Entry* entry(int index) const;

  // The entry at `index` for writing: shared data is copied first, so other palettes keep their
  // entries. Null when the palette has no such entry or the copy could not be made.
  VT_Palette_Entry* writable_entry(int index);

  // Puts the cube's colours at its first index on (alpha 0xFF, each entry's count raised by one),
  // growing the palette as needed. Answers true on success; false, with the palette unchanged, when
  // the cube is not valid, does not fit in 256 entries, or no memory could be had.
  bool install(const VT_Color_Cube& cube);

 private:
  // Gives this palette data of its own, at least `min_size` entries; false when out of memory.
  bool make_private(int min_size);

  VT_Palette_Data* m_data = nullptr;
};
