// What the drawing-action tests share: a driver whose page fields are set directly, with a page
// image made by Raster_Buffer (no binding, no page start), readers of the page image, caught host
// exceptions, and an image source that records what it is asked and delivers generated rows.
#pragma once

#include <gtest/gtest.h>
#include <plotcfg/vt_exception.h>
#include <plotcfg/vt_fault.h>
#include <plotcfg/vt_shoebox.h>
#include <vorla/vorla.h>
#include <windows.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "device/page_image.h"
#include "device/raster.h"
#include "device/rasterdraw.h"
#include "model/app.h"
#include "model/errors.h"

namespace rasterdraw_test {

inline std::string narrow(const std::wstring& text) { return std::string(text.begin(), text.end()); }

// What an exception carried, copied so the test can look at it after the object is gone.
struct Caught {
  int kind = 0;  // 2 VT_Error, 4 VT_Severe_Error
  int message_id = 0;
  std::wstring location;
  std::wstring detail;
  std::wstring revision;
};

inline std::optional<Caught> catch_host_exception(const std::function<void()>& action) {
  try {
    action();
  } catch (const VT_Exception& e) {
    return Caught{e.kind(), e.message_id(), e.location() ? e.location() : L"", e.detail() ? e.detail() : L"",
                  e.revision() ? e.revision() : L""};
  }
  return std::nullopt;
}

inline std::string describe(const std::optional<Caught>& c) {
  if (!c) return "no exception";
  return "kind " + std::to_string(c->kind) + ", id " + std::to_string(c->message_id) + ", location \"" +
         narrow(c->location) + "\", detail \"" + narrow(c->detail) + "\"";
}

struct Driver_Delete {
  void operator()(RASTER_Driver* driver) const { delete driver; }
};
using Driver_Ptr = std::unique_ptr<RASTER_Driver, Driver_Delete>;

// A page: colour system, window W x H (the image is W + 1 by H + 1, plus `pad` pixels right and
// below that no action may touch), resolution and background colour.
struct Page_Setup {
  int32_t color_system = kColorSystemRgb;
  int32_t width = 99;   // W
  int32_t height = 49;  // H
  int32_t dpi = 360;
  uint32_t back_color = 0xFF000000u;
  int32_t pad = 0;
};

// The test palette of indexed pages: entry i is (i, 255 - i, i / 2).
inline std::array<Ovaq::RgbColor, 256> test_palette() {
  std::array<Ovaq::RgbColor, 256> palette{};
  for (int i = 0; i < 256; ++i) {
    palette[i] =
        Ovaq::RgbColor{static_cast<uint8_t>(i), static_cast<uint8_t>(255 - i), static_cast<uint8_t>(i / 2), 255};
  }
  return palette;
}

// A driver drawing into a fresh page image, its actions installed as a binding would. The resource
// library is loaded when the build has one, so error details carry their texts.
class Draw_Test : public ::testing::Test {
 public:
  void SetUp() override {
    vt_fault::reset();
    saved_resources_ = theApp.m_hResourceLibrary;
#ifdef ZERNA_TEST_RESOURCE_LIBRARY
    resources_ = LoadLibraryW(zwin::windows_path(ZERNA_TEST_RESOURCE_LIBRARY).c_str());
    ASSERT_NE(resources_, nullptr) << "resource library " << ZERNA_TEST_RESOURCE_LIBRARY;
    theApp.m_hResourceLibrary = resources_;
#endif
    g_current_driver = nullptr;
  }

  void TearDown() override {
    vt_fault::reset();
    driver_.reset();
    g_current_driver = nullptr;
    theApp.m_hResourceLibrary = saved_resources_;
    if (resources_) FreeLibrary(resources_);
  }

  // Makes the driver and its page image for `setup`.
  RASTER_Driver& make_page(const Page_Setup& setup = {}) {
    driver_.reset(new RASTER_Driver);
    RASTER_Driver& d = *driver_;
    d.m_color_system = setup.color_system;
    d.m_window_width = setup.width;
    d.m_window_height = setup.height;
    d.m_dpi = setup.dpi;
    d.m_back_color = setup.back_color;
    const int32_t image_width = setup.width + 1 + setup.pad;
    const int32_t image_height = setup.height + 1 + setup.pad;
    switch (setup.color_system) {
      case kColorSystemIndexed: {
        const auto palette = test_palette();
        for (int i = 0; i < 256; ++i) {
          d.m_palette.entry_helper(i);
          d.m_palette.writable_entry(i)->color = vt_color_word(palette[i].red, palette[i].green, palette[i].blue);
        }
        d.m_raster.create_indexed(image_width, image_height, palette.data());
        d.actions().draw_index8_image =
            vt_action_record(static_cast<VT_Renderer_Data*>(&d), &raster_plotter_draw_index8_image);
        break;
      }
      case kColorSystemBitonal:
        d.m_raster.create(image_width, image_height, kRasterKindBitonal, kRasterKindBitonal, kRasterImageDataType);
        d.current_renderer_options().set_bitonal_format((setup.back_color & 0xFFFFFFu) != 0 ? VT_Bitonal_Set_Black
                                                                                            : VT_Bitonal_Set_Not_Black);
        d.actions().draw_bitonal_image = vt_action_record(static_cast<VT_Renderer_Data*>(&d), &draw_bitonal_image);
        break;
      default:
        d.m_raster.create(image_width, image_height, kRasterKindRgb, kRasterKindRgb, kRasterImageDataType);
        d.actions().draw_rgb32_image =
            vt_action_record(static_cast<VT_Renderer_Data*>(&d), &raster_plotter_draw_rgb32_image);
        break;
    }
    d.current_renderer_options().set_color_system(setup.color_system);
    d.current_renderer_options().set_window_size(setup.width, setup.height);
    if (setup.dpi > 400) {
      d.actions().draw_dci_dot =
          vt_action_record(static_cast<VT_Renderer_Data*>(&d), &raster_plotter_draw_over400dpi_dci_dot);
    }
    EXPECT_TRUE(d.m_raster.m_context) << "no page image";
    return d;
  }

  RASTER_Driver& driver() { return *driver_; }
  VT_Renderer_Data* device() { return driver_.get(); }

  // The bytes of image row `row` (the whole image width, packed as the image stores it).
  std::vector<uint8_t> image_row(int32_t row) const {
    driver_->m_raster.flush_dots();  // the page as the dots drawn so far leave it
    Ovaq::Image& image = *driver_->m_raster.m_image;
    const Ovaq::Size size = image.size();
    std::unique_ptr<Ovaq::RowReader> reader(image.createRowReader(Ovaq::Size{size.width, 1}, Ovaq::Point{0, row}, 0));
    if (!reader) return {};
    Ovaq::DataBuffer buffer;
    const uint8_t* data = reader->nextRow(buffer);
    return data ? std::vector<uint8_t>(data, data + reader->rowBytes()) : std::vector<uint8_t>();
  }

  // Stored 32-bit pixel, 8-bit index or bit at (column, row) of the page image.
  uint32_t pixel32(int32_t column, int32_t row) const {
    const std::vector<uint8_t> bytes = image_row(row);
    uint32_t value = 0;
    std::memcpy(&value, bytes.data() + 4 * column, 4);
    return value;
  }
  uint8_t pixel8(int32_t column, int32_t row) const { return image_row(row).at(column); }
  int bit(int32_t column, int32_t row) const { return (image_row(row).at(column / 8) >> (7 - column % 8)) & 1; }
  // Columns of `row` that hold something other than zero (a new page holds zero everywhere).
  std::vector<int32_t> marked_columns(int32_t row) const {
    std::vector<int32_t> columns;
    const int32_t width = driver_->m_raster.m_image->size().width;
    const std::vector<uint8_t> bytes = image_row(row);
    for (int32_t c = 0; c < width; ++c) {
      bool set = false;
      switch (driver_->m_color_system) {
        case kColorSystemIndexed:
          set = bytes[c] != 0;
          break;
        case kColorSystemBitonal:
          set = ((bytes[c / 8] >> (7 - c % 8)) & 1) != 0;
          break;
        default:
          set = bytes[4 * c] || bytes[4 * c + 1] || bytes[4 * c + 2] || bytes[4 * c + 3];
          break;
      }
      if (set) columns.push_back(c);
    }
    return columns;
  }
  // Every (column, row) that holds something other than zero, row by row.
  std::vector<std::pair<int32_t, int32_t>> marked_pixels() const {
    std::vector<std::pair<int32_t, int32_t>> pixels;
    const int32_t height = driver_->m_raster.m_image->size().height;
    for (int32_t r = 0; r < height; ++r) {
      for (int32_t c : marked_columns(r)) pixels.emplace_back(c, r);
    }
    return pixels;
  }

  Driver_Ptr driver_;

 private:
  HINSTANCE resources_ = nullptr;
  HINSTANCE saved_resources_ = nullptr;
};

// Red, green, blue, fourth byte of a stored 32-bit pixel, as text for failure messages.
inline std::string rgbx(uint32_t pixel) {
  return std::to_string(page_image::red_of(pixel)) + "," + std::to_string(page_image::green_of(pixel)) + "," +
         std::to_string(page_image::blue_of(pixel)) + "," + std::to_string(page_image::fourth_of(pixel));
}

// The pixels (column, row) of the block dot at page point (x, y) of a page of w x h pixels (both
// limits included) in the order the plain rule writes them: above 600 dpi 4 x 4 column by column,
// else 2 x 2 row by row; pixels off the page included.
inline std::vector<std::pair<int64_t, int64_t>> block_dot_pixels(int64_t x, int64_t y, int64_t w, int64_t h,
                                                                 int32_t dpi) {
  std::vector<std::pair<int64_t, int64_t>> pixels;
  if (dpi > 600) {
    const int64_t left = x > w - 3 ? w - 3 : (x > 0 ? x - 1 : x);
    const int64_t top = std::min<int64_t>(std::max<int64_t>(h - y - 2, 0), h - 3);
    for (int64_t c = left; c < left + 4; ++c) {
      for (int64_t r = top; r < top + 4; ++r) pixels.emplace_back(c, r);
    }
  } else {
    const int64_t left = std::min<int64_t>(x, w - 1);
    const int64_t top = std::min<int64_t>(std::max<int64_t>(h - y - 1, 0), h - 1);
    for (int64_t r = top; r < top + 2; ++r) {
      for (int64_t c = left; c < left + 2; ++c) pixels.emplace_back(c, r);
    }
  }
  return pixels;
}

// A clip region of one rectangle from (x0, y0) to (x1, y1), device coordinates.
inline VT_Contour_Set_Data* rectangle_region(float x0, float y0, float x1, float y1) {
  const VT_Point points[4] = {{x0, y0, 0}, {x1, y0, 0}, {x1, y1, 0}, {x0, y1, 0}};
  const int32_t lengths[1] = {4};
  return new VT_Contour_Set_Data(points, 4, lengths, 1);
}

// An image source that keeps every request (all 232 bytes) and delivers rows made by `pixel` in the
// requested format: `pixel(j, y)` gives the value of image pixel j of image row y (four bytes
// red, green, blue, top byte for 32-bit requests, lowest first; an index, a 2-bit value or a bit
// otherwise). Rows come top row first, `extra_distance` bytes apart beyond the packed row.
class Recording_Source {
 public:
  Recording_Source(int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
    std::memset(&m_source, 0, sizeof m_source);
    m_source.area = Image_Source_Rect{x0, y0, x1, y1};
    m_source.fetch = &Recording_Source::fetch;
    m_source.release = &Recording_Source::release;
    m_source.user_data = this;
  }
  Recording_Source(const Recording_Source&) = delete;
  Recording_Source& operator=(const Recording_Source&) = delete;

  Image_Source& source() { return m_source; }

  // The image record of kind 8 for this source (a copy of the source that calls back here).
  VT_Shared_Image shared_image() const { return VT_Shared_Image(VT_Image_Record::create_source(m_source)); }

  std::function<uint32_t(int64_t, int32_t)> pixel = [](int64_t, int32_t) { return 0u; };
  uint16_t status[2] = {0, 0};  // status words of every rows record delivered
  bool deliver = true;          // false: fetch answers null
  int32_t extra_distance = 0;
  std::function<void()> on_fetch;  // called inside every fetch

  std::vector<std::array<uint8_t, sizeof(Image_Source_Request)>> requests;
  std::vector<Image_Source_Request> request_records;
  std::vector<uint8_t> busy_at_fetch;
  std::vector<uint8_t> busy_at_release;
  int releases = 0;

  // The source the device is drawing (found at the first fetch; a shared image draws a copy).
  Image_Source* drawn = nullptr;

 private:
  static Image_Source_Rows* fetch(Image_Source_Request* request, void* user_data, void** context) {
    auto* self = static_cast<Recording_Source*>(user_data);
    std::array<uint8_t, sizeof(Image_Source_Request)> bytes{};
    std::memcpy(bytes.data(), request, bytes.size());
    self->requests.push_back(bytes);
    self->request_records.push_back(*request);
    // The busy flag lives in the image source the device was given: found through the context
    // field, whose address the device passes.
    auto* source =
        reinterpret_cast<Image_Source*>(reinterpret_cast<uint8_t*>(context) - offsetof(Image_Source, context));
    self->drawn = source;
    self->busy_at_fetch.push_back(source->busy);
    if (self->on_fetch) self->on_fetch();
    if (!self->deliver) return nullptr;

    const int64_t width = int64_t{request->area.x1} - request->area.x0 + 1;
    const int64_t rows = int64_t{request->area.y1} - request->area.y0 + 1;
    const int bits = request->bits_per_pixel;
    const int64_t row_bytes = bits == 32 ? width * 4 : bits == 1 ? (width + 7) / 8 : width;
    const int64_t distance = row_bytes + self->extra_distance;
    self->m_data.assign(static_cast<std::size_t>(distance * rows), 0);
    for (int64_t i = 0; i < rows; ++i) {
      const int32_t y = static_cast<int32_t>(request->area.y1 - i);
      uint8_t* row = self->m_data.data() + i * distance;
      for (int64_t j = 0; j < width; ++j) {
        const uint32_t value = self->pixel(j, y);
        if (bits == 32) {
          std::memcpy(row + 4 * j, &value, 4);
        } else if (bits == 1) {
          if (value & 1) row[j / 8] |= static_cast<uint8_t>(0x80 >> (j % 8));
        } else {
          row[j] = static_cast<uint8_t>(value);
        }
      }
    }
    self->m_rows = Image_Source_Rows{};
    self->m_rows.first_row = self->m_data.data();
    self->m_rows.row_distance = static_cast<int32_t>(distance);
    self->m_rows.status[0] = self->status[0];
    self->m_rows.status[1] = self->status[1];
    return &self->m_rows;
  }

  static int32_t release(Image_Source_Rows* rows, void* user_data, void* /*context*/) {
    auto* self = static_cast<Recording_Source*>(user_data);
    EXPECT_EQ(rows, &self->m_rows) << "release of a record that was not delivered";
    ++self->releases;
    self->busy_at_release.push_back(self->drawn ? self->drawn->busy : 0xFF);
    return 0;
  }

  Image_Source m_source;
  std::vector<uint8_t> m_data;
  Image_Source_Rows m_rows{};
};

}  // namespace rasterdraw_test
