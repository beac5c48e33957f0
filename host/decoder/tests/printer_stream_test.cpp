// The printer stream decoder: round trips through the output module stand-in, the golden stream
// kept in the repository, malformed and truncated streams, and the zerna-decode command.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <random>
#include <sstream>
#include <string>

#include "host/decoder/png_writer.h"
#include "host/decoder/printer_stream.h"
#include "host/decoder/tests/picture_support.h"
#include "host/decoder/tests/stream_fixture.h"

namespace {

using namespace module_harness;
using namespace stream_fixture;
using printer_stream::parse;
using printer_stream::Stream_Error;

const std::filesystem::path kGoldenDir = ZERNA_DECODER_GOLDEN_DIR;

std::vector<uint8_t> read_file(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

void write_file(const std::filesystem::path& path, const void* data, std::size_t n) {
  std::ofstream out(path, std::ios::binary);
  out.write(static_cast<const char*>(data), static_cast<std::streamsize>(n));
}

std::map<std::string, std::string> records(const printer_stream::Stream& stream) {
  std::map<std::string, std::string> values;
  std::istringstream lines(printer_stream::records_text(stream));
  std::string line;
  while (std::getline(lines, line)) {
    const std::size_t eq = line.find(" = ");
    values[line.substr(0, eq)] = line.substr(eq + 3);
  }
  return values;
}

uint64_t fnv1a64(const std::vector<uint8_t>& bytes) {
  uint64_t h = 0xcbf29ce484222325ull;
  for (uint8_t b : bytes) {
    h = (h ^ b) * 0x100000001b3ull;
  }
  return h;
}

// Compares the rows of a decoded page with a 4-byte page, pixel for pixel.
void expect_page_equals(const std::vector<uint8_t>& stream, const printer_stream::Page& page,
                        const std::vector<uint8_t>& expected, int32_t width, int32_t height) {
  ASSERT_EQ(page.width, static_cast<uint32_t>(width));
  ASSERT_EQ(page.height, static_cast<uint32_t>(height));
  int mismatches = 0;
  printer_stream::decode_page(stream, page, [&](uint32_t y, const uint8_t* rgb) {
    for (int32_t x = 0; x < width && mismatches < 5; ++x) {
      const uint8_t* want = pixel_at(expected, width, x, static_cast<int32_t>(y));
      const uint8_t* got = rgb + 3 * x;
      if (got[0] != want[0] || got[1] != want[1] || got[2] != want[2]) {
        ++mismatches;
        ADD_FAILURE() << "pixel (" << x << ", " << y << "): expected " << int(want[0]) << "," << int(want[1]) << ","
                      << int(want[2]) << " got " << int(got[0]) << "," << int(got[1]) << "," << int(got[2]);
      }
    }
  });
}

class Printer_Stream_Test : public ::testing::Test {
 protected:
  Output_Module module{ZERNA_OUTPUT_MODULE_PATH};
};

// ---- Round trips -------------------------------------------------------------------------------

TEST_F(Printer_Stream_Test, AKnownPageComesBackPixelForPixel) {
  const std::vector<uint8_t> stream = make_small_stream(module);
  const printer_stream::Stream parsed = parse(stream);
  ASSERT_EQ(parsed.jobs.size(), 1u);
  ASSERT_EQ(parsed.jobs[0].pages.size(), 2u);
  EXPECT_EQ(parsed.jobs[0].pages[0].bands.size(), 5u) << "four bands of two rows and the last row alone";
  expect_page_equals(stream, parsed.jobs[0].pages[0], pattern_page(), kWidth, kHeight);
}

TEST_F(Printer_Stream_Test, AWideSparsePageComesBackPixelForPixel) {
  const int32_t width = 25920;
  const int32_t height = 5;
  std::vector<uint8_t> page = white_page(width, height);
  for (int32_t y = 0; y < height; ++y) {
    set_pixel(page, width, 0, y, 0, 0, 0);          // frame
    set_pixel(page, width, width - 1, y, 0, 0, 0);
  }
  for (int32_t x = 1000; x < 21000; ++x) set_pixel(page, width, x, 2, 0, 0, 200);  // a long line
  const std::vector<uint8_t> bytes = one_page_stream(module, page, width, height);
  ASSERT_FALSE(bytes.empty());
  EXPECT_LT(bytes.size(), 4096u) << "long runs keep a sparse page small (its rows take 518400 bytes)";
  const printer_stream::Stream parsed = parse(bytes);
  expect_page_equals(bytes, parsed.jobs[0].pages[0], page, width, height);
}

// Random pages of every width class the coder treats apart (below one step of eight, across the
// steps of eight and sixteen, past a literal of 128 and a short run of 128) and odd and even
// heights: what the module codes decodes to the page it was given.
TEST_F(Printer_Stream_Test, RandomPagesComeBackPixelForPixel) {
  struct Case {
    const char* name;
    int32_t width;
    int32_t height;
  } const cases[] = {
      {"one pixel, one row", 1, 1},    {"seven pixels, odd rows", 7, 5},  {"nine pixels", 9, 4},
      {"fifteen pixels", 15, 3},       {"seventeen pixels", 17, 6},       {"twenty-five pixels", 25, 7},
      {"129 pixels", 129, 5},          {"300 pixels", 300, 8},            {"1001 pixels", 1001, 9},
  };
  std::mt19937 random(20240612);
  const auto below = [&](uint32_t n) { return static_cast<uint32_t>(random() % n); };
  for (const Case& c : cases) {
    for (int round = 0; round < 20; ++round) {
      std::vector<uint8_t> page = white_page(c.width, c.height);
      for (int32_t y = 0; y < c.height; ++y) {
        for (int32_t x = 0; x < c.width;) {
          // Runs of one to 200 pixels: paper, black, a few colours, noise.
          const auto length = static_cast<int32_t>(below(4) == 0 ? 1 + below(200) : 1 + below(12));
          const uint32_t kind = below(5);
          const uint8_t r = static_cast<uint8_t>(below(256)), g = static_cast<uint8_t>(below(256)),
                        b = static_cast<uint8_t>(below(256));
          for (int32_t k = 0; k < length && x < c.width; ++k, ++x) {
            if (kind == 0) continue;  // paper
            if (kind == 1) {
              set_pixel(page, c.width, x, y, 0, 0, 0);
            } else if (kind == 4) {
              set_pixel(page, c.width, x, y, static_cast<uint8_t>(below(256)), static_cast<uint8_t>(below(3)), 7);
            } else {
              set_pixel(page, c.width, x, y, r, kind == 2 ? r : g, kind == 2 ? r : b);
            }
          }
        }
      }
      const std::vector<uint8_t> bytes = one_page_stream(module, page, c.width, c.height);
      ASSERT_FALSE(bytes.empty()) << c.name << ", round " << round;
      const printer_stream::Stream parsed = parse(bytes);
      ASSERT_EQ(parsed.jobs.size(), 1u) << c.name;
      SCOPED_TRACE(std::string(c.name) + ", round " + std::to_string(round));
      EXPECT_EQ(parsed.jobs[0].pages[0].bands.size(), static_cast<std::size_t>((c.height + 1) / 2));
      expect_page_equals(bytes, parsed.jobs[0].pages[0], page, c.width, c.height);
      bool grey = true;
      for (std::size_t i = 0; i < page.size(); i += 4) grey = grey && page[i] == page[i + 1] && page[i] == page[i + 2];
      EXPECT_EQ(parsed.jobs[0].pages[0].grey, grey);
      if (HasFailure()) return;
    }
  }
}

TEST_F(Printer_Stream_Test, EveryRecordValueTheDeviceFillsComesBackByName) {
  const std::vector<uint8_t> stream = make_small_stream(module);
  const auto values = records(parse(stream));
  const std::pair<const char*, const char*> expected[] = {
      {"job1.format_version", "1"},
      {"job1.info.lead_code", "8"},
      {"job1.info.color_flag", "1"},
      {"job1.info.mode_c4", "360"},
      {"job1.info.paper_width", "2976"},
      {"job1.info.printable_height_2", "4125"},
      {"job1.info.media_type", "305"},
      {"job1.info.print_flags", "0x7"},
      {"job1.info.feed_flags", "0x80000411"},
      {"job1.info.source_code", "531"},
      {"job1.info.paper_code", "9"},
      {"job1.info.reserved_92", "0xFFFF"},
      {"job1.info.borderless_record", "1"},
      {"job1.info.borderless_margin", "42"},
      {"job1.info.module_path", "Z:\\work\\bin\\drv\\Z_KQRT31.DLL"},
      {"job1.borderless.value", "0x20001"},
      {"job1.borderless.reserved_8", "0"},
      {"job1.adjustment.version", "1759"},
      {"job1.adjustment.ink_density", "1095"},
      {"job1.adjustment.feed_offset", "-70"},
      {"job1.adjustment.suction", "100"},
      {"job1.adjustment.roll_tension", "2"},
      {"job1.header.user_name", "drafter"},
      {"job1.header.document_name", "Site A.dwg"},
      {"job1.header.document_name_length", "10"},
      {"job1.header.driver_name", "ZERNA VDI 1.00"},
      {"job1.header.driver_name_length", "14"},
      {"job1.header.system_version", "WinNT.6.1"},
      {"job1.paths.qvb_module", "Z:\\work\\bin\\drv\\Z_KQVB20.DLL"},
      {"job1.paths.color_module", "Z:\\work\\bin\\drv\\"},
      {"job1.paths.reserved_24", "1"},
      {"job1.paths.write_callback", "1"},
      {"job1.pages", "2"},
      {"job1.page1.lead_code", "3"},
      {"job1.page1.quality", "12"},
      {"job1.page1.reserved_12", "3"},
      {"job1.page1.gamma", "180"},
      {"job1.page1.mono_gamma_record", "0"},
      {"job1.page1.width", "300"},
      {"job1.page1.height", "9"},
      {"job1.page2.quality", "4"},
      {"job1.page2.gamma", "0"},
      {"job1.page2.mono_gamma_record", "1"},
      {"job1.page2.mono_gamma.lead_value", "1"},
      {"job1.page2.mono_gamma.gamma", "220"},
      {"job1.page2.height", "3"},
  };
  for (const auto& [name, value] : expected) {
    const auto it = values.find(name);
    if (it == values.end()) {
      ADD_FAILURE() << name << ": expected " << value << ", not in the stream";
    } else {
      EXPECT_EQ(it->second, value) << name;
    }
  }
  // Every offset of the job info record that the device sets has its entry.
  int infoEntries = 0;
  for (const auto& [name, value] : values) infoEntries += name.rfind("job1.info.", 0) == 0 ? 1 : 0;
  EXPECT_EQ(infoEntries, 34);
}

// ---- Golden stream -------------------------------------------------------------------------------
// Regenerate after an intended format change with
//   ZERNA_UPDATE_GOLDEN=1 build/<x>/bin/printer_stream_tests --gtest_filter='Golden*'
// and review the difference of golden/small_stream.txt.

TEST_F(Printer_Stream_Test, GoldenStreamChecksumMatches) {
  const std::vector<uint8_t> stream = make_small_stream(module);
  char line[80];
  std::snprintf(line, sizeof line, "small_stream fnv1a64 %016llx bytes %zu\n",
                static_cast<unsigned long long>(fnv1a64(stream)), stream.size());
  if (std::getenv("ZERNA_UPDATE_GOLDEN") != nullptr) {
    write_file(kGoldenDir / "stream_checksums.txt", line, std::strlen(line));
    write_file(kGoldenDir / "small_stream.zps", stream.data(), stream.size());
    const std::string text = printer_stream::records_text(parse(stream));
    write_file(kGoldenDir / "small_stream.txt", text.data(), text.size());
  }
  std::ifstream golden(kGoldenDir / "stream_checksums.txt");
  std::string expected;
  std::getline(golden, expected);
  EXPECT_EQ(expected + "\n", std::string(line)) << "the module's stream changed; see the comment above to regenerate";
}

TEST(Golden_Stream_File, DecodesToTheKnownRecordsAndPage) {
  const std::vector<uint8_t> stream = read_file(kGoldenDir / "small_stream.zps");
  ASSERT_FALSE(stream.empty());
  const printer_stream::Stream parsed = parse(stream);
  const std::vector<uint8_t> text = read_file(kGoldenDir / "small_stream.txt");
  EXPECT_EQ(printer_stream::records_text(parsed), std::string(text.begin(), text.end()));
  expect_page_equals(stream, parsed.jobs[0].pages[0], pattern_page(), kWidth, kHeight);
}

// ---- Malformed streams -------------------------------------------------------------------------

TEST_F(Printer_Stream_Test, EveryTruncationIsAClearError) {
  const std::vector<uint8_t> stream = make_small_stream(module);
  for (std::size_t n = 0; n < stream.size(); ++n) {
    try {
      parse(std::span<const uint8_t>(stream).first(n));
      ADD_FAILURE() << "a stream cut to " << n << " of " << stream.size() << " bytes was taken";
      break;
    } catch (const Stream_Error& e) {
      EXPECT_LE(e.offset(), n);
    }
  }
}

TEST_F(Printer_Stream_Test, AnyCorruptedByteGivesAStreamOrAClearError) {
  std::vector<uint8_t> stream = make_small_stream(module);
  const uint8_t flips[] = {0x01, 0x80, 0xFF};
  for (std::size_t i = 0; i < stream.size(); ++i) {
    stream[i] ^= flips[i % 3];
    try {
      const printer_stream::Stream parsed = parse(stream);
      for (const auto& page : parsed.jobs[0].pages) {
        printer_stream::decode_page(stream, page, [](uint32_t, const uint8_t*) {});
      }
    } catch (const Stream_Error&) {
    }
    stream[i] ^= flips[i % 3];
  }
}

// Read as a stream, block by block, the stream meets the same checks as parsed whole: the same
// first fault at the same byte, or the same counts. Three jobs cut anywhere; two jobs with a flip at
// every seventh byte of the first (every block kind and field, unaligned).
TEST_F(Printer_Stream_Test, ReadBlockByBlockItIsCheckedAsParsedWhole) {
  const std::vector<uint8_t> one = make_small_stream(module);
  std::vector<uint8_t> stream;
  for (int copy = 0; copy < 3; ++copy) stream.insert(stream.end(), one.begin(), one.end());

  // The outcome of each way of reading: the fault's text, or the counts.
  auto whole = [](std::span<const uint8_t> bytes) -> std::string {
    try {
      const printer_stream::Stream parsed = parse(bytes);
      std::size_t pages = 0, bands = 0;
      for (const auto& job : parsed.jobs) {
        pages += job.pages.size();
        for (const auto& page : job.pages) bands += page.bands.size();
      }
      return std::to_string(parsed.jobs.size()) + " " + std::to_string(pages) + " " + std::to_string(bands);
    } catch (const Stream_Error& e) {
      return e.what();
    }
  };
  auto streamed = [](std::span<const uint8_t> bytes, std::size_t* blocks) -> std::string {
    std::istringstream in(std::string(bytes.begin(), bytes.end()));
    try {
      const printer_stream::Stream_Summary summary =
          printer_stream::check_stream(in, [&](std::span<const uint8_t>) { ++*blocks; });
      EXPECT_EQ(summary.bytes, bytes.size());
      return std::to_string(summary.jobs) + " " + std::to_string(summary.pages) + " " + std::to_string(summary.bands);
    } catch (const Stream_Error& e) {
      return e.what();
    }
  };

  std::size_t blocks = 0;
  EXPECT_EQ(streamed(stream, &blocks), "3 6 21");
  EXPECT_EQ(whole(stream), "3 6 21");
  EXPECT_EQ(blocks, 3u * 13u) << "every block reaches the caller";
  for (std::size_t n = 0; n < stream.size(); n += 31) {
    std::size_t ignored = 0;
    EXPECT_EQ(streamed(std::span<const uint8_t>(stream).first(n), &ignored),
              whole(std::span<const uint8_t>(stream).first(n)))
        << "cut to " << n;
  }
  stream.resize(2 * one.size());
  for (std::size_t i = 0; i < one.size(); i += 7) {
    stream[i] ^= 0x81;
    std::size_t ignored = 0;
    EXPECT_EQ(streamed(stream, &ignored), whole(stream)) << "byte " << i << " flipped";
    stream[i] ^= 0x81;
  }
}

TEST(Printer_Stream_Errors, NameWhatIsWrong) {
  const std::vector<uint8_t> golden = read_file(kGoldenDir / "small_stream.zps");
  ASSERT_GT(golden.size(), 64u);
  auto with = [&golden](std::size_t at, std::initializer_list<uint8_t> bytes) {
    std::vector<uint8_t> s = golden;
    std::copy(bytes.begin(), bytes.end(), s.begin() + static_cast<std::ptrdiff_t>(at));
    return s;
  };
  uint32_t jobLength;
  std::memcpy(&jobLength, golden.data() + 4, 4);
  const std::size_t page = 8 + jobLength;  // the first page block
  uint32_t pageLength;
  std::memcpy(&pageLength, golden.data() + page + 4, 4);
  const std::size_t band = page + 8 + pageLength;  // the first band block

  struct Case {
    const char* name;
    std::vector<uint8_t> stream;
    const char* message;
  };
  const Case cases[] = {
      {"empty", {}, "holds no job"},
      {"unknown tag", with(0, {'Z', 'J', 'O', 'X'}), "unknown block tag 'ZJOX'"},
      {"page first", with(0, {'Z', 'P', 'A', 'G'}), "where ZJOB must come"},
      {"length beyond the end", with(4, {0xFF, 0xFF, 0xFF, 0x7F}), "only"},
      {"other format version", with(8, {2, 0}), "format version 2"},
      {"page number 2 first", with(page + 8, {2}), "page number 2 where 1 comes next"},
      {"band not at the top", with(band + 8, {1}), "band starts at row 1"},
      {"band of three rows", with(band + 12, {3}), "band of 3 rows"},
      {"band too wide", with(band + 16, {0x01, 0x00, 0x01, 0x00}), "band width 65537"},
      {"literal pixels past the row", with(band + 24, {0x7F}), "pixels of a row operation run past its row"},
      {"run longer than the row", with(band + 25, {0x2D, 0x01}), "covers 301 pixels, only 300 remain"},
      {"run shorter than the row", with(band + 25, {0x2B, 0x01}), "stops 1 pixel(s) short"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    try {
      parse(c.stream);
      ADD_FAILURE() << "taken";
    } catch (const Stream_Error& e) {
      EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
    }
  }
}

TEST_F(Printer_Stream_Test, AShortWriteOfTheModuleIsFoundByTheDecoder) {
  setenv("ZERNA_OUTPUT_FAULT", "BandOut#2=short", 1);
  const std::vector<uint8_t> stream = make_small_stream(module);
  unsetenv("ZERNA_OUTPUT_FAULT");
  EXPECT_THROW(parse(stream), Stream_Error);
}

// ---- The command -----------------------------------------------------------------------------

class Decode_Command_Test : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = std::filesystem::temp_directory_path() /
          ("zerna-decode-" + std::to_string(::getpid()) + "-" +
           ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
  }
  void TearDown() override { std::filesystem::remove_all(dir); }

  // Runs zerna-decode; returns its exit status and fills out with its standard output.
  int run(const std::string& args, std::string& out) {
    const std::string command = std::string(ZERNA_DECODE_COMMAND) + " " + args + " 2>" + (dir / "err").string();
    std::FILE* p = popen(command.c_str(), "r");
    if (p == nullptr) return -1;
    char buffer[4096];
    std::size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, p)) > 0) out.append(buffer, n);
    const int status = pclose(p);
    const std::vector<uint8_t> err = read_file(dir / "err");
    errors.assign(err.begin(), err.end());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

  std::filesystem::path dir;
  std::string errors;
};

// Compares a picture file with a 4-byte page, pixel for pixel.
void expect_png_equals(const std::filesystem::path& path, const std::vector<uint8_t>& expected, int32_t width,
                       int32_t height) {
  picture_support::Png_File png;
  ASSERT_TRUE(picture_support::read_png(path, png)) << path;
  ASSERT_TRUE(png.colour) << path;
  ASSERT_EQ(png.width, static_cast<uint32_t>(width)) << path;
  ASSERT_EQ(png.height, static_cast<uint32_t>(height)) << path;
  for (int32_t y = 0; y < height; ++y) {
    for (int32_t x = 0; x < width; ++x) {
      const uint8_t* want = pixel_at(expected, width, x, y);
      const uint8_t* got = png.pixels.data() + (std::size_t(y) * std::size_t(width) + std::size_t(x)) * 3;
      ASSERT_TRUE(got[0] == want[0] && got[1] == want[1] && got[2] == want[2])
          << path << " pixel (" << x << ", " << y << "): expected " << int(want[0]) << "," << int(want[1]) << ","
          << int(want[2]) << " got " << int(got[0]) << "," << int(got[1]) << "," << int(got[2]);
    }
  }
}

TEST_F(Decode_Command_Test, PictureWritingFailuresAreReported) {
  const std::vector<uint8_t> row(30, 0x80);
  int given = 0;
  auto rows = [&]() -> const uint8_t* { return given++ < 2 ? row.data() : nullptr; };
  EXPECT_NE(printer_stream::write_png((dir / "none" / "x.png").string(), 10, 2, rows), "") << "missing folder";
  given = 0;
  EXPECT_EQ(printer_stream::write_png((dir / "short.png").string(), 10, 3, rows),
            "the picture ends after 2 of 3 rows");
  given = 0;
  EXPECT_EQ(printer_stream::write_png((dir / "ok.png").string(), 10, 2, rows), "");
  EXPECT_NE(printer_stream::write_png((dir / "empty.png").string(), 0, 2, rows), "");
}

TEST_F(Decode_Command_Test, WritesRecordsAndOnePicturePerPage) {
  std::string out;
  ASSERT_EQ(run("--out " + dir.string() + " " + (kGoldenDir / "small_stream.zps").string(), out), 0) << errors;
  EXPECT_NE(out.find("job1.header.driver_name = ZERNA VDI 1.00\n"), std::string::npos);
  EXPECT_NE(out.find("job1.page1.picture = " + (dir / "job1-page1.png").string() + "\n"), std::string::npos);

  expect_png_equals(dir / "job1-page1.png", pattern_page(), kWidth, kHeight);
  expect_png_equals(dir / "job1-page2.png", grey_page(), kWidth, kGreyHeight);
}

TEST_F(Decode_Command_Test, AMalformedStreamIsReportedWithoutOutput) {
  const std::vector<uint8_t> golden = read_file(kGoldenDir / "small_stream.zps");
  write_file(dir / "cut.zps", golden.data(), golden.size() - 3);
  std::string out;
  EXPECT_EQ(run("--out " + dir.string() + " " + (dir / "cut.zps").string(), out), 1);
  EXPECT_TRUE(out.empty());
  EXPECT_NE(errors.find("malformed printer stream at byte"), std::string::npos) << errors;
  EXPECT_FALSE(std::filesystem::exists(dir / "job1-page1.png"));

  EXPECT_EQ(run((dir / "missing.zps").string(), out), 1);
  EXPECT_EQ(run("", out), 2);
}

}  // namespace
