// Fuzz target of the drawing file parser: any text parses into pages or is refused with one line
// "NAME:LINE: reason" (or "NAME: reason") of bounded length; a parsed call's data holds what the
// device will read.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "host/plothost/drawing.h"
#include "host/plothost/host_error.h"

namespace {

// Ends the run with std::abort rather than a throw, so a failed check can never be caught as a
// Host_Error by the handler below, and the fuzzer records it as a crash.
void require(bool condition) {
  if (!condition) std::abort();
}

// Counts the whole units between two coordinates, both ends included: the distance is cut toward
// zero before 1 is added, so 1 and 3.5 give 2 + 1 = 3, and equal points give 1.
int64_t span(double a, double b) { return static_cast<int64_t>(a > b ? a - b : b - a) + 1; }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  try {
    const plothost::Drawing drawing = plothost::parse_drawing(text, "fuzz.drawing", "/art");
    require(!drawing.pages.empty());
    for (const plothost::Drawing_Page& page : drawing.pages) {
      for (const plothost::Drawing_Call& call : drawing.calls_of(page)) {
        const auto points = drawing.points_of(call);
        const auto bytes = static_cast<int64_t>(drawing.data_of(call).size());
        switch (call.kind) {
          case plothost::Call_Kind::rows8:
            require(points.size() == 2);
            // Every row except the last needs the full stride of call.value() bytes, and the last
            // needs only its width; y 0 to 2, x 0 to 9 and a stride of 12 need (3 - 1) * 12 + 10 =
            // 34 bytes.
            require(bytes >= (span(points[0].y, points[1].y) - 1) * call.value() + span(points[0].x, points[1].x));
            break;
          case plothost::Call_Kind::rows32: {
            require(points.size() == 2);
            // call.value() is read as a stride in bytes, so 40 gives 10 pixels of 4 bytes each; a
            // stride of zero or less falls back to the width of the points.
            const int64_t per_row = call.value() > 0 ? call.value() / 4 : span(points[0].x, points[1].x);
            require(bytes >= span(points[0].y, points[1].y) * per_row * 4);
            break;
          }
          case plothost::Call_Kind::bitonal_rows:
            require(points.size() == 2);
            // One bit per pixel means the stride must hold the width rounded up to whole bytes: x
            // 0 to 9 spans 10 pixels and needs (10 + 7) / 8 = 2 bytes.
            require(call.value() >= (span(points[0].x, points[1].x) + 7) / 8);
            require(bytes >= span(points[0].y, points[1].y) * call.value());
            break;
          case plothost::Call_Kind::dot:
          case plothost::Call_Kind::image:
            require(points.size() == 1);
            break;
          case plothost::Call_Kind::polytriangle:
          case plothost::Call_Kind::polygon:
            require(!points.empty());
            break;
          case plothost::Call_Kind::clip: {
            int64_t total = 0;
            // Each contour length counts points, so the lengths must add up to every point of the
            // call; the sum is kept in int64_t so large lengths cannot overflow it.
            for (const int32_t length : drawing.contours_of(call)) total += length;
            require(total == static_cast<int64_t>(points.size()));
            break;
          }
          default:
            break;
        }
      }
    }
  } catch (const plothost::Host_Error& e) {
    const std::string message = e.what();
    // The message must begin with the name handed to parse_drawing; rfind with position 0 tests
    // only that prefix.
    require(message.rfind("fuzz.drawing:", 0) == 0);
    require(message.find('\n') == std::string::npos && message.find('\r') == std::string::npos);
    // The limit holds even when the offending line is far longer, because a quoted word is cut
    // short.
    require(message.size() <= 600);  // a quoted word is cut short, whatever the line holds
  }
  return 0;
}
