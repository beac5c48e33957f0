// PNG images as plothost reads them: checked once before a plot, then decoded while they are drawn,
// row by row where libpng allows it. The row-by-row reading must give exactly the pixels of the
// whole-image reading, for every PNG colour type and depth.
#include <png.h>
#include <zlib.h>

#include <random>

#include "plothost_test_support.h"

#include "host/plothost/host_error.h"
#include "host/plothost/host_image.h"

namespace plothost_test {
namespace {

// What a test PNG is made of.
struct Png_Spec {
  int color_type = PNG_COLOR_TYPE_RGB;
  int bit_depth = 8;
  bool interlaced = false;
  bool transparency = false;  // a tRNS chunk (palette, grey and RGB images)
  bool gamma = false;         // a gAMA chunk
  uint32_t width = 1;
  uint32_t height = 1;
};

// Writes a PNG of random samples through libpng's own writer. libpng errors end the test process,
// which is fine for a writer of the test's own well-formed images.
void write_png(const fs::path& file, const Png_Spec& spec, std::mt19937& random) {
  std::FILE* out = std::fopen(file.c_str(), "wb");
  ASSERT_NE(out, nullptr);
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  png_init_io(png, out);
  png_set_IHDR(png, info, spec.width, spec.height, spec.bit_depth, spec.color_type,
               spec.interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  const int max_sample = (1 << spec.bit_depth) - 1;
  if (spec.color_type == PNG_COLOR_TYPE_PALETTE) {
    std::vector<png_color> palette(static_cast<std::size_t>(max_sample) + 1);
    for (png_color& c : palette) {
      c.red = static_cast<png_byte>(random());
      c.green = static_cast<png_byte>(random());
      c.blue = static_cast<png_byte>(random());
    }
    png_set_PLTE(png, info, palette.data(), static_cast<int>(palette.size()));
    if (spec.transparency) {
      std::vector<png_byte> alpha(palette.size());
      for (png_byte& a : alpha) a = static_cast<png_byte>(random());
      png_set_tRNS(png, info, alpha.data(), static_cast<int>(alpha.size()), nullptr);
    }
  } else if (spec.transparency) {
    png_color_16 colour{};
    colour.gray = static_cast<png_uint_16>(random() % (max_sample + 1));
    colour.red = static_cast<png_uint_16>(random() % (max_sample + 1));
    colour.green = colour.blue = 0;
    png_set_tRNS(png, info, nullptr, 0, &colour);
  }
  if (spec.gamma) png_set_gAMA(png, info, 0.7);
  png_write_info(png, info);
  const int passes = png_set_interlace_handling(png);
  const std::size_t row_bytes = png_get_rowbytes(png, info);
  std::vector<std::vector<png_byte>> rows(spec.height, std::vector<png_byte>(row_bytes));
  for (auto& row : rows) {
    // Few distinct values, so that the tRNS colour appears.
    for (png_byte& b : row) b = static_cast<png_byte>(random() % 4 == 0 ? 0 : random());
  }
  for (int pass = 0; pass < passes; ++pass) {
    for (auto& row : rows) png_write_row(png, row.data());
  }
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  std::fclose(out);
}

std::vector<uint8_t> row_of(const plothost::Host_Image& image, int32_t y) {
  std::vector<uint8_t> row(static_cast<std::size_t>(image.width()) * 4);
  image.row(y, row.data());
  return row;
}

template <class F>
std::string error_of(F&& body) {
  try {
    body();
  } catch (const plothost::Host_Error& e) {
    return e.what();
  }
  return "no error";
}

TEST(PngImageTest, RowByRowEqualsTheWholeImageForEveryColourType) {
  struct Kind {
    int color_type;
    std::vector<int> depths;
    bool transparency;
  };
  const Kind kinds[] = {
      {PNG_COLOR_TYPE_GRAY, {1, 2, 4, 8}, false},   {PNG_COLOR_TYPE_GRAY, {1, 2, 4, 8}, true},
      {PNG_COLOR_TYPE_GRAY_ALPHA, {8}, false},      {PNG_COLOR_TYPE_RGB, {8}, false},
      {PNG_COLOR_TYPE_RGB, {8}, true},              {PNG_COLOR_TYPE_RGB_ALPHA, {8}, false},
      {PNG_COLOR_TYPE_PALETTE, {1, 2, 4, 8}, false}, {PNG_COLOR_TYPE_PALETTE, {1, 2, 4, 8}, true},
  };
  Temp_Folder folder;
  std::mt19937 random(20240611);
  const fs::path file = folder.path() / "random.png";
  for (const Kind& kind : kinds) {
    for (const int depth : kind.depths) {
      for (int round = 0; round < 3; ++round) {
        Png_Spec spec;
        spec.color_type = kind.color_type;
        spec.bit_depth = depth;
        spec.transparency = kind.transparency;
        spec.width = 1 + random() % 37;
        spec.height = 1 + random() % 23;
        write_png(file, spec, random);
        SCOPED_TRACE("colour type " + std::to_string(kind.color_type) + ", " + std::to_string(depth) + " bits, " +
                     std::to_string(spec.width) + " x " + std::to_string(spec.height));
        const plothost::Png_Facts facts = plothost::check_png_image(file);
        EXPECT_FALSE(facts.whole);
        const auto whole = plothost::load_png_image(file);
        const auto rows = plothost::open_png_image(file, facts);
        ASSERT_EQ(rows->width(), whole->width());
        ASSERT_EQ(rows->height(), whole->height());
        for (int32_t y = 0; y < whole->height(); ++y) ASSERT_EQ(row_of(*rows, y), row_of(*whole, y)) << "row " << y;
        // An earlier row starts the file again.
        const int32_t again = static_cast<int32_t>(random() % spec.height);
        EXPECT_EQ(row_of(*rows, again), row_of(*whole, again));
        EXPECT_EQ(rows->failure(), "");
      }
    }
  }
}

// What libpng converts only for a whole image (interlacing, 16-bit channels, a gamma chunk) is
// decoded whole, as the plain reading does it.
TEST(PngImageTest, FilesLibpngConvertsWholeAreDecodedWhole) {
  struct Case {
    const char* name;
    Png_Spec spec;
  };
  const Case cases[] = {
      {"interlaced", {PNG_COLOR_TYPE_RGB_ALPHA, 8, true, false, false, 19, 13}},
      {"16 bits a channel", {PNG_COLOR_TYPE_RGB, 16, false, false, false, 7, 5}},
      {"gamma chunk", {PNG_COLOR_TYPE_PALETTE, 4, false, true, true, 9, 9}},
  };
  Temp_Folder folder;
  std::mt19937 random(7);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path file = folder.path() / (std::string(c.name) + ".png");
    write_png(file, c.spec, random);
    const plothost::Png_Facts facts = plothost::check_png_image(file);
    EXPECT_TRUE(facts.whole);
    const auto whole = plothost::load_png_image(file);
    const auto image = plothost::open_png_image(file, facts);
    for (int32_t y = 0; y < whole->height(); ++y) EXPECT_EQ(row_of(*image, y), row_of(*whole, y)) << "row " << y;
  }
}

// A PNG chunk: length, type, data and its CRC.
std::string chunk(const std::string& type, const std::string& data) {
  std::string out;
  const auto put32 = [&](uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8) out += static_cast<char>(v >> shift & 0xFF);
  };
  put32(static_cast<uint32_t>(data.size()));
  const std::string body = type + data;
  out += body;
  put32(static_cast<uint32_t>(crc32(0, reinterpret_cast<const Bytef*>(body.data()), static_cast<uInt>(body.size()))));
  return out;
}

// The header of a PNG that claims a size and has no pixels.
std::string header_only(uint32_t width, uint32_t height, bool interlaced) {
  std::string ihdr;
  for (const uint32_t v : {width, height}) {
    for (int shift = 24; shift >= 0; shift -= 8) ihdr += static_cast<char>(v >> shift & 0xFF);
  }
  ihdr += std::string("\x08\x06\x00\x00", 4) + static_cast<char>(interlaced ? 1 : 0);
  return "\x89PNG\r\n\x1a\n" + chunk("IHDR", ihdr) + chunk("IDAT", "") + chunk("IEND", "");
}

TEST(PngImageTest, FilesThatCannotBePlottedAreRefusedBeforeThePlot) {
  Temp_Folder folder;
  std::mt19937 random(3);
  const fs::path good = folder.path() / "good.png";
  write_png(good, {PNG_COLOR_TYPE_RGB, 8, false, false, false, 30, 20}, random);
  auto bytes = read_bytes(good);
  const fs::path cut = folder.path() / "cut.png";
  write_text(cut, std::string(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(bytes.size() - 30)));
  auto damaged_bytes = bytes;
  damaged_bytes[20] ^= 1;  // in the header, whose checksum then fails
  const fs::path damaged = folder.path() / "damaged.png";
  write_text(damaged, std::string(damaged_bytes.begin(), damaged_bytes.end()));
  const fs::path text = folder.path() / "text.png";
  write_text(text, "not a picture");
  const fs::path huge = folder.path() / "huge.png";
  write_text(huge, header_only(70000, 10, false));
  const fs::path interlaced = folder.path() / "interlaced.png";
  write_text(interlaced, header_only(9000, 8000, true));
  struct Case {
    fs::path file;
    std::string message;
  };
  const Case cases[] = {
      {cut, "cannot read the PNG " + cut.string() +
                ": it is cut short (the file ends before its picture does); save the picture again as a PNG"},
      {damaged, "cannot read the PNG " + damaged.string() +
                    ": it is damaged (a part of it does not match its checksum); save the picture again as a PNG"},
      {text, "cannot read the PNG " + text.string() +
                 ": it is not a PNG file; name a PNG file in the drawing (a relative name is taken from the "
                 "drawing's folder)"},
      {folder.path() / "none.png", "cannot read the PNG " + (folder.path() / "none.png").string() +
                                       ": no such file; name a PNG file in the drawing (a relative name is taken "
                                       "from the drawing's folder)"},
      {huge, "the PNG " + huge.string() + " is larger than an image may be (65536 a side, 2^28 pixels)"},
      {interlaced, "the PNG " + interlaced.string() +
                       " is decoded whole (interlaced, 16 bits a channel or with a colour space chunk) and is larger "
                       "than 2^26 pixels; save it without those to plot it"},
  };
  for (const Case& c : cases) {
    const std::string got = error_of([&] { plothost::check_png_image(c.file); });
    EXPECT_EQ(got.substr(0, c.message.size()), c.message) << c.file;
  }
}

// A file that changes between the check and the drawing gives transparent rows and says why.
TEST(PngImageTest, FileChangedAfterItsCheckIsReported) {
  Temp_Folder folder;
  std::mt19937 random(5);
  const fs::path file = folder.path() / "a.png";
  write_png(file, {PNG_COLOR_TYPE_RGB, 8, false, false, false, 8, 8}, random);
  const plothost::Png_Facts facts = plothost::check_png_image(file);
  write_png(file, {PNG_COLOR_TYPE_RGB, 8, false, false, false, 9, 8}, random);
  const auto image = plothost::open_png_image(file, facts);
  EXPECT_EQ(row_of(*image, 0), std::vector<uint8_t>(32, 0));
  EXPECT_EQ(image->failure(), "the PNG " + file.string() + " changed while it was plotted");
}

}  // namespace
}  // namespace plothost_test
