// The row fetch of the page output: the per-pixel rules by page depth, the block writes of
// untouched stretches against the plain per-pixel rule on random rows, and reading a page image.
#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <cstring>
#include <memory>
#include <random>
#include <thread>
#include <vector>

#include "device/page_image.h"
#include "device/raster.h"
#include "device/raster_buffer.h"
#include "device/raster_output.h"

namespace {

using Pixel = std::array<uint8_t, 4>;

std::vector<Pixel> pixels_of(const std::vector<uint8_t>& line) {
  std::vector<Pixel> out(line.size() / 4);
  for (std::size_t i = 0; i < out.size(); ++i)
    out[i] = {line[4 * i], line[4 * i + 1], line[4 * i + 2], line[4 * i + 3]};
  return out;
}

std::vector<Pixel> convert(const std::vector<uint8_t>& source, int32_t source_pixels, int32_t depth, int32_t grey,
                           int32_t count) {
  std::vector<uint8_t> line(static_cast<std::size_t>(count) * 4, 0xCD);
  convert_band_row(source.empty() ? nullptr : source.data(), source_pixels, depth, grey, count, line.data());
  return pixels_of(line);
}

constexpr Pixel kWhite{255, 255, 255, 0};
constexpr Pixel kBlack{0, 0, 0, 0};

// The rule, one pixel at a time, as the output module must receive it.
std::vector<uint8_t> plain_row(const uint8_t* source, int32_t source_pixels, int32_t depth, int32_t grey,
                               int32_t count) {
  std::vector<uint8_t> out;
  for (int32_t i = 0; i < count; ++i) {
    uint8_t red = 255, green = 255, blue = 255;
    if (i < source_pixels) {
      if (depth == 24) {
        red = source[4 * i];
        green = source[4 * i + 1];
        blue = source[4 * i + 2];
        swap_black_white(red, green, blue);
        if (grey != 0 && !(red == green && green == blue)) {
          red = green = blue = static_cast<uint8_t>((30 * red + 59 * green + 11 * blue) / 100);
        }
      } else if (depth == 8) {
        const Raster_Palette_Rgb& c = g_palette_rgb[source[i]];
        red = static_cast<uint8_t>(c.red);
        green = static_cast<uint8_t>(c.green);
        blue = static_cast<uint8_t>(c.blue);
      } else {
        const bool set = (source[i / 8] >> (7 - i % 8)) & 1;
        red = green = blue = set ? 0 : 255;
      }
    }
    out.insert(out.end(), {red, green, blue, 0});
  }
  return out;
}

class RowFetch : public ::testing::Test {
 protected:
  void SetUp() override { saved_ = g_palette_rgb; }
  void TearDown() override { g_palette_rgb = saved_; }

 private:
  std::array<Raster_Palette_Rgb, kPaletteRgbEntries> saved_{};
};

TEST(SwapBlackWhite, OnlyPureBlackAndWhiteAreExchanged) {
  struct Row {
    std::array<uint8_t, 3> in, out;
  } const rows[] = {
      {{255, 255, 255}, {0, 0, 0}},     {{0, 0, 0}, {255, 255, 255}},   {{255, 255, 254}, {255, 255, 254}},
      {{0, 0, 1}, {0, 0, 1}},           {{128, 128, 128}, {128, 128, 128}},
  };
  for (const Row& row : rows) {
    std::array<uint8_t, 3> c = row.in;
    swap_black_white(c[0], c[1], c[2]);
    EXPECT_EQ(c, row.out) << int(row.in[0]) << "," << int(row.in[1]) << "," << int(row.in[2]);
  }
}

TEST_F(RowFetch, PixelRulesByDepth) {
  // 32-bit: stored white prints black, stored black prints white, the fourth byte is never sent.
  const std::vector<uint8_t> rgb = {255, 255, 255, 9, 0, 0, 0, 7, 200, 100, 50, 0, 255, 255, 254, 0};
  EXPECT_EQ(convert(rgb, 4, 24, 0, 4), (std::vector<Pixel>{kBlack, kWhite, {200, 100, 50, 0}, {255, 255, 254, 0}}));
  EXPECT_EQ(convert(rgb, 4, 24, 1, 4),
            (std::vector<Pixel>{kBlack, kWhite, {124, 124, 124, 0}, {254, 254, 254, 0}}))
      << "grey: (30 r + 59 g + 11 b) / 100";

  // 1-bit: a set bit is black, most significant bit first.
  EXPECT_EQ(convert({0x80}, 8, 1, 0, 8),
            (std::vector<Pixel>{kBlack, kWhite, kWhite, kWhite, kWhite, kWhite, kWhite, kWhite}));
  EXPECT_EQ(convert({0x01, 0xC0}, 10, 1, 0, 10)[7], kBlack);
  EXPECT_EQ(convert({0x01, 0xC0}, 10, 1, 0, 10)[9], kBlack);

  // 8-bit: the palette table, each value taken as one byte.
  g_palette_rgb[5] = Raster_Palette_Rgb{10, 20, 30};
  g_palette_rgb[0] = Raster_Palette_Rgb{1, 2, 3};
  g_palette_rgb[6] = Raster_Palette_Rgb{256 + 7, 8, 9};
  EXPECT_EQ(convert({5, 0, 6}, 3, 8, 0, 3), (std::vector<Pixel>{{10, 20, 30, 0}, {1, 2, 3, 0}, {7, 8, 9, 0}}));
}

TEST_F(RowFetch, PixelsBeyondTheSourceRowAreWhite) {
  EXPECT_EQ(convert({0xFF}, 8, 1, 0, 10)[8], kWhite);
  EXPECT_EQ(convert({0xFF}, 8, 1, 0, 10)[9], kWhite);
  EXPECT_EQ(convert({}, 0, 24, 0, 3), (std::vector<Pixel>{kWhite, kWhite, kWhite}));
  EXPECT_EQ(convert({1, 2, 3, 0}, 1, 7, 0, 2), (std::vector<Pixel>{kWhite, kWhite})) << "an unknown depth sends paper";
}

TEST_F(RowFetch, BlockWritesGiveTheBytesOfThePerPixelRule) {
  std::mt19937 random(20240611);
  auto below = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
  for (int i = 0; i < 256; ++i) {
    g_palette_rgb[i] = Raster_Palette_Rgb{below(256), below(256), below(256)};
  }
  const int32_t depths[] = {24, 8, 1};
  for (int round = 0; round < 600; ++round) {
    const int32_t depth = depths[below(3)];
    const int32_t source_pixels = below(400);
    const int32_t count = below(420);
    const int32_t grey = below(2);
    const std::size_t bytes = depth == 24 ? 4u * source_pixels : depth == 8 ? source_pixels : (source_pixels + 7) / 8;
    // Stretches of untouched paper (zero bytes) between stretches of drawing.
    std::vector<uint8_t> source(bytes);
    for (std::size_t at = 0; at < bytes;) {
      const std::size_t run = std::min<std::size_t>(bytes - at, 1 + below(90));
      const bool drawn = below(3) == 0;
      const uint8_t colour = static_cast<uint8_t>(below(4) == 0 ? 255 : below(256));
      for (std::size_t k = 0; k < run; ++k) {
        source[at + k] = drawn ? (below(2) ? colour : static_cast<uint8_t>(below(256))) : 0;
      }
      at += run;
    }
    // An unaligned line, so the block writes cannot lean on alignment.
    std::vector<uint8_t> line(static_cast<std::size_t>(count) * 4 + 1, 0xCD);
    convert_band_row(source.empty() ? nullptr : source.data(), source_pixels, depth, grey, count, line.data() + 1);
    const std::vector<uint8_t> fast(line.begin() + 1, line.end());
    const std::vector<uint8_t> plain = plain_row(source.data(), source_pixels, depth, grey, count);
    ASSERT_EQ(fast, plain) << "round " << round << ": depth " << depth << ", " << source_pixels
                           << " source pixels, " << count << " asked, grey " << grey;
  }
}

// Rows whose stretches of one value come as runs (their bytes left out of the source) give the
// bytes of the per-pixel rule on the whole row.
TEST_F(RowFetch, RowsWithRunsGiveTheBytesOfThePerPixelRule) {
  std::mt19937 random(20250102);
  auto below = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
  for (int i = 0; i < 256; ++i) {
    g_palette_rgb[i] = Raster_Palette_Rgb{below(256), below(256), below(256)};
  }
  for (int round = 0; round < 400; ++round) {
    const int32_t depth = below(2) == 0 ? 24 : 8;
    const std::size_t pixel_bytes = depth == 24 ? 4 : 1;
    const int32_t source_pixels = below(600);
    const int32_t count = below(620);
    const int32_t grey = below(2);
    std::vector<uint8_t> source(pixel_bytes * static_cast<std::size_t>(source_pixels));
    for (uint8_t& b : source) b = static_cast<uint8_t>(below(3) == 0 ? 0 : below(256));
    std::vector<uint8_t> given = source;  // what the reader hands over: runs poisoned
    std::vector<Ovaq::RowRun> runs;
    for (int32_t at = below(40); at < source_pixels; at += below(60)) {
      const int32_t n = std::min(source_pixels - at, 1 + below(120));
      const uint32_t values[] = {0u, 0x00FFFFFFu, static_cast<uint32_t>(random())};
      const uint32_t value = values[below(3)] & (depth == 24 ? 0xFFFFFFFFu : 0xFFu);
      for (int32_t k = at; k < at + n; ++k) {
        std::memcpy(&source[pixel_bytes * k], &value, pixel_bytes);
        std::memset(&given[pixel_bytes * k], 0xA5, pixel_bytes);
      }
      runs.push_back(Ovaq::RowRun{at, n, value});
      at += n;
    }
    std::vector<uint8_t> line(static_cast<std::size_t>(count) * 4, 0xCD);
    convert_band_row(given.empty() ? nullptr : given.data(), source_pixels, runs.data(),
                     static_cast<int32_t>(runs.size()), depth, grey, count, line.data());
    ASSERT_EQ(line, plain_row(source.data(), source_pixels, depth, grey, count))
        << "round " << round << ": depth " << depth << ", " << runs.size() << " runs";
  }
}

TEST_F(RowFetch, RowsOfAPageImageUntilNoneIsLeft) {
  Raster_Buffer page;
  page.create(10, 3, kRasterKindRgb, kRasterKindRgb, kRasterImageDataType);
  ASSERT_TRUE(page.m_context);
  page.m_context->put32(2, 1, page_image::stored_pixel(0x00FF0000u));  // red at row 1
  page.m_context->put32(9, 2, page_image::stored_pixel(0x00000000u));  // black at the last column
  std::unique_ptr<Ovaq::RowReader> reader(page.m_image->createRowReader(Ovaq::Size{10, 3}, Ovaq::Point{0, 0}, 0));
  ASSERT_TRUE(reader);
  Ovaq::DataBuffer buffer;
  Raster_Fetch_Context context{reader.get(), &buffer};
  std::vector<uint8_t> line(12 * 4);
  std::vector<std::vector<Pixel>> rows;
  while (fetch_band_row(context, 24, 0, 12, line.data())) rows.push_back(pixels_of(line));
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_EQ(rows[0], std::vector<Pixel>(12, kWhite)) << "a new page is white paper";
  EXPECT_EQ(rows[1][2], (Pixel{255, 0, 0, 0}));
  EXPECT_EQ(rows[2][9], kBlack);
  EXPECT_EQ(rows[2][10], kWhite) << "beyond the image's row";
  EXPECT_FALSE(fetch_band_row(context, 24, 0, 12, line.data())) << "no row left";

  Raster_Fetch_Context empty{nullptr, &buffer};
  EXPECT_FALSE(fetch_band_row(empty, 24, 0, 12, line.data()));
}

TEST_F(RowFetch, NewBitonalAndIndexedPagesReadAsPaperAndBackground) {
  g_palette_rgb[0] = Raster_Palette_Rgb{250, 240, 230};
  for (const int32_t depth : {1, 8}) {
    Raster_Buffer page;
    if (depth == 1) {
      page.create(70, 1, kRasterKindBitonal, kRasterKindBitonal, kRasterImageDataType);
    } else {
      std::array<Ovaq::RgbColor, 256> palette{};
      page.create_indexed(70, 1, palette.data());
    }
    std::unique_ptr<Ovaq::RowReader> reader(page.m_image->createRowReader(Ovaq::Size{70, 1}, Ovaq::Point{0, 0}, 0));
    Ovaq::DataBuffer buffer;
    Raster_Fetch_Context context{reader.get(), &buffer};
    std::vector<uint8_t> line(70 * 4);
    ASSERT_TRUE(fetch_band_row(context, depth, 0, 70, line.data()));
    const Pixel expected = depth == 1 ? kWhite : Pixel{250, 240, 230, 0};
    EXPECT_EQ(pixels_of(line), std::vector<Pixel>(70, expected)) << "depth " << depth;
  }
}

}  // namespace

namespace {

// A new page image of `depth` (24, 8 or 1), nothing drawn.
void make_page(Raster_Buffer& page, int32_t depth, int32_t width, int32_t height) {
  const std::array<Ovaq::RgbColor, 256> palette{};
  if (depth == 8) {
    page.create_indexed(width, height, palette.data());
  } else {
    const int32_t kind = depth == 24 ? kRasterKindRgb : kRasterKindBitonal;
    page.create(width, height, kind, kind, kRasterImageDataType);
  }
}

// A random page image of `depth` (24, 8 or 1) with stretches of paper and of colour.
void draw_random_page(Raster_Buffer& page, int32_t depth, int32_t width, int32_t height, std::mt19937& random) {
  make_page(page, depth, width, height);
  for (int32_t y = 0; y < height; ++y) {
    for (int32_t x = 0; x < width; ++x) {
      if (random() % 3 != 0) continue;
      const auto v = static_cast<uint32_t>(random());
      if (depth == 24) page.m_context->put32(x, y, v);
      if (depth == 8) page.m_context->put8(x, y, static_cast<uint8_t>(v));
      if (depth == 1) page.m_context->put1(x, y, static_cast<int32_t>(v & 1));
    }
  }
}

// The bytes the module reads of each band, as the band loop hands them on: rows in pairs (line 0
// at the buffer's start, line 1 at the band width), a lone last row alone.
std::vector<std::vector<uint8_t>> bands_one_buffer(Raster_Fetch_Context fetch, int32_t depth, int32_t line_pixels,
                                                   int32_t band_width) {
  std::vector<uint8_t> band(static_cast<std::size_t>(line_pixels) * 8 + 8, 0xCD);
  std::vector<std::vector<uint8_t>> bands;
  for (int64_t row = 0;; ++row) {
    uint8_t* line = band.data() + (row % 2 == 0 ? 0 : std::size_t(band_width) * 4);
    if (!fetch_band_row(fetch, depth, 0, line_pixels, line)) {
      if (row % 2 == 1) bands.emplace_back(band.begin(), band.begin() + std::size_t(band_width) * 4);
      return bands;
    }
    if (row % 2 == 1) bands.emplace_back(band.begin(), band.begin() + std::size_t(band_width) * 8);
  }
}

// The bands as the band loop takes them from Raster_Row_Prefetch with `workers` worker threads
// (0: on the caller's thread); `more` makes the further workers' readers. With `slow` the module
// takes its time over every band, so that the workers run a whole ring ahead.
std::vector<std::vector<uint8_t>> bands_prefetched(Raster_Fetch_Context fetch, int32_t depth, int32_t line_pixels,
                                                   int32_t band_width, int32_t workers, bool slow = false,
                                                   bool same_rows = false, const Raster_Reader_Source& more = {}) {
  std::vector<uint8_t> first(static_cast<std::size_t>(line_pixels) * 8 + 8, 0xCD);
  Raster_Row_Prefetch rows(fetch, depth, 0, line_pixels, band_width, first.data(), workers, same_rows, more);
  EXPECT_EQ(rows.workers(), same_rows ? 0 : workers);
  std::vector<std::vector<uint8_t>> bands;
  const uint8_t* pending = nullptr;
  while (const uint8_t* band = rows.next_row()) {
    if (slow) std::this_thread::sleep_for(std::chrono::milliseconds(2));
    if (pending != nullptr) {
      bands.emplace_back(band, band + std::size_t(band_width) * 8);
      pending = nullptr;
    } else {
      pending = band;
    }
  }
  if (pending != nullptr) bands.emplace_back(pending, pending + std::size_t(band_width) * 4);
  return bands;
}

// Rows converted ahead by one to three workers reach the module as the bytes of the one-buffer
// loop, in every depth, for pages of odd and even row counts that wrap round the ring many times,
// with a band narrower than the lines (line 1 then overwrites the end of line 0, as it always did).
TEST_F(RowFetch, RowsConvertedAheadGiveTheBandsOfTheOneBufferLoop) {
  std::mt19937 random(4711);
  for (int round = 0; round < 12; ++round) {
    const int32_t depth = round % 3 == 0 ? 24 : round % 3 == 1 ? 8 : 1;
    const auto width = static_cast<int32_t>(1 + random() % 150);
    const auto height = static_cast<int32_t>(1 + random() % 90);
    const int32_t line_pixels = width + static_cast<int32_t>(random() % 5);
    const int32_t band_width = std::max<int32_t>(1, line_pixels - static_cast<int32_t>(random() % 8));
    Raster_Buffer page;
    draw_random_page(page, depth, width, height, random);
    const Raster_Reader_Source reader = [&] {
      return std::unique_ptr<Ovaq::RowReader>(
          page.m_image->createRowReader(Ovaq::Size{width, height}, Ovaq::Point{0, 0}, 0));
    };
    Ovaq::DataBuffer b1;
    auto r1 = reader();
    const auto plain = bands_one_buffer({r1.get(), &b1}, depth, line_pixels, band_width);
    ASSERT_EQ(plain.size(), static_cast<std::size_t>(height + 1) / 2);
    for (int32_t workers = 0; workers <= 3; ++workers) {
      // Now and then the module takes its time over a band, so that the workers run a whole ring ahead.
      const bool slow = workers > 0 && round % 4 == workers - 1;
      Ovaq::DataBuffer buffer;
      std::array<Ovaq::RowRun, 8> runs;
      auto r = reader();
      EXPECT_EQ(bands_prefetched({r.get(), &buffer, runs.data(), 8}, depth, line_pixels, band_width, workers, slow,
                                 false, reader),
                plain)
          << "round " << round << ", " << workers << " workers";
    }
  }
}

// Workers whose readers cannot be had are not started: the rows still come, from fewer workers.
TEST_F(RowFetch, RowsConvertedAheadByFewerWorkersWhenReadersCannotBeHad) {
  std::mt19937 random(99);
  Raster_Buffer page;
  draw_random_page(page, 24, 30, 41, random);
  const auto reader = [&] {
    return std::unique_ptr<Ovaq::RowReader>(page.m_image->createRowReader(Ovaq::Size{30, 41}, Ovaq::Point{0, 0}, 0));
  };
  Ovaq::DataBuffer b1, b2;
  auto r1 = reader(), r2 = reader();
  const auto plain = bands_one_buffer({r1.get(), &b1}, 24, 30, 30);
  int made = 0;
  const Raster_Reader_Source one_more = [&] { return made++ == 0 ? reader() : nullptr; };
  std::vector<uint8_t> first(30 * 8 + 8);
  Raster_Row_Prefetch rows({r2.get(), &b2}, 24, 0, 30, 30, first.data(), 3, false, one_more);
  EXPECT_EQ(rows.workers(), 2);
  std::vector<std::vector<uint8_t>> bands;
  for (int64_t row = 0;; ++row) {
    const uint8_t* band = rows.next_row();
    if (band == nullptr) break;
    if (row % 2 == 1) bands.emplace_back(band, band + 30 * 8);
    if (row == 40) bands.emplace_back(band, band + 30 * 4);
  }
  EXPECT_EQ(bands, plain);
}

// A blank page's lines are converted once and kept: the module still reads the bands of the
// one-buffer loop, every row of the page and no more, in every depth and for a band narrower than
// the lines (line 1 overwrites the end of line 0 once, and the kept lines stay so).
TEST_F(RowFetch, BlankPagesKeepTheirLinesAndGiveTheBandsOfTheOneBufferLoop) {
  g_palette_rgb[0] = Raster_Palette_Rgb{250, 240, 230};
  struct Case {
    int32_t depth, width, height, line_pixels, band_width;
  };
  const Case cases[] = {{24, 70, 1, 70, 70}, {24, 70, 2, 72, 70}, {24, 130, 9, 133, 128},
                        {8, 65, 7, 65, 60},  {8, 3, 4, 3, 3},     {1, 70, 5, 75, 70}, {1, 9, 12, 9, 4}};
  for (const Case& c : cases) {
    Raster_Buffer page;
    make_page(page, c.depth, c.width, c.height);
    ASSERT_TRUE(page.m_image->isBlank()) << "depth " << c.depth;
    const auto reader = [&] {
      return std::unique_ptr<Ovaq::RowReader>(
          page.m_image->createRowReader(Ovaq::Size{c.width, c.height}, Ovaq::Point{0, 0}, 0));
    };
    Ovaq::DataBuffer b1, b2;
    auto r1 = reader(), r2 = reader();
    const auto plain = bands_one_buffer({r1.get(), &b1}, c.depth, c.line_pixels, c.band_width);
    ASSERT_EQ(plain.size(), static_cast<std::size_t>(c.height + 1) / 2);
    EXPECT_EQ(bands_prefetched({r2.get(), &b2}, c.depth, c.line_pixels, c.band_width, 1, false, true), plain)
        << "depth " << c.depth << ", " << c.height << " rows";
    EXPECT_EQ(r2->rowsRemaining(), 0);
  }
}

// A band loop that stops early (a cancel, a module failure) stops the worker wherever it is: ahead
// by a whole ring, waiting, or not started; and the rows it took are the page's first rows.
TEST_F(RowFetch, RowsConvertedAheadStopWhereverTheLoopEnds) {
  std::mt19937 random(815);
  Raster_Buffer page;
  draw_random_page(page, 24, 40, 50, random);
  const Raster_Reader_Source source = [&] {
    return std::unique_ptr<Ovaq::RowReader>(page.m_image->createRowReader(Ovaq::Size{40, 50}, Ovaq::Point{0, 0}, 0));
  };
  for (int32_t workers = 1; workers <= 3; ++workers) {
    for (int taken = 0; taken <= 50; taken += 7) {
      Ovaq::DataBuffer buffer;
      const auto reader = source();
      std::vector<uint8_t> first(40 * 8 + 8);
      Raster_Row_Prefetch rows({reader.get(), &buffer}, 24, 0, 40, 40, first.data(), workers, false, source);
      ASSERT_EQ(rows.workers(), workers);
      for (int i = 0; i < taken; ++i) ASSERT_NE(rows.next_row(), nullptr) << "row " << i;
      if (taken % 2 == 0) rows.stop();  // else the destructor stops it
    }
  }
}

}  // namespace
