// Writing an RGB picture row by row into a PNG file.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

namespace printer_stream {

// Writes a width x height RGB picture to `path`, asking `nextRow` for each row (width x 3 bytes)
// top to bottom. Returns an empty text, or what went wrong (a source that runs out of rows
// included); the file may then be left incomplete.
std::string write_png(const std::string& path, uint32_t width, uint32_t height,
                      const std::function<const uint8_t*()>& nextRow);

}  // namespace printer_stream
