// The drawing actions of the raster device: clear, dots, polytriangles, bitonal images and the
// placing of shared images. The image rows are in rasterdraw_rows.cpp, the shared-image conversion
// in rasterdraw_ism.cpp. Source unit `rasterdraw`.
#include "device/rasterdraw.h"

#include <vorla/vt_contour_set.h>
#include <vorla/vt_rendition.h>
#include <vorla/vt_standard_draw.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>

#include "device/rasterdraw_internal.h"

using rasterdraw::begin_action;
using rasterdraw::driver_of;
using rasterdraw::Page_Area;
using rasterdraw::page_area;

namespace {

constexpr wchar_t kClearLocation[] = L"raster_plotter_clear_drawing_buffer";
constexpr wchar_t kDotLocation[] = L"raster_plotter_draw_dci_dot";
constexpr wchar_t kOver400Location[] = L"raster_plotter_draw_over400dpi_dci_dot";

// The rendition mode for which the host draws polytriangles itself.
constexpr int32_t kHostPolytriangleMode = 64;

// What a dot writes into the page image: a palette index, a stored 32-bit pixel or a bit, by the
// colour system it was worked out for.
struct Dot_Value {
  int32_t color_system = 0;
  uint32_t value = 0;
};

// The value of a dot of `color` (null: the rendition's colour or colour index). A colour system
// outside 0 to 2 raises the colour-system error with `location`.
[[gnu::always_inline]] inline Dot_Value dot_value(const RASTER_Driver& driver, const VT_Rendition& rendition,
                                                  const uint32_t* color, const wchar_t* location) {
  switch (driver.m_color_system) {
    case kColorSystemIndexed:
      return {kColorSystemIndexed, color ? (*color & 0xFFu) : rendition.color_index()};
    case kColorSystemRgb:
      return {kColorSystemRgb, page_image::stored_pixel(color ? *color : rendition.current_color())};
    case kColorSystemBitonal:
      return {kColorSystemBitonal, static_cast<uint32_t>(page_image::bitonal_bit(
                                       color ? *color : rendition.current_color(), driver.m_back_color))};
    default:
      rasterdraw::raise_color_system_error(location);
  }
}

// A block dot before and after it is cut to the page: `size` x `size` pixels from (left, top).
struct Block {
  int64_t left = 0;
  int64_t top = 0;
  int64_t size = 0;
};

// The columns [c0, c1) and rows [r0, r1) of a block that lie in the page area.
struct Block_Part {
  int32_t c0 = 0, c1 = 0, r0 = 0, r1 = 0;
  bool empty() const { return c0 >= c1 || r0 >= r1; }
};

inline Block_Part cut_block(const Block& block, const Page_Area& page) {
  const int64_t c0 = std::max<int64_t>(block.left, 0);
  const int64_t c1 = std::min<int64_t>(block.left + block.size, page.width);
  const int64_t r0 = std::max<int64_t>(block.top, 0);
  const int64_t r1 = std::min<int64_t>(block.top + block.size, page.height);
  if (c0 >= c1 || r0 >= r1) return {};
  return {static_cast<int32_t>(c0), static_cast<int32_t>(c1), static_cast<int32_t>(r0), static_cast<int32_t>(r1)};
}

constexpr int32_t depth_of(int32_t color_system) {
  return color_system == kColorSystemIndexed ? 8 : color_system == kColorSystemRgb ? 32 : 1;
}

// Hands the pixels [c0, c1) x [r0, r1) of a dot to the pending dots: pixel (c, r) is written with
// `value` when the clip region (if any) holds (c + clip_dx, clip_y0 - r, z).
[[gnu::always_inline]] inline void pend_dot(RASTER_Driver& driver, const Page_Area& page, int32_t color_system,
                                            uint32_t value, VT_Contour_Set_Data* clip, float z, int64_t clip_dx,
                                            int64_t clip_y0, int32_t c0, int32_t c1, int32_t r0, int32_t r1) {
  const Dot_Write write{page.context, depth_of(color_system), value, clip, std::bit_cast<uint32_t>(z), clip_dx,
                        clip_y0};
  driver.m_raster.m_pending_dots.add(write, static_cast<int32_t>(page.height), c0, c1, r0, r1);
}

// The colour a dot's value comes from: the given one, else the rendition's colour index on an
// indexed page and its colour on the others.
[[gnu::always_inline]] inline uint32_t source_color(int32_t color_system, const VT_Rendition& rendition,
                                                    const uint32_t* color) {
  if (color != nullptr) return *color;
  return color_system == kColorSystemIndexed ? rendition.color_index() : rendition.current_color();
}

// The bytes of `object` from `field` on, as many as a Word holds, as one value: fields the object
// keeps side by side read as one wide word.
template <typename Word, typename Object, typename Field>
[[gnu::always_inline]] inline Word bytes_from(const Object& object, const Field& field) {
  const auto* base = reinterpret_cast<const unsigned char*>(&object);
  Word word;
  std::memcpy(&word, base + (reinterpret_cast<const unsigned char*>(&field) - base), sizeof word);
  return word;
}

// True when the driver's resolution, background, window and offsets are the memo's. Where the
// driver keeps them side by side as the memo does (known when compiling), they are compared as
// three words instead of six fields.
[[gnu::always_inline]] inline bool same_settings(const Dot_Memo& memo, const RASTER_Driver& driver) {
  static_assert(offsetof(Dot_Memo, back_color) == offsetof(Dot_Memo, dpi) + 4 &&
                offsetof(Dot_Memo, height) == offsetof(Dot_Memo, width) + 4 &&
                offsetof(Dot_Memo, offset_x) == offsetof(Dot_Memo, width) + 8 &&
                offsetof(Dot_Memo, offset_y) == offsetof(Dot_Memo, width) + 12);
  const auto at = [&](const auto& field) {
    return reinterpret_cast<const unsigned char*>(&field) - reinterpret_cast<const unsigned char*>(&driver);
  };
  const auto window = at(driver.m_window_width);
  if (at(driver.m_back_color) == at(driver.m_dpi) + 4 && at(driver.m_window_height) == window + 4 &&
      at(driver.m_offset_x) == window + 8 && at(driver.m_offset_y) == window + 12) {
    using Pair = std::array<uint64_t, 2>;
    const auto w = bytes_from<Pair>(driver, driver.m_window_width);
    const auto m = bytes_from<Pair>(memo, memo.width);
    return bytes_from<uint64_t>(driver, driver.m_dpi) == bytes_from<uint64_t>(memo, memo.dpi) &&
           ((w[0] ^ m[0]) | (w[1] ^ m[1])) == 0;
  }
  return driver.m_back_color == memo.back_color && driver.m_dpi == memo.dpi && driver.m_window_width == memo.width &&
         driver.m_window_height == memo.height && driver.m_offset_x == memo.offset_x &&
         driver.m_offset_y == memo.offset_y;
}

// True when the dot is drawn with the memo's inputs: same rendition, clip region, colour, z and
// driver settings (colour system, background, resolution, window, offsets). With `same_write`
// naming its action it then has the batch's write, and only its place is new.
[[gnu::always_inline]] inline bool same_inputs(const Dot_Memo& memo, const RASTER_Driver& driver,
                                               const VT_Rendition& rendition, const VT_DCI_Point& point,
                                               const uint32_t* color) {
  return point.z == memo.z && &rendition == memo.rendition && rendition.clip_region() == memo.clip &&
         driver.m_color_system == memo.color_system && (color != nullptr) == memo.given &&
         source_color(memo.color_system, rendition, color) == memo.color && same_settings(memo, driver);
}

// True when a dot of the action `kind` has the batch's write.
[[gnu::always_inline]] inline bool same_write(Dot_Kind kind, const Dot_Memo& memo, const RASTER_Driver& driver,
                                              const VT_Rendition& rendition, const VT_DCI_Point& point,
                                              const uint32_t* color) {
  return memo.same_write == kind && same_inputs(memo, driver, rendition, point, color);
}

// True when the dot is the next one along the scanline of the memo's dot (x one further), whose
// run is still open.
[[gnu::always_inline]] inline bool next_on_scanline(const Dot_Memo& memo, const VT_DCI_Point& point) {
  return memo.run_open != Dot_Kind::none && int64_t{point.x} == int64_t{memo.x} + 1 && point.y == memo.y;
}

// The common dot: the next one along the scanline of the memo's dot, in the memo's stretch, with
// the batch's write. The open run then ends with its pixels, and nothing else is worked out. The
// cheap tests of its place come first; `run_open` implies `same_write`.
[[gnu::always_inline]] inline bool widen_open_run(Dot_Kind kind, Pending_Dots& pending, const RASTER_Driver& driver,
                                                  const VT_Rendition& rendition, const VT_DCI_Point& point,
                                                  const uint32_t* color) {
  Dot_Memo& memo = pending.memo();
  const int64_t x = point.x;
  if (memo.run_open != kind || x != int64_t{memo.x} + 1 || point.y != memo.y ||
      static_cast<uint64_t>(x) - static_cast<uint64_t>(memo.fast_x0) > memo.fast_span ||
      !same_inputs(memo, driver, rendition, point, color)) {
    return false;
  }
  pending.set_run_end(static_cast<int32_t>(x + memo.fast_delta));
  memo.x = point.x;
  return true;
}

// The device x from x_lo to x_hi (an empty stretch when x_hi < x_lo) where a next dot's pixels end
// at column x + delta.
void set_fast_stretch(Dot_Memo& memo, int64_t x_lo, int64_t x_hi, int64_t delta) {
  if (x_hi < x_lo) {
    memo.fast_x0 = std::numeric_limits<int64_t>::min();
    memo.fast_span = 0;
  } else {
    memo.fast_x0 = x_lo;
    memo.fast_span = static_cast<uint64_t>(x_hi - x_lo);
  }
  memo.fast_delta = delta;
}

// The stretch of single dots: x on the page (0 to W) and its column in the page area.
void set_dot_stretch(Dot_Memo& memo, const RASTER_Driver& driver, int64_t page_width) {
  const int64_t offset = driver.m_offset_x;
  const int64_t last = std::min<int64_t>(driver.m_window_width, page_width - 1 - offset);
  set_fast_stretch(memo, std::max<int64_t>(0, -offset), last, offset + 1);
}

// The stretch of block dots: x + offset x where the block's left column is x + offset x - 1 (4 x 4)
// or x + offset x (2 x 2), from column 0 on, and its right edge in the page area.
void set_block_stretch(Dot_Memo& memo, const RASTER_Driver& driver, int64_t page_width) {
  const int64_t offset = driver.m_offset_x;
  const int64_t w = driver.m_window_width;
  if (driver.m_dpi > 600) {
    set_fast_stretch(memo, 1 - offset, std::min(w - 3, page_width - 3) - offset, offset + 3);
  } else {
    set_fast_stretch(memo, -offset, std::min(w - 1, page_width - 2) - offset, offset + 2);
  }
}

// After a dot ending at column `c1` (excluded) joined the open run: the run is open for the next
// dot when it ends with this dot's pixels.
[[gnu::always_inline]] inline void note_run_end(Pending_Dots& pending, int32_t c1) {
  Dot_Memo& memo = pending.memo();
  memo.run_open = pending.run_end() == c1 ? memo.same_write : Dot_Kind::none;
}

// Remembers the dot just handed on, whose pixels end at column c1 (excluded) of the open run.
void remember(Dot_Kind kind, Pending_Dots& pending, const RASTER_Driver& driver, const VT_Rendition& rendition,
              const VT_DCI_Point& point, const uint32_t* color, const Page_Area& page, int32_t c1) {
  Dot_Memo& memo = pending.memo();
  memo.rendition = &rendition;
  memo.clip = rendition.clip_region();
  memo.color = source_color(driver.m_color_system, rendition, color);
  memo.given = color != nullptr;
  memo.x = point.x;
  memo.y = point.y;
  memo.z = point.z;
  memo.color_system = driver.m_color_system;
  memo.back_color = driver.m_back_color;
  memo.dpi = driver.m_dpi;
  memo.width = driver.m_window_width;
  memo.height = driver.m_window_height;
  memo.offset_x = driver.m_offset_x;
  memo.offset_y = driver.m_offset_y;
  memo.page_width = static_cast<int32_t>(page.width);
  memo.page_height = static_cast<int32_t>(page.height);
  memo.same_write = kind;
  note_run_end(pending, c1);
}

// The left column of a block dot at image column x (before it is cut to the page): the 4 x 4 block
// above 600 dpi, the 2 x 2 block up to 600 dpi.
[[gnu::always_inline]] inline int64_t block_left(int64_t x, int64_t w, bool big) {
  if (big) return x > w - 3 ? w - 3 : (x > 0 ? x - 1 : x);
  return std::min(x, w - 1);
}

// True when the device point lies in the clip region; holds a reference for the time of the test.
// Kept out of line: a dot's own path then reads its coordinates one at a time, as the host has
// just stored them, instead of as one wide read that has to wait for both stores.
[[gnu::noinline]] bool inside_clip(VT_Contour_Set_Data& clip, const VT_DCI_Point& point) {
  const VT_Counted_Ref<VT_Contour_Set_Data> hold(&clip);
  return clip.point_inside(
      VT_Point{static_cast<float>(point.x), static_cast<float>(point.y), static_cast<float>(point.z)});
}

// The length of the flat pen the host is given for polytriangles: a tenth of the resolution times
// the rendition's scale (1.0 when the scale is not above 0), in single precision, truncated, at
// least 1. A product beyond the 32-bit range gives the largest 32-bit length.
int32_t polytriangle_pen_width(int32_t dpi, float rendition_scale) {
  const float scale = rendition_scale > 0.0f ? rendition_scale : 1.0f;
  const float width = static_cast<float>(dpi) * 0.1f * scale;
  if (!(width >= 1.0f)) return 1;  // below 1, or not a number (0 dpi times an infinite scale)
  if (width >= 2147483648.0f) return std::numeric_limits<int32_t>::max();
  return static_cast<int32_t>(width);
}

// A floating-point coordinate truncated toward zero; false when it is not a number or the result
// does not fit 32 bits.
bool truncate_coordinate(float value, int32_t& result) {
  const double v = value;
  if (!(v > -2147483649.0 && v < 2147483648.0)) return false;
  result = static_cast<int32_t>(v);
  return true;
}

// The single dot that does not continue the open run: its write worked out from the start.
[[gnu::noinline]] void pend_new_dot(RASTER_Driver& driver, const VT_Rendition& rendition, const VT_DCI_Point& point,
                                    const uint32_t* color) {
  if (!rasterdraw::point_on_page(driver, point)) return;
  const int32_t system = driver.m_color_system;
  VT_Contour_Set_Data* const clip = rendition.clip_region();
  if (system != kColorSystemIndexed && system != kColorSystemRgb && system != kColorSystemBitonal) [[unlikely]] {
    // The error comes only for a dot inside the clip region.
    if (clip != nullptr && !inside_clip(*clip, point)) return;
    rasterdraw::raise_color_system_error(kDotLocation);
  }
  const int64_t column = page_image::column_of(point.x, driver.m_offset_x);
  const int64_t row = page_image::row_of(point.y, driver.m_window_height, driver.m_offset_y);
  const Page_Area page = rasterdraw::dot_area(driver);
  if (!page.contains(column, row)) return;
  const uint32_t value = dot_value(driver, rendition, color, kDotLocation).value;
  // The clip test at the point itself: x = column - offset x, y = H - offset y - row.
  const auto c = static_cast<int32_t>(column);
  const auto r = static_cast<int32_t>(row);
  pend_dot(driver, page, system, value, clip, static_cast<float>(point.z), -int64_t{driver.m_offset_x},
           int64_t{driver.m_window_height} - driver.m_offset_y, c, c + 1, r, r + 1);
  Pending_Dots& pending = driver.m_raster.m_pending_dots;
  remember(Dot_Kind::single, pending, driver, rendition, point, color, page, c + 1);
  set_dot_stretch(pending.memo(), driver, page.width);
}

// The block dot that does not continue the open run.
[[gnu::noinline]] void pend_new_block(RASTER_Driver& driver, const VT_Rendition& rendition, const VT_DCI_Point& point,
                                      const uint32_t* color) {
  const int64_t x = int64_t{point.x} + driver.m_offset_x;
  const int64_t y = int64_t{point.y} + driver.m_offset_y;
  const Dot_Value dot = dot_value(driver, rendition, color, kOver400Location);
  const int64_t w = driver.m_window_width;
  const int64_t h = driver.m_window_height;
  const bool big = driver.m_dpi > 600;
  Block block;
  block.left = block_left(x, w, big);
  if (big) {
    block.top = std::min(std::max<int64_t>(h - y - 2, 0), h - 3);
    block.size = 4;
  } else {
    // The 2 x 2 block reaches one pixel right and one row up (device y + 1) from the point, and is
    // kept on the page at the top and bottom edges as the 4 x 4 block is.
    block.top = std::min(std::max<int64_t>(h - y - 1, 0), h - 1);
    block.size = 2;
  }
  const Page_Area page = rasterdraw::dot_area(driver);
  const Block_Part part = cut_block(block, page);
  if (part.empty()) return;
  // Each pixel (c, r) of the block is clip-tested at (c, H - r, z).
  pend_dot(driver, page, dot.color_system, dot.value, rendition.clip_region(), static_cast<float>(point.z), 0, h,
           part.c0, part.c1, part.r0, part.r1);
  Pending_Dots& pending = driver.m_raster.m_pending_dots;
  remember(Dot_Kind::block, pending, driver, rendition, point, color, page, part.c1);
  set_block_stretch(pending.memo(), driver, page.width);
}

// A dot with the batch's write that does not continue the open run within its stretch.
[[gnu::noinline]] void pend_same_dot(Pending_Dots& pending, const RASTER_Driver& driver, const VT_DCI_Point& point) {
  Dot_Memo& memo = pending.memo();
  if (!rasterdraw::point_on_page(driver, point)) return;
  const int64_t column = page_image::column_of(point.x, memo.offset_x);
  const int64_t row = page_image::row_of(point.y, memo.height, memo.offset_y);
  if (static_cast<uint64_t>(column) >= static_cast<uint64_t>(memo.page_width) ||
      static_cast<uint64_t>(row) >= static_cast<uint64_t>(memo.page_height)) {
    return;
  }
  const auto c = static_cast<int32_t>(column);
  if (next_on_scanline(memo, point)) {
    pending.widen(c + 1);  // the pixel right of the run's last one
  } else {
    const auto r = static_cast<int32_t>(row);
    pending.add_same(c, c + 1, r, r + 1);
    memo.y = point.y;
  }
  note_run_end(pending, c + 1);
  memo.x = point.x;
}

// A block dot with the batch's write that does not continue the open run within its stretch.
[[gnu::noinline]] void pend_same_block(Pending_Dots& pending, const VT_DCI_Point& point) {
  Dot_Memo& memo = pending.memo();
  const bool big = memo.dpi > 600;
  const int64_t left = block_left(int64_t{point.x} + memo.offset_x, memo.width, big);
  const int64_t size = big ? 4 : 2;
  if (next_on_scanline(memo, point)) {
    // The same rows; the block's right edge moves at most one column.
    const auto c1 = static_cast<int32_t>(std::clamp<int64_t>(left + size, 0, memo.page_width));
    pending.widen(c1);
    note_run_end(pending, c1);
    memo.x = point.x;
    return;
  }
  const int64_t y = int64_t{point.y} + memo.offset_y;
  const int64_t h = memo.height;
  const int64_t top =
      big ? std::min(std::max<int64_t>(h - y - 2, 0), h - 3) : std::min(std::max<int64_t>(h - y - 1, 0), h - 1);
  const Block_Part part = cut_block(Block{left, top, size}, Page_Area{nullptr, memo.page_width, memo.page_height});
  if (part.empty()) return;
  pending.add_same(part.c0, part.c1, part.r0, part.r1);
  memo.x = point.x;
  memo.y = point.y;
  note_run_end(pending, part.c1);
}

}  // namespace

void raster_plotter_clear_drawing_buffer(VT_Renderer_Data* device, const uint32_t* /*color*/) {
  RASTER_Driver* driver = driver_of(device);
  if (driver == nullptr) return;
  driver->set_current_driver(driver);
  switch (driver->m_color_system) {
    case kColorSystemIndexed:
    case kColorSystemRgb:
    case kColorSystemBitonal:
      // After a cancel released the page image there is nothing left to clear. Dots still waiting
      // would be cleared with the rest.
      driver->m_raster.m_pending_dots.drop();
      if (driver->m_raster.m_image) driver->m_raster.m_image->clear();
      return;
    default:
      rasterdraw::raise_color_system_error(kClearLocation);
  }
}

void raster_plotter_draw_dci_dot(VT_Renderer_Data* device, const VT_Rendition& rendition, const VT_DCI_Point& point,
                                 const uint32_t* color) {
  RASTER_Driver* driver = driver_of(device);
  if (driver == nullptr || !begin_action(*driver)) return;
  Pending_Dots& pending = driver->m_raster.m_pending_dots;
  if (widen_open_run(Dot_Kind::single, pending, *driver, rendition, point, color)) [[likely]] {
    return;
  }
  if (same_write(Dot_Kind::single, pending.memo(), *driver, rendition, point, color)) {
    pend_same_dot(pending, *driver, point);
  } else {
    pend_new_dot(*driver, rendition, point, color);
  }
}

void raster_plotter_draw_over400dpi_dci_dot(VT_Renderer_Data* device, const VT_Rendition& rendition,
                                            const VT_DCI_Point& point, const uint32_t* color) {
  RASTER_Driver* driver = driver_of(device);
  if (driver == nullptr || !begin_action(*driver)) return;
  Pending_Dots& pending = driver->m_raster.m_pending_dots;
  if (widen_open_run(Dot_Kind::block, pending, *driver, rendition, point, color)) [[likely]] {
    return;
  }
  if (same_write(Dot_Kind::block, pending.memo(), *driver, rendition, point, color)) {
    pend_same_block(pending, point);
  } else {
    pend_new_block(*driver, rendition, point, color);
  }
}

void draw_polytriangle(VT_Renderer_Data* device, const VT_Rendition& rendition, int32_t count,
                       const VT_DCI_Point* points) {
  RASTER_Driver* driver = driver_of(device);
  if (driver == nullptr || !begin_action(*driver)) return;
  if (rendition.clip_region() != nullptr || rendition.mode() == kHostPolytriangleMode) {
    VD_Standard_Draw_DCI_Polytriangle(device, rendition, count, points);
    return;
  }
  if (count < 3 || points == nullptr) return;
  const int32_t width = polytriangle_pen_width(driver->m_dpi, rendition.scale());
  for (int32_t k = 0; k + 2 < count; ++k) {
    const VT_DCI_Point* triangle = points + k;
    const auto [x_lo, x_hi] = std::minmax({triangle[0].x, triangle[1].x, triangle[2].x});
    const auto [y_lo, y_hi] = std::minmax({triangle[0].y, triangle[1].y, triangle[2].y});
    const bool wide = int64_t{x_hi} - x_lo > int64_t{y_hi} - y_lo;
    VD_Fill_2DI_Polygon(device, rendition, 3, triangle, 1, width, wide, false);
  }
}

void draw_bitonal_image(VT_Renderer_Data* device, const VT_Rendition& rendition, const VT_DCI_Point& start,
                        const VT_DCI_Point& end, int32_t row_bytes, const uint8_t* data, VT_Bitonal_Format format) {
  RASTER_Driver* driver = driver_of(device);
  if (driver == nullptr || !begin_action(*driver)) return;
  // The current options hold the format the page is drawn in; the host converts other rows into it
  // and hands them back here.
  if (driver->current_renderer_options().bitonal_format() != format) {
    VD_Standard_Draw_DCI_Bitonal_Image(device, rendition, start, end, row_bytes, data, format);
    return;
  }
  if (!rasterdraw::point_on_page(*driver, start)) return;
  if (data == nullptr || row_bytes < 1 || !rasterdraw::page_is_bitonal(*driver)) return;

  const rasterdraw::Rectangle rect = rasterdraw::image_rectangle(*driver, start, end);
  const Page_Area page = page_area(*driver);
  // A row holds row_bytes x 8 pixels; a wider rectangle does not read past it.
  const int64_t pixels = std::min(rect.width(), int64_t{row_bytes} * 8);
  const rasterdraw::Span columns = rasterdraw::cut_span(rect.c_lo, pixels, page.width);
  const rasterdraw::Span rows = rasterdraw::cut_span(rect.r_lo, rect.rows(), page.height);
  if (columns.count == 0 || rows.count == 0) return;
  // Pixels cut off at the left: whole bytes are stepped over, the few bits left are cut by the
  // row write, which starts that many columns left of the page.
  const int64_t byte_skip = columns.skip / 8;
  const int64_t bit_skip = columns.skip % 8;
  const auto first_column = static_cast<int32_t>(columns.first - bit_skip);
  const auto count = static_cast<int32_t>(columns.count + bit_skip);
  for (int64_t i = 0; i < rows.count; ++i) {
    const uint8_t* row_data = data + (rows.skip + i) * int64_t{row_bytes} + byte_skip;
    page.context->putRow(static_cast<int32_t>(rows.first + i), first_column, count, row_data);
  }
}

void draw_dci_image(VT_Renderer_Data* device, const VT_Rendition& rendition, const VT_DCI_Point& point,
                    const VT_Shared_Image& image) {
  RASTER_Driver* driver = driver_of(device);
  if (driver == nullptr) return;
  driver->set_current_driver(driver);
  VT_Image_Record* record = image.record();
  if (record != nullptr && record->kind() == VT_Image_Kind_Source) {
    // The point is the image's top left corner; the conversion takes its bottom left corner.
    rasterdraw::draw_source_image(*driver, rendition, point.x, int64_t{point.y} - record->height() + 1, point.z,
                                  record->source());
    return;
  }
  VD_Standard_Draw_DCI_Image(device, rendition, point, image);
}

void draw_dc_image(VT_Renderer_Data* device, const VT_Rendition& rendition, const VT_Point& point,
                   const VT_Shared_Image& image) {
  VT_DCI_Point position;
  if (!truncate_coordinate(point.x, position.x) || !truncate_coordinate(point.y, position.y) ||
      !truncate_coordinate(point.z, position.z)) {
    if (RASTER_Driver* driver = driver_of(device)) driver->set_current_driver(driver);
    return;
  }
  draw_dci_image(device, rendition, position, image);
}
