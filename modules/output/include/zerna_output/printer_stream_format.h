// The printer data stream that the output module stand-in writes and host/decoder reads back.
// docs/printer-stream.md describes it in full; this header holds its constants.
//
// A stream is a sequence of blocks: a 4-byte ASCII tag, the payload length (32-bit little-endian)
// and the payload. A job is ZJOB, then per page ZPAG, its ZBND blocks and ZEOP, then ZEOJ.
#pragma once

#include <cstddef>
#include <cstdint>

namespace printer_stream_format {

inline constexpr std::size_t kTagSize = 4;
inline constexpr std::size_t kBlockHeaderSize = 8;  // tag + payload length

inline constexpr char kJobTag[] = "ZJOB";      // record values of the job
inline constexpr char kPageTag[] = "ZPAG";     // record values of a page
inline constexpr char kBandTag[] = "ZBND";     // one band of rows
inline constexpr char kEndPageTag[] = "ZEOP";  // end of a page
inline constexpr char kEndJobTag[] = "ZEOJ";   // end of a job

inline constexpr uint16_t kFormatVersion = 1;

// Record values are entries: kind (8 bits), name length (8 bits), the ASCII name, then the value.
enum Entry_Kind : uint8_t {
  kEntryInteger = 1,  // signed 64-bit, shown in decimal
  kEntryFlags = 2,    // unsigned 64-bit, shown in hexadecimal
  kEntryText = 3,     // 32-bit length, then that many bytes (code page 1252)
};
inline constexpr std::size_t kMaxEntryName = 63;

// Pixels per row of a band; a wider band is refused by the module and by the decoder.
inline constexpr uint32_t kMaxBandWidth = 65536;

// Row coding: operations over RGB pixels (3 bytes each) until the row's width is covered.
//   0x00 .. 0x7F  literal: (op + 1) pixels follow
//   0x80 .. 0xFE  run: (op - 0x7E) copies, 2 to 128, of the pixel that follows
//   0xFF          long run: a 32-bit count (1 or more), then the pixel
inline constexpr uint8_t kMaxLiteralOp = 0x7F;
inline constexpr uint8_t kLongRunOp = 0xFF;
inline constexpr uint32_t kMaxLiteral = 128;
inline constexpr uint32_t kMinRun = 2;
inline constexpr uint32_t kMaxShortRun = 128;

// Upper bound of a coded row of `width` pixels, its 32-bit length included.
inline constexpr std::size_t max_coded_row(uint32_t width) { return 4 + std::size_t{width} * 4 + 8; }

}  // namespace printer_stream_format
