// Options that a device and the host's renderer agree on: renderer options (buffer, window,
// colour system, palette), plotter options, and the device's option table.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "vt_image.h"
#include "vt_palette.h"

class VORLA_API VT_Renderer_Options : public VT_Object {
 public:
  VT_Renderer_Options() = default;
  VT_Renderer_Options(const VT_Renderer_Options&) = default;
  VT_Renderer_Options& operator=(const VT_Renderer_Options&) = default;
  ~VT_Renderer_Options() override;

  // Bits per pixel of the device's drawing buffer; 0 when not set.
  void set_buffer_depth(int32_t depth) { m_buffer_depth = depth; }
  int32_t buffer_depth() const { return m_buffer_depth; }
  // Width of a pixel over its height; 0 or below when not set.
  void set_pixel_aspect(float aspect) { m_pixel_aspect = aspect; }
  float pixel_aspect() const { return m_pixel_aspect; }
  // Device position of the window's first pixel.
  void set_window_origin(int32_t x, int32_t y) { m_window_x = x; m_window_y = y; }
  int32_t window_x() const { return m_window_x; }
  int32_t window_y() const { return m_window_y; }
  // Window size in pixels; the host draws positions from the origin to origin + size, both
  // limits included (the devices' own bounds tests take them so). 0 x 0 when not set.
  void set_window_size(int32_t width, int32_t height) { m_window_width = width; m_window_height = height; }
  int32_t window_width() const { return m_window_width; }
  int32_t window_height() const { return m_window_height; }
  // Scale of fill patterns (pattern units per inch); 0 when not set.
  void set_pattern_scale(float scale) { m_pattern_scale = scale; }
  float pattern_scale() const { return m_pattern_scale; }
  // Colour system: 0 indexed 8-bit, 1 RGB 32-bit, 2 bitonal.
  void set_color_system(int32_t system) { m_color_system = system; }
  int32_t color_system() const { return m_color_system; }
  // Format of the device's bitonal rows (bitonal colour system).
  void set_bitonal_format(VT_Bitonal_Format format) { m_bitonal_format = format; }
  VT_Bitonal_Format bitonal_format() const { return m_bitonal_format; }
  // The device palette (shared with the palette given; indexed and bitonal systems).
  void set_palette(const VT_Palette& palette) { m_palette = palette; }
  const VT_Palette& palette() const { return m_palette; }

 private:
  int32_t m_buffer_depth = 0;
  float m_pixel_aspect = 0.0f;
  int32_t m_window_x = 0;
  int32_t m_window_y = 0;
  int32_t m_window_width = 0;
  int32_t m_window_height = 0;
  float m_pattern_scale = 0.0f;
  int32_t m_color_system = 0;
  VT_Bitonal_Format m_bitonal_format = VT_Bitonal_None;
  VT_Palette m_palette;
};

class VORLA_API VT_Plotter_Options : public VT_Object {
 public:
  ~VT_Plotter_Options() override;

  // True: the host draws fat dots (wide pen points) as squares instead of discs.
  void set_fat_dots_as_squares(bool on) { m_fat_dots_as_squares = on; }
  bool fat_dots_as_squares() const { return m_fat_dots_as_squares; }

 private:
  bool m_fat_dots_as_squares = true;
};

// Named integer options of a device that the host may query; names are case-sensitive.
class VORLA_API VT_Option_Table : public VT_Object {
 public:
  ~VT_Option_Table() override;

  // Sets the option, adding it when it is new. A null name is ignored.
  void set(const wchar_t* name, int32_t value);
  // The option's value in `value`; false (value untouched) when the table has no such option.
  bool find(const wchar_t* name, int32_t& value) const;
  int size() const { return static_cast<int>(m_entries.size()); }

 private:
  std::vector<std::pair<std::wstring, int32_t>> m_entries;
};
