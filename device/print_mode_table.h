// The printer's print modes: one row per paper type and resolution step, in four blocks by
// cartridge and colour mode. Columns reach the output module's job and page records.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

// One print mode: sixteen columns c0 to c15. c0 media type code, c2 colour flag, c4 and c5 the
// row's resolution, c10 the page quality code of monochrome pages; c11 to c15 reach no record.
struct Raster_Print_Mode {
  int32_t c[16];
};

inline constexpr std::size_t kPrintModeRows = 36;
extern const std::array<Raster_Print_Mode, kPrintModeRows> printModeTable;

// First row of each block; a block holds two rows (360 dpi, other) per paper type.
inline constexpr std::size_t kPrintModeMkColor = 0;   // matte black, colour: ten papers
inline constexpr std::size_t kPrintModePkColor = 20;  // photo black, colour: one paper
inline constexpr std::size_t kPrintModeMkMono = 22;   // matte black, monochrome: six papers
inline constexpr std::size_t kPrintModePkMono = 34;   // photo black, monochrome: one paper

// The block of a cartridge (CartrigeOpt 0 matte black, other photo black) and colour mode.
std::span<const Raster_Print_Mode> print_mode_block(int32_t cartrigeOpt, bool colorMode);

// Paper table index: resolution step (0 at 360 dpi, 1 otherwise) + 2 x paper index; -1 for a
// negative paper index or one too large to double.
int32_t paper_table_index(int32_t paperIndex, int32_t dpi);

// Row `paperTableIndex` of the block of a cartridge and mode, or null outside the block.
const Raster_Print_Mode* print_mode_row(int32_t cartrigeOpt, bool colorMode, int32_t paperTableIndex);
