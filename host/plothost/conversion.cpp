// The colour conversion as the device will read it from the configuration, and the warning when
// it is on for a drawing that holds nothing it acts on.
#include "host/plothost/conversion.h"

#include <algorithm>
#include <vector>

#include "host/plothost/text.h"

namespace plothost {
namespace {

// The value of a custom item as the configured definition holds it; nothing when the plug-in has
// no such key or the value does not read.
std::optional<int32_t> item(const Plotter_Config& current, const Plotter& plotter, const std::string& key) {
  const Custom_Setting* setting = find_custom_item(current, key);
  const Custom_Key* found = find_key(plotter.custom_keys(), key);
  if (!setting || !found) return std::nullopt;
  try {
    return parse_custom_value(*found, setting->value);
  } catch (...) {
    return std::nullopt;
  }
}

// 0xRRGGBB of a configured colour, red in its low byte.
uint32_t plain_rgb(int32_t value) {
  const auto v = static_cast<uint32_t>(value);
  return (v & 0xFF) << 16 | (v & 0xFF00) | (v >> 16 & 0xFF);
}

// Whether any call of the drawing goes through the device's image-row action of `color_system`,
// the only way the conversion reaches pixels: that system's rows, and images of kinds 0, 1 and 3,
// which the host hands to the row action unless a clip region makes it draw them dot by dot.
bool has_image_rows(const Drawing& drawing, int32_t color_system) {
  const Call_Kind rows = color_system == 0 ? Call_Kind::rows8 : Call_Kind::rows32;
  for (const Drawing_Page& page : drawing.pages) {
    bool clipped = false;
    for (const Drawing_Call& call : drawing.calls_of(page)) {
      if (call.kind == Call_Kind::clip) clipped = true;
      if (call.kind == Call_Kind::clip_none) clipped = false;
      if (call.kind == rows) return true;
      if (call.kind == Call_Kind::image && !clipped && call.image_form != Image_Form::png &&
          call.image_form != Image_Form::pattern) {
        return true;
      }
    }
  }
  return false;
}

}  // namespace

Conversion read_conversion(const Plotter& plotter) {
  const Plotter_Config current = plotter.current_config();
  auto flag = [&](const std::string& key) { return item(current, plotter, key).value_or(0) == 1; };
  Conversion c;
  c.on = flag("RASTER_ChangeColor");
  if (!c.on) return c;
  c.to_black = flag("RASTER_Draw2Black");
  bool any_row = false;
  for (std::size_t k = 0; k < c.rows.size() && !c.to_black; ++k) {
    const std::string n = std::to_string(k + 1);
    const auto compare = item(current, plotter, "RASTER_RGB_Compare" + n + "_IndexColor");
    const auto swap = item(current, plotter, "RASTER_RGB_Swap" + n + "_IndexColor");
    Conversion::Row& row = c.rows[k];
    row.on = flag("RASTER_ConvertColor" + n) && compare && swap;
    if (!row.on) continue;
    any_row = true;
    row.compare = plain_rgb(*compare);
    // The replacement follows the dialog's names: its Black (0xFFFFFF) is black, its White white.
    const uint32_t swap_value = static_cast<uint32_t>(*swap) & 0xFFFFFFu;
    row.swap = swap_value == 0xFFFFFFu ? 0x000000u : swap_value == 0 ? 0xFFFFFFu : plain_rgb(*swap);
  }
  c.on = c.to_black || any_row;
  return c;
}

std::optional<std::string> conversion_warning(const Conversion& conversion, const Page_Setup& page,
                                              const Drawing& drawing, std::span<const uint32_t> palette) {
  if (!conversion.on) return std::nullopt;
  const std::string start = "colour conversion is on (custom RASTER_ChangeColor)";
  const std::string entry = "\"" + narrow(page.entry_name) + "\"";
  if (page.color_system == 2) {
    return start + ", but on the bitonal entry " + entry + " it acts on nothing (docs/custom-keys.md)";
  }
  if (page.color_system == 0 && !conversion.to_black) {
    // The colours an indexed page prints: the palette's, or their grey levels on a monochrome entry.
    std::vector<uint32_t> printed(palette.begin(), palette.end());
    if (page.color_count < 0) {
      for (uint32_t& c : printed) {
        const uint32_t r = c >> 16 & 0xFF, g = c >> 8 & 0xFF, b = c & 0xFF;
        const uint32_t grey = std::min<uint32_t>((30 * r + 59 * g + 11 * b) / 100, 255);
        c = grey << 16 | grey << 8 | grey;
      }
    }
    const auto has = [](std::span<const uint32_t> list, uint32_t colour) {
      return std::find(list.begin(), list.end(), colour) != list.end();
    };
    for (const Conversion::Row& row : conversion.rows) {
      if (row.on && has(palette, row.compare) && !has(printed, row.swap)) return std::nullopt;
    }
  }
  if (has_image_rows(drawing, page.color_system)) return std::nullopt;
  return start + ", but the drawing has nothing it acts on: on the entry " + entry +
         " it changes only images of the rgb, index and bits forms drawn without a clip region, and " +
         (page.color_system == 0 ? "rows8 (every replacement is a colour of the device palette)" : "rows32") +
         "; lines, fills, dots and png or pattern images keep their colours (docs/custom-keys.md)";
}

}  // namespace plothost
