// Printer stream parser and row decoder. Every read is bounds-checked against the block it
// belongs to, so a malformed stream ends in a Stream_Error, never outside the input.
#include "host/decoder/printer_stream.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <istream>

namespace printer_stream {
namespace fmt = printer_stream_format;

// The message begins with "at byte" and the offset, so a caller that prints only what() still sees
// where the stream went wrong; offset() gives the same number to code.
Stream_Error::Stream_Error(std::size_t offset, const std::string& what)
    : std::runtime_error("at byte " + std::to_string(offset) + ": " + what), offset_(offset) {}

namespace {

// A bounded reader over part of the stream; positions are stream offsets. `bytes` holds the stream
// from offset `base` on (the whole stream, or one block of it).
class Reader {
 public:
  // `begin` and `end` are stream offsets that bound every read, and `base` is the offset of
  // bytes[0], so a read at offset p uses bytes[p - base]; the caller keeps base <= begin <= end <=
  // base + bytes.size().
  Reader(std::span<const uint8_t> bytes, std::size_t base, std::size_t begin, std::size_t end)
      : bytes_(bytes), base_(base), pos_(begin), end_(end) {}

  std::size_t pos() const { return pos_; }
  std::size_t left() const { return end_ - pos_; }
  bool done() const { return pos_ == end_; }

  // Either hands out the next n bytes and moves past them, or throws at the current offset without
  // moving: with pos 10 and end 12, take(4, "x") throws "truncated x: needs 4 bytes, 2 left".
  const uint8_t* take(std::size_t n, const char* what) {
    if (left() < n) {
      throw Stream_Error(pos_, std::string("truncated ") + what + ": needs " + std::to_string(n) + " bytes, " +
                                   std::to_string(left()) + " left");
    }
    const uint8_t* p = bytes_.data() + (pos_ - base_);
    pos_ += n;
    return p;
  }
  uint8_t u8(const char* what) { return *take(1, what); }
  // The bytes are copied into the value as they lie, so numbers are read in the host's byte order
  // and may sit at any alignment.
  uint16_t u16(const char* what) {
    uint16_t v;
    std::memcpy(&v, take(2, what), 2);
    return v;
  }
  uint32_t u32(const char* what) {
    uint32_t v;
    std::memcpy(&v, take(4, what), 4);
    return v;
  }
  uint64_t u64(const char* what) {
    uint64_t v;
    std::memcpy(&v, take(8, what), 8);
    return v;
  }

 private:
  std::span<const uint8_t> bytes_;
  std::size_t base_;
  std::size_t pos_;
  std::size_t end_;
};

// Bytes 0x20 to 0x7E stay characters; any other byte becomes a backslash, x and two upper-case hex
// digits, so 0x0A turns into \x0A, and the five-byte buffer holds those four and the terminator.
std::string printable(const uint8_t* p, std::size_t n) {
  std::string s;
  for (std::size_t i = 0; i < n; ++i) {
    if (p[i] >= 0x20 && p[i] < 0x7F) {
      s += static_cast<char>(p[i]);
    } else {
      char hex[5];
      std::snprintf(hex, sizeof hex, "\\x%02X", p[i]);
      s += hex;
    }
  }
  return s;
}

// Reads entries back to back until the reader's end, each a kind byte, a name length byte, the
// name, then a u32 length with that many text bytes or a u64 value; an error is reported at the
// offset where the failing entry began.
std::vector<Entry> read_entries(Reader& r) {
  std::vector<Entry> entries;
  while (!r.done()) {
    const std::size_t at = r.pos();
    Entry e;
    const uint8_t kind = r.u8("entry kind");
    if (kind != fmt::kEntryInteger && kind != fmt::kEntryFlags && kind != fmt::kEntryText) {
      throw Stream_Error(at, "unknown entry kind " + std::to_string(kind));
    }
    e.kind = static_cast<fmt::Entry_Kind>(kind);
    const uint8_t nameLength = r.u8("entry name length");
    // Names must hold 1 to kMaxEntryName bytes, each in 0x21 to 0x7E, so no space or control byte.
    if (nameLength == 0 || nameLength > fmt::kMaxEntryName) {
      throw Stream_Error(at, "entry name length " + std::to_string(nameLength) + " is not 1 to 63");
    }
    const uint8_t* name = r.take(nameLength, "entry name");
    for (std::size_t i = 0; i < nameLength; ++i) {
      if (name[i] <= 0x20 || name[i] >= 0x7F) {
        throw Stream_Error(at, "entry name holds a byte that is not printable ASCII");
      }
    }
    e.name.assign(reinterpret_cast<const char*>(name), nameLength);
    if (e.kind == fmt::kEntryText) {
      const uint32_t n = r.u32("text length");
      const uint8_t* text = r.take(n, "text of entry");
      e.text.assign(reinterpret_cast<const char*>(text), n);
    } else {
      // Integer and flags entries share the eight-byte value; value_text tells the two kinds
      // apart.
      e.integer = static_cast<int64_t>(r.u64("entry value"));
    }
    entries.push_back(std::move(e));
  }
  return entries;
}

bool grey_pixels(const uint8_t* rgb, std::size_t pixels) {
  for (std::size_t i = 0; i < pixels; ++i, rgb += 3) {
    if (rgb[0] != rgb[1] || rgb[1] != rgb[2]) return false;
  }
  return true;
}

// Walks one coded row without expanding it: the operations must cover exactly `width` pixels.
// With `grey`, clears it when a pixel of the row is not grey.
void check_coded_row(Reader& r, uint32_t width, bool* grey) {
  // The row is a u32 length and that many bytes of operations. `r` skips the whole row at once
  // while the copy `ops` walks it; `ops` still has the band's end as its limit, so reads inside
  // the row are checked against `end` by hand.
  const std::size_t at = r.pos();
  const uint32_t length = r.u32("coded row length");
  if (length > r.left()) {
    throw Stream_Error(at, "coded row of " + std::to_string(length) + " bytes runs past its band (" +
                               std::to_string(r.left()) + " left)");
  }
  Reader ops = r;
  r.take(length, "coded row");
  uint64_t remaining = width;
  const std::size_t end = ops.pos() + length;
  while (remaining > 0) {
    if (ops.pos() >= end) {
      throw Stream_Error(ops.pos(), "coded row stops " + std::to_string(remaining) + " pixel(s) short of its width");
    }
    const std::size_t opAt = ops.pos();
    const uint8_t op = ops.u8("row operation");
    uint64_t n;
    std::size_t data;
    // A byte up to kMaxLiteralOp is a literal of op + 1 pixels given one by one (op 2: 3 pixels, 9
    // bytes); kLongRunOp is followed by a u32 count and one pixel; any other byte is a run of op -
    // 0x7E pixels from one pixel, so 0x80 gives 2 pixels from 3 bytes.
    if (op <= fmt::kMaxLiteralOp) {
      n = op + 1u;
      data = 3 * n;
    } else if (op != fmt::kLongRunOp) {
      n = op - 0x7Eu;
      data = 3;
    } else {
      if (end - ops.pos() < 4) {
        throw Stream_Error(opAt, "long run count runs past its row");
      }
      n = ops.u32("long run count");
      data = 3;
      if (n == 0) {
        throw Stream_Error(opAt, "long run of 0 pixels");
      }
    }
    // With the loop's end test this makes the operations cover exactly `width` pixels: with width
    // 5, a literal of 3 then a run of 4 is refused at the run, as only 2 remain.
    if (n > remaining) {
      throw Stream_Error(opAt, "row operation covers " + std::to_string(n) + " pixels, only " +
                                   std::to_string(remaining) + " remain in the row");
    }
    if (end - ops.pos() < data) {
      throw Stream_Error(opAt, "pixels of a row operation run past its row");
    }
    const uint8_t* pixels = ops.take(data, "pixels");
    // Only the pixels as given are tested, one for a run, n for a literal; once a colour pixel is
    // seen the test is skipped.
    if (grey && *grey) *grey = grey_pixels(pixels, data / 3);
    remaining -= n;
  }
  // Operations that complete the width before the row's length is used up are refused too.
  if (ops.pos() != end) {
    throw Stream_Error(ops.pos(), std::to_string(end - ops.pos()) + " byte(s) left over after a complete row");
  }
}

// ZJOB moves Job to PageOrEndJob, ZPAG moves to BandOrEndPage, ZEOP back to PageOrEndJob, ZEOJ
// back to Job; ZBND keeps BandOrEndPage. The order of the values indexes the expected-tag list in
// block().
enum class Expect { Job, PageOrEndJob, BandOrEndPage };

}  // namespace

// The checks of the stream's blocks, one block at a time. Keeping, it builds the whole Stream;
// otherwise it keeps only the job under way, without its bands.
class Stream_Checker::Parser {
 public:
  explicit Parser(bool keep) : keep_(keep) {}

  // One block whose bytes (header included, as many as there are) begin at stream offset `pos`;
  // answers the stream offset after it.
  std::size_t block(std::span<const uint8_t> bytes, std::size_t pos);
  void finish(std::size_t pos);

  // Without keep_ only the latest job is held, and its pages have no bands.
  Stream stream;
  Stream_Summary summary;

 private:
  bool keep_;
  Expect expect_ = Expect::Job;
  uint32_t lastBandRows_ = 0;  // rows of the page's last band; 0 before its first
};

// Reads the tag and u32 length, checks the length against the bytes that follow, then reads the
// payload through `r`, bounded to exactly that length, and dispatches on the tag. Bytes past the
// claimed length are not read; parse goes on from the answered offset, pos plus header plus
// length.
std::size_t Stream_Checker::Parser::block(std::span<const uint8_t> bytes, std::size_t pos) {
  Reader header(bytes, pos, pos, pos + bytes.size());
  const uint8_t* tag = header.take(fmt::kTagSize, "block header");
  const uint32_t length = header.u32("block header");
  const std::string name = printable(tag, fmt::kTagSize);
  if (length > header.left()) {
    throw Stream_Error(pos, "block " + name + " claims " + std::to_string(length) + " bytes, only " +
                                std::to_string(header.left()) + " follow");
  }
  Reader r(bytes, pos, header.pos(), header.pos() + length);
  auto is = [&](const char (&t)[5]) { return std::memcmp(tag, t, fmt::kTagSize) == 0; };
  auto out_of_order = [&] {
    static const char* const kExpected[] = {"ZJOB", "ZPAG or ZEOJ", "ZBND or ZEOP"};
    return Stream_Error(pos, "block " + name + " where " + kExpected[static_cast<int>(expect_)] + " must come");
  };

  // A job block holds a u16 version that must equal kFormatVersion, a u16 that is read and
  // ignored, then entries to the end of the payload.
  if (is(fmt::kJobTag)) {
    if (expect_ != Expect::Job) {
      throw out_of_order();
    }
    Job job;
    job.formatVersion = r.u16("format version");
    if (job.formatVersion != fmt::kFormatVersion) {
      throw Stream_Error(pos, "format version " + std::to_string(job.formatVersion) + " is not " +
                                  std::to_string(fmt::kFormatVersion));
    }
    r.u16("reserved");
    job.entries = read_entries(r);
    // In the checker's mode the finished previous job is dropped, so one job is held at a time.
    if (!keep_) {
      stream.jobs.clear();
    }
    stream.jobs.push_back(std::move(job));
    ++summary.jobs;
    expect_ = Expect::PageOrEndJob;
  } else if (is(fmt::kPageTag)) {
    if (expect_ != Expect::PageOrEndJob) {
      throw out_of_order();
    }
    // expect_ is PageOrEndJob only after a job was pushed, so jobs is not empty here.
    Job& job = stream.jobs.back();
    Page page;
    page.number = r.u32("page number");
    // Pages count 1, 2, 3 within their job: the third page block must carry 3.
    if (page.number != job.pages.size() + 1) {
      throw Stream_Error(pos, "page number " + std::to_string(page.number) + " where " +
                                  std::to_string(job.pages.size() + 1) + " comes next");
    }
    page.entries = read_entries(r);
    job.pages.push_back(std::move(page));
    ++summary.pages;
    lastBandRows_ = 0;
    expect_ = Expect::BandOrEndPage;
  } else if (is(fmt::kBandTag)) {
    if (expect_ != Expect::BandOrEndPage) {
      throw out_of_order();
    }
    Page& page = stream.jobs.back().pages.back();
    Band band;
    band.top = r.u32("band top");
    band.rows = r.u32("band rows");
    const uint32_t width = r.u32("band width");
    // Bands follow without gaps: after bands of 2 and 2 rows the page has height 4, so the next
    // band must have top 4.
    if (band.top != page.height) {
      throw Stream_Error(pos, "band starts at row " + std::to_string(band.top) + ", the page has " +
                                  std::to_string(page.height) + " rows so far");
    }
    if (lastBandRows_ == 1) {
      throw Stream_Error(pos, "band after the page's one-row band");
    }
    if (band.rows != 1 && band.rows != 2) {
      throw Stream_Error(pos, "band of " + std::to_string(band.rows) + " rows (1 or 2 allowed)");
    }
    if (width == 0 || width > fmt::kMaxBandWidth) {
      throw Stream_Error(pos, "band width " + std::to_string(width) + " is not 1 to " +
                                  std::to_string(fmt::kMaxBandWidth));
    }
    // The first band sets the page's width, still 0 then; every later band must match it.
    if (page.width != 0 && width != page.width) {
      throw Stream_Error(pos, "band width " + std::to_string(width) + " differs from the page's " +
                                  std::to_string(page.width));
    }
    // A stream offset, as r's positions are; Row_Decoder finds the rows at this offset in the
    // whole stream.
    band.offset = r.pos();
    for (uint32_t i = 0; i < band.rows; ++i) {
      // Greyness is tracked only when keeping; in the checker's mode page.grey stays true.
      check_coded_row(r, width, keep_ ? &page.grey : nullptr);
    }
    if (!r.done()) {
      throw Stream_Error(r.pos(), std::to_string(r.left()) + " byte(s) left over after the band's rows");
    }
    band.size = r.pos() - band.offset;
    page.width = width;
    page.height += band.rows;
    lastBandRows_ = band.rows;
    ++summary.bands;
    // Bands are counted in both modes but stored only when keeping, so the checker's memory does
    // not grow with the page.
    if (keep_) {
      page.bands.push_back(band);
    }
  } else if (is(fmt::kEndPageTag)) {
    if (expect_ != Expect::BandOrEndPage) {
      throw out_of_order();
    }
    const Page& page = stream.jobs.back().pages.back();
    const uint32_t number = r.u32("page number");
    const uint32_t rows = r.u32("row count");
    // The end-of-page block repeats the page number and row count; both must match what the bands
    // built.
    if (number != page.number || rows != page.height) {
      throw Stream_Error(pos, "end of page " + std::to_string(number) + " with " + std::to_string(rows) +
                                  " rows does not match page " + std::to_string(page.number) + " with " +
                                  std::to_string(page.height) + " rows");
    }
    expect_ = Expect::PageOrEndJob;
  } else if (is(fmt::kEndJobTag)) {
    if (expect_ != Expect::PageOrEndJob) {
      throw out_of_order();
    }
    const uint32_t pages = r.u32("page count");
    if (pages != stream.jobs.back().pages.size()) {
      throw Stream_Error(pos, "end of job counts " + std::to_string(pages) + " pages, the job has " +
                                  std::to_string(stream.jobs.back().pages.size()));
    }
    expect_ = Expect::Job;
  } else {
    throw Stream_Error(pos, "unknown block tag '" + name + "'");
  }
  if (!r.done()) {
    throw Stream_Error(r.pos(), std::to_string(r.left()) + " byte(s) left over at the end of block " + name);
  }
  // Set only when the block passed, so summary.bytes is the next block's offset; Stream_Checker
  // uses it as its position.
  summary.bytes = header.pos() + length;
  return header.pos() + length;
}

// At least one job is needed, and the end must fall between jobs, where expect_ is Job again.
void Stream_Checker::Parser::finish(std::size_t pos) {
  if (summary.jobs == 0) {
    throw Stream_Error(pos, "the stream holds no job");
  }
  if (expect_ == Expect::BandOrEndPage) {
    throw Stream_Error(pos, "the stream ends inside page " + std::to_string(stream.jobs.back().pages.back().number) +
                                " of job " + std::to_string(summary.jobs));
  }
  if (expect_ == Expect::PageOrEndJob) {
    throw Stream_Error(pos, "the stream ends inside job " + std::to_string(summary.jobs) + " (no end-of-job block)");
  }
}

// Each block is given the rest of the stream, so its length is checked against the stream's end;
// an empty span throws from finish() as holding no job.
Stream parse(std::span<const uint8_t> bytes) {
  Stream_Checker::Parser parser(true);
  std::size_t pos = 0;
  while (pos < bytes.size()) {
    pos = parser.block(bytes.subspan(pos), pos);
  }
  parser.finish(pos);
  return std::move(parser.stream);
}

Stream_Checker::Stream_Checker() : parser_(std::make_unique<Parser>(false)) {}
Stream_Checker::~Stream_Checker() = default;

// The block is placed at summary.bytes, the offset after the last accepted block (0 at first), so
// errors carry stream offsets though the span holds one block.
void Stream_Checker::block(std::span<const uint8_t> bytes) { parser_->block(bytes, parser_->summary.bytes); }

const Stream_Summary& Stream_Checker::finish() {
  parser_->finish(parser_->summary.bytes);
  return parser_->summary;
}

const Stream_Summary& Stream_Checker::summary() const { return parser_->summary; }

// on_block sees a block only after the checker accepted it. A header cut short leaves length 0 and
// its bytes go to the checker, which throws; end of input at a block boundary ends the loop.
Stream_Summary check_stream(std::istream& in, const std::function<void(std::span<const uint8_t> block)>& on_block) {
  Stream_Checker checker;
  std::vector<uint8_t> block;
  for (;;) {
    uint8_t header[fmt::kBlockHeaderSize];
    in.read(reinterpret_cast<char*>(header), sizeof header);
    const auto got = static_cast<std::size_t>(in.gcount());
    if (got == 0) {
      break;
    }
    uint32_t length = 0;
    if (got == sizeof header) {
      std::memcpy(&length, header + fmt::kTagSize, 4);
    }
    // A block is read in pieces as it arrives, so a length that claims more than the stream holds
    // costs no more memory than the stream has.
    block.assign(header, header + got);
    constexpr std::size_t kPiece = std::size_t{1} << 20;
    // A length of 2.5 MiB takes reads of 1, 1 and 0.5 MiB; if only 100 payload bytes arrive, the
    // first read stops short and the checker reports the block as truncated.
    while (got == sizeof header && block.size() - got < length) {
      const std::size_t want = std::min<std::size_t>(kPiece, length - (block.size() - got));
      const std::size_t at = block.size();
      block.resize(at + want);
      in.read(reinterpret_cast<char*>(block.data() + at), static_cast<std::streamsize>(want));
      block.resize(at + static_cast<std::size_t>(in.gcount()));
      if (static_cast<std::size_t>(in.gcount()) < want) {
        break;
      }
    }
    checker.block(block);
    if (on_block) {
      on_block(block);
    }
  }
  // A short read only sets eof and fail; bad() marks a read error, reported apart from a malformed
  // stream.
  if (in.bad()) {
    throw std::runtime_error("the stream could not be read");
  }
  return checker.finish();
}

Row_Decoder::Row_Decoder(std::span<const uint8_t> bytes, const Page& page)
    : bytes_(bytes), page_(page), rgb_(std::size_t{page.width} * 3) {}

// Moves past bands whose rows are all given and answers null after the last; at a band's first row
// it checks the band lies inside bytes_. coded_ is moved to the next row before this row is
// expanded into rgb_, one buffer reused for every row.
const uint8_t* Row_Decoder::next() {
  while (band_ < page_.bands.size() && rowInBand_ == page_.bands[band_].rows) {
    ++band_;
    rowInBand_ = 0;
  }
  if (band_ == page_.bands.size()) {
    return nullptr;
  }
  const Band& band = page_.bands[band_];
  if (rowInBand_ == 0) {
    if (band.offset > bytes_.size() || band.size > bytes_.size() - band.offset) {
      throw Stream_Error(band.offset, "band lies outside the stream it was parsed from");
    }
    coded_ = bytes_.data() + band.offset;
  }
  uint32_t length;
  std::memcpy(&length, coded_, 4);
  const uint8_t* op = coded_ + 4;
  coded_ = op + length;
  ++rowInBand_;

  // parse() has walked every row, so the operations fit the row and the band.
  uint8_t* out = rgb_.data();
  uint8_t* const outEnd = out + rgb_.size();
  while (out < outEnd) {
    const uint8_t c = *op++;
    if (c <= fmt::kMaxLiteralOp) {
      const std::size_t n = 3 * (c + 1u);
      std::memcpy(out, op, n);
      out += n;
      op += n;
      continue;
    }
    uint32_t n;
    if (c != fmt::kLongRunOp) {
      n = c - 0x7Eu;
    } else {
      std::memcpy(&n, op, 4);
      op += 4;
    }
    const uint8_t r = op[0], g = op[1], b = op[2];
    op += 3;
    // A grey pixel has three equal bytes, so its run is one memset of n x 3 bytes; other colours
    // go pixel by pixel.
    if (r == g && g == b) {
      std::memset(out, r, std::size_t{n} * 3);
      out += std::size_t{n} * 3;
    } else {
      for (uint32_t k = 0; k < n; ++k) {
        *out++ = r;
        *out++ = g;
        *out++ = b;
      }
    }
  }
  return rgb_.data();
}

// rgb points into the decoder's buffer and is overwritten by the next row, so `row` must copy what
// it keeps.
void decode_page(std::span<const uint8_t> bytes, const Page& page,
                 const std::function<void(uint32_t y, const uint8_t* rgb)>& row) {
  Row_Decoder decoder(bytes, page);
  uint32_t y = 0;
  while (const uint8_t* rgb = decoder.next()) {
    row(y++, rgb);
  }
}

// Flags print the 64-bit pattern in upper-case hex, so -1 prints as 0xFFFFFFFFFFFFFFFF, 18
// characters within the 24-byte buffer.
std::string value_text(const Entry& entry) {
  switch (entry.kind) {
    case fmt::kEntryText:
      return printable(reinterpret_cast<const uint8_t*>(entry.text.data()), entry.text.size());
    case fmt::kEntryFlags: {
      char hex[24];
      std::snprintf(hex, sizeof hex, "0x%llX", static_cast<unsigned long long>(entry.integer));
      return hex;
    }
    default:
      return std::to_string(entry.integer);
  }
}

// Jobs are named by their place from 1, pages by their page number; per job come format_version,
// entries and page count, then per page its entries, width, height and band count.
std::string records_text(const Stream& stream) {
  std::string text;
  auto line = [&text](const std::string& name, const std::string& value) {
    text += name;
    text += " = ";
    text += value;
    text += '\n';
  };
  for (std::size_t j = 0; j < stream.jobs.size(); ++j) {
    const Job& job = stream.jobs[j];
    const std::string jobName = "job" + std::to_string(j + 1);
    line(jobName + ".format_version", std::to_string(job.formatVersion));
    for (const Entry& e : job.entries) {
      line(jobName + "." + e.name, value_text(e));
    }
    line(jobName + ".pages", std::to_string(job.pages.size()));
    for (const Page& page : job.pages) {
      const std::string pageName = jobName + ".page" + std::to_string(page.number);
      for (const Entry& e : page.entries) {
        line(pageName + "." + e.name, value_text(e));
      }
      line(pageName + ".width", std::to_string(page.width));
      line(pageName + ".height", std::to_string(page.height));
      line(pageName + ".bands", std::to_string(page.bands.size()));
    }
  }
  return text;
}

}  // namespace printer_stream
