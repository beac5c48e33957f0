// RASTER_Driver::set_plotter_definition: the device's own copy of the host's plotter definition,
// the printer settings read from its custom configuration items, and the output module's folder.
#include <windows.h>

#include <cwchar>
#include <iterator>
#include <memory>
#include <string>

#include <plotcfg/vt_custom.h>
#include <plotcfg/vt_meta.h>
#include <plotcfg/vt_plotter_caps.h>

#include "device/raster.h"
#include "model/errors.h"
#include "model/rasterpldef.h"
#include "properties/per_paper_values.h"
#include "properties/vocabulary.h"

namespace {

// Every per-paper value has its places in the device, once.
static_assert(
    [] {
      for (const Per_Paper_Value& value : perPaperValues) {
        int rows = 0;
        for (const Raster_Per_Paper_Places& places : rasterPerPaperPlaces) rows += places.value == value.field ? 1 : 0;
        if (rows != 1) return false;
      }
      return std::size(rasterPerPaperPlaces) == perPaperValues.size();
    }(),
    "rasterPerPaperPlaces has a row for every per-paper value");

constexpr wchar_t kBindLocation[] = L"RASTER_Driver::set_error_handler";

// Reads the custom configuration items of one configuration by key name.
class Custom_Settings {
 public:
  explicit Custom_Settings(VT_Smart_Pointer<VT_Custom_Configurations> items) : m_items(std::move(items)) {}

  // The item's value as a 32-bit integer; false (value untouched) when the item is absent or holds
  // no value.
  bool read_long(const wchar_t* key, int32_t& value) const {
    const VT_Smart_Pointer<VT_Custom_Data> data = find(key);
    if (!data) return false;
    value = data->get_long_value();
    return true;
  }
  // The item's value as 1 (true) or 0; false when the item is absent or holds no value.
  bool read_flag(const wchar_t* key, int32_t& value) const {
    const VT_Smart_Pointer<VT_Custom_Data> data = find(key);
    if (!data) return false;
    value = data->get_boolean_value() ? 1 : 0;
    return true;
  }

 private:
  VT_Smart_Pointer<VT_Custom_Data> find(const wchar_t* key) const {
    if (!m_items) return {};
    const VT_Smart_Pointer<VT_Custom_Config_Item> item = m_items->find_by_name(key);
    if (!item) return {};
    return item->get_custom_data();
  }

  VT_Smart_Pointer<VT_Custom_Configurations> m_items;
};

// Red = bits 0-7, green = bits 8-15, blue = bits 16-23 of a configured colour value.
Raster_Rgb_Bytes rgb_of(int32_t value) {
  const auto v = static_cast<uint32_t>(value);
  return Raster_Rgb_Bytes{static_cast<uint8_t>(v), static_cast<uint8_t>(v >> 8), static_cast<uint8_t>(v >> 16)};
}

// A replacement colour. The configured values follow the dialog's convention, in which 0xFFFFFF is
// named Black and 0x000000 White: Black is held as 0, 0, 0 and White as 255, 255, 255, so that the
// image actions print each as its name says. Every other value is taken by its bits.
Raster_Rgb_Bytes swap_rgb_of(int32_t value) {
  const uint32_t color = static_cast<uint32_t>(value) & 0xFFFFFFu;
  if (color == 0xFFFFFFu) return Raster_Rgb_Bytes{0, 0, 0};
  if (color == 0) return Raster_Rgb_Bytes{255, 255, 255};
  return rgb_of(value);
}

// Builds g_module_folder: the host executable's drive and folder followed by "drv\". When the
// executable's path cannot be read or split, the folder is left empty, so the output module is
// then reported as missing instead of being looked for in a wrong place.
void set_module_folder() {
  constexpr DWORD kPathSize = 2048;
  wchar_t path[kPathSize] = {};
  wchar_t drive[3] = {};
  wchar_t folder[256] = {};
  g_module_folder[0] = L'\0';
  const DWORD length = GetModuleFileNameW(nullptr, path, kPathSize);
  if (length == 0 || length >= kPathSize) return;
  if (_wsplitpath_s(path, drive, 3, folder, 256, nullptr, 0, nullptr, 0) != 0) return;
  // At most 2 + 255 + 4 characters: always fits the 1,024 of the buffer.
  std::swprintf(g_module_folder, kModuleFolderLength, L"%ls%lsdrv\\", drive, folder);
}

}  // namespace

std::wstring raster_output_module_path() {
  const std::size_t length = wcsnlen(g_module_folder, kModuleFolderLength);
  if (length == 0) return {};
  return std::wstring(g_module_folder, length) + L"Z_KQRT31.DLL";
}

void RASTER_Driver::set_plotter_definition(VT_Plotter_Definition& definition) {
  delete m_plotter_definition;
  m_plotter_definition = nullptr;
  // The plot-status object was reached through the old copy's shoebox, which may have been its
  // last holder: never keep a pointer that may dangle.
  m_plot_status = nullptr;

  auto* copy = new VT_RASTER_Plotter_Definition(m_error_handler);
  if (!copy) {
    raise_error(Raster_Error_Kind::error, RASTER_MSG_NULL_POINTER, kBindLocation, L"raster", kRevisionRaster);
  }
  m_plotter_definition = copy;

  // The clones are held until the copy owns them, so an error on the way frees them.
  const VT_Smart_Pointer<VT_Meta_Capabilities> host_meta = definition.get_meta_capabilities();
  const VT_Smart_Pointer<VT_Plotter_Capabilities> host_caps = definition.get_plotter_capabilities();
  const VT_Smart_Pointer<VT_Plotter_Configuration> host_config = definition.get_plotter_configuration();
  std::unique_ptr<VT_Meta_Capabilities> meta(host_meta ? host_meta->clone() : nullptr);
  std::unique_ptr<VT_Plotter_Capabilities> caps(host_caps ? host_caps->clone() : nullptr);
  std::unique_ptr<VT_Plotter_Configuration> config(host_config ? host_config->clone() : nullptr);
  if (!meta || !caps || !config) {
    raise_error(Raster_Error_Kind::error, RASTER_MSG_NULL_POINTER, kBindLocation, L"raster", kRevisionRaster);
  }
  copy->set_meta_capabilities(meta.release());
  copy->set_plotter_capabilities(caps.release());
  copy->set_plotter_configuration(config.release());
  copy->set_shoebox(definition.get_shoebox().get());

  const VT_Smart_Pointer<VT_Plotter_Configuration> bound_config = copy->get_plotter_configuration();
  read_custom_settings(bound_config ? bound_config->get_custom_configuration()
                                    : VT_Smart_Pointer<VT_Custom_Configurations>());
  set_module_folder();
  if (m_plotter_io) {
    m_plotter_io->bind(copy);
  }
  spd_initialize_palette();
}

void RASTER_Driver::read_custom_settings(VT_Smart_Pointer<VT_Custom_Configurations> items) {
  const Custom_Settings settings(std::move(items));

  int32_t value = 0;
  m_back_color = settings.read_long(L"RASTER_RGB_Back_Color", value) ? static_cast<uint32_t>(value) : 0u;
  m_back_color |= 0xFF000000u;

  if (!settings.read_flag(customKeyNames[kKeyChangeColor], m_change_color)) {
    m_change_color = 0;
  }
  if (m_change_color == 1) {
    if (!settings.read_flag(customKeyNames[kKeyDraw2Black], m_draw_to_black)) {
      m_draw_to_black = 0;
    }
    if (m_draw_to_black == 1) {
      m_convert_color = {0, 0, 0};
    } else {
      for (std::size_t row = 0; row < kSubstitutionRows; ++row) {
        if (!settings.read_flag(customKeyNames[kKeyConvertColor1 + row], m_convert_color[row])) {
          m_convert_color[row] = 0;
          continue;
        }
        // A row without either colour cannot apply; the bytes it held stay.
        if (settings.read_long(customKeyNames[kKeyCompareColor1 + row], value)) {
          m_compare_rgb[row] = rgb_of(value);
        } else {
          m_convert_color[row] = 0;
        }
        if (settings.read_long(customKeyNames[kKeySwapColor1 + row], value)) {
          m_swap_rgb[row] = swap_rgb_of(value);
        } else {
          m_convert_color[row] = 0;
        }
      }
    }
  } else {
    m_draw_to_black = 0;
    m_convert_color = {0, 0, 0};
  }
  if (m_draw_to_black == 0 && m_convert_color[0] == 0 && m_convert_color[1] == 0 && m_convert_color[2] == 0) {
    m_change_color = 0;
  }

  // The Long settings: an absent item leaves the value of the previous binding (or the start value).
  struct Long_Setting {
    std::size_t key;
    int32_t* field;
  };
  const Long_Setting longs[] = {
      {kKeyDeviceId, &m_device_id},
      {kKeyPaperKindMkColor + 0, &m_paper_kind_mode[0]},
      {kKeyPaperKindMkColor + 1, &m_paper_kind_mode[1]},
      {kKeyPaperKindMkColor + 2, &m_paper_kind_mode[2]},
      {kKeyPaperKindMkColor + 3, &m_paper_kind_mode[3]},
      {kKeyColorCorrectMode, &m_color_correct_mode},
      {kKeyCartrigeOpt, &m_cartridge_opt},
      {kKeyColor4Mode, &m_color4_mode},
  };
  for (const Long_Setting& setting : longs) {
    settings.read_long(customKeyNames[setting.key], *setting.field);
  }
  // The per-resolution pairs: each 360 key, then its 720 key.
  for (const Raster_Per_Paper_Places& places : rasterPerPaperPlaces) {
    const Per_Paper_Value& value = per_paper_value(places.value);
    settings.read_long(per_paper_key(value, true), (this->*places.bound)[0]);
    settings.read_long(per_paper_key(value, false), (this->*places.bound)[1]);
  }
}
