// Image sources: images whose rows the host delivers on request, chunk by chunk. The three records
// here are exchanged with the host byte for byte; their layouts are fixed (checked below).
//
// A drawer fills an Image_Source_Request, sets the source's busy flag, calls `fetch` and, when a
// rows record comes back, draws it and hands it back through `release` (busy flag cleared first).
#pragma once

#include <cstddef>
#include <cstdint>

struct Image_Source_Request;
struct Image_Source_Rows;

// Delivers the rows the request asks for, or null when it cannot. `context` points at the source's
// context field, which the source may update.
using Image_Source_Fetch = Image_Source_Rows* (*)(Image_Source_Request* request, void* user_data,
                                                  void** context);
// Takes back a rows record that fetch delivered. The result is the source's own.
using Image_Source_Release = int32_t (*)(Image_Source_Rows* rows, void* user_data, void* context);

// An integer rectangle of image coordinates; both corners belong to it.
struct Image_Source_Rect {
  int32_t x0;
  int32_t y0;
  int32_t x1;
  int32_t y1;
};

// The host's record behind a shared image of kind 8.
struct Image_Source {
  uint8_t host_header[16];        // the host's own bookkeeping
  Image_Source_Rect area;         // the image's rectangle: width x1 - x0 + 1, height y1 - y0 + 1
  Image_Source_Fetch fetch;       // may be null: nothing can be fetched
  Image_Source_Release release;   // may be null
  uint64_t request_tag;           // handed to every request (its `source_tag`)
  int32_t request_code;           // low 16 bits handed to every request (its `source_code`)
  uint8_t reserved_60[4];
  uint8_t request_block[72];      // handed unchanged to every request (its `source_block`)
  int32_t foreground[3];          // low bytes: the foreground value of 32-bit requests
  uint8_t reserved_148[8];
  uint8_t transparent;            // 1: pixels marked transparent must be left out
  uint8_t reserved_157[11];
  void* user_data;                // handed to both callbacks
  void* context;                  // the source's context: by address to fetch, by value to release
  uint8_t reserved_184[4];
  uint8_t busy;                   // 1 exactly while a rows record is out
  uint8_t reserved_189[3];
};

// What a drawer asks an image source for: one chunk of rows in one pixel format.
struct Image_Source_Request {
  Image_Source_Rect area;         // image x0, lowest y of the chunk, image x1, highest y of the chunk
  Image_Source_Rect fetch_area;   // the same four values again
  uint64_t source_tag;            // the source's request_tag
  int32_t pixel_kind;             // 3: 32-bit colour; 1: 8-bit index or 2-bit value; 0: 1 bit
  int32_t reserved_44;            // 0
  uint16_t source_code;           // low 16 bits of the source's request_code
  uint16_t bits_per_pixel;        // 32, 8, 2 or 1
  uint8_t background[3];          // background: red, green, blue bytes, or a 16-bit value
  uint8_t reserved_55;
  uint8_t transparent_marker[3];  // pixels of this value are transparent
  uint8_t reserved_59;
  uint8_t foreground[3];          // foreground: three bytes, or a 16-bit value
  uint8_t reserved_63;
  int64_t serial;                 // same for every request of one image, never 0
  const uint8_t* palette;         // three bytes per entry (red, green, blue), or null
  uint16_t reserved_80;           // 0
  uint8_t reserved_82[6];
  double scale;                   // 1.0: rows at the image's own size
  uint8_t source_block[72];       // the source's request_block
  uint8_t reserved_168;           // 0
  uint8_t reserved_169[7];
  uint64_t reserved_176;          // 0
  uint64_t reserved_184;          // 0
  const int32_t* clip_points;     // clip region points as (x, y) pairs, or null
  int32_t clip_contour_count;     // clip region's contour count, or 0
  uint8_t reserved_204[4];
  const int32_t* clip_contour_lengths;  // clip region's contour lengths, or null
  uint64_t reserved_216;          // 0
  int32_t reserved_224;           // 0
  uint16_t chunk_count;           // chunks of this image
  uint16_t chunk_number;          // this chunk, from 1
};

// What a fetch delivers: the chunk's rows, the top row first.
struct Image_Source_Rows {
  const uint8_t* first_row;
  int32_t row_distance;           // bytes from one row to the next
  uint8_t reserved_12[12];
  uint16_t status[2];             // both 0 when the rows are good
  uint8_t reserved_28[4];
};

static_assert(offsetof(Image_Source, area) == 16);
static_assert(offsetof(Image_Source, area) + offsetof(Image_Source_Rect, y1) == 28);
static_assert(offsetof(Image_Source, fetch) == 32);
static_assert(offsetof(Image_Source, release) == 40);
static_assert(offsetof(Image_Source, request_tag) == 48);
static_assert(offsetof(Image_Source, request_code) == 56);
static_assert(offsetof(Image_Source, request_block) == 64);
static_assert(offsetof(Image_Source, foreground) == 136);
static_assert(offsetof(Image_Source, foreground) + 2 * sizeof(int32_t) == 144);
static_assert(offsetof(Image_Source, transparent) == 156);
static_assert(offsetof(Image_Source, user_data) == 168);
static_assert(offsetof(Image_Source, context) == 176);
static_assert(offsetof(Image_Source, busy) == 188);
static_assert(sizeof(Image_Source) == 192);

static_assert(offsetof(Image_Source_Request, area) == 0);
static_assert(offsetof(Image_Source_Request, fetch_area) == 16);
static_assert(offsetof(Image_Source_Request, source_tag) == 32);
static_assert(offsetof(Image_Source_Request, pixel_kind) == 40);
static_assert(offsetof(Image_Source_Request, reserved_44) == 44);
static_assert(offsetof(Image_Source_Request, source_code) == 48);
static_assert(offsetof(Image_Source_Request, bits_per_pixel) == 50);
static_assert(offsetof(Image_Source_Request, background) == 52);
static_assert(offsetof(Image_Source_Request, transparent_marker) == 56);
static_assert(offsetof(Image_Source_Request, foreground) == 60);
static_assert(offsetof(Image_Source_Request, serial) == 64);
static_assert(offsetof(Image_Source_Request, palette) == 72);
static_assert(offsetof(Image_Source_Request, reserved_80) == 80);
static_assert(offsetof(Image_Source_Request, scale) == 88);
static_assert(offsetof(Image_Source_Request, source_block) == 96);
static_assert(offsetof(Image_Source_Request, reserved_168) == 168);
static_assert(offsetof(Image_Source_Request, reserved_176) == 176);
static_assert(offsetof(Image_Source_Request, reserved_184) == 184);
static_assert(offsetof(Image_Source_Request, clip_points) == 192);
static_assert(offsetof(Image_Source_Request, clip_contour_count) == 200);
static_assert(offsetof(Image_Source_Request, clip_contour_lengths) == 208);
static_assert(offsetof(Image_Source_Request, reserved_216) == 216);
static_assert(offsetof(Image_Source_Request, reserved_224) == 224);
static_assert(offsetof(Image_Source_Request, chunk_count) == 228);
static_assert(offsetof(Image_Source_Request, chunk_number) == 230);
static_assert(sizeof(Image_Source_Request) == 232);

static_assert(offsetof(Image_Source_Rows, first_row) == 0);
static_assert(offsetof(Image_Source_Rows, row_distance) == 8);
static_assert(offsetof(Image_Source_Rows, status) == 24);
static_assert(offsetof(Image_Source_Rows, status) + sizeof(uint16_t) == 26);
static_assert(sizeof(Image_Source_Rows) == 32);
