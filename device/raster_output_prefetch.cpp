// The rows of a page converted ahead of the band loop on a worker thread (Raster_Row_Prefetch).
#include <condition_variable>
#include <mutex>
#include <new>

#include "device/raster_output.h"

namespace {

// Band buffers in the ring: the worker may run this many bands ahead of the band being sent.
constexpr std::size_t kRingBands = 8;
// A side that has to wait sleeps until the other is this many rows (or bands) further, so that the
// two wake each other a few times per ring, not once per row.
constexpr int64_t kWakeRows = 8;
constexpr int64_t kWakeBands = 4;

// The buffers kept between pages, all of `bytes` bytes.
struct Kept_Buffers {
  std::mutex mutex;
  std::size_t bytes = 0;
  std::vector<std::unique_ptr<uint8_t[]>> buffers;
};

Kept_Buffers& kept_buffers() {
  static Kept_Buffers kept;
  return kept;
}

}  // namespace

std::unique_ptr<uint8_t[]> raster_band_buffers::take(std::size_t bytes) noexcept {
  {
    Kept_Buffers& kept = kept_buffers();
    const std::lock_guard lock(kept.mutex);
    if (kept.bytes == bytes && !kept.buffers.empty()) {
      std::unique_ptr<uint8_t[]> buffer = std::move(kept.buffers.back());
      kept.buffers.pop_back();
      return buffer;
    }
  }
  return std::unique_ptr<uint8_t[]>(new (std::nothrow) uint8_t[bytes]);
}

void raster_band_buffers::give(std::unique_ptr<uint8_t[]> buffer, std::size_t bytes) noexcept {
  if (!buffer) return;
  Kept_Buffers& kept = kept_buffers();
  std::unique_ptr<uint8_t[]> unwanted;  // freed after the lock
  std::vector<std::unique_ptr<uint8_t[]>> other_size;
  const std::lock_guard lock(kept.mutex);
  if (kept.bytes != bytes) {
    other_size.swap(kept.buffers);
    kept.bytes = bytes;
  }
  if (kept.buffers.size() >= kRingBands) {
    unwanted = std::move(buffer);
    return;
  }
  try {
    kept.buffers.push_back(std::move(buffer));
  } catch (...) {
    // No room to keep it: the buffer, still held here, is freed.
  }
}

// What the worker and the caller share, under `mutex`.
struct Raster_Row_Prefetch::Shared {
  std::mutex mutex;
  std::condition_variable changed;
  int64_t produced = 0;   // rows converted, from the first on
  bool ended = false;     // the reader had no row after the `produced` ones
  int64_t released = 0;   // bands, from the first on, the caller is done with
  bool stopping = false;  // the caller wants no more rows
  int64_t caller_waits_for = -1;  // rows the sleeping caller waits to see converted; -1: not asleep
  int64_t worker_waits_for = -1;  // bands the sleeping worker waits to see released; -1: not asleep
};

Raster_Row_Prefetch::Raster_Row_Prefetch(Raster_Fetch_Context fetch, int32_t depth, int32_t grey, int32_t line_pixels,
                                         int32_t band_width, uint8_t* first_band, bool worker, bool same_rows)
    : m_fetch(fetch),
      m_depth(depth),
      m_grey(grey),
      m_line_pixels(line_pixels),
      m_line1_offset(int64_t{band_width > 0 ? band_width : 0} * 4),
      m_same_rows(same_rows) {
  m_bands.push_back(first_band);
  if (!worker || same_rows || first_band == nullptr || line_pixels < 0) return;
  // Without the whole ring or a thread the rows are converted on the caller's thread, in the
  // caller's buffer.
  try {
    const std::size_t bytes = static_cast<std::size_t>(line_pixels) * 8 + 8;
    m_owned_bytes = bytes;
    for (std::size_t i = 1; i < kRingBands; ++i) {
      m_owned.push_back(raster_band_buffers::take(bytes));
      if (!m_owned.back()) throw std::bad_alloc();
      m_bands.push_back(m_owned.back().get());
    }
    m_shared = std::make_unique<Shared>();
    m_thread = std::make_unique<std::thread>([this] { work(); });
  } catch (...) {
    m_thread.reset();
    m_shared.reset();
    m_bands.resize(1);
    give_back();
  }
}

Raster_Row_Prefetch::~Raster_Row_Prefetch() {
  stop();
  give_back();
}

void Raster_Row_Prefetch::give_back() noexcept {
  for (std::unique_ptr<uint8_t[]>& buffer : m_owned) raster_band_buffers::give(std::move(buffer), m_owned_bytes);
  m_owned.clear();
}

uint8_t* Raster_Row_Prefetch::line_of(int64_t row) const {
  uint8_t* band = m_bands[static_cast<std::size_t>(row / 2) % m_bands.size()];
  return row % 2 == 0 ? band : band + m_line1_offset;
}

uint8_t* Raster_Row_Prefetch::next_row() {
  const int64_t row = m_next;
  uint8_t* const band = m_bands[static_cast<std::size_t>(row / 2) % m_bands.size()];
  if (!m_thread) {
    const auto lines = static_cast<int64_t>(m_bands.size()) * 2;
    if (m_same_rows && m_lines_converted >= lines) {
      // The line already holds this row's conversion.
      if (m_fetch.reader == nullptr || !m_fetch.reader->skipRow()) return nullptr;
    } else {
      if (!fetch_band_row(m_fetch, m_depth, m_grey, m_line_pixels, line_of(row))) return nullptr;
      if (m_same_rows) ++m_lines_converted;
    }
    ++m_next;
    return band;
  }
  Shared& shared = *m_shared;
  std::unique_lock lock(shared.mutex);
  if (row % 2 == 0 && row / 2 > shared.released) {
    // The band before this one has been sent: its buffer may take new rows.
    shared.released = row / 2;
    if (shared.worker_waits_for >= 0 && shared.released >= shared.worker_waits_for) shared.changed.notify_all();
  }
  if (shared.produced <= row && !shared.ended) {
    shared.caller_waits_for = row + kWakeRows;
    shared.changed.wait(lock, [&] { return shared.produced > row || shared.ended; });
    shared.caller_waits_for = -1;
  }
  if (shared.produced <= row) return nullptr;
  ++m_next;
  return band;
}

void Raster_Row_Prefetch::stop() noexcept {
  if (!m_thread) return;
  {
    const std::lock_guard lock(m_shared->mutex);
    m_shared->stopping = true;
  }
  m_shared->changed.notify_all();
  m_thread->join();
  m_thread.reset();
}

void Raster_Row_Prefetch::work() noexcept {
  Shared& shared = *m_shared;
  const auto ring = static_cast<int64_t>(m_bands.size());
  for (int64_t row = 0;; ++row) {
    {
      std::unique_lock lock(shared.mutex);
      // A band's buffer is written only once the caller is done with the band it held before.
      if (!shared.stopping && row / 2 >= shared.released + ring) {
        shared.worker_waits_for = row / 2 - ring + 1 + kWakeBands;
        shared.changed.wait(lock, [&] { return shared.stopping || row / 2 < shared.released + ring; });
        shared.worker_waits_for = -1;
      }
      if (shared.stopping) return;
    }
    const bool converted = fetch_band_row(m_fetch, m_depth, m_grey, m_line_pixels, line_of(row));
    bool wake = false;
    {
      const std::lock_guard lock(shared.mutex);
      if (converted) {
        shared.produced = row + 1;
      } else {
        shared.ended = true;
      }
      wake = shared.caller_waits_for >= 0 && (!converted || shared.produced >= shared.caller_waits_for);
    }
    if (wake) shared.changed.notify_all();
    if (!converted) return;
  }
}
