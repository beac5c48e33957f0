// Reading the printer data stream of the output module stand-in (docs/printer-stream.md) back
// into record values and page pictures.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

#include "modules/output/printer_stream_format.h"

namespace printer_stream {

// A malformed or truncated stream: what is wrong and at which byte of the stream.
class Stream_Error : public std::runtime_error {
 public:
  Stream_Error(std::size_t offset, const std::string& what);
  std::size_t offset() const { return offset_; }

 private:
  std::size_t offset_;
};

// One record value of a job or page block.
struct Entry {
  std::string name;
  printer_stream_format::Entry_Kind kind = printer_stream_format::kEntryInteger;
  int64_t integer = 0;  // integer and flags entries
  std::string text;     // text entries: the bytes as sent (code page 1252)
};

// Where a band's coded rows lie in the stream.
struct Band {
  uint32_t top = 0;
  uint32_t rows = 0;
  std::size_t offset = 0;  // first coded row
  std::size_t size = 0;    // bytes of coded rows
};

struct Page {
  uint32_t number = 0;  // 1-based within the job
  std::vector<Entry> entries;
  uint32_t width = 0;   // pixels per row; 0 when no band arrived
  uint32_t height = 0;  // rows received
  std::vector<Band> bands;
};

struct Job {
  uint16_t formatVersion = 0;
  std::vector<Entry> entries;
  std::vector<Page> pages;
};

struct Stream {
  std::vector<Job> jobs;
};

// Parses a whole stream and checks it: block order, every entry, band geometry and every coded
// row (walked, not expanded). Throws Stream_Error for the first fault found.
Stream parse(std::span<const uint8_t> bytes);

// Expands the rows of a parsed page, top to bottom, one at a time. `bytes` must be the stream
// the page was parsed from (a band outside it raises Stream_Error).
class Row_Decoder {
 public:
  Row_Decoder(std::span<const uint8_t> bytes, const Page& page);

  // The next row as width x 3 bytes (red, green, blue), valid until the next call; null after
  // the last row.
  const uint8_t* next();

 private:
  std::span<const uint8_t> bytes_;
  const Page& page_;
  std::vector<uint8_t> rgb_;
  std::size_t band_ = 0;
  uint32_t rowInBand_ = 0;
  const uint8_t* coded_ = nullptr;  // next coded row of the current band
};

// Calls `row(y, rgb)` for every row of a parsed page, top to bottom.
void decode_page(std::span<const uint8_t> bytes, const Page& page,
                 const std::function<void(uint32_t y, const uint8_t* rgb)>& row);

// An entry's value as text: integers in decimal, flags as 0x..., texts with every byte outside
// printable ASCII written as \xNN (a backslash stands for itself, so Windows paths stay readable).
std::string value_text(const Entry& entry);

// One "name = value" line per record value and per page fact (width, height, bands), names
// qualified by job and page: job1.info.paper_width, job1.page1.gamma, job1.page1.height.
std::string records_text(const Stream& stream);

}  // namespace printer_stream
