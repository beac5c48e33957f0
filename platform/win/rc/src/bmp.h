// Reading BMP files for BITMAP statements: uncompressed 24-bit, and 32-bit (plain or with the
// standard red, green and blue masks), stored bottom-up or top-down.
#pragma once

#include <string>

#include "win/zres.h"
#include "zrc.h"

namespace zrc {

// Reads the BMP file at `path` as resource `id`. Throws Error (at `where`) when the file cannot be
// read or is not such a BMP file.
zres::Bitmap load_bmp(const std::string& path, int id, const Location& where);

// The same from bytes already in memory; `name` is used in messages.
zres::Bitmap decode_bmp(const std::string& bytes, const std::string& name, int id, const Location& where);

}  // namespace zrc
