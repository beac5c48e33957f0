// The shared-image conversion: an image whose rows an image source delivers on request is fetched
// chunk by chunk in the page image's pixel format and written into the page image.
#include <vorla/vt_contour_set.h>
#include <vorla/vt_rendition.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <limits>
#include <memory>

#include "device/rasterdraw.h"
#include "device/rasterdraw_internal.h"
#include "model/plugin_export.h"

using rasterdraw::Page_Area;
using rasterdraw::page_area;
using rasterdraw::page_is_bitonal;
using rasterdraw::Span;

namespace {

constexpr wchar_t kLocation[] = L"raster_plotter_draw_dci_ism_image";

// Largest chunk of rows, in bytes of the requested format.
constexpr int64_t kChunkBytes = 512 * 1024;
// Colour of a transparent pixel in 32-bit rows, and the transparent index of 8-bit rows.
constexpr std::array<uint8_t, 3> kTransparentRgb{0x2A, 0x4E, 0x57};
constexpr uint8_t kTransparentIndex = 254;

// Pixel formats the source is asked for.
enum class Format { rgb32, index8, value2, bits1 };

struct Plan {
  Format format = Format::rgb32;
  int64_t row_bytes = 0;  // bytes of one row in the format, for the chunk size
  bool scratch = false;   // a scratch image probes the memory of each chunk
};

// Palette table of the request: three bytes (red, green, blue) per entry.
using Request_Palette = std::array<uint8_t, 256 * 3>;

constexpr int64_t round_up4(int64_t bytes) { return (bytes + 3) / 4 * 4; }

// Stores a 16-bit value in the first two bytes of a three-byte field; the third keeps what it holds.
void put16(uint8_t* field, uint16_t value) { std::memcpy(field, &value, sizeof value); }

// Advances the identifier counter by 1, skipping 0, and answers the new value.
int32_t next_serial(RASTER_Driver& driver) {
  driver.m_image_serial = static_cast<int32_t>(static_cast<uint32_t>(driver.m_image_serial) + 1u);
  if (driver.m_image_serial == 0) driver.m_image_serial = 1;
  return driver.m_image_serial;
}

void set_palette_entry(Request_Palette& palette, std::size_t i, uint8_t red, uint8_t green, uint8_t blue) {
  palette[3 * i] = red;
  palette[3 * i + 1] = green;
  palette[3 * i + 2] = blue;
}

// Red, green and blue of device palette entry i (colour word: red in bits 16-23); black when the
// palette has no such entry.
void palette_rgb(const VT_Palette& palette, int i, uint8_t& red, uint8_t& green, uint8_t& blue) {
  const VT_Palette_Entry* entry = palette.entry(i);
  const uint32_t word = entry ? entry->color : 0;
  red = static_cast<uint8_t>(word >> 16);
  green = static_cast<uint8_t>(word >> 8);
  blue = static_cast<uint8_t>(word);
}

// A clip region coordinate as the source takes it: rounded half away from zero in single
// precision (0.499999 below zero), kept within 32 bits; not a number gives 0.
int32_t clip_coordinate(float value) {
  const float rounded = value >= 0.0f ? value + 0.5f : value - 0.499999f;
  if (!(rounded == rounded)) return 0;
  if (rounded >= 2147483648.0f) return std::numeric_limits<int32_t>::max();
  if (rounded < -2147483648.0f) return std::numeric_limits<int32_t>::min();
  return static_cast<int32_t>(rounded);
}

// Makes the scratch image for a chunk of `rows` rows; false (and the buffer empty) when it has no
// valid image or no write context.
bool make_scratch(Raster_Buffer& scratch, Format format, int64_t width, int64_t rows, const VT_Palette& palette) {
  if (width > std::numeric_limits<int32_t>::max() || rows > std::numeric_limits<int32_t>::max()) {
    scratch.release();
    return false;
  }
  const auto w = static_cast<int32_t>(width);
  const auto h = static_cast<int32_t>(rows);
  if (format == Format::index8) {
    std::array<Ovaq::RgbColor, 256> colors{};
    for (int i = 0; i < 256; ++i) {
      palette_rgb(palette, i, colors[i].red, colors[i].green, colors[i].blue);
      colors[i].alpha = i == kTransparentIndex ? 0 : 255;
    }
    scratch.create_indexed(w, h, colors.data());
  } else {
    const int32_t kind = format == Format::rgb32 ? kRasterKindRgb : kRasterKindBitonal;
    scratch.create(w, h, kind, kind, kRasterImageDataType);
  }
  if (!scratch.m_image || !scratch.m_image->isValid() || !scratch.m_context) {
    scratch.release();
    return false;
  }
  return true;
}

// Where a chunk goes: image row of its first data row, its row count, the image column of pixel 0
// and the image's width.
struct Chunk_Place {
  int64_t first_row = 0;
  int64_t rows = 0;
  int64_t first_column = 0;
  int64_t width = 0;
};

// Writes the delivered rows of one chunk into the page area. Pixels outside it are cut off; each
// row is read only as far as its visible pixels, whatever the row distance.
void write_chunk(const Page_Area& page, Format format, const Chunk_Place& place, const Image_Source_Rows& delivered,
                 bool honour_transparency, uint8_t* row_buffer, int64_t row_buffer_pixels) {
  const Span rows = rasterdraw::cut_span(place.first_row, place.rows, page.height);
  Span columns = rasterdraw::cut_span(place.first_column, place.width, page.width);
  if (format == Format::rgb32) columns.count = std::min(columns.count, row_buffer_pixels);
  if (rows.count == 0 || columns.count == 0 || delivered.first_row == nullptr) return;

  const int64_t distance = delivered.row_distance;
  const auto first_column = static_cast<int32_t>(columns.first);
  const auto count = static_cast<int32_t>(columns.count);
  for (int64_t i = 0; i < rows.count; ++i) {
    const uint8_t* source = delivered.first_row + (rows.skip + i) * distance;
    const auto row = static_cast<int32_t>(rows.first + i);
    switch (format) {
      case Format::rgb32: {
        std::memcpy(row_buffer, source + columns.skip * 4, static_cast<std::size_t>(count) * 4);
        for (int32_t j = 0; j < count; ++j) {
          uint8_t* pixel = row_buffer + 4 * j;
          page_image::exchange_black_white(pixel[0], pixel[1], pixel[2]);
          if (honour_transparency &&
              (pixel[3] == 0 ||
               (pixel[0] == kTransparentRgb[0] && pixel[1] == kTransparentRgb[1] && pixel[2] == kTransparentRgb[2]))) {
            continue;
          }
          page.context->put32(first_column + j, row, page_image::pack_rgbx(pixel[0], pixel[1], pixel[2], pixel[3]));
        }
        break;
      }
      case Format::index8: {
        const uint8_t* values = source + columns.skip;
        for (int32_t j = 0; j < count; ++j) {
          if (honour_transparency && values[j] == kTransparentIndex) continue;
          page.context->put8(first_column + j, row, values[j]);
        }
        break;
      }
      case Format::value2: {
        const uint8_t* values = source + columns.skip;
        for (int32_t j = 0; j < count; ++j) {
          if (values[j] == 1) {
            page.context->put1(first_column + j, row, 1);
          } else if (values[j] == 2 || values[j] == 3) {
            page.context->put1(first_column + j, row, 0);
          }
        }
        break;
      }
      case Format::bits1: {
        // Whole bytes cut off at the left are stepped over; the row write cuts the bits left.
        const int64_t bit_skip = columns.skip % 8;
        page.context->putRow(row, static_cast<int32_t>(columns.first - bit_skip),
                             static_cast<int32_t>(count + bit_skip), source + columns.skip / 8);
        break;
      }
    }
  }
}

// The request's fields that do not depend on the pixel format, from the source; the serial advanced.
void fill_request(RASTER_Driver& driver, const Image_Source& source, Request_Palette& palette,
                  Image_Source_Request& request) {
  // Bytes the request does not name stay 0, so nothing of the stack reaches the source.
  std::memset(&request, 0, sizeof request);
  request.area = source.area;
  request.fetch_area = source.area;
  request.source_tag = source.request_tag;
  request.source_code = static_cast<uint16_t>(source.request_code);
  request.serial = next_serial(driver);
  request.palette = palette.data();
  request.scale = 1.0;
  std::memcpy(request.source_block, source.request_block, sizeof request.source_block);
  // The 32-bit forms; the other formats overwrite the first two bytes of each.
  request.background[0] = static_cast<uint8_t>(driver.m_back_color);
  request.background[1] = static_cast<uint8_t>(driver.m_back_color >> 8);
  request.background[2] = static_cast<uint8_t>(driver.m_back_color >> 16);
  std::copy(kTransparentRgb.begin(), kTransparentRgb.end(), request.transparent_marker);
  for (std::size_t i = 0; i < 3; ++i) request.foreground[i] = static_cast<uint8_t>(source.foreground[i]);
}

// The pixel format the source is asked for, by the page's colour system, and its fields of the
// request (format, palette, background, marker, foreground; a second serial where the format takes
// one). A colour system outside 0 to 2 raises the colour-system error.
Plan plan_request(RASTER_Driver& driver, const VT_Rendition& rendition, const Image_Source& source, bool clipped,
                  int64_t width, Request_Palette& palette, Image_Source_Request& request) {
  const bool honour_transparency = source.transparent == 1 || clipped;
  const bool back_black = (driver.m_back_color & 0xFFFFFFu) == 0;
  switch (driver.m_color_system) {
    case kColorSystemRgb:
      request.pixel_kind = 3;
      request.bits_per_pixel = 32;
      return {Format::rgb32, width * 4, !honour_transparency};
    case kColorSystemIndexed:
      request.pixel_kind = 1;
      request.bits_per_pixel = 8;
      for (int i = 0; i < 256; ++i) {
        palette_rgb(driver.m_palette, i, palette[3 * i], palette[3 * i + 1], palette[3 * i + 2]);
      }
      put16(request.background, 0);
      put16(request.transparent_marker, kTransparentIndex);
      put16(request.foreground, rendition.color_index());
      request.serial = next_serial(driver);
      return {Format::index8, round_up4(width), true};
    case kColorSystemBitonal:
      if (!back_black && source.transparent == 0 && !clipped) {
        request.pixel_kind = 0;
        request.bits_per_pixel = 1;
        set_palette_entry(palette, 0, 255, 255, 255);
        set_palette_entry(palette, 1, 0, 0, 0);
        put16(request.background, 0);
        put16(request.transparent_marker, 0);
        put16(request.foreground, 1);
        return {Format::bits1, round_up4((width + 7) / 8), true};
      }
      request.pixel_kind = 1;
      request.bits_per_pixel = 2;
      set_palette_entry(palette, 0, 255, 255, 255);
      set_palette_entry(palette, 1, 0, 0, 0);
      set_palette_entry(palette, 2, 255, 255, 255);
      set_palette_entry(palette, 3, 255, 255, 255);
      put16(request.background, back_black ? 1 : 2);
      put16(request.transparent_marker, 0);
      put16(request.foreground, back_black ? 2 : 1);
      request.serial = next_serial(driver);
      return {Format::value2, round_up4(width), false};
    default:
      rasterdraw::raise_color_system_error(kLocation);
  }
}

// The clip region's points as the source takes them, placed in the request with the contour count
// and lengths; the points live in `points` until the image is done. No memory for them raises
// VT_Error 100.
void copy_clip_points(const VT_Contour_Set_Data& clip, zerna::Plugin_Buffer<int32_t>& points,
                      Image_Source_Request& request) {
  const int32_t count = clip.point_count();
  if (count > 0) {
    points = zerna::make_plugin_buffer<int32_t>(2 * static_cast<std::size_t>(count));
    if (!points) {
      raise_error(Raster_Error_Kind::error, RASTER_MSG_MEMORY_ALLOCATION, kLocation, RASTER_MSG_MEMORY_ALLOCATION,
                  kRevisionRasterDraw);
    }
    for (int32_t i = 0; i < count; ++i) {
      points[2 * i] = clip_coordinate(clip.points()[i].x);
      points[2 * i + 1] = clip_coordinate(clip.points()[i].y);
    }
  }
  request.clip_points = points.get();
  request.clip_contour_count = clip.contour_count();
  request.clip_contour_lengths = clip.contour_lengths();
}

// What the chunk loop needs besides the request: the image's place on the page, the format and
// whether transparent pixels are left out.
struct Image_Job {
  Plan plan;
  int64_t image_x = 0;  // image column of the image's left edge
  int64_t image_y = 0;  // device y of its bottom row
  int64_t width = 0;
  int64_t height = 0;
  int64_t rows_per_chunk = 0;
  bool honour_transparency = false;
  uint8_t* row_buffer = nullptr;  // 32-bit rows: the visible pixels of a row and one more
  int64_t row_buffer_pixels = 0;
};

// Fetches the image chunk by chunk, from its top rows down, and writes what comes into the page.
// A chunk whose memory cannot be had ends the fetching (what is drawn stays); a cancel ends the loop.
void fetch_chunks(RASTER_Driver& driver, Image_Source& source, const Image_Job& job, Image_Source_Request& request) {
  const Image_Source_Rect area = source.area;
  const int64_t chunks = job.height / job.rows_per_chunk + (job.height % job.rows_per_chunk != 0 ? 1 : 0);
  uint16_t chunk_number = 1;
  Raster_Buffer scratch;
  bool failed = false;  // a chunk's memory could not be had: nothing more is fetched
  int64_t remaining = job.height;
  while (remaining > 0) {
    request.reserved_216 = 0;
    request.reserved_224 = 0;
    request.chunk_count = static_cast<uint16_t>(chunks);
    request.chunk_number = chunk_number;
    const int64_t rows = std::min(job.rows_per_chunk, remaining);
    const auto low = static_cast<int32_t>(area.y0 + remaining - rows);
    const auto high = static_cast<int32_t>(area.y0 + remaining - 1);
    request.area.y0 = request.fetch_area.y0 = low;
    request.area.y1 = request.fetch_area.y1 = high;

    if (!failed && job.plan.scratch && (!scratch.m_image || rows < job.rows_per_chunk)) {
      // The remaining chunks are still counted off, each with its cancel query, once the fetching
      // has ended.
      failed = !make_scratch(scratch, job.plan.format, job.width, rows, driver.m_palette);
    }
    if (driver.is_plot_cancelled()) break;
    if (failed) {
      remaining -= rows;
      continue;
    }

    source.busy = 1;
    Image_Source_Rows* delivered = source.fetch ? source.fetch(&request, source.user_data, &source.context) : nullptr;
    ++chunk_number;
    if (delivered == nullptr) {
      // Nothing is out, so the source must not see itself busy.
      source.busy = 0;
    } else {
      if (delivered->status[0] == 0 && delivered->status[1] == 0) {
        // Looked up again for every chunk: the source's callback may have changed the page.
        const Page_Area page = page_area(driver);
        const Chunk_Place place{int64_t{driver.m_window_height} - job.image_y - remaining + 1, rows, job.image_x,
                                job.width};
        if (job.plan.format != Format::bits1 || page_is_bitonal(driver)) {
          write_chunk(page, job.plan.format, place, *delivered, job.honour_transparency, job.row_buffer,
                      job.row_buffer_pixels);
        }
        if (job.plan.scratch && scratch.m_image) {
          // The scratch image's row reader is made and dropped at once: it belongs to the probe of
          // the chunk's memory (an imaging library that lays out memory lazily has to commit the
          // whole area for a reader over it). Nothing is read through it; with our library it
          // costs only the reader.
          const Ovaq::Size size = scratch.m_image->size();
          std::unique_ptr<Ovaq::RowReader> reader(scratch.m_image->createRowReader(size, Ovaq::Point{0, 0}, 0));
        }
      }
      source.busy = 0;
      if (source.release) source.release(delivered, source.user_data, source.context);
    }
    remaining -= rows;
  }
}

}  // namespace

void raster_plotter_draw_dci_ism_image(VT_Renderer_Data* device, const VT_Rendition& rendition,
                                       const VT_DCI_Point& position, Image_Source& source) {
  RASTER_Driver* driver = rasterdraw::driver_of(device);
  if (driver == nullptr) return;
  rasterdraw::draw_source_image(*driver, rendition, position.x, position.y, position.z, source);
}

void rasterdraw::draw_source_image(RASTER_Driver& driver, const VT_Rendition& rendition, int64_t x, int64_t y,
                                   int32_t /*z*/, Image_Source& source) {
  Image_Job job;
  job.image_x = x + driver.m_offset_x;
  job.image_y = y + driver.m_offset_y;
  driver.set_current_driver(&driver);

  Image_Source_Request request;
  Request_Palette palette{};
  fill_request(driver, source, palette, request);
  VT_Contour_Set_Data* clip = rendition.clip_region();
  const VT_Counted_Ref<VT_Contour_Set_Data> hold_clip(clip);
  job.honour_transparency = source.transparent == 1 || clip != nullptr;
  job.width = int64_t{source.area.x1} - source.area.x0 + 1;
  job.height = int64_t{source.area.y1} - source.area.y0 + 1;
  job.plan = plan_request(driver, rendition, source, clip != nullptr, job.width, palette, request);
  // An empty rectangle has no rows to ask for.
  if (job.width < 1 || job.height < 1) return;

  // At least one row per chunk, even when a single row needs more than a chunk's bytes.
  job.rows_per_chunk = std::clamp<int64_t>(kChunkBytes / job.plan.row_bytes, 1, job.height);
  zerna::Plugin_Buffer<int32_t> clip_points;
  if (clip != nullptr) copy_clip_points(*clip, clip_points, request);

  zerna::Plugin_Buffer<uint8_t> row_buffer;
  if (job.plan.format == Format::rgb32) {
    job.row_buffer_pixels = rasterdraw::cut_span(job.image_x, job.width, page_area(driver).width).count;
    row_buffer = zerna::make_plugin_buffer<uint8_t>(static_cast<std::size_t>(job.row_buffer_pixels + 1) * 4);
    if (!row_buffer) {
      raise_error(Raster_Error_Kind::error, RASTER_MSG_MEMORY_ALLOCATION, kLocation, RASTER_MSG_MEMORY_ALLOCATION,
                  kRevisionRasterDraw);
    }
    job.row_buffer = row_buffer.get();
  }
  fetch_chunks(driver, source, job, request);
}
