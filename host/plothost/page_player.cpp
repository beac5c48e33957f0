// A page's drawing calls played into the device through its renderer's action records, in device
// pixels, as the host's renderer plays them.
#include "host/plothost/page_player.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <vector>

#include <vorla/vt_contour_set.h>
#include <vorla/vt_standard_draw.h>

#include "host/plothost/host_error.h"

namespace plothost {
namespace {

constexpr double kMmPerInch = 25.4;

// Turns a device coordinate into a whole pixel: a NaN or infinity gives 0, halves round away from
// zero (2.5 to 3, -2.5 to -3), and anything beyond the 32-bit range is held at its nearest end
// (1e12 gives INT32_MAX).
int32_t to_pixel(double v) {
  if (!std::isfinite(v)) return 0;
  const double r = std::round(v);
  if (r <= std::numeric_limits<int32_t>::min()) return std::numeric_limits<int32_t>::min();
  if (r >= std::numeric_limits<int32_t>::max()) return std::numeric_limits<int32_t>::max();
  return static_cast<int32_t>(r);
}

}  // namespace

// Pixel coordinates pass through as floats. Millimetres scale by dpi / 25.4 and flip y. For
// example, with dpi 300, x_min 0, sheet height 297, y_min 10 and window height 3000, the point
// (25.4, 33) becomes x 300 and y 3000 - 254 x 300 / 25.4 = 0, while y 287 becomes 3000.
VT_Point Page_Geometry::device_point(const Drawing_Point& p, Units units) const {
  if (units == Units::pixels) return VT_Point{static_cast<float>(p.x), static_cast<float>(p.y), 0.0f};
  const double x = (p.x - bounds.x_min) * dpi_x / kMmPerInch;
  const double y = window_height - (sheet_height_mm - p.y - bounds.y_min) * dpi_y / kMmPerInch;
  return VT_Point{static_cast<float>(x), static_cast<float>(y), 0.0f};
}

// Unlike the millimetre path, pixel coordinates here are cut to int32 by a plain cast, with no
// rounding or range hold.
VT_DCI_Point Page_Geometry::device_pixel(const Drawing_Point& p, Units units) const {
  if (units == Units::pixels) return VT_DCI_Point{static_cast<int32_t>(p.x), static_cast<int32_t>(p.y), 0};
  const double x = (p.x - bounds.x_min) * dpi_x / kMmPerInch;
  const double y = window_height - (sheet_height_mm - p.y - bounds.y_min) * dpi_y / kMmPerInch;
  return VT_DCI_Point{to_pixel(x), to_pixel(y), 0};
}

// Works in device pixels. Each call gets the bounding box of its points; a clip call sets the
// page's clip box, and clip_none turns it off. Each drawn box is narrowed to the clip box. A box
// that comes out empty, or lies within 0..W by 0..H (edges included), is passed over. Any other
// box marks its page and widens `reached`. The clip state starts afresh on each page, as play()
// does.
std::optional<std::string> outside_warning(const Drawing& drawing, const Page_Geometry& geometry, int32_t window_width,
                                           const Image_Cache& images, const std::string& size_name) {
  // Boxes in device pixels, x then y.
  struct Box {
    // An inverted box (left +inf, right -inf) is empty until its first add, which sets both edges
    // at once.
    double left = std::numeric_limits<double>::infinity(), bottom = left;
    double right = -left, top = -left;
    void add(double x, double y) {
      left = std::min(left, x), right = std::max(right, x);
      bottom = std::min(bottom, y), top = std::max(top, y);
    }
    bool empty() const { return left > right || bottom > top; }
  };
  // Only the box of the points is taken, so a clip region counts as its bounding box, not its
  // exact shape.
  const auto box_of = [&](const Drawing_Call& call) {
    Box box;
    const Point_View points = drawing.points_of(call);
    for (std::size_t i = 0; i < points.size(); ++i) {
      const VT_Point at = geometry.device_point(points[i], call.units);
      box.add(at.x, at.y);
      if (call.kind == Call_Kind::image) {
        // The corner is the image's top left pixel; one pixel of the image is one device pixel.
        const auto [width, height] = images.size_of(call);
        // The image hangs down and to the right of its corner: a 20 x 10 image at (100, 500) also
        // adds (119, 491).
        box.add(at.x + width - 1, at.y - height + 1);
      }
    }
    return box;
  };
  Box reached;  // by the pages that reach outside
  // Seeded with the window's corners, so the reported extent always covers the whole window as
  // well as what lies outside it.
  reached.add(0, 0);
  reached.add(window_width, geometry.window_height);
  std::vector<std::size_t> pages;
  for (std::size_t p = 0; p < drawing.pages.size(); ++p) {
    bool outside = false;
    bool clipped = false;
    Box clip;  // what a clip region lets through
    for (const Drawing_Call& call : drawing.calls_of(drawing.pages[p])) {
      if (call.kind == Call_Kind::clip || call.kind == Call_Kind::clip_none) {
        clipped = call.kind == Call_Kind::clip;
        clip = box_of(call);
        continue;
      }
      Box box = box_of(call);
      if (clipped) {
        box.left = std::max(box.left, clip.left), box.right = std::min(box.right, clip.right);
        box.bottom = std::max(box.bottom, clip.bottom), box.top = std::min(box.top, clip.top);
      }
      if (box.empty()) continue;
      if (box.left >= 0 && box.right <= window_width && box.bottom >= 0 && box.top <= geometry.window_height) continue;
      outside = true;
      reached.add(box.left, box.bottom);
      reached.add(box.right, box.top);
    }
    // Pages are named from 1.
    if (outside) pages.push_back(p + 1);
  }
  if (pages.empty()) return std::nullopt;
  // Millimetres on the sheet from its bottom left corner, as a drawing in millimetres gives them.
  const auto mm_x = [&](double x) { return x * kMmPerInch / geometry.dpi_x + geometry.bounds.x_min; };
  // With the example in device_point, y 0 gives 297 - 10 - 3000 x 25.4 / 300 = 33 mm.
  const auto mm_y = [&](double y) {
    return geometry.sheet_height_mm - geometry.bounds.y_min -
           (geometry.window_height - y) * kMmPerInch / geometry.dpi_y;
  };
  // Names at most five pages. {2, 4, 7} gives "pages 2, 4 and 7"; seven pages give "pages 1, 2, 3,
  // 4, 5 and 2 more".
  std::string which = "page " + std::to_string(pages.front());
  if (pages.size() > 1) {
    which = "pages " + std::to_string(pages.front());
    for (std::size_t i = 1; i < pages.size() && i < 5; ++i)
      which += (i + 1 == pages.size() ? " and " : ", ") + std::to_string(pages[i]);
    if (pages.size() > 5) which += " and " + std::to_string(pages.size() - 5) + " more";
  }
  // bounds are measured from the sheet's top, so the sheet's bottom-up y range of the printable
  // area is the sheet height minus y_max to the sheet height minus y_min.
  const double sheet_y_max = geometry.sheet_height_mm - geometry.bounds.y_min;
  const double sheet_y_min = geometry.sheet_height_mm - geometry.bounds.y_max;
  char text[512];
  // One page takes "reaches", several take "reach". A text longer than 511 characters is cut short
  // by snprintf.
  std::snprintf(text, sizeof text,
                "%s of the drawing reach%s beyond the printable area of %s (x %.1f to %.1f mm, y %.1f to %.1f mm "
                "on the sheet): the drawing reaches x %.1f to %.1f mm, y %.1f to %.1f mm, and what lies outside is "
                "cut off; choose a larger --size, or keep the drawing within the printable area",
                which.c_str(), pages.size() == 1 ? "es" : "", size_name.c_str(), geometry.bounds.x_min,
                geometry.bounds.x_max, sheet_y_min, sheet_y_max, mm_x(reached.left), mm_x(reached.right),
                mm_y(reached.bottom), mm_y(reached.top));
  return std::string(text);
}

// The rendition is reset before and after the page, so colour, scale, mode and clip never carry
// from one page into the next.
void Page_Player::play(const Drawing& drawing, const Drawing_Page& page,
                       const std::function<void(std::size_t played, std::size_t calls)>& played) {
  rendition_ = VT_Rendition();
  const std::span<const Drawing_Call> calls = drawing.calls_of(page);
  for (std::size_t i = 0; i < calls.size(); ++i) {
    play_call(drawing, calls[i]);
    if (played) played(i + 1, calls.size());
  }
  rendition_ = VT_Rendition();
}

// Picks the entry at the least squared RGB distance. Null entries are skipped, and on a tie the
// lower index stays. For 0x808080 against black at 0 and white at 1, the distances are 49152 and
// 48387, so the answer is 1. An empty palette answers 0.
uint8_t Page_Player::nearest_palette_index(uint32_t color) const {
  const VT_Palette& palette = device_.renderer_options().palette();
  const int r = static_cast<int>(color >> 16 & 0xFF), g = static_cast<int>(color >> 8 & 0xFF),
            b = static_cast<int>(color & 0xFF);
  int best = 0;
  int best_distance = std::numeric_limits<int>::max();
  // Only the first 256 entries are searched, so the index always fits in uint8_t.
  for (int i = 0; i < palette.size() && i < 256; ++i) {
    const VT_Palette_Entry* entry = palette.entry(i);
    if (!entry) continue;
    const int dr = static_cast<int>(entry->color >> 16 & 0xFF) - r;
    const int dg = static_cast<int>(entry->color >> 8 & 0xFF) - g;
    const int db = static_cast<int>(entry->color & 0xFF) - b;
    const int distance = dr * dr + dg * dg + db * db;
    if (distance < best_distance) {
      best_distance = distance;
      best = i;
    }
  }
  return static_cast<uint8_t>(best);
}

void Page_Player::play_call(const Drawing& drawing, const Drawing_Call& call) {
  VT_Renderer_Actions& actions = device_.actions();
  const Point_View call_points = drawing.points_of(call);
  // Converts `count` of the call's points, from `first` on, into rounded device pixels.
  auto pixels = [&](std::size_t first, std::size_t count) {
    std::vector<VT_DCI_Point> points(count);
    for (std::size_t i = 0; i < count; ++i) points[i] = geometry_.device_pixel(call_points[first + i], call.units);
    return points;
  };
  switch (call.kind) {
    case Call_Kind::clear:
      // The typed null pointer gives the clear action no colour.
      vt_call_action(actions.clear_drawing_buffer, static_cast<const uint32_t*>(nullptr));
      break;
    case Call_Kind::dot: {
      const VT_DCI_Point point = geometry_.device_pixel(call_points[0], call.units);
      const uint32_t color = call.color();
      // Passes a colour only when the call carries one of its own, and null otherwise.
      vt_call_action(actions.draw_dci_dot, rendition_, point, call.has_color() ? &color : nullptr);
      break;
    }
    case Call_Kind::polytriangle: {
      const auto points = pixels(0, call_points.size());
      vt_call_action(actions.draw_dci_polytriangle, rendition_, static_cast<int32_t>(points.size()), points.data());
      break;
    }
    case Call_Kind::polygon: {
      const auto points = pixels(0, call_points.size());
      // Nonzero winding, no outline: the host's fill of a closed area.
      VD_Fill_2DI_Polygon(&device_, rendition_, static_cast<int32_t>(points.size()), points.data(), 1, 1, false, false);
      break;
    }
    case Call_Kind::rows8: {
      // Reads the call's first two points as the image corners, so the call must hold at least
      // two.
      const auto corners = pixels(0, 2);
      vt_call_action(actions.draw_index8_image, rendition_, corners[0], corners[1], call.value(),
                     drawing.data_of(call).data());
      break;
    }
    case Call_Kind::rows32: {
      const auto corners = pixels(0, 2);
      vt_call_action(actions.draw_rgb32_image, rendition_, corners[0], corners[1], call.value(),
                     drawing.data_of(call).data());
      break;
    }
    case Call_Kind::bitonal_rows: {
      const auto corners = pixels(0, 2);
      vt_call_action(actions.draw_bitonal_image, rendition_, corners[0], corners[1], call.value(),
                     drawing.data_of(call).data(), call.format());
      break;
    }
    case Call_Kind::image:
      draw_image(drawing, call);
      break;
    case Call_Kind::color:
      rendition_.set_current_color(call.color());
      // The host keeps the colour index in step with the colour on a device with a palette.
      if (device_.current_renderer_options().color_system() == 0 && device_.renderer_options().palette().size() > 0) {
        rendition_.set_color_index(nearest_palette_index(call.color()));
      }
      break;
    case Call_Kind::color_index:
      // Only the low 8 bits are kept: a value of 257 sets index 1.
      rendition_.set_color_index(static_cast<uint8_t>(call.value()));
      break;
    case Call_Kind::scale:
      rendition_.set_scale(call.scale());
      break;
    case Call_Kind::mode:
      rendition_.set_mode(call.value());
      break;
    case Call_Kind::clip: {
      // Clip points stay unrounded device floats, as device_point gives them, with the call's
      // contour list passed alongside.
      std::vector<VT_Point> points(call_points.size());
      for (std::size_t i = 0; i < points.size(); ++i) points[i] = geometry_.device_point(call_points[i], call.units);
      const std::span<const int32_t> contours = drawing.contours_of(call);
      rendition_.set_clip_region(new VT_Contour_Set_Data(points.data(), static_cast<int32_t>(points.size()),
                                                         contours.data(), static_cast<int32_t>(contours.size())));
      break;
    }
    case Call_Kind::clip_none:
      rendition_.set_clip_region(nullptr);
      break;
  }
}

// PNG and pattern images are opened through the cache and fed to the device by an Image_Feeder.
// Other forms wrap the call's raw bytes in a pixel record. Pixel-unit calls go through the
// whole-pixel image action, and millimetre calls through the float one.
void Page_Player::draw_image(const Drawing& drawing, const Drawing_Call& call) {
  VT_Renderer_Actions& actions = device_.actions();
  // An image source's pixels exist only while the call draws them.
  std::unique_ptr<Host_Image> source_image;
  std::unique_ptr<Image_Feeder> feeder;
  VT_Image_Record* record = nullptr;
  if (call.image_form == Image_Form::png || call.image_form == Image_Form::pattern) {
    source_image = images_.open(call);
    feeder = std::make_unique<Image_Feeder>(*source_image, call.transparent());
    // A window width of 0 passes (0, 0), so the feeder is given no window.
    feeder->window(geometry_.window_width, geometry_.window_width > 0 ? geometry_.window_height : 0);
    record = feeder->make_record();
  } else {
    const int32_t kind = call.image_form == Image_Form::bitonal ? VT_Image_Kind_Bitonal
                         : call.image_form == Image_Form::index8 ? VT_Image_Kind_Index8
                                                                 : VT_Image_Kind_RGB32;
    const std::span<const uint8_t> data = drawing.data_of(call);
    // The row stride comes from the data size: 1200 bytes over 10 rows gives 120 bytes a row.
    const int32_t stride = static_cast<int32_t>(data.size() / static_cast<std::size_t>(call.height()));
    record = VT_Image_Record::create_pixels(kind, call.width(), call.height(), stride, data.data(), call.format());
  }
  // A null record, from either path, raises Host_Error naming the call's line.
  if (!record) throw Host_Error("not enough memory for the image of line " + std::to_string(call.line));
  const VT_Shared_Image image(record);
  const Drawing_Point corner = drawing.points_of(call)[0];
  if (call.units == Units::pixels) {
    const VT_DCI_Point point = geometry_.device_pixel(corner, call.units);
    if (feeder) feeder->place(point.x, point.y);
    vt_call_action(actions.draw_dci_image, rendition_, point, image);
  } else {
    const VT_Point point = geometry_.device_point(corner, call.units);
    // The feeder is placed at the point truncated toward zero, while the device gets the unrounded
    // point.
    if (feeder) feeder->place(static_cast<int32_t>(std::trunc(point.x)), static_cast<int32_t>(std::trunc(point.y)));
    vt_call_action(actions.draw_dc_image, rendition_, point, image);
  }
  // Checked only after the draw action has run, so a source that fails while its pixels are drawn
  // raises "FILE:LINE: ..." once the call has been played.
  if (source_image && !source_image->failure().empty()) {
    throw Host_Error(shown_name(drawing.file) + ":" + std::to_string(call.line) + ": " + source_image->failure());
  }
}

}  // namespace plothost
