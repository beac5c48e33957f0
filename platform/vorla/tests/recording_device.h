// A device of the tests' own: its actions record what they are called with, and it can tell which
// value each pixel would hold (colour word, palette index or bit, by its colour system).
#pragma once

#include <algorithm>
#include <cstdint>
#include <map>
#include <utility>
#include <vector>

#include <vorla/vorla.h>

struct Dot_Call {
  VT_DCI_Point point;
  bool has_color = false;
  uint32_t value = 0;  // the given colour, or the rendition's colour (index in the indexed system)
};

struct Row_Call {
  enum Kind { Index8, RGB32, Bitonal } kind;
  VT_DCI_Point start, end;
  int32_t length = 0;                      // stride, row length or row bytes as given
  VT_Bitonal_Format format = VT_Bitonal_None;
  std::vector<std::vector<uint8_t>> rows;  // the bytes the action was given, row by row
};

using Pixel_Map = std::map<std::pair<int64_t, int64_t>, uint32_t>;

class Recording_Device : public VT_Plotter_Device_Data {
 public:
  // A window of width x height (positions 0 to width and 0 to height), the given colour system and
  // bitonal format; with `own_rows` the device records image rows itself, otherwise the host's
  // standard row routines stay installed.
  Recording_Device(int32_t width, int32_t height, int32_t color_system, bool own_rows = true,
                   VT_Bitonal_Format format = VT_Bitonal_Set_Black) {
    m_current_renderer_options.set_window_size(width, height);
    m_current_renderer_options.set_color_system(color_system);
    m_current_renderer_options.set_bitonal_format(format);
    m_actions.draw_dci_dot = vt_action_record<VT_Dot_Action>(this, &dot);
    if (own_rows) {
      m_actions.draw_index8_image = vt_action_record<VT_Index8_Image_Action>(this, &index8);
      m_actions.draw_rgb32_image = vt_action_record<VT_RGB32_Image_Action>(this, &rgb32);
      m_actions.draw_bitonal_image = vt_action_record<VT_Bitonal_Image_Action>(this, &bitonal);
    }
  }

  void set_plotter_definition(VT_Plotter_Definition&) override {}
  VT_Plotter_Definition* get_plotter_definition() override { return nullptr; }

  // A palette of the given colours for the device's renderer options.
  void set_palette(const std::vector<uint32_t>& colors) {
    VT_Palette p;
    for (int i = 0; i < static_cast<int>(colors.size()); ++i) {
      p.entry_helper(i);
      p.writable_entry(i)->color = colors[i];
    }
    m_renderer_options.set_palette(p);
  }

  // What each pixel would hold after every recorded call, in call order (dots, then rows: tests
  // look at one kind at a time).
  Pixel_Map pixels() const {
    Pixel_Map map;
    for (const Dot_Call& d : dots) map[{d.point.x, d.point.y}] = dot_value(d);
    for (const Row_Call& r : rows) {
      const int64_t left = std::min(r.start.x, r.end.x);
      const int64_t top = std::max(r.start.y, r.end.y);
      for (size_t i = 0; i < r.rows.size(); ++i) {
        const std::vector<uint8_t>& row = r.rows[i];
        const int64_t y = top - static_cast<int64_t>(i);
        switch (r.kind) {
          case Row_Call::Index8:
            for (size_t j = 0; j < row.size(); ++j) map[{left + int64_t(j), y}] = row[j];
            break;
          case Row_Call::RGB32:
            for (size_t j = 0; j + 3 < row.size(); j += 4) {
              map[{left + int64_t(j / 4), y}] = uint32_t{row[j]} | uint32_t{row[j + 1]} << 8 |
                                                uint32_t{row[j + 2]} << 16 | uint32_t{row[j + 3]} << 24;
            }
            break;
          case Row_Call::Bitonal: {
            const int64_t n = int64_t{std::max(r.start.x, r.end.x)} - left + 1;
            for (int64_t j = 0; j < n; ++j) map[{left + j, y}] = (row[j / 8] >> (7 - j % 8)) & 1;
            break;
          }
        }
      }
    }
    return map;
  }

  std::vector<Dot_Call> dots;
  std::vector<Row_Call> rows;

 private:
  // The value the device would store for a dot: the bitonal rule of the device's format.
  uint32_t dot_value(const Dot_Call& d) const {
    if (m_current_renderer_options.color_system() != 2) return d.value;
    const bool black = (d.value & 0xFFFFFF) == 0;
    return m_current_renderer_options.bitonal_format() == VT_Bitonal_Set_Black ? black : !black;
  }

  static Recording_Device& self(VT_Renderer_Data* device) { return *static_cast<Recording_Device*>(device); }

  static void dot(VT_Renderer_Data* device, const VT_Rendition& rendition, const VT_DCI_Point& p,
                  const uint32_t* color) {
    Recording_Device& d = self(device);
    Dot_Call call{p, color != nullptr, 0};
    if (color) {
      call.value = *color;
    } else {
      call.value = d.m_current_renderer_options.color_system() == 0 ? rendition.color_index()
                                                                     : rendition.current_color();
    }
    d.dots.push_back(call);
  }

  static void record_rows(VT_Renderer_Data* device, Row_Call::Kind kind, const VT_DCI_Point& s,
                          const VT_DCI_Point& e, int32_t length, const uint8_t* data,
                          int64_t bytes_per_row, int64_t distance, VT_Bitonal_Format format) {
    Row_Call call{kind, s, e, length, format, {}};
    const int64_t count = int64_t{std::max(s.y, e.y)} - std::min(s.y, e.y) + 1;
    for (int64_t i = 0; i < count; ++i) {
      const uint8_t* row = data + i * distance;
      call.rows.emplace_back(row, row + bytes_per_row);
    }
    self(device).rows.push_back(std::move(call));
  }

  static int64_t width(const VT_DCI_Point& s, const VT_DCI_Point& e) {
    return int64_t{std::max(s.x, e.x)} - std::min(s.x, e.x) + 1;
  }

  static void index8(VT_Renderer_Data* device, const VT_Rendition&, const VT_DCI_Point& s,
                     const VT_DCI_Point& e, int32_t stride, const uint8_t* data) {
    record_rows(device, Row_Call::Index8, s, e, stride, data, width(s, e), stride, VT_Bitonal_None);
  }
  static void rgb32(VT_Renderer_Data* device, const VT_Rendition&, const VT_DCI_Point& s,
                    const VT_DCI_Point& e, int32_t length, const uint8_t* data) {
    const int64_t n = length > 0 ? length / 4 : width(s, e);
    record_rows(device, Row_Call::RGB32, s, e, length, data, n * 4, n * 4, VT_Bitonal_None);
  }
  static void bitonal(VT_Renderer_Data* device, const VT_Rendition&, const VT_DCI_Point& s,
                      const VT_DCI_Point& e, int32_t row_bytes, const uint8_t* data,
                      VT_Bitonal_Format format) {
    record_rows(device, Row_Call::Bitonal, s, e, row_bytes, data, row_bytes, row_bytes, format);
  }
};
