// What the device's colour conversion (the Custom Properties dialog's upper half) reaches on a
// page, as far as plothost can tell from the configuration and the drawing (docs/custom-keys.md):
// the settings as the device reads them, and a warning when they are on but the drawing holds
// nothing of a kind they act on.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "host/plothost/drawing.h"
#include "host/plothost/plotter.h"

namespace plothost {

struct Conversion {
  struct Row {
    bool on = false;
    uint32_t compare = 0;  // 0xRRGGBB: the colour replaced, its bytes as they stand
    uint32_t swap = 0;     // 0xRRGGBB: the colour printed instead (the dialog's Black and White as named)
  };
  bool on = false;
  bool to_black = false;
  std::array<Row, 3> rows;
};

// The conversion settings of a configured plotter, made consistent as the device makes them when
// it binds the definition: "convert all to black" turns the rows off, and with neither it or a row
// on the conversion is off.
Conversion read_conversion(const Plotter& plotter);

// One line when the conversion is on but nothing in the drawing is of a kind it acts on at the
// plotter's colour system, else nothing. `palette` is the device palette (0xRRGGBB per entry) for
// an indexed entry: a row whose replacement the page cannot print from it changes the printed
// colour of the compare colour's entry itself, which reaches whatever is drawn in it.
std::optional<std::string> conversion_warning(const Conversion& conversion, const Page_Setup& page,
                                              const Drawing& drawing, std::span<const uint32_t> palette);

}  // namespace plothost
