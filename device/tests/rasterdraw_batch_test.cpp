// Dots written as batches of spans against the plain per-pixel rules: random drawings of fills,
// scattered dots, colour, clip and setting changes between dots, other actions over the dots and
// cancels in the middle of a batch, drawn on two drivers: one through the dot actions, one through
// a plain implementation that writes every pixel of every dot with its own write, in order. Both
// pages must end alike, pixel for pixel, in every colour system and at every dot size.
#include <algorithm>
#include <iterator>
#include <random>
#include <vector>

#include "device/tests/rasterdraw_test_support.h"

namespace {

using namespace rasterdraw_test;

constexpr int32_t kW = 150;  // window width and height: the page spans several tiles
constexpr int32_t kH = 100;
constexpr int32_t kPad = 3;  // pixels right of and below the page that nothing may write

// The value a dot of `color` (null: the rendition's) writes, by colour system.
uint32_t plain_value(const RASTER_Driver& d, const VT_Rendition& rendition, const uint32_t* color) {
  switch (d.m_color_system) {
    case kColorSystemIndexed: return color ? (*color & 0xFFu) : rendition.color_index();
    case kColorSystemRgb: return page_image::stored_pixel(color ? *color : rendition.current_color());
    default:
      return static_cast<uint32_t>(page_image::bitonal_bit(color ? *color : rendition.current_color(), d.m_back_color));
  }
}

// Writes pixel (c, r) when it lies on the page (W + 1 by H + 1 pixels).
void plain_put(RASTER_Driver& d, int64_t c, int64_t r, uint32_t value) {
  if (c < 0 || r < 0 || c > d.m_window_width || r > d.m_window_height) return;
  Ovaq::ImageContext& context = *d.m_raster.m_context;
  const auto x = static_cast<int32_t>(c);
  const auto y = static_cast<int32_t>(r);
  switch (d.m_color_system) {
    case kColorSystemIndexed: context.put8(x, y, static_cast<uint8_t>(value)); break;
    case kColorSystemRgb: context.put32(x, y, value); break;
    default: context.put1(x, y, static_cast<int32_t>(value)); break;
  }
}

// The start of every action (current driver, then the cancel test) as the rules say it.
bool plain_begin(RASTER_Driver& d) {
  d.set_current_driver(&d);
  if (d.m_plot_status != nullptr && d.m_plot_status->status(VT_Plot_Status::Query_Cancel) != 0) {
    d.m_raster.release();
    return false;
  }
  return true;
}

// The dot as the rules say it: one write per pixel, each pixel of a block clip-tested on its own.
// `single`: the single-pixel dot's action, else the block dot's.
void plain_dot(RASTER_Driver& d, const VT_Rendition& rendition, const VT_DCI_Point& p, const uint32_t* color,
               bool single) {
  const int64_t w = d.m_window_width, h = d.m_window_height;
  VT_Contour_Set_Data* clip = rendition.clip_region();
  if (single) {
    if (!plain_begin(d) || p.y < 0 || p.y > h || p.x < 0 || p.x > w) return;
    if (clip && !clip->point_inside(VT_Point{float(p.x), float(p.y), float(p.z)})) return;
    if (!d.m_raster.m_context) return;
    plain_put(d, int64_t{p.x} + d.m_offset_x, h - d.m_offset_y - p.y, plain_value(d, rendition, color));
    return;
  }
  const int64_t x = int64_t{p.x} + d.m_offset_x, y = int64_t{p.y} + d.m_offset_y;
  if (!plain_begin(d) || !d.m_raster.m_context) return;
  const uint32_t value = plain_value(d, rendition, color);
  for (const auto& [c, r] : block_dot_pixels(x, y, w, h, d.m_dpi)) {
    if (c < 0 || r < 0 || c > w || r > h) continue;
    if (clip && !clip->point_inside(VT_Point{float(c), float(h - r), float(p.z)})) continue;
    plain_put(d, c, r, value);
  }
}

class BatchTest : public Draw_Test {};

TEST_F(BatchTest, DotsWrittenAsSpansLeaveThePageAsThePerPixelRulesDo) {
  std::mt19937 random(20250101);
  const auto below = [&](int64_t n) { return static_cast<int32_t>(random() % static_cast<uint32_t>(n)); };
  const int32_t dpis[] = {360, 600, 720};
  for (int round = 0; round < 36; ++round) {
    const int32_t system = round % 3;
    const int32_t dpi = dpis[(round / 3) % 3];
    const uint32_t back = below(2) == 0 ? 0xFF000000u : 0x00FFFFFFu;
    const Page_Setup setup{.color_system = system, .width = kW, .height = kH, .dpi = dpi, .back_color = back,
                           .pad = kPad};
    make_page(setup);
    Driver_Ptr plain = std::move(driver_);
    make_page(setup);
    RASTER_Driver& fast = driver();
    RASTER_Driver* const both[2] = {&fast, plain.get()};
    VT_Plot_Status status;
    for (RASTER_Driver* d : both) d->m_plot_status = &status;

    // Three renditions: none clipped, one clipped to a rectangle, one to a random region.
    VT_Rendition renditions[3];
    const VT_Counted_Ref<VT_Contour_Set_Data> box(rectangle_region(20.0f, 10.5f, 120.0f, 70.0f));
    renditions[1].set_clip_region(box.get());
    const VT_Point star[5] = {{75, -10, 0}, {140, 60, 0}, {-5, 40, 0}, {155, 40, 0}, {10, 110, 0}};
    const int32_t star_length = 5;
    const VT_Counted_Ref<VT_Contour_Set_Data> region(new VT_Contour_Set_Data(star, 5, &star_length, 1));
    renditions[2].set_clip_region(region.get());
    const auto colour = [&] {
      return below(5) == 0 ? 0u : below(5) == 0 ? 0x00FFFFFFu : static_cast<uint32_t>(random()) & 0xFF0F0F0Fu;
    };
    for (VT_Rendition& r : renditions) {
      r.set_current_color(colour());
      r.set_color_index(static_cast<uint8_t>(below(256)));
    }

    // The action the resolution calls for; now and then the other one, with the same inputs.
    const auto dot = [&](const VT_Rendition& rendition, const VT_DCI_Point& p, const uint32_t* color) {
      const bool single = (fast.m_dpi <= 400) != (below(40) == 0);
      if (single) {
        raster_plotter_draw_dci_dot(&fast, rendition, p, color);
      } else {
        raster_plotter_draw_over400dpi_dci_dot(&fast, rendition, p, color);
      }
      plain_dot(*plain, rendition, p, color, single);
    };

    // Another action over the dots: rows of the page's own kind from `start`.
    const auto rows_at = [&](VT_DCI_Point start) {
      std::vector<uint8_t> data(static_cast<std::size_t>(64 * 4 * 8));
      for (uint8_t& b : data) b = static_cast<uint8_t>(random());
      start.x = std::clamp(start.x, 0, kW);
      start.y = std::clamp(start.y, 0, kH);
      const VT_DCI_Point end{start.x + below(40), start.y - below(8), 0};
      for (RASTER_Driver* d : both) {
        switch (system) {
          case kColorSystemIndexed:
            raster_plotter_draw_index8_image(d, renditions[0], start, end, 64, data.data());
            break;
          case kColorSystemRgb: raster_plotter_draw_rgb32_image(d, renditions[0], start, end, 0, data.data()); break;
          default:
            draw_bitonal_image(d, renditions[0], start, end, 8, data.data(),
                               d->current_renderer_options().bitonal_format());
            break;
        }
      }
    };
    // Settings the next dots are worked out with; now and then the window shrinks a little (the
    // pad right of and below the page stays unwritten) and the offsets move.
    const auto change_settings = [&] {
      const bool move = below(2) == 0;
      const int32_t width = kW - below(4), height = kH - below(4), dx = below(5) - 2, dy = below(5) - 2;
      for (RASTER_Driver* d : both) {
        if (system == kColorSystemBitonal) d->m_back_color ^= 0x00FFFFFFu;
        if (d->m_dpi > 400) d->m_dpi = d->m_dpi == 720 ? 600 : 720;
        if (move) {
          d->m_window_width = width;
          d->m_window_height = height;
          d->m_offset_x = dx;
          d->m_offset_y = dy;
        }
      }
    };
    VT_DCI_Point last{};  // the last dot of the last fill

    for (int op = 0; op < 80; ++op) {
      const int kind = below(20);
      if (kind < 12) {
        // A fill: scanlines going up, each left to right, as the host's polygon fill hands them on,
        // starting anywhere, also across the page's edges.
        VT_Rendition& rendition = renditions[below(3)];
        const bool given = below(3) == 0;
        uint32_t given_colour = colour();
        const int32_t z = below(4) == 0 ? below(3) : 0;
        const int32_t x0 = below(kW + 20) - 10, y0 = below(kH + 20) - 10;
        const int32_t lines = 1 + below(30), slope = below(5) - 2;
        for (int32_t line = 0; line < lines; ++line) {
          const int32_t from = x0 + slope * line + below(2), to = from + below(25);
          bool stepped_back = false;
          for (int32_t x = from; x <= to; ++x) {
            // Once in a while a few dots of the scanline again: a dot inside the open run.
            if (!stepped_back && x > from + 3 && below(20) == 0) {
              stepped_back = true;
              x -= 1 + below(3);
            }
            // Between two dots of a run: another action, new settings, another clip region.
            if (below(150) == 0) rows_at(VT_DCI_Point{x - below(20), y0 + line + below(4), 0});
            if (below(150) == 0) change_settings();
            if (below(150) == 0) rendition.set_clip_region(below(2) == 0 ? nullptr : box.get());
            if (below(60) == 0) {
              // A colour change between two dots of a run.
              if (given) {
                given_colour = colour();
              } else {
                rendition.set_current_color(colour());
                rendition.set_color_index(static_cast<uint8_t>(below(256)));
              }
            }
            dot(rendition, VT_DCI_Point{x, y0 + line, z}, given ? &given_colour : nullptr);
            last = VT_DCI_Point{x, y0 + line, z};
          }
        }
      } else if (kind < 14) {
        for (int i = 0; i < 10; ++i) {
          const uint32_t c = colour();
          dot(renditions[below(3)], VT_DCI_Point{below(kW + 8) - 4, below(kH + 8) - 4, 0}, below(2) ? &c : nullptr);
        }
      } else if (kind < 17) {
        // Another action over the dots waiting from the last fill.
        rows_at(VT_DCI_Point{last.x - below(30), last.y + below(10), 0});
      } else if (kind == 17) {
        if (below(4) == 0) {
          for (RASTER_Driver* d : both) raster_plotter_clear_drawing_buffer(d, nullptr);
        }
      } else if (kind == 18) {
        change_settings();
      } else {
        // A cancel in the middle of a batch: both pages are released at the next dot; the plot goes
        // on with a new page image.
        status.set_cancelled(true);
        dot(renditions[0], VT_DCI_Point{5, 5, 0}, nullptr);
        ASSERT_FALSE(fast.m_raster.m_image) << "round " << round;
        status.set_cancelled(false);
        for (RASTER_Driver* d : both) {
          if (system == kColorSystemIndexed) {
            const auto palette = test_palette();
            d->m_raster.create_indexed(kW + 1 + kPad, kH + 1 + kPad, palette.data());
          } else {
            const int32_t image_kind = system == kColorSystemRgb ? kRasterKindRgb : kRasterKindBitonal;
            d->m_raster.create(kW + 1 + kPad, kH + 1 + kPad, image_kind, image_kind, kRasterImageDataType);
          }
        }
      }
    }

    for (int32_t r = 0; r < kH + 1 + kPad; ++r) {
      const std::vector<uint8_t> got = image_row(r);
      driver_.swap(plain);
      const std::vector<uint8_t> want = image_row(r);
      driver_.swap(plain);
      ASSERT_EQ(got, want) << "round " << round << " (system " << system << ", " << dpi << " dpi): row " << r;
    }
    for (RASTER_Driver* d : both) d->m_plot_status = nullptr;
    const auto holders = std::count_if(std::begin(renditions), std::end(renditions),
                                       [&](const VT_Rendition& r) { return r.clip_region() == box.get(); });
    EXPECT_EQ(box->reference_count(), 1 + holders) << "the batch gives its clip region back once written";
  }
}

}  // namespace
