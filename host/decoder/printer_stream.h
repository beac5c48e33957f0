// Reading the printer data stream of the output module stand-in (docs/printer-stream.md) back
// into record values and page pictures.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <iosfwd>
#include <memory>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

#include <zerna_output/printer_stream_format.h>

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
  bool grey = true;  // every pixel has red = green = blue (parse only; true for a page without rows)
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

// What a checked stream holds, counted.
struct Stream_Summary {
  uint64_t jobs = 0;
  uint64_t pages = 0;
  uint64_t bands = 0;
  uint64_t bytes = 0;
};

// The checks of parse, made on a stream as it is read, one block at a time, in memory that does
// not grow with the stream (one block, and the job under way without its bands).
class Stream_Checker {
 public:
  Stream_Checker();
  ~Stream_Checker();
  Stream_Checker(const Stream_Checker&) = delete;
  Stream_Checker& operator=(const Stream_Checker&) = delete;

  // The next block, whole: its header and payload (fewer bytes than its header claims when the
  // stream ends inside it). Throws Stream_Error, with the stream offset, for the first fault.
  void block(std::span<const uint8_t> bytes);
  // The stream has ended; throws Stream_Error when it ends inside a job or holds no job.
  const Stream_Summary& finish();
  const Stream_Summary& summary() const;

  class Parser;

 private:
  std::unique_ptr<Parser> parser_;
};

// Reads a stream from `in` and checks it block by block (Stream_Checker); `on_block` sees every
// block that passed, in order. Throws Stream_Error for a malformed stream and std::runtime_error
// when `in` cannot be read.
Stream_Summary check_stream(std::istream& in,
                            const std::function<void(std::span<const uint8_t> block)>& on_block = {});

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
