// RASTER_Driver::spd_initialize_palette and establish_configuration: the colour system with its
// palette, and the page size in pixels with the renderer options and the current settings.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cwchar>
#include <optional>

#include <plotcfg/vt_plotter_caps.h>
#include <plotcfg/vt_plotter_definition.h>
#include <plotcfg/vt_rescolormem.h>

#include "device/raster.h"
#include "device/raster_tables.h"
#include "device/rasterdraw.h"
#include "model/errors.h"

namespace {

constexpr wchar_t kPaletteLocation[] = L"RASTER_Driver::spd_initialize_palette";
constexpr wchar_t kConfigLocation[] = L"RASTER_Driver::establish_configuration";

// First palette index of the grey ramp; the ramp runs to 255.
constexpr int kFirstGrey = 217;
// First palette index of the colour cube.
constexpr int kFirstCubeIndex = 1;

// The page's pixel counts must fit 32-bit fields with room for the borders added to them; a
// larger page (2^30 pixels a side) is far beyond any media anyway.
constexpr int64_t kMaxPageSide = int64_t{1} << 30;

[[noreturn]] void raise_missing(const wchar_t* location) {
  raise_error(Raster_Error_Kind::error, RASTER_MSG_NULL_POINTER, location, L"raster", kRevisionRaster);
}

// Sets palette entry `index` to `color` and raises its count by one; false when the entry cannot be
// had (no memory for the palette's own copy).
bool set_entry(VT_Palette& palette, int index, uint32_t color) {
  if (palette.entry_helper(index) < 0) return false;
  VT_Palette_Entry* entry = palette.writable_entry(index);
  if (entry == nullptr) return false;
  entry->color = color;
  ++entry->count;
  return true;
}

// The background entry and the grey ramp (0, 7, ..., 252, 255, 255), shared by the indexed and the
// bitonal systems. False when an entry cannot be had.
bool set_background(VT_Palette& palette, uint32_t back_color) {
  return set_entry(palette, 0, vt_color_word(back_color & 0xFF, (back_color >> 8) & 0xFF, (back_color >> 16) & 0xFF));
}
bool set_greys(VT_Palette& palette) {
  for (int k = 0; kFirstGrey + k <= 255; ++k) {
    const uint32_t level = static_cast<uint32_t>(std::min(7 * k, 255));
    if (!set_entry(palette, kFirstGrey + k, vt_color_word(level, level, level))) return false;
  }
  return true;
}

// R(e): half away from zero for positive values, and toward zero for negative halves (the
// constant is the float nearest 0.499999), in single precision. Nothing for a value that is not a
// number or does not fit 32 bits.
std::optional<int64_t> round_extent(float e) {
  const float shifted = e >= 0.0f ? e + 0.5f : e - 0.499999f;
  if (!std::isfinite(shifted) || static_cast<double>(shifted) < -2147483648.0 ||
      static_cast<double>(shifted) >= 2147483648.0) {
    return std::nullopt;
  }
  return static_cast<int64_t>(shifted);
}

}  // namespace

VT_Smart_Pointer<VT_Media_Description> find_media_description(const VT_Media_Description_List& descriptions,
                                                             const wchar_t* name) {
  if (name == nullptr) return {};
  for (const VT_Smart_Pointer<VT_Media_Description>& description : descriptions) {
    if (description && std::wcscmp(description->get_name().c_str(), name) == 0) {
      return description;
    }
  }
  return {};
}

void RASTER_Driver::spd_initialize_palette() {
  VT_Color_Cube cube(VT_Int_RGB{2, 2, 2}, 1.0f, 0);

  // A copy without its resolution/colour/memory part has no colour system: refuse it as
  // establish_configuration does, before anything is changed.
  if (m_plotter_definition == nullptr) raise_missing(kPaletteLocation);
  const VT_Smart_Pointer<VT_Plotter_Capabilities> caps = m_plotter_definition->get_plotter_capabilities();
  const VT_Smart_Pointer<VT_Plotter_Configuration> config = m_plotter_definition->get_plotter_configuration();
  const VT_Smart_Pointer<VT_ResColorMem_Capabilities> rcm_caps =
      caps ? caps->get_res_color_mem_capabilities() : VT_Smart_Pointer<VT_ResColorMem_Capabilities>();
  const VT_Smart_Pointer<VT_ResColorMem_Configuration> rcm_config =
      config ? config->get_res_color_mem_configuration() : VT_Smart_Pointer<VT_ResColorMem_Configuration>();
  const VT_Smart_Pointer<VT_ResColorMem> entry =
      rcm_caps ? rcm_caps->get_selected_entry(rcm_config.get()) : VT_Smart_Pointer<VT_ResColorMem>();
  if (!entry) raise_missing(kPaletteLocation);

  m_color_system = entry->get_color_system();
  m_current_renderer_options.set_color_system(m_color_system);

  switch (m_color_system) {
    case kColorSystemIndexed: {
      if (!set_background(m_palette, m_back_color)) {
        raise_error(Raster_Error_Kind::severe, RASTER_MSG_DEVICE_INIT, kPaletteLocation, RASTER_MSG_PALETTE_INSTALL,
                    kRevisionRaster);
      }
      cube.set_levels(VT_Int_RGB{6, 6, 6});
      cube.validate();
      cube.set_first_index(kFirstCubeIndex);
      if (!m_palette.install(cube) || !set_greys(m_palette)) {
        raise_error(Raster_Error_Kind::severe, RASTER_MSG_DEVICE_INIT, kPaletteLocation, RASTER_MSG_PALETTE_INSTALL,
                    kRevisionRaster);
      }
      for (std::size_t i = 0; i < kPaletteRgbEntries; ++i) {
        const VT_Palette_Entry* palette_entry = m_palette.entry(static_cast<int>(i));
        const uint32_t color = palette_entry ? palette_entry->color : 0;
        g_palette_rgb[i] = Raster_Palette_Rgb{static_cast<int32_t>((color >> 16) & 0xFF),
                                              static_cast<int32_t>((color >> 8) & 0xFF),
                                              static_cast<int32_t>(color & 0xFF)};
      }
      m_renderer_options.set_palette(m_palette);
      m_actions.draw_index8_image = vt_action_record(this, &raster_plotter_draw_index8_image);
      break;
    }
    case kColorSystemRgb:
      m_actions.draw_rgb32_image = vt_action_record(this, &raster_plotter_draw_rgb32_image);
      break;
    case kColorSystemBitonal:
      if (!set_background(m_palette, m_back_color) || !set_greys(m_palette)) {
        raise_error(Raster_Error_Kind::severe, RASTER_MSG_DEVICE_INIT, kPaletteLocation, RASTER_MSG_PALETTE_INSTALL,
                    kRevisionRaster);
      }
      m_renderer_options.set_palette(m_palette);
      m_actions.draw_bitonal_image = vt_action_record(this, &draw_bitonal_image);
      break;
    default:
      raise_error(Raster_Error_Kind::severe, RASTER_MSG_DEVICE_INIT, kPaletteLocation, RASTER_MSG_COLOR_SYSTEM,
                  kRevisionRaster);
  }
}

int32_t RASTER_Driver::establish_configuration() {
  if (m_plotter_definition == nullptr) raise_missing(kConfigLocation);
  const VT_Smart_Pointer<VT_Plotter_Capabilities> caps = m_plotter_definition->get_plotter_capabilities();
  const VT_Smart_Pointer<VT_Plotter_Configuration> config = m_plotter_definition->get_plotter_configuration();

  const VT_Smart_Pointer<VT_Media_Capabilities> media_caps =
      caps ? caps->get_media_capabilities() : VT_Smart_Pointer<VT_Media_Capabilities>();
  const VT_Smart_Pointer<VT_Media_Configuration> media_config =
      config ? config->get_media_configuration() : VT_Smart_Pointer<VT_Media_Configuration>();
  const VT_Smart_Pointer<VT_Media_Size> size =
      media_caps ? media_caps->find_media_size(media_config.get()) : VT_Smart_Pointer<VT_Media_Size>();
  if (!size) raise_missing(kConfigLocation);

  const VT_Smart_Pointer<VT_Media_Description> description =
      find_media_description(media_caps->get_media_descriptions(), size->get_name().c_str());
  if (!description) raise_missing(kConfigLocation);
  m_media_units = description->get_units();

  const VT_Smart_Pointer<VT_ResColorMem_Capabilities> rcm_caps = caps->get_res_color_mem_capabilities();
  const VT_Smart_Pointer<VT_ResColorMem_Configuration> rcm_config =
      config ? config->get_res_color_mem_configuration() : VT_Smart_Pointer<VT_ResColorMem_Configuration>();
  if (!rcm_caps || !rcm_config) raise_missing(kConfigLocation);

  const bool millimetres = m_media_units == VT_Media_Units_Millimeters;
  const VT_Media_Bounds bounds = media_config->get_printable_bounds();
  if (millimetres) {
    // A media in millimetres needs the selected entry's resolution; without one it is refused
    // like a missing part.
    const VT_Smart_Pointer<VT_ResColorMem> entry = rcm_caps->get_selected_entry(rcm_config.get());
    if (!entry) raise_missing(kConfigLocation);
    float h = 0.0f;
    float v = 0.0f;
    entry->get_resolution(h, v);
    if (!std::isfinite(h) || static_cast<double>(h) < -2147483648.0 || static_cast<double>(h) >= 2147483648.0) {
      raise_missing(kConfigLocation);
    }
    m_dpi = static_cast<int32_t>(h);
    m_extent_x0 = bounds.x_min / 25.4f * h;
    m_extent_x1 = bounds.x_max / 25.4f * h;
    m_extent_y0 = bounds.y_min / 25.4f * v;
    m_extent_y1 = bounds.y_max / 25.4f * v;
  } else {
    m_dpi = 100;
    m_extent_x0 = bounds.x_min;
    m_extent_x1 = bounds.x_max;
    m_extent_y0 = bounds.y_min;
    m_extent_y1 = bounds.y_max;
  }

  const auto x0 = round_extent(m_extent_x0);
  const auto x1 = round_extent(m_extent_x1);
  const auto y0 = round_extent(m_extent_y0);
  const auto y1 = round_extent(m_extent_y1);
  if (!x0 || !x1 || !y0 || !y1) raise_missing(kConfigLocation);
  int64_t width = *x1 - *x0;
  int64_t height = *y1 - *y0;
  if (millimetres) {
    --width;
    --height;
  }
  if (width <= -kMaxPageSide || width >= kMaxPageSide || height <= -kMaxPageSide || height >= kMaxPageSide) {
    raise_missing(kConfigLocation);
  }

  m_band_width = static_cast<int32_t>(width + 1);
  m_offset_x = 0;
  m_offset_y = 0;
  m_window_width = static_cast<int32_t>(width + 10);
  m_window_height = static_cast<int32_t>(height + 1);

  m_actions.draw_dci_dot = m_dpi > 400 ? vt_action_record(this, &raster_plotter_draw_over400dpi_dci_dot)
                                       : vt_action_record(this, &raster_plotter_draw_dci_dot);

  m_current_renderer_options.set_pattern_scale(static_cast<float>(m_dpi) * 0.5f);
  m_plotter_options.set_fat_dots_as_squares(false);
  m_current_renderer_options.set_color_system(m_color_system);
  m_current_renderer_options.set_window_size(m_window_width, m_window_height);
  if (m_color_system == kColorSystemBitonal) {
    m_current_renderer_options.set_bitonal_format((m_back_color & 0xFFFFFFu) != 0 ? VT_Bitonal_Set_Black
                                                                                  : VT_Bitonal_Set_Not_Black);
  }
  select_current_settings();
  return 0;
}

void RASTER_Driver::select_current_settings() {
  const std::size_t i = m_dpi == 360 ? 0 : 1;
  for (const Raster_Per_Paper_Places& places : rasterPerPaperPlaces) this->*places.current = (this->*places.bound)[i];
}
