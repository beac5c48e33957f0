// The sample drawing: a CAD-like sheet sized to the media, written as drawing statements in
// millimetres.
#include "host/plothost/sample.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <sstream>

#include "host/plothost/host_error.h"
#include "host/plothost/text.h"

namespace plothost {
namespace {

constexpr double kPi = 3.14159265358979323846;

// Colours of the sheet, in the host's convention (0xRRGGBB). "Ink" is a near black, so that lines
// print dark whatever the colour system (pure black and white are exchanged on some of them).
constexpr uint32_t kInk = 0x141414;
constexpr uint32_t kGrid = 0x9AB4CC;
constexpr uint32_t kLineColours[8] = {0xD01C1C, 0x1C8C2A, 0x1C3CC8, 0xE0A000, 0x8C14A0, 0x009AAA, 0x6A3A10, 0xE05A9A};

struct Pt {
  double x, y;
};

class Sheet_Writer {
 public:
  explicit Sheet_Writer(std::ostringstream& out) : out_(out) {}

  void colour(uint32_t c) {
    char text[32];
    std::snprintf(text, sizeof text, "color 0x%06X\n", c);
    out_ << text;
  }
  // A straight line of the given width as a strip of two triangles.
  void line(Pt a, Pt b, double width) {
    const double dx = b.x - a.x, dy = b.y - a.y;
    const double length = std::hypot(dx, dy);
    if (length <= 0) return;
    const double nx = -dy / length * width / 2, ny = dx / length * width / 2;
    out_ << "polytriangle";
    point(a.x + nx, a.y + ny);
    point(a.x - nx, a.y - ny);
    point(b.x + nx, b.y + ny);
    point(b.x - nx, b.y - ny);
    out_ << "\n";
  }
  void rectangle_outline(Pt a, Pt b, double width) {
    line({a.x, a.y}, {b.x, a.y}, width);
    line({b.x, a.y}, {b.x, b.y}, width);
    line({b.x, b.y}, {a.x, b.y}, width);
    line({a.x, b.y}, {a.x, a.y}, width);
  }
  void polygon(std::initializer_list<Pt> points) { shape("polygon", points.begin(), points.end()); }
  template <class It>
  void shape(const char* keyword, It first, It last) {
    out_ << keyword;
    for (It it = first; it != last; ++it) point(it->x, it->y);
    out_ << "\n";
  }
  void text(const std::string& line) { out_ << line << "\n"; }

 private:
  void point(double x, double y) {
    char text[64];
    std::snprintf(text, sizeof text, " %.3f %.3f", x, y);
    out_ << text;
  }
  std::ostringstream& out_;
};

std::vector<Pt> regular_polygon(Pt centre, double radius, int sides, double turn) {
  std::vector<Pt> points;
  for (int i = 0; i < sides; ++i) {
    const double a = turn + 2 * kPi * i / sides;
    points.push_back({centre.x + radius * std::cos(a), centre.y + radius * std::sin(a)});
  }
  return points;
}

}  // namespace

std::string sample_drawing(const Page_Setup& page) {
  std::ostringstream out;
  Sheet_Writer w(out);
  const double sheet_w = page.sheet_width_mm;
  const double sheet_h = page.sheet_height_mm;
  // The printable area on the sheet, y upwards from the sheet's bottom edge.
  const double left = std::max(0.0, static_cast<double>(page.bounds.x_min));
  const double right = std::min(sheet_w, static_cast<double>(page.bounds.x_max));
  const double top = std::min(sheet_h, sheet_h - page.bounds.y_min);
  const double bottom = std::max(0.0, sheet_h - page.bounds.y_max);
  // Every size below scales with the frame; a frame of nothing would step its grid by nothing.
  if (!(right - left >= kSampleMinimumMm) || !(top - bottom >= kSampleMinimumMm)) {
    char reason[256];
    std::snprintf(reason, sizeof reason, "needs a printable area of at least %.0f x %.0f mm; %s offers %.1f x %.1f mm",
                  kSampleMinimumMm, kSampleMinimumMm, excerpt(narrow(page.size_name)).c_str(),
                  std::max(0.0, right - left), std::max(0.0, top - bottom));
    throw Host_Error(std::string("the sample sheet ") + reason);
  }
  const double margin = std::clamp(std::min(right - left, top - bottom) * 0.03, 1.0, 10.0);
  const Pt f0{left + margin, bottom + margin};
  const Pt f1{right - margin, top - margin};
  const double fw = f1.x - f0.x, fh = f1.y - f0.y;
  const double unit = std::min(fw, fh);  // every size of the sheet scales with its smaller side
  const double dpi = std::max(page.dpi_x, 1.0f);

  char header[256];
  std::snprintf(header, sizeof header, "# Sample sheet for %ls (%.1f x %.1f mm), %ls\n", page.size_name.c_str(),
                sheet_w, sheet_h, page.entry_name.c_str());
  out << "zerna-drawing 1\n" << header << "units mm\npage\nclear\n";

  // Grid: thin lines every tenth of the smaller side, inside the frame.
  w.text("# grid");
  w.colour(kGrid);
  const double step = unit / 10;
  for (double x = f0.x + step; x < f1.x - step / 4; x += step) w.line({x, f0.y}, {x, f1.y}, 0.18);
  for (double y = f0.y + step; y < f1.y - step / 4; y += step) w.line({f0.x, y}, {f1.x, y}, 0.18);

  // Border: a thick frame and a thin inner one.
  w.text("# border");
  w.colour(kInk);
  w.rectangle_outline(f0, f1, std::max(0.7, unit * 0.002));
  const double inset = unit * 0.01;
  w.rectangle_outline({f0.x + inset, f0.y + inset}, {f1.x - inset, f1.y - inset}, 0.25);

  // Title block in the bottom right corner: fields and a coloured name band.
  w.text("# title block");
  const double tb_w = std::min(180.0, fw * 0.4), tb_h = std::min(60.0, fh * 0.2);
  const Pt t0{f1.x - inset - tb_w, f0.y + inset};
  const Pt t1{f1.x - inset, f0.y + inset + tb_h};
  w.colour(0x2C5AA0);
  w.polygon({{t0.x, t1.y - tb_h / 3}, {t1.x, t1.y - tb_h / 3}, {t1.x, t1.y}, {t0.x, t1.y}});
  w.colour(kInk);
  w.rectangle_outline(t0, t1, 0.5);
  w.line({t0.x, t0.y + tb_h / 3}, {t1.x, t0.y + tb_h / 3}, 0.35);
  w.line({t0.x, t0.y + 2 * tb_h / 3}, {t1.x, t0.y + 2 * tb_h / 3}, 0.35);
  w.line({t0.x + tb_w / 2, t0.y}, {t0.x + tb_w / 2, t0.y + 2 * tb_h / 3}, 0.35);
  w.line({t0.x + 3 * tb_w / 4, t0.y}, {t0.x + 3 * tb_w / 4, t0.y + tb_h / 3}, 0.35);

  // A fan of lines in eight colours, thin to thick.
  w.text("# lines in eight colours");
  const Pt hub{f0.x + fw * 0.08, f1.y - fh * 0.08};
  const double reach = unit * 0.45;
  for (int i = 0; i < 24; ++i) {
    const double a = -kPi / 2 * i / 23.0;
    w.colour(kLineColours[i % 8]);
    w.line(hub, {hub.x + reach * std::cos(a), hub.y + reach * std::sin(a)}, 0.13 + 0.1 * (i % 6));
  }

  // Solid fills: a square, a triangle and a star, as host polygons and a triangle strip.
  w.text("# solid fills");
  const Pt s{f0.x + fw * 0.55, f1.y - fh * 0.12};
  const double a = unit * 0.08;
  w.colour(kLineColours[0]);
  w.polygon({{s.x, s.y}, {s.x + a, s.y}, {s.x + a, s.y - a}, {s.x, s.y - a}});
  w.colour(kLineColours[1]);
  w.polygon({{s.x + 1.3 * a, s.y - a}, {s.x + 2.3 * a, s.y - a}, {s.x + 1.8 * a, s.y}});
  w.colour(kLineColours[2]);
  std::vector<Pt> star;
  const auto outer = regular_polygon({s.x + 3.2 * a, s.y - a / 2}, a / 2, 5, kPi / 2);
  for (int i = 0; i < 5; ++i) star.push_back(outer[static_cast<std::size_t>((2 * i) % 5)]);
  w.shape("polygon", star.begin(), star.end());
  w.colour(kLineColours[3]);
  w.text("# a strip of triangles");
  std::vector<Pt> strip;
  for (int i = 0; i <= 8; ++i) strip.push_back({s.x + i * a * 0.5, s.y - 1.5 * a - (i % 2) * a * 0.6});
  w.shape("polytriangle", strip.begin(), strip.end());

  // Hatching inside a clip region: an octagon filled with thin 45 degree lines.
  w.text("# hatched octagon (clip region)");
  const Pt h{f0.x + fw * 0.35, f0.y + fh * 0.35};
  const double r = unit * 0.15;
  const auto octagon = regular_polygon(h, r, 8, kPi / 8);
  w.colour(kLineColours[4]);
  w.shape("clip", octagon.begin(), octagon.end());
  for (double d = -2 * r; d <= 2 * r; d += r / 12) w.line({h.x + d - r, h.y - r}, {h.x + d + r, h.y + r}, 0.25);
  w.text("clip none");
  w.colour(kInk);
  std::vector<Pt> outline = octagon;
  outline.push_back(octagon.front());
  for (std::size_t i = 0; i + 1 < outline.size(); ++i) w.line(outline[i], outline[i + 1], 0.35);

  // Raster images: rings with transparent gaps over the grid, and an opaque gradient.
  w.text("# raster images");
  const auto px = [&](double mm) { return std::max(8, static_cast<int>(mm * dpi / 25.4)); };
  const double image_mm = unit * 0.2;
  char line[160];
  std::snprintf(line, sizeof line, "image %.3f %.3f pattern rings %d %d transparent", f0.x + fw * 0.62,
                f0.y + fh * 0.62, px(image_mm), px(image_mm));
  w.text(line);
  std::snprintf(line, sizeof line, "image %.3f %.3f pattern gradient %d %d", f0.x + fw * 0.08, f0.y + fh * 0.3,
                px(image_mm * 0.8), px(image_mm * 0.5));
  w.text(line);
  std::snprintf(line, sizeof line, "image %.3f %.3f pattern checker %d %d transparent", f0.x + fw * 0.08,
                f0.y + fh * 0.40, px(image_mm * 0.8), px(image_mm * 0.3));
  w.text(line);

  // Dots along the title block's top edge.
  w.text("# dots");
  for (int i = 0; i < 12; ++i) {
    char dot[96];
    std::snprintf(dot, sizeof dot, "dot %.3f %.3f 0x%06X", t0.x + tb_w * (i + 0.5) / 12, t1.y + 2.0,
                  kLineColours[i % 8]);
    w.text(dot);
  }
  return out.str();
}

}  // namespace plothost
