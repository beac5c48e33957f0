// Writing a picture row by row into a PNG file: grey or RGB, 8 bits a channel.
#pragma once

#include <cstdint>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>

namespace printer_stream {

// One PNG file written a row at a time, so that several can be written side by side from one pass
// over their source. Every call answers an empty text, or what went wrong; after a failure the
// writer takes no more rows and the file may be left incomplete.
class Png_Writer {
 public:
  enum class Colour { grey, rgb };  // 1 or 3 bytes a pixel

  Png_Writer();
  ~Png_Writer();
  Png_Writer(const Png_Writer&) = delete;
  Png_Writer& operator=(const Png_Writer&) = delete;

  // Creates `path` (replacing a file of that name) for a width x height picture.
  std::string open(const std::string& path, uint32_t width, uint32_t height, Colour colour);
  // The next row, top to bottom: width bytes (grey) or width x 3 (red, green, blue).
  std::string write_row(const uint8_t* row);
  // Ends the file once every row has been written.
  std::string finish();

  struct State;

 private:
  std::string fail(std::string why);
  std::unique_ptr<State> state_;
  std::FILE* file_ = nullptr;
  std::string path_;
  uint32_t height_ = 0;
  uint32_t rows_ = 0;
  std::string failure_;
};

// Writes a width x height RGB picture to `path`, asking `nextRow` for each row (width x 3 bytes)
// top to bottom. Returns an empty text, or what went wrong (a source that runs out of rows
// included); the file may then be left incomplete.
std::string write_png(const std::string& path, uint32_t width, uint32_t height,
                      const std::function<const uint8_t*()>& nextRow);

}  // namespace printer_stream
