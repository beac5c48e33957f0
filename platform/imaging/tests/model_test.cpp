// Data models, palettes and pixel values.
#include <gtest/gtest.h>

#include <memory>

#include <ovaq/image.h>

namespace {

using Ovaq::PixelType;

struct ModelCase {
  const char* name;
  int32_t dataType, bitsKind, bitCount;
  PixelType expected;
};

TEST(DataModel, OffersOnlyThePackedDepthsWithMatchingBitCounts) {
  const ModelCase cases[] = {
      {"bilevel", 3, 0, 1, PixelType::Bit1},
      {"byte", 3, 1, 8, PixelType::Byte8},
      {"rgbx", 3, 3, 32, PixelType::Rgbx32},
      {"other data type", 2, 3, 32, PixelType::None},
      {"kind 0 with 8 bits", 3, 0, 8, PixelType::None},
      {"kind 3 with 24 bits", 3, 3, 24, PixelType::None},
      {"kind 2", 3, 2, 16, PixelType::None},
      {"negative kind", 3, -1, 1, PixelType::None},
  };
  for (const ModelCase& c : cases) {
    const Ovaq::DataModel model(c.dataType, c.bitsKind, c.bitCount);
    EXPECT_EQ(model.pixelType(), c.expected) << c.name;
    EXPECT_EQ(model.paletteSize(), 0) << c.name;
  }
}

TEST(RgbPaletteModel, CopiesItsColoursAndRefusesBadTables) {
  Ovaq::RgbColor colors[256];
  for (int i = 0; i < 256; ++i) {
    colors[i] = {static_cast<uint8_t>(i), static_cast<uint8_t>(255 - i), 7, 255};
  }
  const Ovaq::RgbPaletteModel model(256, colors);
  colors[5].red = 99;  // the model holds its own copy
  EXPECT_EQ(model.pixelType(), PixelType::Byte8);
  EXPECT_EQ(model.paletteSize(), 256);
  EXPECT_EQ(model.paletteColor(5).red, 5);
  EXPECT_EQ(model.paletteColor(255).green, 0);
  EXPECT_EQ(model.paletteColor(256).alpha, 0) << "out of range reads as all zero";
  EXPECT_EQ(model.paletteColor(-1).alpha, 0);

  EXPECT_EQ(Ovaq::RgbPaletteModel(0, colors).pixelType(), PixelType::None);
  EXPECT_EQ(Ovaq::RgbPaletteModel(257, colors).pixelType(), PixelType::None);
  EXPECT_EQ(Ovaq::RgbPaletteModel(256, nullptr).pixelType(), PixelType::None);
}

TEST(RgbPaletteModel, ImageKeepsThePaletteAfterTheModelIsDeleted) {
  Ovaq::RgbColor colors[256] = {};
  colors[0] = {10, 20, 30, 255};
  colors[254] = {1, 2, 3, 0};
  auto model = std::make_unique<Ovaq::RgbPaletteModel>(256, colors);
  Ovaq::ImagePixel zero(model->pixelType());
  zero.setToZero();
  const Ovaq::Image image({8, 8}, *model, zero, 5);
  model.reset();
  ASSERT_TRUE(image.isValid());
  EXPECT_EQ(image.paletteSize(), 256);
  EXPECT_EQ(image.paletteColor(0).blue, 30);
  EXPECT_EQ(image.paletteColor(254).alpha, 0);
  EXPECT_EQ(image.paletteColor(254).green, 2);
}

TEST(ImagePixel, KeepsOnlyTheBitsOfItsType) {
  Ovaq::ImagePixel bit(PixelType::Bit1), byte(PixelType::Byte8), rgbx(PixelType::Rgbx32);
  bit.setValue(0xFF);
  byte.setValue(0x1234);
  rgbx.setValue(0xDEADBEEF);
  EXPECT_EQ(bit.value(), 1u);
  EXPECT_EQ(byte.value(), 0x34u);
  EXPECT_EQ(rgbx.value(), 0xDEADBEEFu);
  rgbx.setToZero();
  EXPECT_EQ(rgbx.value(), 0u);
}

}  // namespace
