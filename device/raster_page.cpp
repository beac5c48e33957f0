// RASTER_Driver::begin_picture and the four job settings readers: what every page needs before
// the host draws it.
#include <windows.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <cwchar>
#include <span>
#include <string>

#include <plotcfg/vt_plotter_caps.h>
#include <plotcfg/vt_plotter_definition.h>
#include <plotcfg/vt_rescolormem.h>
#include <plotcfg/vt_shoebox.h>
#include <vorla/vt_document_info.h>
#include <zerna_output/output_records.h>

#include "device/media_size_tables.h"
#include "device/raster.h"
#include "device/raster_tables.h"
#include "device/raster_texts.h"
#include "model/errors.h"

namespace {

constexpr wchar_t kPageLocation[] = L"RASTER_Driver::begin_picture";

[[noreturn]] void raise_page_error(Raster_Message_Id detail_id) {
  raise_error(Raster_Error_Kind::severe, RASTER_MSG_DEVICE_INIT, kPageLocation, detail_id, kRevisionRaster);
}

[[noreturn]] void raise_page_error(const wchar_t* detail) {
  raise_error(Raster_Error_Kind::severe, RASTER_MSG_DEVICE_INIT, kPageLocation, detail, kRevisionRaster);
}

// Writes the document name of the job header: the path's file name (without extension) in code
// page 1252, ".dwg" appended, cut to its first 126 bytes. A path whose parts do not fit the split
// buffers gives the empty file name.
void set_job_document_name(const wchar_t* path) {
  wchar_t drive[3] = {};
  wchar_t folder[256] = {};
  wchar_t file[256] = {};
  if (_wsplitpath_s(path, drive, 3, folder, 256, file, 256, nullptr, 0) != 0) {
    file[0] = L'\0';
  }
  char name[256 + 4] = {};
  if (WideCharToMultiByte(CP_1252, 0, file, -1, name, 256, nullptr, nullptr) == 0) {
    name[0] = '\0';
  }
  std::strcat(name, ".dwg");
  const std::size_t length = std::min(std::strlen(name), kJobDocumentNameMax);
  std::memcpy(g_job_document_name, name, length);
  g_job_document_name[length] = '\0';
}

// The red, green and blue of a palette colour word (bits 16-23, 8-15, 0-7).
Raster_Palette_Rgb rgb_of_word(uint32_t word) {
  return Raster_Palette_Rgb{static_cast<int32_t>((word >> 16) & 0xFF), static_cast<int32_t>((word >> 8) & 0xFF),
                            static_cast<int32_t>(word & 0xFF)};
}

bool same_rgb(const Raster_Palette_Rgb& a, const Raster_Rgb_Bytes& b) {
  return a.red == b.red && a.green == b.green && a.blue == b.blue;
}

bool same_rgb(const Raster_Palette_Rgb& a, const Raster_Palette_Rgb& b) {
  return a.red == b.red && a.green == b.green && a.blue == b.blue;
}

// Colour word of palette entry i; 0 for an entry the palette does not have.
uint32_t palette_word(const VT_Palette& palette, std::size_t i) {
  const VT_Palette_Entry* entry = palette.entry(static_cast<int>(i));
  return entry ? entry->color : 0;
}

}  // namespace

void RASTER_Driver::begin_picture(VT_Document_Info* info) {
  // An unbound device has nothing to draw on; refuse before anything is changed.
  if (m_plotter_definition == nullptr) raise_page_error(L"raster");
  if (!m_plotter_io) raise_page_error(L"m_plotter_io");

  const VT_Smart_Pointer<VT_Shoebox> shoebox = m_plotter_definition->get_shoebox();
  const VT_Smart_Pointer<VT_Tessarc_Shoebox> tessarc =
      shoebox ? shoebox->get_tessarc_shoebox() : VT_Smart_Pointer<VT_Tessarc_Shoebox>();
  // The Tessarc shoebox of the bound copy keeps the object alive; the driver does not own it.
  m_plot_status = tessarc ? tessarc->get_plot_status().get() : nullptr;

  g_current_driver = nullptr;
  set_job_document_name(info ? info->document_path() : L"");
  g_grey_rgb32 = 0;
  g_grey_index8 = 0;

  std::array<Ovaq::RgbColor, kPaletteRgbEntries> page_palette{};
  switch (m_color_system) {
    case kColorSystemBitonal:
      m_image_kind = kRasterKindBitonal;
      m_image_data_type = kRasterImageDataType;
      break;
    case kColorSystemRgb:
      m_image_kind = kRasterKindRgb;
      m_image_data_type = kRasterImageDataType;
      if (color_count() < 0) g_grey_rgb32 = 1;
      break;
    case kColorSystemIndexed: {
      const bool monochrome = color_count() < 0;
      refill_palette_rgb(monochrome);
      for (std::size_t i = 0; i < kPaletteRgbEntries; ++i) {
        const Raster_Palette_Rgb color = rgb_of_word(palette_word(m_palette, i));
        page_palette[i] = Ovaq::RgbColor{static_cast<uint8_t>(color.red), static_cast<uint8_t>(color.green),
                                         static_cast<uint8_t>(color.blue), 255};
      }
      m_image_kind = kRasterKindByte;
      m_image_data_type = kRasterImageDataType;
      break;
    }
    default:
      raise_page_error(RASTER_MSG_COLOR_SYSTEM);
  }

  m_image_serial = static_cast<int32_t>(static_cast<uint32_t>(m_image_serial) + 1u);
  if (m_image_serial == 0) m_image_serial = 1;

  // establish_configuration keeps the window below 2^30, so the extra pixel cannot overflow.
  if (m_color_system == kColorSystemIndexed) {
    m_raster.create_indexed(m_window_width + 1, m_window_height + 1, page_palette.data());
  } else {
    m_raster.create(m_window_width + 1, m_window_height + 1, m_image_kind, m_image_kind, m_image_data_type);
  }
  if (!m_raster.m_image) {
    m_raster.release();
    raise_page_error(RASTER_MSG_MAIN_IMAGE);
  }
  if (!m_raster.m_image->isValid()) {
    m_raster.release();
    raise_page_error(RASTER_MSG_IMAGE_INVALID);
  }
  if (!m_raster.m_context) {
    m_raster.release();
    raise_page_error(RASTER_MSG_WRITE_CONTEXT);
  }

  // The module is loaded for real by end_picture; here it only has to be there.
  const std::wstring module_path = raster_output_module_path();
  const HMODULE module = module_path.empty() ? nullptr : LoadLibraryW(module_path.c_str());
  if (module == nullptr) {
    MessageBoxW(nullptr, rasterDeviceTexts.moduleMissing, rasterDeviceTexts.moduleMissingCaption,
                MB_OK | MB_ICONSTOP);
    raise_page_error(L"");
  }
  FreeLibrary(module);

  m_io_failed = 0;
  m_plotter_io->start_document(info);

  read_media_source();
  read_paper_size_index();
  read_color_mode();
  read_copies();

  if (m_color_mode != 0) {
    m_paper_kind_mk = m_paper_kind_mode[0];
    m_paper_kind_pk = m_paper_kind_mode[2];
  } else {
    m_paper_kind_mk = m_paper_kind_mode[1];
    m_paper_kind_pk = m_paper_kind_mode[3];
  }
  set_substitution_indexes();
}

int32_t RASTER_Driver::color_count() const {
  if (m_plotter_definition == nullptr) return 0;
  const VT_Smart_Pointer<VT_Plotter_Capabilities> caps = m_plotter_definition->get_plotter_capabilities();
  const VT_Smart_Pointer<VT_Plotter_Configuration> config = m_plotter_definition->get_plotter_configuration();
  const VT_Smart_Pointer<VT_ResColorMem_Capabilities> rcm_caps =
      caps ? caps->get_res_color_mem_capabilities() : VT_Smart_Pointer<VT_ResColorMem_Capabilities>();
  const VT_Smart_Pointer<VT_ResColorMem_Configuration> rcm_config =
      config ? config->get_res_color_mem_configuration() : VT_Smart_Pointer<VT_ResColorMem_Configuration>();
  const VT_Smart_Pointer<VT_ResColorMem> entry =
      rcm_caps ? rcm_caps->get_selected_entry(rcm_config.get()) : VT_Smart_Pointer<VT_ResColorMem>();
  return entry ? entry->get_color_count() : 0;
}

void RASTER_Driver::refill_palette_rgb(bool monochrome) {
  for (std::size_t i = 0; i < kPaletteRgbEntries; ++i) {
    const Raster_Palette_Rgb color = rgb_of_word(palette_word(m_palette, i));
    if (monochrome) {
      const int32_t grey = (30 * color.red + 59 * color.green + 11 * color.blue) / 100;
      g_palette_rgb[i] = Raster_Palette_Rgb{grey, grey, grey};
      continue;
    }
    bool compared = false;
    if (m_change_color != 0 && m_draw_to_black == 0) {
      for (std::size_t row = 0; row < kSubstitutionRows; ++row) {
        compared = compared || (m_convert_color[row] != 0 && same_rgb(color, m_compare_rgb[row]));
      }
    }
    // An entry of an enabled compare colour keeps what it holds: a replacement colour written
    // into it by an earlier page stays there.
    if (!compared) g_palette_rgb[i] = color;
  }
  g_grey_index8 = monochrome ? 1 : 0;
}

void RASTER_Driver::set_substitution_indexes() {
  m_compare_index = {-1, -1, -1};
  if (m_color_system != kColorSystemIndexed || m_change_color == 0) return;

  if (m_draw_to_black != 0) {
    m_black_index = 1;
    for (std::size_t i = 0; i < kPaletteRgbEntries; ++i) {
      if (same_rgb(g_palette_rgb[i], Raster_Palette_Rgb{0, 0, 0})) {
        m_black_index = static_cast<int32_t>(i);
        break;
      }
    }
    return;
  }

  m_swap_index = {-1, -1, -1};
  for (std::size_t row = 0; row < kSubstitutionRows; ++row) {
    if (m_convert_color[row] == 0) continue;
    for (std::size_t i = 0; i < kPaletteRgbEntries; ++i) {
      if (same_rgb(rgb_of_word(palette_word(m_palette, i)), m_compare_rgb[row])) {
        m_compare_index[row] = static_cast<int32_t>(i);
        break;
      }
    }
    if (m_compare_index[row] < 0) continue;
    for (std::size_t j = 0; j < kPaletteRgbEntries; ++j) {
      if (same_rgb(g_palette_rgb[j], m_swap_rgb[row])) {
        m_swap_index[row] = static_cast<int32_t>(j);
        break;
      }
    }
    if (m_swap_index[row] < 0) {
      // Pixels of the compared colour then print in the replacement colour without being redrawn.
      const Raster_Rgb_Bytes& swap = m_swap_rgb[row];
      g_palette_rgb[static_cast<std::size_t>(m_compare_index[row])] =
          Raster_Palette_Rgb{swap.red, swap.green, swap.blue};
      m_swap_index[row] = m_compare_index[row];
    }
  }
}

void RASTER_Driver::read_copies() {
  const VT_Smart_Pointer<VT_Plotter_Configuration> config = m_plotter_definition
      ? m_plotter_definition->get_plotter_configuration()
      : VT_Smart_Pointer<VT_Plotter_Configuration>();
  const VT_Smart_Pointer<VT_Media_Configuration> media =
      config ? config->get_media_configuration() : VT_Smart_Pointer<VT_Media_Configuration>();
  if (media) m_copies = media->get_copies();
}

void RASTER_Driver::read_color_mode() {
  const VT_Smart_Pointer<VT_Plotter_Configuration> config = m_plotter_definition
      ? m_plotter_definition->get_plotter_configuration()
      : VT_Smart_Pointer<VT_Plotter_Configuration>();
  const VT_Smart_Pointer<VT_ResColorMem_Configuration> rcm =
      config ? config->get_res_color_mem_configuration() : VT_Smart_Pointer<VT_ResColorMem_Configuration>();
  const VT_Smart_Pointer<VT_ResColorMem> entry = rcm ? rcm->get_selected_entry() : VT_Smart_Pointer<VT_ResColorMem>();
  m_color_mode = entry && is_color_count(entry->get_color_count()) ? 1 : 0;
}

void RASTER_Driver::read_media_source() {
  const VT_Smart_Pointer<VT_Plotter_Configuration> config = m_plotter_definition
      ? m_plotter_definition->get_plotter_configuration()
      : VT_Smart_Pointer<VT_Plotter_Configuration>();
  const VT_Smart_Pointer<VT_Media_Configuration> media =
      config ? config->get_media_configuration() : VT_Smart_Pointer<VT_Media_Configuration>();
  m_media_source = 0;
  if (!media) return;
  static constexpr const wchar_t* kSources[] = {L"P0", L"P1", L"P2", L"P3"};
  for (int32_t source = 0; source < 4; ++source) {
    if (std::wcscmp(media->get_media_source_name().c_str(), kSources[source]) == 0) {
      m_media_source = source;
    }
  }
}

void RASTER_Driver::read_paper_size_index() {
  const VT_Smart_Pointer<VT_Plotter_Configuration> config = m_plotter_definition
      ? m_plotter_definition->get_plotter_configuration()
      : VT_Smart_Pointer<VT_Plotter_Configuration>();
  const VT_Smart_Pointer<VT_Media_Configuration> media =
      config ? config->get_media_configuration() : VT_Smart_Pointer<VT_Media_Configuration>();
  if (!media) return;
  const wchar_t* name = media->get_media_size_name().c_str();
  if (std::wcsncmp(name, L"User-", 5) == 0) name = kUserDefinedMediaName;

  if (media_model_set(m_device_id) < 0) return;
  const std::span<const Raster_Media_Size_Id> identifiers = media_size_identifier_list(m_device_id, m_media_source);
  // Every identifier is tried; a later match overwrites an earlier one.
  for (std::size_t i = 0; i < identifiers.size(); ++i) {
    const wchar_t* identifier = identifiers[i].text;
    if (std::wcsncmp(name, identifier, std::wcslen(identifier)) == 0) {
      m_paper_size_index = static_cast<int32_t>(i);
    }
  }
  if (std::wcsncmp(name, kUserDefinedMediaName, std::wcslen(kUserDefinedMediaName)) == 0) {
    m_paper_size_index = static_cast<int32_t>(identifiers.size());
  }
}
