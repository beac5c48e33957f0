// The print-mode table as data: each line below is one row, columns c0 to c15 in order.
#include "device/print_mode_table.h"

namespace {

// clang-format off
constexpr std::array<Raster_Print_Mode, kPrintModeRows> kPrintModes = {{
  //  c0   c1 c2 c3  c4   c5   c6    c7    c8    c9 c10  c11  c12 c13 c14 c15   row block                   paper dpi
  {{332,  7, 1, 1, 360, 360,  720,  720,    1,  2, 12, 1024, 1, 100,  0, 0}}, //  0 matte black, colour         0 360
  {{332,  7, 1, 1, 720, 720,  720, 1440,    1,  2, 12, 1024, 1, 100,  0, 0}}, //  1 matte black, colour         0 other
  {{305,  7, 1, 1, 360, 360,  720,  720,    3,  2, 12, 1024, 1, 100, 14, 0}}, //  2 matte black, colour         1 360
  {{305,  7, 1, 1, 720, 720,  720, 1440,    1,  2, 12, 1024, 1, 100, 14, 0}}, //  3 matte black, colour         1 other
  {{318,  7, 1, 1, 360, 360,  720,  720,    1,  2, 12, 1024, 2, 100,  0, 0}}, //  4 matte black, colour         2 360
  {{318,  7, 1, 1, 720, 720,  720, 1440,    3,  2, 12, 1024, 2, 100,  0, 0}}, //  5 matte black, colour         2 other
  {{306,  7, 1, 1, 360, 360,  720,  720,    1,  2, 12, 1024, 2, 100,  0, 0}}, //  6 matte black, colour         3 360
  {{306,  7, 1, 1, 720, 720,  720, 1440,    1,  2, 12, 1024, 2, 100,  0, 0}}, //  7 matte black, colour         3 other
  {{274,  7, 1, 1, 360, 360,  720,  720,    1,  2, 12, 1024, 2, 100,  0, 0}}, //  8 matte black, colour         4 360
  {{274,  7, 1, 1, 720, 720,  720, 1440,    1,  2, 12, 1024, 2, 100,  0, 0}}, //  9 matte black, colour         4 other
  {{334,  7, 1, 1, 360, 360,  720,  720,    1,  2, 12, 1024, 2, 100,  0, 0}}, // 10 matte black, colour         5 360
  {{334,  7, 1, 1, 720, 720,  720, 1440,    1,  2, 12, 1024, 2, 100,  0, 0}}, // 11 matte black, colour         5 other
  {{281,  7, 1, 1, 360, 360,  720, 1440,    1,  2, 12, 1024, 3, 100,  0, 0}}, // 12 matte black, colour         6 360
  {{281,  7, 1, 1, 720, 720,  720, 1440,    3,  2, 12, 1024, 3, 100,  0, 0}}, // 13 matte black, colour         6 other
  {{275,  7, 1, 1, 360, 360,  720, 1440,    1,  2, 12, 1024, 3, 100,  0, 0}}, // 14 matte black, colour         7 360
  {{275,  7, 1, 1, 720, 720,  720, 1440,    3,  2, 12, 1024, 3, 100,  0, 0}}, // 15 matte black, colour         7 other
  {{363,  7, 1, 1, 360, 360,  720, 1440,    1,  2, 12, 1024, 2, 100,  0, 0}}, // 16 matte black, colour         8 360
  {{363,  7, 1, 1, 720, 720,  720, 1440,    3,  2, 12, 1024, 2, 100,  0, 0}}, // 17 matte black, colour         8 other
  {{364,  7, 1, 1, 360, 360,  720, 1440,    1,  2, 12, 1024, 2, 100,  0, 0}}, // 18 matte black, colour         9 360
  {{364,  7, 1, 1, 720, 720,  720, 1440,    3,  2, 12, 1024, 2, 100,  0, 0}}, // 19 matte black, colour         9 other
  {{365,  7, 1, 1, 360, 360,  720, 1440, 2049,  2, 12, 1024, 2, 100,  0, 0}}, // 20 photo black, colour         0 360
  {{365,  7, 1, 1, 720, 720,  720, 1440, 2051,  2, 12, 1024, 2, 100,  0, 0}}, // 21 photo black, colour         0 other
  {{332,  7, 0, 0, 360, 360,  720,  720,    3,  2,  4, 1024, 1, 100,  0, 0}}, // 22 matte black, monochrome     0 360
  {{332,  7, 0, 0, 720, 720, 1440, 1440,    1,  1,  4, 1024, 1, 100,  0, 0}}, // 23 matte black, monochrome     0 other
  {{305,  7, 0, 0, 360, 360,  720,  720,    3,  2,  4, 1024, 1, 100, 14, 0}}, // 24 matte black, monochrome     1 360
  {{305,  7, 0, 0, 720, 720, 1440, 1440,    1,  1,  4, 1024, 1, 100, 14, 0}}, // 25 matte black, monochrome     1 other
  {{318,  7, 0, 0, 360, 360,  720,  720,    1,  2,  4, 1024, 2, 100,  0, 0}}, // 26 matte black, monochrome     2 360
  {{318,  7, 0, 0, 720, 720,  720, 1440,    3,  2,  4, 1024, 2, 100,  0, 0}}, // 27 matte black, monochrome     2 other
  {{306,  7, 0, 0, 360, 360,  720,  720,    1,  2,  4, 1024, 2, 100,  0, 0}}, // 28 matte black, monochrome     3 360
  {{306,  7, 0, 0, 720, 720,  720, 1440,    1,  2,  4, 1024, 2, 100,  0, 0}}, // 29 matte black, monochrome     3 other
  {{274,  7, 0, 0, 360, 360,  720,  720,    1,  2,  4, 1024, 2, 100,  0, 0}}, // 30 matte black, monochrome     4 360
  {{274,  7, 0, 0, 720, 720,  720, 1440,    1,  2,  4, 1024, 2, 100,  0, 0}}, // 31 matte black, monochrome     4 other
  {{334,  7, 0, 0, 360, 360,  720,  720,    3,  2,  4, 1024, 2, 100,  0, 0}}, // 32 matte black, monochrome     5 360
  {{334,  7, 0, 0, 720, 720, 1440, 1440,    1,  1,  4, 1024, 2, 100,  0, 0}}, // 33 matte black, monochrome     5 other
  {{281,  7, 0, 0, 360, 360,  720, 1440,    1,  2,  4, 1024, 3, 100,  0, 0}}, // 34 photo black, monochrome     0 360
  {{281,  7, 0, 0, 720, 720,  720, 1440,    3,  2,  4, 1024, 3, 100,  0, 0}}, // 35 photo black, monochrome     0 other
}};
// clang-format on

constexpr bool resolution_columns_match() {
  for (std::size_t row = 0; row < kPrintModeRows; ++row) {
    const int32_t dpi = row % 2 == 0 ? 360 : 720;
    if (kPrintModes[row].c[4] != dpi || kPrintModes[row].c[5] != dpi) {
      return false;
    }
  }
  return true;
}
static_assert(resolution_columns_match(), "c4 and c5 equal the row's resolution");

}  // namespace

constinit const std::array<Raster_Print_Mode, kPrintModeRows> printModeTable = kPrintModes;

std::span<const Raster_Print_Mode> print_mode_block(int32_t cartrigeOpt, bool colorMode) {
  const std::span<const Raster_Print_Mode> all(printModeTable);
  if (cartrigeOpt == 0) {
    return colorMode ? all.subspan(kPrintModeMkColor, 20) : all.subspan(kPrintModeMkMono, 12);
  }
  return colorMode ? all.subspan(kPrintModePkColor, 2) : all.subspan(kPrintModePkMono, 2);
}

int32_t paper_table_index(int32_t paperIndex, int32_t dpi) {
  // No block has more than ten papers; an index that would overflow names no row at all.
  if (paperIndex < 0 || paperIndex > 0x3FFFFFFE) {
    return -1;
  }
  return (dpi == 360 ? 0 : 1) + 2 * paperIndex;
}

const Raster_Print_Mode* print_mode_row(int32_t cartrigeOpt, bool colorMode, int32_t paperTableIndex) {
  const std::span<const Raster_Print_Mode> block = print_mode_block(cartrigeOpt, colorMode);
  if (paperTableIndex < 0 || static_cast<std::size_t>(paperTableIndex) >= block.size()) {
    return nullptr;
  }
  return &block[static_cast<std::size_t>(paperTableIndex)];
}
