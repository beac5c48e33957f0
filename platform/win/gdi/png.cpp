// Writes pictures as 8-bit RGB PNG files with libpng.
#include <png.h>

#include <csetjmp>
#include <cstdio>
#include <vector>

#include "win/automation.h"

namespace zwin {
namespace {

// libpng reports fatal errors by longjmp; nothing with a destructor lives in this frame.
bool write_rows(FILE* f, int width, int height, png_bytep* rows) {
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  if (!png) return false;
  png_infop info = png_create_info_struct(png);
  if (!info) {
    png_destroy_write_struct(&png, nullptr);
    return false;
  }
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    return false;
  }
  png_init_io(png, f);
  png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8, PNG_COLOR_TYPE_RGB,
               PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  png_write_image(png, rows);
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return true;
}

}  // namespace

bool write_png(const Picture& picture, const std::string& path) {
  if (picture.width <= 0 || picture.height <= 0 ||
      picture.pixels.size() != static_cast<size_t>(picture.width) * static_cast<size_t>(picture.height))
    return false;
  std::vector<png_byte> data(static_cast<size_t>(picture.width) * picture.height * 3);
  std::vector<png_bytep> rows(static_cast<size_t>(picture.height));
  for (int y = 0; y < picture.height; ++y) {
    png_bytep row = data.data() + static_cast<size_t>(y) * picture.width * 3;
    rows[static_cast<size_t>(y)] = row;
    for (int x = 0; x < picture.width; ++x) {
      const COLORREF c = picture.at(x, y);
      row[x * 3] = GetRValue(c);
      row[x * 3 + 1] = GetGValue(c);
      row[x * 3 + 2] = GetBValue(c);
    }
  }
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return false;
  const bool ok = write_rows(f, picture.width, picture.height, rows.data());
  const bool closed = std::fclose(f) == 0;
  return ok && closed;
}

}  // namespace zwin
