// Checked look-ups of the tables that the raster device indexes with values from the plotter
// configuration (custom items the user or a settings file may have set to anything). Every
// function answers "nothing" (null or an empty optional) for an index outside its list instead of
// reading past a table; what the caller then leaves unwritten is documented in docs/raster-device.md.
#pragma once

#include <cstdint>
#include <optional>
#include <span>

#include "device/media_size_tables.h"
#include "device/print_mode_table.h"
#include "properties/vocabulary.h"

// True for the colour systems the device draws: 0 indexed, 1 RGB, 2 bitonal.
constexpr bool raster_color_system_valid(int32_t color_system) { return color_system >= 0 && color_system <= 2; }

// True for the media sources 0 (roll) to 3 (manual feed).
constexpr bool raster_media_source_valid(int32_t media_source) { return media_source >= 0 && media_source <= 3; }

// The media size row of model set (Device_ID), source and size index; null when the Device_ID or
// source lies outside 0 to 3 or the index outside the list ("UserDefined" included).
inline const Raster_Media_Size* raster_media_size_row(int32_t device_id, int32_t media_source,
                                                      int32_t paper_size_index) {
  const std::span<const Raster_Media_Size> list = media_size_list(device_id, media_source);
  if (paper_size_index < 0 || static_cast<std::size_t>(paper_size_index) >= list.size()) {
    return nullptr;
  }
  return &list[static_cast<std::size_t>(paper_size_index)];
}

// The paper index of the job: the photo-black paper kind when CartrigeOpt is non-zero, else the
// matte-black one. (The index itself may lie outside its list; the look-ups below check it.)
constexpr int32_t raster_paper_index(int32_t cartridge_opt, int32_t paper_kind_mk, int32_t paper_kind_pk) {
  return cartridge_opt != 0 ? paper_kind_pk : paper_kind_mk;
}

// The print-mode row of cartridge, colour mode and paper table index; null outside the block.
inline const Raster_Print_Mode* raster_print_mode_row(int32_t cartridge_opt, bool color_mode,
                                                      int32_t paper_table_index) {
  return print_mode_row(cartridge_opt, color_mode, paper_table_index);
}

// The value of entry `index` of a labelled-value list (gammaList, monoGammaList, colorCorrectList,
// rollTensionList, platenGapList); nothing outside the list.
inline std::optional<int32_t> raster_choice_value(std::span<const Raster_Choice> list, int32_t index) {
  return choice_value(list, index);
}

// wideGamma of the job's monochrome paper (0 for an index outside its list).
inline uint8_t raster_mono_wide_gamma(int32_t cartridge_opt, int32_t paper_kind_mk, int32_t paper_kind_pk) {
  return mono_wide_gamma(cartridge_opt, paper_kind_mk, paper_kind_pk);
}
