// The image-row actions: rectangles of 8-bit palette indexes and of 32-bit host pixels, written in
// the page image's own depth with the colour substitution applied on the way.
#include <array>
#include <cstdint>
#include <numeric>

#include "device/rasterdraw.h"
#include "device/rasterdraw_internal.h"
#include "model/plugin_export.h"

using rasterdraw::begin_action;
using rasterdraw::driver_of;
using rasterdraw::Page_Area;
using rasterdraw::Span;

namespace {

constexpr wchar_t kIndex8Location[] = L"raster_plotter_draw_index8_image";
constexpr wchar_t kRgb32Location[] = L"raster_plotter_draw_rgb32_image";

bool any_row_on(const RASTER_Driver& driver) {
  for (int32_t on : driver.m_convert_color) {
    if (on != 0) return true;
  }
  return false;
}

// The 8-bit substitution as a table: entry b is what a source byte b is written as. Convert all
// to black keeps 0 and turns every other byte into the black index; otherwise the first row whose
// compare index (not -1) has b as its low byte gives its swap index. A state with substitution on
// but no rule selected writes the bytes unchanged, as the 32-bit rows do.
std::array<uint8_t, 256> index_substitution(const RASTER_Driver& driver) {
  std::array<uint8_t, 256> table{};
  std::iota(table.begin(), table.end(), uint8_t{0});
  if (driver.m_draw_to_black != 0) {
    const auto black = static_cast<uint8_t>(driver.m_black_index);
    std::fill(table.begin() + 1, table.end(), black);
    return table;
  }
  if (!any_row_on(driver)) return table;
  for (std::size_t b = 0; b < table.size(); ++b) {
    for (std::size_t k = 0; k < kSubstitutionRows; ++k) {
      const int32_t compare = driver.m_compare_index[k];
      if (compare != -1 && static_cast<uint8_t>(compare) == b) {
        table[b] = static_cast<uint8_t>(driver.m_swap_index[k]);
        break;
      }
    }
  }
  return table;
}

// The 32-bit pixel rule: host bytes blue, green, red, top byte become the stored pixel red, green,
// blue, top byte with black and white exchanged, then the substitution of the device's settings.
class Rgb_Substitution {
 public:
  explicit Rgb_Substitution(const RASTER_Driver& driver)
      : m_change(driver.m_change_color != 0), m_to_black(driver.m_draw_to_black != 0) {
    for (std::size_t k = 0; k < kSubstitutionRows; ++k) {
      if (driver.m_convert_color[k] == 0) continue;
      m_compare[m_rows] = stored_rgb(driver.m_compare_rgb[k]);
      // Replacements are stored with the full exchange: "Black" (held 0, 0, 0) is stored as
      // 255, 255, 255 and prints black; "White" (held 255, 255, 255) is stored 0, 0, 0 and prints white.
      m_swap[m_rows] = stored_rgb(driver.m_swap_rgb[k]);
      ++m_rows;
    }
  }

  uint32_t convert(const uint8_t* host) const {
    uint8_t red = host[2];
    uint8_t green = host[1];
    uint8_t blue = host[0];
    page_image::exchange_black_white(red, green, blue);
    uint32_t rgb = page_image::pack_rgbx(red, green, blue, 0);
    if (m_change) {
      if (m_to_black) {
        rgb = kStoredBlack;
      } else {
        for (std::size_t k = 0; k < m_rows; ++k) {
          if (rgb == m_compare[k]) {
            rgb = m_swap[k];
            break;
          }
        }
      }
    }
    return rgb | uint32_t{host[3]} << 24;
  }

 private:
  static constexpr uint32_t kStoredBlack = 0x00FFFFFFu;

  static uint32_t stored_rgb(const Raster_Rgb_Bytes& color) {
    uint8_t red = color.red;
    uint8_t green = color.green;
    uint8_t blue = color.blue;
    page_image::exchange_black_white(red, green, blue);
    return page_image::pack_rgbx(red, green, blue, 0);
  }

  bool m_change;
  bool m_to_black;
  std::size_t m_rows = 0;  // rows in force, in their order
  std::array<uint32_t, kSubstitutionRows> m_compare{};
  std::array<uint32_t, kSubstitutionRows> m_swap{};
};

}  // namespace

void raster_plotter_draw_index8_image(VT_Renderer_Data* device, const VT_Rendition& /*rendition*/,
                                      const VT_DCI_Point& start, const VT_DCI_Point& end, int32_t stride,
                                      const uint8_t* data) {
  RASTER_Driver* driver = driver_of(device);
  if (driver == nullptr || !begin_action(*driver) || !rasterdraw::point_on_page(*driver, start)) return;
  const rasterdraw::Rectangle rect = rasterdraw::image_rectangle(*driver, start, end);
  const Page_Area page = rasterdraw::page_area(*driver);
  const Span columns = rasterdraw::cut_span(rect.c_lo, rect.width(), page.width);
  const Span rows = rasterdraw::cut_span(rect.r_lo, rect.rows(), page.height);
  if (columns.count == 0 || rows.count == 0 || data == nullptr) return;

  Raster_Buffer& raster = driver->m_raster;
  const auto first_column = static_cast<int32_t>(columns.first);
  const auto count = static_cast<int32_t>(columns.count);
  const auto source_row = [&](int64_t i) { return data + (rows.skip + i) * int64_t{stride} + columns.skip; };
  if (driver->m_change_color == 0) {
    for (int64_t i = 0; i < rows.count; ++i) {
      raster.put_index_row(first_column, static_cast<int32_t>(rows.first + i), count, source_row(i));
    }
    return;
  }

  const zerna::Plugin_Buffer<uint8_t> buffer = zerna::make_plugin_buffer<uint8_t>(static_cast<std::size_t>(count));
  if (!buffer) rasterdraw::raise_row_buffer_error(kIndex8Location);
  const std::array<uint8_t, 256> table = index_substitution(*driver);
  for (int64_t i = 0; i < rows.count; ++i) {
    const uint8_t* source = source_row(i);
    for (int32_t j = 0; j < count; ++j) buffer[j] = table[source[j]];
    raster.put_index_row(first_column, static_cast<int32_t>(rows.first + i), count, buffer.get());
  }
}

void raster_plotter_draw_rgb32_image(VT_Renderer_Data* device, const VT_Rendition& /*rendition*/,
                                     const VT_DCI_Point& start, const VT_DCI_Point& end, int32_t row_length,
                                     const uint8_t* data) {
  RASTER_Driver* driver = driver_of(device);
  if (driver == nullptr || !begin_action(*driver) || !rasterdraw::point_on_page(*driver, start)) return;
  const rasterdraw::Rectangle rect = rasterdraw::image_rectangle(*driver, start, end);
  // A positive row length gives the pixels of a row and the distance between rows, whatever the
  // rectangle's width; pixels it places beyond the page are cut off.
  const int64_t pixels = row_length > 0 ? row_length / 4 : rect.width();
  const Page_Area page = rasterdraw::page_area(*driver);
  const Span columns = rasterdraw::cut_span(rect.c_lo, pixels, page.width);
  const Span rows = rasterdraw::cut_span(rect.r_lo, rect.rows(), page.height);
  if (columns.count == 0 || rows.count == 0 || data == nullptr) return;

  const auto count = static_cast<int32_t>(columns.count);
  const zerna::Plugin_Buffer<uint32_t> buffer = zerna::make_plugin_buffer<uint32_t>(static_cast<std::size_t>(count));
  if (!buffer) rasterdraw::raise_row_buffer_error(kRgb32Location);
  const Rgb_Substitution substitution(*driver);
  const int64_t distance = pixels * 4;
  const auto first_column = static_cast<int32_t>(columns.first);
  for (int64_t i = 0; i < rows.count; ++i) {
    const uint8_t* source = data + (rows.skip + i) * distance + columns.skip * 4;
    for (int32_t j = 0; j < count; ++j) buffer[j] = substitution.convert(source + 4 * j);
    const auto row = static_cast<int32_t>(rows.first + i);
    for (int32_t j = 0; j < count; ++j) page.context->put32(first_column + j, row, buffer[j]);
  }
}
