// Ovaq::Image over its shared tile store, its row readers, and the DataBuffer they read into.
#include <ovaq/image.h>

#include <algorithm>
#include <cstring>
#include <new>

#include "image_store.h"

namespace Ovaq {

// ---- DataBuffer ---------------------------------------------------------------------------------

DataBuffer::DataBuffer() = default;
DataBuffer::~DataBuffer() = default;

bool DataBuffer::setSize(size_t bytes) {
  if (bytes > kMaxSize) {
    return false;
  }
  if (bytes > m_capacity) {
    std::unique_ptr<uint8_t[]> grown(new (std::nothrow) uint8_t[bytes]);
    if (!grown) {
      return false;
    }
    if (m_size != 0) {
      std::memcpy(grown.get(), m_data.get(), m_size);
    }
    m_data = std::move(grown);
    m_capacity = bytes;
  }
  m_size = bytes;
  return true;
}

// ---- Image --------------------------------------------------------------------------------------

Image::Image(Size size, const DataModel& model, const ImagePixel& fill, int32_t tileSizeKind) {
  try {
    m_store = std::make_shared<detail::ImageStore>();
  } catch (const std::bad_alloc&) {
    return;  // not valid
  }
  m_store->init(size, model, fill, tileSizeKind);
}

Image::~Image() {
  if (m_store) {
    m_store->detach();
  }
}

bool Image::isValid() const { return m_store && m_store->valid(); }

Size Image::size() const {
  if (!isValid()) {
    return Size{};
  }
  return Size{static_cast<int32_t>(m_store->width), static_cast<int32_t>(m_store->height)};
}

PixelType Image::pixelType() const { return isValid() ? m_store->type : PixelType::None; }

int32_t Image::paletteSize() const { return isValid() ? m_store->paletteSize : 0; }

RgbColor Image::paletteColor(int32_t index) const {
  if (!isValid() || index < 0 || index >= m_store->paletteSize) {
    return RgbColor{};
  }
  return m_store->palette[static_cast<size_t>(index)];
}

bool Image::setClearValue(const ImagePixel& value) {
  if (!isValid() || value.type() != m_store->type) {
    return false;
  }
  m_store->clearValue = value.value();
  return true;
}

bool Image::clear() {
  if (!isValid()) {
    return false;
  }
  m_store->setFill(m_store->clearValue);
  return true;
}

ImageContext* Image::createContext(int32_t accessKind, int32_t revision) {
  if (!isValid() || accessKind != kAccessWrite || revision != kContextRevision) {
    return nullptr;
  }
  return new (std::nothrow) ImageContext(m_store);
}

RowReader* Image::createRowReader(Size regionSize, Point origin, int32_t flags) {
  if (!isValid() || flags != 0 || regionSize.width < 1 || regionSize.height < 1) {
    return nullptr;
  }
  const int64_t width = m_store->width;
  const int64_t height = m_store->height;
  if (origin.x < 0 || origin.y < 0 || origin.x >= width || origin.y >= height) {
    return nullptr;
  }
  const Size cut{static_cast<int32_t>(std::min<int64_t>(regionSize.width, width - origin.x)),
                 static_cast<int32_t>(std::min<int64_t>(regionSize.height, height - origin.y))};
  return new (std::nothrow) RowReader(m_store, cut, origin);
}

int64_t Image::tileCount() const { return isValid() ? m_store->tileCount : 0; }

bool Image::isBlank() const { return isValid() && m_store->tileCount == 0 && !m_store->compactUsed; }

int64_t Image::tileBytes() const { return isValid() ? m_store->tileBytes : 0; }

int64_t Image::tableBytes() const {
  return isValid()
      ? static_cast<int64_t>(m_store->tableEntries() * (sizeof(uint8_t*) + (m_store->compact ? sizeof(uint64_t) : 0)))
      : 0;
}

Size Image::tileSize() const {
  if (!isValid()) {
    return Size{};
  }
  return Size{int32_t{1} << m_store->colShift, int32_t{1} << m_store->tileRowShift};
}

// ---- RowReader ----------------------------------------------------------------------------------

RowReader::RowReader(std::shared_ptr<detail::ImageStore> store, Size size, Point origin)
    : m_store(std::move(store)),
      m_size(size),
      m_origin(origin),
      m_rowBytes(((size_t{static_cast<uint32_t>(size.width)} << m_store->bitsShift) + 7) >> 3) {}

RowReader::~RowReader() = default;

int32_t RowReader::rowsRemaining() const { return m_store->valid() ? m_size.height - m_nextRow : 0; }

const uint8_t* RowReader::nextRow(DataBuffer& buffer) { return nextRow(buffer, nullptr, 0, nullptr); }

bool RowReader::skipRow() {
  if (rowsRemaining() < 1) {
    return false;
  }
  ++m_nextRow;
  return true;
}

const uint8_t* RowReader::nextRow(DataBuffer& buffer, RowRun* runs, int32_t capacity, int32_t* runCount) {
  if (runCount != nullptr) {
    *runCount = 0;
  }
  if (rowsRemaining() < 1) {
    return nullptr;
  }
  if (buffer.size() < m_rowBytes && !buffer.setSize(m_rowBytes)) {
    return nullptr;
  }
  detail::RunList list{runs, runs != nullptr && runCount != nullptr ? std::max(capacity, 0) : 0, 0};
  m_store->readRun(static_cast<uint32_t>(m_origin.y + m_nextRow), static_cast<uint32_t>(m_origin.x),
                   static_cast<uint32_t>(m_size.width), buffer.data(), list.capacity > 0 ? &list : nullptr);
  if (runCount != nullptr) {
    *runCount = list.count;
  }
  ++m_nextRow;
  return buffer.data();
}

}  // namespace Ovaq
