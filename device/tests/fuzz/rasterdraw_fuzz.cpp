// Throws random drawing calls at a page image: dots, block dots, polytriangles, bitonal rows, 8-bit
// and 32-bit rows with random substitution settings, pixel images through the host's routines and
// images from an image source that checks what it is asked and answers at random. Coordinates run
// from the page's edges to the 32-bit limits; data always covers what the call's rectangle names,
// as the host's does. The page image carries a margin beyond the page that no action may write:
// a pixel set there, or a request or callback order the source does not expect, aborts.
#include <plotcfg/vt_exception.h>
#include <plotcfg/vt_fault.h>
#include <plotcfg/vt_shoebox.h>
#include <vorla/vorla.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <memory>
#include <vector>

#include "device/raster.h"
#include "device/rasterdraw.h"

namespace {

[[noreturn]] void fail(const char* what) {
  std::fprintf(stderr, "rasterdraw fuzz: %s\n", what);
  std::abort();
}

class Input {
 public:
  Input(const uint8_t* data, size_t size) : m_data(data), m_size(size) {}
  bool empty() const { return m_pos >= m_size; }
  uint8_t byte() { return m_pos < m_size ? m_data[m_pos++] : 0; }
  uint16_t u16() { return static_cast<uint16_t>(byte() | byte() << 8); }
  uint32_t u32() { return static_cast<uint32_t>(u16()) | static_cast<uint32_t>(u16()) << 16; }
  bool chance(int in256) { return byte() < in256; }
  // A value in lo .. hi (hi - lo below 65536).
  int32_t range(int32_t lo, int32_t hi) {
    return lo + static_cast<int32_t>(u16() % static_cast<uint32_t>(hi - lo + 1));
  }
  // Mostly around the page (-40 .. limit + 40), sometimes near or at the 32-bit limits.
  int32_t coordinate(int32_t limit) {
    switch (byte() % 16) {
      case 0:
        return std::numeric_limits<int32_t>::min() + range(0, 100);
      case 1:
        return std::numeric_limits<int32_t>::max() - range(0, 100);
      case 2:
        return static_cast<int32_t>(u32());
      default:
        return range(-40, limit + 40);
    }
  }
  float real() {
    switch (byte() % 12) {
      case 0:
        return std::numeric_limits<float>::quiet_NaN();
      case 1:
        return std::numeric_limits<float>::infinity();
      case 2:
        return -3e38f;
      case 3:
        return static_cast<float>(static_cast<int32_t>(u32()));
      default:
        return static_cast<float>(range(-4000, 4000)) / 8.0f;
    }
  }

 private:
  const uint8_t* m_data;
  size_t m_size;
  size_t m_pos = 0;
};

// Fills pixel data from a generator seeded by the input, so that large data costs few input bytes.
void fill(std::vector<uint8_t>& data, Input& in) {
  uint32_t state = in.u32() | 1u;
  const uint8_t density = in.byte();  // how many bytes stay 0
  for (uint8_t& b : data) {
    state ^= state << 13;
    state ^= state >> 17;
    state ^= state << 5;
    b = static_cast<uint8_t>(state >> 8) < density ? 0 : static_cast<uint8_t>(state);
  }
}

// `base` moved by `delta`, kept within 32 bits (the host's corners are 32-bit too).
int32_t moved(int32_t base, int32_t delta) {
  const int64_t v = int64_t{base} + delta;
  return static_cast<int32_t>(
      std::clamp<int64_t>(v, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
}

// An image source that answers at random and checks what the device asks.
class Fuzz_Source {
 public:
  Fuzz_Source(Input& in, int32_t page_width, int32_t page_height) : m_in(in) {
    std::memset(&m_source, 0, sizeof m_source);
    // Mostly small, so that a run is quick; now and then large enough for several chunks.
    const bool large = in.chance(16);
    const int32_t width = in.range(1, large ? 700 : 64);
    const int32_t height = in.range(1, large ? 400 : 48);
    const int32_t x0 = in.chance(32) ? in.coordinate(page_width) : in.range(-50, 50);
    const int32_t y0 = in.chance(32) ? in.coordinate(page_height) : in.range(-50, 50);
    m_source.area = Image_Source_Rect{x0, y0, moved(x0, width - 1), moved(y0, height - 1)};
    m_source.fetch = in.chance(16) ? nullptr : &Fuzz_Source::fetch;
    m_source.release = in.chance(16) ? nullptr : &Fuzz_Source::release;
    m_source.transparent = in.byte() % 3;
    m_source.foreground[0] = static_cast<int32_t>(in.u32());
    m_source.user_data = this;
  }

  Image_Source& source() { return m_source; }

 private:
  static Image_Source* drawn(void** context) {
    return reinterpret_cast<Image_Source*>(reinterpret_cast<uint8_t*>(context) - offsetof(Image_Source, context));
  }

  static Image_Source_Rows* fetch(Image_Source_Request* request, void* user_data, void** context) {
    auto* self = static_cast<Fuzz_Source*>(user_data);
    Input& in = self->m_in;
    const Image_Source& source = *drawn(context);
    if (source.busy != 1) fail("fetch without the busy flag");
    if (self->m_out) fail("fetch while a rows record is out");
    const Image_Source_Rect& area = source.area;
    const Image_Source_Rect& asked = request->area;
    if (asked.x0 != area.x0 || asked.x1 != area.x1 || asked.y0 < area.y0 || asked.y1 > area.y1 || asked.y0 > asked.y1) {
      fail("chunk outside the image");
    }
    if (std::memcmp(&request->area, &request->fetch_area, sizeof request->area) != 0) fail("fetch area differs");
    if (request->serial == 0) fail("serial 0");
    if (request->chunk_number < 1) fail("chunk number below 1");
    const int bits = request->bits_per_pixel;
    if (bits != 1 && bits != 2 && bits != 8 && bits != 32) fail("bits per pixel");
    // Touch what the request points at: the palette and the clip points must be readable.
    volatile uint8_t sink = 0;
    if (request->palette) sink = sink + request->palette[3 * 255 + 2];
    if (request->clip_points && request->clip_contour_lengths) {
      int64_t points = 0;
      for (int32_t i = 0; i < request->clip_contour_count; ++i) points += request->clip_contour_lengths[i];
      for (int64_t i = 0; i < points; ++i) sink = sink + static_cast<uint8_t>(request->clip_points[2 * i + 1]);
    }
    if (in.chance(20)) return nullptr;

    const int64_t width = int64_t{asked.x1} - asked.x0 + 1;
    const int64_t rows = int64_t{asked.y1} - asked.y0 + 1;
    const int64_t row_bytes = bits == 32 ? width * 4 : bits == 1 ? (width + 7) / 8 : width;
    const int64_t distance = row_bytes + in.range(0, 9);
    const bool upward = in.chance(40);  // rows stored bottom up: a negative distance
    self->m_data.assign(static_cast<size_t>(distance * rows), 0);
    fill(self->m_data, in);
    self->m_rows = Image_Source_Rows{};
    self->m_rows.first_row = upward ? self->m_data.data() + (rows - 1) * distance : self->m_data.data();
    self->m_rows.row_distance = static_cast<int32_t>(upward ? -distance : distance);
    self->m_rows.status[0] = in.chance(16) ? 1 : 0;
    self->m_rows.status[1] = in.chance(16) ? 1 : 0;
    // Without a release callback nothing comes back, and the record is simply reused.
    self->m_out = source.release != nullptr;
    self->m_drawn = drawn(context);
    return &self->m_rows;
  }

  static int32_t release(Image_Source_Rows* rows, void* user_data, void*) {
    auto* self = static_cast<Fuzz_Source*>(user_data);
    if (rows != &self->m_rows || !self->m_out) fail("release of a record that is not out");
    if (self->m_drawn->busy != 0) fail("release with the busy flag set");
    self->m_out = false;
    return 0;
  }

  Input& m_in;
  Image_Source m_source;
  std::vector<uint8_t> m_data;
  Image_Source_Rows m_rows{};
  bool m_out = false;
  const Image_Source* m_drawn = nullptr;
};

struct Driver_Delete {
  void operator()(RASTER_Driver* d) const { delete d; }
};

class Session {
 public:
  explicit Session(Input& in) : m_in(in) { make_page(); }

  void step() {
    switch (m_in.byte() % 20) {
      case 0:
      case 1:
        dot();
        break;
      case 2:
        block_dot();
        break;
      case 3:
      case 4:
        polytriangle();
        break;
      case 5:
      case 6:
        bitonal();
        break;
      case 7:
      case 8:
        index_rows();
        break;
      case 9:
      case 10:
        rgb_rows();
        break;
      case 11:
      case 12:
        source_image();
        break;
      case 13:
        pixel_image();
        break;
      case 14:
        clip();
        break;
      case 15:
        substitution();
        break;
      case 16:
        guarded([&] { raster_plotter_clear_drawing_buffer(m_driver.get(), nullptr); });
        break;
      case 17:
        faults();
        break;
      case 18:
        if (m_in.chance(40)) make_page();
        break;
      default:
        m_rendition.set_mode(m_in.chance(64) ? 64 : m_in.byte());
        m_rendition.set_scale(m_in.real());
        break;
    }
  }

  // Nothing may lie in the margin beyond the page.
  void check_margin() {
    RASTER_Driver& d = *m_driver;
    if (!d.m_raster.m_image) return;
    d.m_raster.flush_dots();  // the dots drawn so far are on the page
    const Ovaq::Size size = d.m_raster.m_image->size();
    std::unique_ptr<Ovaq::RowReader> reader(d.m_raster.m_image->createRowReader(size, Ovaq::Point{0, 0}, 0));
    if (!reader) fail("no row reader");
    Ovaq::DataBuffer buffer;
    const int64_t page_width = int64_t{d.m_window_width} + 1;
    const int64_t page_height = int64_t{d.m_window_height} + 1;
    for (int32_t r = 0; r < size.height; ++r) {
      const uint8_t* row = reader->nextRow(buffer);
      if (!row) fail("row missing");
      for (int32_t c = 0; c < size.width; ++c) {
        if (c < page_width && r < page_height) continue;
        bool set = false;
        switch (d.m_color_system) {
          case kColorSystemIndexed:
            set = row[c] != 0;
            break;
          case kColorSystemBitonal:
            set = (row[c / 8] >> (7 - c % 8)) & 1;
            break;
          default:
            set = row[4 * c] | row[4 * c + 1] | row[4 * c + 2] | row[4 * c + 3];
            break;
        }
        if (set) fail("a pixel beyond the page was written");
      }
    }
  }

 private:
  template <class F>
  void guarded(F&& action) {
    try {
      action();
    } catch (const VT_Exception&) {
      // Bad colour systems and injected allocation failures are reported this way.
    }
    vt_fault::reset();
  }

  void make_page() {
    m_driver.reset(new RASTER_Driver);
    RASTER_Driver& d = *m_driver;
    VT_Renderer_Data* device = m_driver.get();
    d.m_color_system = m_in.byte() % 3;
    // Mostly a small page, so that a run is quick (the margin is checked after every step).
    const bool large = m_in.chance(16);
    d.m_window_width = m_in.range(0, large ? 320 : 64);
    d.m_window_height = m_in.range(0, large ? 200 : 48);
    static constexpr int32_t kDpi[] = {100, 360, 400, 401, 600, 601, 720};
    d.m_dpi = kDpi[m_in.byte() % 7];
    static constexpr uint32_t kBack[] = {0xFF000000u, 0xFFFFFFFFu, 0xFF102030u, 0x00000000u};
    d.m_back_color = kBack[m_in.byte() % 4];
    d.m_image_serial = static_cast<int32_t>(m_in.u32());
    const int32_t pad = m_in.byte() % 12;
    const int32_t width = d.m_window_width + 1 + pad;
    const int32_t height = d.m_window_height + 1 + pad;
    for (int i = 0; i < 256; ++i) {
      d.m_palette.entry_helper(i);
      d.m_palette.writable_entry(i)->color = vt_color_word(i, 255 - i, i / 3);
    }
    switch (d.m_color_system) {
      case kColorSystemIndexed: {
        Ovaq::RgbColor palette[256];
        for (int i = 0; i < 256; ++i) palette[i] = Ovaq::RgbColor{static_cast<uint8_t>(i), 0, 0, 255};
        d.m_raster.create_indexed(width, height, palette);
        d.actions().draw_index8_image = vt_action_record(device, &raster_plotter_draw_index8_image);
        break;
      }
      case kColorSystemRgb:
        d.m_raster.create(width, height, kRasterKindRgb, kRasterKindRgb, kRasterImageDataType);
        d.actions().draw_rgb32_image = vt_action_record(device, &raster_plotter_draw_rgb32_image);
        break;
      default:
        d.m_raster.create(width, height, kRasterKindBitonal, kRasterKindBitonal, kRasterImageDataType);
        d.actions().draw_bitonal_image = vt_action_record(device, &draw_bitonal_image);
        d.current_renderer_options().set_bitonal_format((d.m_back_color & 0xFFFFFFu) != 0 ? VT_Bitonal_Set_Black
                                                                                          : VT_Bitonal_Set_Not_Black);
        break;
    }
    if (!d.m_raster.m_context) fail("no page image");
    d.current_renderer_options().set_color_system(d.m_color_system);
    d.current_renderer_options().set_window_size(d.m_window_width, d.m_window_height);
    d.actions().draw_dci_dot = d.m_dpi > 400 ? vt_action_record(device, &raster_plotter_draw_over400dpi_dci_dot)
                                             : vt_action_record(device, &raster_plotter_draw_dci_dot);
    m_status = std::make_unique<VT_Plot_Status>();
    if (m_in.chance(24)) m_status->cancel_at_query(1 + m_in.range(0, 3000));
    d.m_plot_status = m_in.chance(128) ? m_status.get() : nullptr;
    substitution();
  }

  void substitution() {
    RASTER_Driver& d = *m_driver;
    d.m_change_color = m_in.byte() % 2;
    d.m_draw_to_black = d.m_change_color && m_in.chance(64);
    for (std::size_t k = 0; k < kSubstitutionRows; ++k) {
      d.m_convert_color[k] = d.m_change_color && !d.m_draw_to_black && m_in.chance(128);
      // Mostly colours and indexes that the data holds often: black, white, 0 to 3.
      static constexpr Raster_Rgb_Bytes kCommon[] = {{0, 0, 0}, {255, 255, 255}};
      d.m_compare_rgb[k] =
          m_in.chance(160) ? kCommon[m_in.byte() % 2] : Raster_Rgb_Bytes{m_in.byte(), m_in.byte(), m_in.byte()};
      d.m_swap_rgb[k] =
          m_in.chance(96) ? kCommon[m_in.byte() % 2] : Raster_Rgb_Bytes{m_in.byte(), m_in.byte(), m_in.byte()};
      d.m_compare_index[k] = m_in.chance(64)    ? -1
                             : m_in.chance(160) ? m_in.range(0, 3)
                                                : static_cast<int32_t>(m_in.u32() % 400);
      d.m_swap_index[k] = static_cast<int32_t>(m_in.u32());
    }
    d.m_black_index = static_cast<int32_t>(m_in.u32());
  }

  VT_DCI_Point point() {
    return VT_DCI_Point{m_in.coordinate(m_driver->m_window_width), m_in.coordinate(m_driver->m_window_height),
                        m_in.range(-2, 2)};
  }

  const uint32_t* color() {
    m_color = m_in.u32();
    return m_in.chance(64) ? nullptr : &m_color;
  }

  void dot() {
    const VT_DCI_Point p = point();
    const uint32_t* c = color();
    guarded([&] { raster_plotter_draw_dci_dot(m_driver.get(), m_rendition, p, c); });
  }

  void block_dot() {
    const VT_DCI_Point p = point();
    const uint32_t* c = color();
    guarded([&] { raster_plotter_draw_over400dpi_dci_dot(m_driver.get(), m_rendition, p, c); });
  }

  void polytriangle() {
    const int32_t count = m_in.range(-1, 8);
    std::vector<VT_DCI_Point> points(std::max(count, 0) + 1);
    for (VT_DCI_Point& p : points) {
      p = m_in.chance(16) ? point()
                          : VT_DCI_Point{m_in.range(-30, m_driver->m_window_width + 30),
                                         m_in.range(-30, m_driver->m_window_height + 30), 0};
    }
    guarded([&] { draw_polytriangle(m_driver.get(), m_rendition, count, points.data()); });
  }

  // A rectangle whose start may lie anywhere and whose end lies a bounded way from it, so the
  // data can cover it.
  void rectangle(VT_DCI_Point& start, VT_DCI_Point& end, int64_t& columns, int64_t& rows) {
    start = point();
    const bool large = m_in.chance(16);
    end = VT_DCI_Point{moved(start.x, large ? m_in.range(-400, 400) : m_in.range(-80, 80)),
                       moved(start.y, large ? m_in.range(-60, 60) : m_in.range(-24, 24)), 0};
    columns = std::abs(int64_t{end.x} - start.x) + 1;
    rows = std::abs(int64_t{end.y} - start.y) + 1;
  }

  void bitonal() {
    VT_DCI_Point start, end;
    int64_t columns = 0, rows = 0;
    rectangle(start, end, columns, rows);
    const int32_t row_bytes = m_in.chance(16) ? m_in.range(-3, 0) : m_in.range(1, 80);
    const auto format = static_cast<VT_Bitonal_Format>(m_in.byte() % 5);
    std::vector<uint8_t> data(static_cast<size_t>(rows * std::max(row_bytes, 1)) + 1);
    fill(data, m_in);
    guarded([&] { draw_bitonal_image(m_driver.get(), m_rendition, start, end, row_bytes, data.data(), format); });
  }

  void index_rows() {
    VT_DCI_Point start, end;
    int64_t columns = 0, rows = 0;
    rectangle(start, end, columns, rows);
    const int64_t stride = m_in.chance(32) ? 0 : columns + m_in.range(0, 9);
    const bool upward = m_in.chance(40);
    std::vector<uint8_t> data(static_cast<size_t>((rows - 1) * stride + columns));
    fill(data, m_in);
    const uint8_t* first = upward ? data.data() + (rows - 1) * stride : data.data();
    const auto s = static_cast<int32_t>(upward ? -stride : stride);
    guarded([&] { raster_plotter_draw_index8_image(m_driver.get(), m_rendition, start, end, s, first); });
  }

  void rgb_rows() {
    VT_DCI_Point start, end;
    int64_t columns = 0, rows = 0;
    rectangle(start, end, columns, rows);
    const int32_t row_length = m_in.chance(96) ? m_in.range(-8, 0) : m_in.range(1, 4 * 100);
    const int64_t pixels = row_length > 0 ? row_length / 4 : columns;
    std::vector<uint8_t> data(static_cast<size_t>(rows * pixels * 4) + 4);
    fill(data, m_in);
    guarded([&] { raster_plotter_draw_rgb32_image(m_driver.get(), m_rendition, start, end, row_length, data.data()); });
  }

  void source_image() {
    Fuzz_Source source(m_in, m_driver->m_window_width, m_driver->m_window_height);
    const VT_DCI_Point p = point();
    switch (m_in.byte() % 3) {
      case 0:
        guarded([&] { raster_plotter_draw_dci_ism_image(m_driver.get(), m_rendition, p, source.source()); });
        break;
      case 1: {
        VT_Shared_Image image(VT_Image_Record::create_source(source.source()));
        guarded([&] { draw_dci_image(m_driver.get(), m_rendition, p, image); });
        break;
      }
      default: {
        VT_Shared_Image image(VT_Image_Record::create_source(source.source()));
        const VT_Point at{m_in.real(), m_in.real(), 0.0f};
        guarded([&] { draw_dc_image(m_driver.get(), m_rendition, at, image); });
        break;
      }
    }
  }

  void pixel_image() {
    static constexpr int32_t kKinds[] = {VT_Image_Kind_Bitonal, VT_Image_Kind_Index8, VT_Image_Kind_RGB32};
    const int32_t kind = kKinds[m_in.byte() % 3];
    const int32_t width = m_in.range(1, 48);
    const int32_t height = m_in.range(1, 32);
    const int32_t stride = static_cast<int32_t>(VT_Image_Record::row_bytes(kind, width)) + m_in.range(0, 3);
    std::vector<uint8_t> pixels(static_cast<size_t>(stride) * height);
    fill(pixels, m_in);
    const auto format = static_cast<VT_Bitonal_Format>(m_in.chance(128) ? 1 : 3);
    VT_Shared_Image image(VT_Image_Record::create_pixels(kind, width, height, stride, pixels.data(), format));
    const VT_DCI_Point p = point();
    guarded([&] { draw_dci_image(m_driver.get(), m_rendition, p, image); });
  }

  void clip() {
    if (m_in.chance(150)) {
      m_rendition.set_clip_region(nullptr);
      return;
    }
    const int32_t count = m_in.range(0, 9);
    std::vector<VT_Point> points(static_cast<size_t>(count));
    for (VT_Point& p : points) {
      p = m_in.chance(32)
              ? VT_Point{m_in.real(), m_in.real(), m_in.real()}
              : VT_Point{static_cast<float>(m_in.range(-20, m_driver->m_window_width + 20)),
                         static_cast<float>(m_in.range(-20, m_driver->m_window_height + 20)), 0};
    }
    const int32_t lengths[2] = {m_in.range(-1, count), m_in.range(-1, count)};
    m_rendition.set_clip_region(new VT_Contour_Set_Data(points.data(), count, lengths, m_in.range(0, 2)));
  }

  void faults() {
    switch (m_in.byte() % 3) {
      case 0: {
        // A colour system no binding makes: the actions that test it raise, the others do nothing.
        const int32_t saved = m_driver->m_color_system;
        m_driver->m_color_system = 3;
        dot();
        block_dot();
        guarded([&] { raster_plotter_clear_drawing_buffer(m_driver.get(), nullptr); });
        source_image();
        m_driver->m_color_system = saved;
        break;
      }
      case 1:
        // The next allocation fails: row buffers, clip points.
        vt_fault::fail_allocation(1);
        if (m_in.chance(128)) {
          rgb_rows();
        } else {
          source_image();
        }
        break;
      default:
        if (m_driver->m_plot_status == nullptr) m_driver->m_plot_status = m_status.get();
        m_status->set_cancelled(m_in.chance(128));
        break;
    }
  }

  Input& m_in;
  std::unique_ptr<RASTER_Driver, Driver_Delete> m_driver;
  std::unique_ptr<VT_Plot_Status> m_status;
  VT_Rendition m_rendition;
  uint32_t m_color = 0;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Input in(data, size);
  g_current_driver = nullptr;
  {
    Session session(in);
    for (int steps = 0; steps < 48 && !in.empty(); ++steps) {
      session.step();
      session.check_margin();
    }
  }
  vt_fault::reset();
  g_current_driver = nullptr;
  return 0;
}
