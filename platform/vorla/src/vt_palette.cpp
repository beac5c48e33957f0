// Colour cubes and palettes: cube levels and colours, copy-on-write palette entries.
#include "vorla/vt_palette.h"

#include <cmath>
#include <new>

// ---- VT_Color_Cube ----------------------------------------------------------------------------

VT_Color_Cube::VT_Color_Cube(const VT_Int_RGB& levels, float gamma, int first_index)
    : m_levels(levels), m_gamma(gamma), m_first_index(first_index) {}

// Clearing the entry count makes color() answer 0 until validate() is called again for the new
// levels.
void VT_Color_Cube::set_levels(const VT_Int_RGB& levels) {
  m_levels = levels;
  m_entry_count = 0;
}

// Each channel needs 1 to kMaxEntries levels. Their product is taken in 64 bits so it cannot
// overflow, and it must not pass kMaxEntries, or the count stays 0; levels 6, 6, 6 give a product
// of 216.
int VT_Color_Cube::validate() {
  m_entry_count = 0;
  const auto fits = [](int32_t n) { return n >= 1 && n <= kMaxEntries; };
  if (!fits(m_levels.red) || !fits(m_levels.green) || !fits(m_levels.blue)) return 0;
  const long long count = static_cast<long long>(m_levels.red) * m_levels.green * m_levels.blue;
  if (count > kMaxEntries) return 0;
  m_entry_count = static_cast<int>(count);
  return m_entry_count;
}

// The last level is always 255 and a single level gives 0. Without a usable gamma (not positive,
// NaN or exactly 1), levels are spaced evenly with rounding: level 2 of 6 gives (510 + 2) / 5 =
// 102. Otherwise the fraction is raised to 1 / gamma: level 1 of 5 with gamma 2 gives 255 * 0.5,
// rounded to 128.
int VT_Color_Cube::level_value(int level, int levels, float gamma) {
  if (levels <= 1) return 0;
  if (level >= levels - 1) return 255;
  if (!(gamma > 0.0f) || gamma == 1.0f) return (level * 255 + (levels - 1) / 2) / (levels - 1);
  const double v = 255.0 * std::pow(static_cast<double>(level) / (levels - 1), 1.0 / gamma);
  return static_cast<int>(std::lround(v));
}

// Blue varies fastest, then green, then red: with 6 levels each, index 43 is r 1, g 1, b 1.
// Indexes outside the validated count give 0.
uint32_t VT_Color_Cube::color(int i) const {
  if (i < 0 || i >= m_entry_count) return 0;
  const int b = i % m_levels.blue;
  const int g = (i / m_levels.blue) % m_levels.green;
  const int r = i / (m_levels.blue * m_levels.green);
  return vt_color_word(level_value(r, m_levels.red, m_gamma), level_value(g, m_levels.green, m_gamma),
                       level_value(b, m_levels.blue, m_gamma));
}

// ---- VT_Palette -------------------------------------------------------------------------------

VT_Palette::VT_Palette(const VT_Palette& other) noexcept : VT_Object(other), m_data(other.m_data) {
  if (m_data) m_data->add_reference();
}

// The new reference is taken before the old one is dropped, so assigning a palette that shares the
// same data never frees that data midway.
VT_Palette& VT_Palette::operator=(const VT_Palette& other) noexcept {
  if (other.m_data) other.m_data->add_reference();
  if (m_data) m_data->release_reference();
  m_data = other.m_data;
  return *this;
}

VT_Palette::~VT_Palette() {
  if (m_data) m_data->release_reference();
}

// Copy-on-write. A sole owner grows its data in place. Shared or absent data is replaced by a
// fresh copy of the entries that this palette alone references. Size only grows; min_size 0 just
// makes the data private.
bool VT_Palette::make_private(int min_size) {
  if (m_data && m_data->reference_count() == 1) {
    if (m_data->size < min_size) m_data->size = min_size;
    return true;
  }
  auto* fresh = new VT_Palette_Data;
  if (!fresh) return false;
  if (m_data) {
    fresh->size = m_data->size;
    for (int i = 0; i < m_data->size; ++i) fresh->entries[i] = m_data->entries[i];
  }
  if (fresh->size < min_size) fresh->size = min_size;
  fresh->add_reference();
  if (m_data) m_data->release_reference();
  m_data = fresh;
  return true;
}

// Returns index, or -1 outside 0 to kMaxEntries - 1. An index past the current size grows the
// palette to index + 1.
int VT_Palette::entry_helper(int index) {
  if (index < 0 || index >= kMaxEntries) return -1;
  if (index < size()) return index;
  return make_private(index + 1) ? index : -1;
}

const VT_Palette_Entry* VT_Palette::entry(int index) const {
  if (index < 0 || index >= size()) return nullptr;
  return &m_data->entries[index];
}

// Unlike entry(), this makes the data private first, so writes never reach palettes sharing it. It
// does not grow the palette.
VT_Palette_Entry* VT_Palette::writable_entry(int index) {
  if (index < 0 || index >= size()) return nullptr;
  if (!make_private(0)) return nullptr;
  return &m_data->entries[index];
}

bool VT_Palette::install(const VT_Color_Cube& cube) {
  const int count = cube.entry_count();
  const int first = cube.first_index();
  // Checking first against kMaxEntries - count keeps first + count from overflowing. A cube that
  // has not been validated has count 0 and is refused.
  if (count <= 0 || first < 0 || first > kMaxEntries - count) return false;
  if (!make_private(first + count)) return false;
  for (int i = 0; i < count; ++i) {
    VT_Palette_Entry& e = m_data->entries[first + i];
    e.color = cube.color(i);
    // An entry's count rises with every install that writes it.
    ++e.count;
  }
  return true;
}
