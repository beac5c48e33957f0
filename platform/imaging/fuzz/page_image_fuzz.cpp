// Drives one image through a sequence of operations read from the input and checks every read
// against a dense image that applies the same rules pixel by pixel. A mismatch aborts.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include <ovaq/image.h>

#include "dense_reference.h"

namespace {

class Input {
 public:
  Input(const uint8_t* data, size_t size) : m_data(data), m_size(size) {}
  bool empty() const { return m_pos >= m_size; }
  uint8_t byte() { return m_pos < m_size ? m_data[m_pos++] : 0; }
  uint16_t u16() { return static_cast<uint16_t>(byte() | byte() << 8); }
  uint32_t u32() { return static_cast<uint32_t>(u16()) | static_cast<uint32_t>(u16()) << 16; }
  // Mostly near the image (-32 .. limit + 31); sometimes any 32-bit value.
  int32_t coordinate(int32_t limit) {
    const uint8_t kind = byte();
    if (kind >= 0xF0) {
      return static_cast<int32_t>(u32());
    }
    return static_cast<int32_t>(u16() % static_cast<uint32_t>(limit + 64)) - 32;
  }

 private:
  const uint8_t* m_data;
  size_t m_size;
  size_t m_pos = 0;
};

[[noreturn]] void fail(const char* what) {
  std::fprintf(stderr, "page image fuzz: %s\n", what);
  std::abort();
}

struct Depth {
  Ovaq::PixelType type;
  int32_t kind, bits;
};
constexpr Depth kDepths[] = {
    {Ovaq::PixelType::Bit1, 0, 1}, {Ovaq::PixelType::Byte8, 1, 8}, {Ovaq::PixelType::Rgbx32, 3, 32}};

uint32_t storedValue(Ovaq::PixelType type, uint32_t value) {
  return type == Ovaq::PixelType::Bit1 ? (value != 0 ? 1u : 0u)
      : type == Ovaq::PixelType::Byte8 ? value & 0xFFu
                                       : value;
}

class Session {
 public:
  explicit Session(Input& in) : m_in(in) { recreate(); }

  void step() {
    switch (m_in.byte() % 8) {
      case 0: put(); break;
      case 1: putSpan(); break;
      case 2: putRow(); break;
      case 3: clear(); break;
      case 4: setClearValue(); break;
      case 5: readRegion(); break;
      case 6: m_context.reset(m_image->createContext(Ovaq::kAccessWrite, Ovaq::kContextRevision)); break;
      default: recreate(); break;
    }
  }

  void checkAll() { compare({0, 0}, {m_reference->width(), m_reference->height()}); }

 private:
  void recreate() {
    m_context.reset();
    m_image.reset();
    m_depth = kDepths[m_in.byte() % 3];
    // Mostly small images, so that a run is quick (the dense reference is made anew each time);
    // now and then a wide, low one, so that a row of 1-bit pixels spans tiles of the small kinds.
    const bool wide = m_in.byte() < 16;
    const int32_t width = 1 + m_in.u16() % (wide ? 1100 : 160);
    const int32_t height = 1 + m_in.byte() % (wide ? 24 : 150);
    const int32_t tileKind = Ovaq::kTileSizeKindMin + m_in.byte() % 6;
    const Ovaq::DataModel model(Ovaq::kDataTypePackedUnsigned, m_depth.kind, m_depth.bits);
    Ovaq::ImagePixel fill(model.pixelType());
    fill.setValue(m_in.byte() % 4 == 0 ? m_in.u32() : 0);
    m_image = std::make_unique<Ovaq::Image>(Ovaq::Size{width, height}, model, fill, tileKind);
    if (!m_image->isValid()) {
      fail("a valid image was refused");
    }
    m_context.reset(m_image->createContext(Ovaq::kAccessWrite, Ovaq::kContextRevision));
    m_reference = std::make_unique<ovaq_test::DenseReference>(width, height, m_depth.type, fill.value());
    m_clearValue = fill.value();
  }

  void put() {
    const int32_t x = m_in.coordinate(m_reference->width());
    const int32_t y = m_in.coordinate(m_reference->height());
    const uint32_t value = storedValue(m_depth.type, m_in.u32());
    bool written = false;
    switch (m_depth.type) {
      case Ovaq::PixelType::Bit1: written = m_context->put1(x, y, static_cast<int32_t>(value)); break;
      case Ovaq::PixelType::Byte8: written = m_context->put8(x, y, static_cast<uint8_t>(value)); break;
      default: written = m_context->put32(x, y, value); break;
    }
    if (written != m_reference->put(x, y, value)) {
      fail("put answered differently");
    }
  }

  // A run of one value, from a handful of values mostly, so that tiles keep few colours.
  void putSpan() {
    const int32_t y = m_in.coordinate(m_reference->height());
    const int32_t x = m_in.coordinate(m_reference->width());
    const int32_t count = static_cast<int32_t>(m_in.u16() % static_cast<uint32_t>(m_reference->width() + 64));
    const uint32_t value = storedValue(m_depth.type, m_in.byte() % 4 == 0 ? m_in.u32() : m_in.byte() % 5);
    if (m_context->putSpan(y, x, count, m_depth.bits, value) != m_reference->putSpan(y, x, count, value)) {
      fail("putSpan answered differently");
    }
  }

  void putRow() {
    const int32_t y = m_in.coordinate(m_reference->height());
    const int32_t x = m_in.coordinate(m_reference->width());
    const int32_t count = static_cast<int32_t>(m_in.u16() % static_cast<uint32_t>(m_reference->width() + 64));
    std::vector<uint8_t> data(m_reference->rowBytes(count) + 1);
    const uint8_t pattern = m_in.byte();
    for (size_t i = 0; i < data.size(); ++i) {
      data[i] = pattern & 1 ? static_cast<uint8_t>(pattern * (i + 1)) : (pattern & 2 ? 0xFF : 0x00);
    }
    if (m_context->putRow(y, x, count, data.data()) != m_reference->putRow(y, x, count, data.data())) {
      fail("putRow answered differently");
    }
  }

  void clear() {
    if (!m_image->clear()) {
      fail("clear refused");
    }
    m_reference->clear(m_clearValue);
    if (m_image->tileCount() != 0) {
      fail("a cleared image holds tiles");
    }
  }

  void setClearValue() {
    Ovaq::ImagePixel value(m_depth.type);
    value.setValue(m_in.u32());
    if (!m_image->setClearValue(value)) {
      fail("setClearValue refused");
    }
    m_clearValue = value.value();
  }

  void readRegion() {
    const Ovaq::Point origin{m_in.coordinate(m_reference->width()), m_in.coordinate(m_reference->height())};
    const Ovaq::Size size{m_in.coordinate(m_reference->width()), m_in.coordinate(m_reference->height())};
    compare(origin, size);
  }

  void compare(Ovaq::Point origin, Ovaq::Size size) {
    std::unique_ptr<Ovaq::RowReader> reader(m_image->createRowReader(size, origin, 0));
    const bool inside = origin.x >= 0 && origin.y >= 0 && origin.x < m_reference->width() &&
                        origin.y < m_reference->height() && size.width > 0 && size.height > 0;
    if (!inside) {
      if (reader) {
        fail("a reader outside the image was made");
      }
      return;
    }
    if (!reader) {
      fail("no reader for a region inside the image");
    }
    const int32_t w = std::min(size.width, m_reference->width() - origin.x);
    const int32_t h = std::min(size.height, m_reference->height() - origin.y);
    if (reader->size().width != w || reader->size().height != h) {
      fail("the region was not cut to the image");
    }
    Ovaq::DataBuffer buffer;
    for (int32_t r = 0; r < h; ++r) {
      const uint8_t* row = reader->nextRow(buffer);
      if (row == nullptr) {
        fail("a row went missing");
      }
      const std::vector<uint8_t> expected = m_reference->row(origin.y + r, origin.x, w);
      if (std::memcmp(row, expected.data(), expected.size()) != 0) {
        fail("a row reads differently");
      }
    }
    if (reader->rowsRemaining() != 0 || reader->nextRow(buffer) != nullptr) {
      fail("the reader has rows beyond its region");
    }
  }

  Input& m_in;
  Depth m_depth{};
  std::unique_ptr<Ovaq::Image> m_image;
  std::unique_ptr<Ovaq::ImageContext> m_context;
  std::unique_ptr<ovaq_test::DenseReference> m_reference;
  uint32_t m_clearValue = 0;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Input in(data, size);
  Session session(in);
  for (int steps = 0; !in.empty() && steps < 4096; ++steps) {
    session.step();
  }
  session.checkAll();
  return 0;
}
