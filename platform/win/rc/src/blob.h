// The resource blob: how a module carries its resources, written by zrc and read by the platform.
// Little-endian 32-bit words throughout; every offset and size is a multiple of 4, so texts (stored
// as 32-bit units, which is wchar_t here) can be handed out in place.
//
//   header   "ZRES", format version 1, entry count, blob size
//   entries  type, id, payload offset, payload size   (sorted by type, then id)
//   payloads
//
// A text is its length n, n units and a terminating 0 unit. Payloads by type:
//   string   one text
//   dialog   style, ex_style, x, y, cx, cy, font size, caption, font face, item count, then per
//            item: class, text, text ordinal (-1 for none), id, style, ex_style, x, y, cx, cy
//   bitmap   width, height, then width x height pixels 0x00RRGGBB, top row first
//   version  a tree of nodes: node size (bytes, children included), value size (bytes), value type
//            (0 binary, 1 text), key, value padded to 4 bytes, child nodes. The root's key is
//            "VS_VERSION_INFO" and its value the 52-byte fixed part; a text value is its units
//            and the terminating 0.
// In a module the blob is the descriptor of an ELF note of owner kNoteOwner and type kNoteType.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "win/zres.h"

namespace zrc {
struct Resources;
}

namespace zrc::blob {

inline constexpr uint32_t kBitmap = 2;
inline constexpr uint32_t kDialog = 5;
inline constexpr uint32_t kString = 6;
inline constexpr uint32_t kVersion = 16;

inline constexpr char kNoteOwner[] = "ZERNA";   // note name, 6 bytes with its terminator
inline constexpr uint32_t kNoteType = 0x5345525Au;  // "ZRES" read as a little-endian word
inline constexpr uint32_t kFormatVersion = 1;

struct Span {
  const uint8_t* data = nullptr;
  size_t size = 0;
  explicit operator bool() const { return data != nullptr; }
};

// Serialises `resources`.
std::vector<uint8_t> write(const Resources& resources);

// True when the header and the entry table lie inside `blob`, every payload lies inside it and is
// aligned. Every other function here expects a blob that passed this check.
bool valid(Span blob);
// The payload of entry (type, id); an empty span when there is none.
Span find(Span blob, uint32_t type, uint32_t id);
// Calls f(type, id, payload) for each entry.
template <typename F>
void for_each(Span blob, F f);

// A string payload: its units in place (terminated) and its length. False when malformed.
bool read_text(Span payload, const wchar_t** text, size_t* length);
// Decodes a dialog or bitmap payload. False when malformed.
bool read_dialog(Span payload, int id, zres::DialogTemplate* out);
bool read_bitmap(Span payload, int id, zres::Bitmap* out);

// True when `block` is a well-formed version tree that fills exactly `size` bytes.
bool version_valid(Span block);
// Looks up a VerQueryValueW path ("\\", "\\StringFileInfo\\040904B0\\CompanyName",
// "\\VarFileInfo\\Translation") in a version tree whose root size is trusted. Keys compare without
// regard to case. Gives the value in place and its length (bytes for binary values, characters
// with the terminator for texts). False when the path names no value.
bool version_query(const uint8_t* block, const wchar_t* path, const void** value, uint32_t* length);

// ---- inline ---------------------------------------------------------------------------------------

uint32_t read_u32(const uint8_t* p);

template <typename F>
void for_each(Span blob, F f) {
  const uint32_t count = read_u32(blob.data + 8);
  for (uint32_t i = 0; i < count; ++i) {
    const uint8_t* e = blob.data + 16 + 16 * static_cast<size_t>(i);
    f(read_u32(e), read_u32(e + 4), Span{blob.data + read_u32(e + 8), read_u32(e + 12)});
  }
}

}  // namespace zrc::blob
