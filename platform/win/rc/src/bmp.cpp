// BMP files read for BITMAP statements into 0xRRGGBB pixels, top row first.
#include "bmp.h"

#include <cstring>
#include <fstream>
#include <sstream>

namespace zrc {

namespace {

constexpr int kMaxSide = 16384;

uint32_t u32_at(const std::string& b, size_t at) {
  uint32_t v;
  std::memcpy(&v, b.data() + at, 4);
  return v;
}
uint16_t u16_at(const std::string& b, size_t at) {
  uint16_t v;
  std::memcpy(&v, b.data() + at, 2);
  return v;
}

}  // namespace

zres::Bitmap decode_bmp(const std::string& b, const std::string& name, int id, const Location& where) {
  auto bad = [&](const std::string& why) { return Error(where, "bitmap '" + name + "': " + why); };
  if (b.size() < 14 + 40 || b[0] != 'B' || b[1] != 'M') throw bad("not a BMP file");
  const uint32_t data_offset = u32_at(b, 10);
  const uint32_t header_size = u32_at(b, 14);
  if (header_size < 40 || header_size > b.size() - 14) throw bad("unsupported BMP header (need 40 bytes or more)");
  const auto width = static_cast<int32_t>(u32_at(b, 18));
  const auto raw_height = static_cast<int32_t>(u32_at(b, 22));
  const uint16_t planes = u16_at(b, 26);
  const uint16_t bits = u16_at(b, 28);
  const uint32_t compression = u32_at(b, 30);
  if (planes != 1) throw bad("planes must be 1");
  if (bits != 24 && bits != 32) throw bad(std::to_string(bits) + "-bit pixels are not supported (24 or 32 only)");
  if (compression == 3) {  // BI_BITFIELDS: only the standard layout
    const size_t masks = 14 + 40;  // inside a larger header, or right after a 40-byte one
    if (bits != 32 || masks + 12 > b.size() || u32_at(b, masks) != 0x00FF0000u ||
        u32_at(b, masks + 4) != 0x0000FF00u || u32_at(b, masks + 8) != 0x000000FFu) {
      throw bad("only the standard red, green and blue masks are supported");
    }
  } else if (compression != 0) {
    throw bad("compressed BMP files are not supported");
  }
  if (raw_height == INT32_MIN) throw bad("bad height");
  const bool top_down = raw_height < 0;
  const int height = top_down ? -raw_height : raw_height;
  if (width <= 0 || height <= 0 || width > kMaxSide || height > kMaxSide) {
    throw bad("size " + std::to_string(width) + " x " + std::to_string(raw_height) + " is not supported");
  }
  const size_t stride = (static_cast<size_t>(width) * bits + 31) / 32 * 4;
  if (data_offset > b.size() || stride * static_cast<size_t>(height) > b.size() - data_offset) {
    throw bad("pixel data is cut short");
  }
  zres::Bitmap bm;
  bm.id = id;
  bm.width = width;
  bm.height = height;
  bm.pixels.resize(static_cast<size_t>(width) * height);
  const size_t step = bits / 8;
  for (int y = 0; y < height; ++y) {
    const int src_row = top_down ? y : height - 1 - y;
    const auto* row = reinterpret_cast<const unsigned char*>(b.data() + data_offset + stride * src_row);
    for (int x = 0; x < width; ++x) {
      const unsigned char* p = row + step * x;  // blue, green, red (, unused)
      bm.pixels[static_cast<size_t>(y) * width + x] = (uint32_t{p[2]} << 16) | (uint32_t{p[1]} << 8) | p[0];
    }
  }
  return bm;
}

zres::Bitmap load_bmp(const std::string& path, int id, const Location& where) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw Error(where, "cannot open bitmap '" + path + "'");
  std::ostringstream ss;
  ss << in.rdbuf();
  return decode_bmp(ss.str(), path, id, where);
}

}  // namespace zrc
