// Run-length coding of one row of 4-byte pixels (red, green, blue, 0) into the stream's row
// operations (printer_stream_format.h).
#pragma once

#include <cstddef>
#include <cstdint>

namespace output_module {

// Codes `width` pixels from `pixels` into `out`, which must have room for
// printer_stream_format::max_coded_row(width) bytes; writes the 32-bit coded length first.
// Returns the bytes written, or 0 when a pixel's fourth byte is not 0 (nothing usable written).
// `white` must hold `width` white pixels: a row equal to it is coded with one comparison.
std::size_t code_row(const uint8_t* pixels, uint32_t width, const uint8_t* white, uint8_t* out);

}  // namespace output_module
