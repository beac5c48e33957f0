// What the drawing actions of rasterdraw*.cpp share: the common frame (current driver, cancel test,
// bounds test), the page area they may write, the cutting of rectangles to it and the errors of the
// source unit. Not part of the device's interface.
#pragma once

#include <vorla/image_source.h>
#include <vorla/vt_geometry.h>

#include <algorithm>
#include <cstdint>

#include "device/page_image.h"
#include "device/raster.h"
#include "model/errors.h"

class VT_Renderer_Data;
class VT_Rendition;

namespace rasterdraw {

// The driver behind an action's device argument (the action record's owner); null stays null.
inline RASTER_Driver* driver_of(VT_Renderer_Data* device) { return static_cast<RASTER_Driver*>(device); }

// What a drawing action does first: makes `driver` the current driver, then answers false when the
// plot has been cancelled, after releasing the page image. Both run for every dot, so neither costs
// a call that changes nothing: set_current_driver is called only when the driver is not current
// yet, and the cancel query goes straight to the plot-status object (what is_plot_cancelled asks).
inline bool begin_action(RASTER_Driver& driver) {
  if (g_current_driver != &driver) driver.set_current_driver(&driver);
  VT_Plot_Status* const status = driver.m_plot_status;
  if (status != nullptr && status->status(VT_Plot_Status::Query_Cancel) != 0) {
    driver.m_raster.release();
    return false;
  }
  return true;
}

// The bounds test of an action's point: true when the device point lies on the page (0..W, 0..H,
// both limits included). Off the page the action draws nothing.
inline bool point_on_page(const RASTER_Driver& driver, const VT_DCI_Point& point) {
  return point.y >= 0 && point.y <= driver.m_window_height && point.x >= 0 && point.x <= driver.m_window_width;
}

// Where an action may write: the page (W + 1 by H + 1 pixels) cut to the page image that exists.
// Width and height are 0 (nothing can be written) when there is no page image, e.g. after a cancel
// released it.
struct Page_Area {
  Ovaq::ImageContext* context = nullptr;
  int64_t width = 0;
  int64_t height = 0;

  // Width and height are never below 0, so one unsigned comparison per axis does.
  bool contains(int64_t column, int64_t row) const {
    return static_cast<uint64_t>(column) < static_cast<uint64_t>(width) &&
           static_cast<uint64_t>(row) < static_cast<uint64_t>(height);
  }
};

// The page area for the dot actions, which leave their pixels to the pending dots.
inline Page_Area dot_area(const RASTER_Driver& driver) {
  const Raster_Buffer& raster = driver.m_raster;
  if (!raster.m_context) return {};
  // The buffer keeps the size it made its image with; the context refuses anything beyond the
  // image in any case.
  Page_Area area;
  area.context = raster.m_context.get();
  area.width = std::max<int64_t>(0, std::min<int64_t>(int64_t{driver.m_window_width} + 1, raster.m_width));
  area.height = std::max<int64_t>(0, std::min<int64_t>(int64_t{driver.m_window_height} + 1, raster.m_height));
  return area;
}

// The page area for every other action: the dots drawn before are written first.
inline Page_Area page_area(RASTER_Driver& driver) {
  driver.m_raster.flush_dots();
  return dot_area(driver);
}

// True when the page image holds 1 bit per pixel. Packed bit rows are written only into such an
// image: another image would read the row as wider pixels, past the end of the row.
inline bool page_is_bitonal(const RASTER_Driver& driver) {
  return driver.m_raster.m_image && driver.m_raster.m_image->pixelType() == Ovaq::PixelType::Bit1;
}

// The part of a run of `count` positions from `first` on that lies in 0 .. limit - 1: where it
// starts, how many positions it keeps, and how many it skips at its start.
struct Span {
  int64_t first = 0;
  int64_t count = 0;
  int64_t skip = 0;
};

constexpr Span cut_span(int64_t first, int64_t count, int64_t limit) {
  const int64_t start = std::max<int64_t>(first, 0);
  const int64_t end = std::min<int64_t>(first + count, limit);
  if (end <= start) return {};
  return {start, end - start, start - first};
}

// The image rectangle of a row action's two corners, each pair ordered (c_lo <= c_hi, r_lo <= r_hi).
struct Rectangle {
  int64_t c_lo = 0;
  int64_t c_hi = 0;
  int64_t r_lo = 0;
  int64_t r_hi = 0;

  int64_t width() const { return c_hi - c_lo + 1; }
  int64_t rows() const { return r_hi - r_lo + 1; }
};

inline Rectangle image_rectangle(const RASTER_Driver& driver, const VT_DCI_Point& start, const VT_DCI_Point& end) {
  const int64_t c1 = page_image::column_of(start.x, driver.m_offset_x);
  const int64_t c2 = page_image::column_of(end.x, driver.m_offset_x);
  const int64_t r1 = page_image::row_of(start.y, driver.m_window_height, driver.m_offset_y);
  const int64_t r2 = page_image::row_of(end.y, driver.m_window_height, driver.m_offset_y);
  return {std::min(c1, c2), std::max(c1, c2), std::min(r1, r2), std::max(r1, r2)};
}

// A colour system other than 0, 1 or 2: VT_Severe_Error 102 with the text of string 116 as detail.
// Never returns.
[[noreturn]] inline void raise_color_system_error(const wchar_t* location) {
  raise_error(Raster_Error_Kind::severe, RASTER_MSG_DEVICE_INIT, location, RASTER_MSG_COLOR_SYSTEM,
              kRevisionRasterDraw);
}

// A row buffer that could not be had: VT_Severe_Error 102 with the text of string 100 as detail.
[[noreturn]] inline void raise_row_buffer_error(const wchar_t* location) {
  raise_error(Raster_Error_Kind::severe, RASTER_MSG_DEVICE_INIT, location, RASTER_MSG_MEMORY_ALLOCATION,
              kRevisionRasterDraw);
}

// The shared-image conversion with its bottom left corner at the 64-bit device position (x, y), so
// that a placement computed from a point near the 32-bit limits cannot wrap round. Errors as
// raster_plotter_draw_dci_ism_image.
void draw_source_image(RASTER_Driver& driver, const VT_Rendition& rendition, int64_t x, int64_t y, int32_t z,
                       Image_Source& source);

}  // namespace rasterdraw
