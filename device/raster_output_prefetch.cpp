// The rows of a page converted ahead of the band loop on a worker thread (Raster_Row_Prefetch).
#include <algorithm>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <new>

#include "device/raster_output.h"

namespace {

// Band buffers in the ring per worker: the workers may run this many bands each ahead of the band
// being sent.
constexpr std::size_t kRingBands = 8;
// Workers beyond the caller's thread, at most.
constexpr int32_t kMostWorkers = 3;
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
  if (kept.buffers.size() >= kRingBands * kMostWorkers) {
    unwanted = std::move(buffer);
    return;
  }
  try {
    kept.buffers.push_back(std::move(buffer));
  } catch (...) {
    // No room to keep it: the buffer, still held here, is freed.
  }
}

int32_t Raster_Row_Prefetch::default_workers() {
  const auto processors = static_cast<int32_t>(std::thread::hardware_concurrency());
  return std::clamp(processors - 1, 1, kMostWorkers);
}

// What the workers and the caller share, under `mutex`.
struct Raster_Row_Prefetch::Shared {
  std::mutex mutex;
  std::condition_variable changed;
  // Rows converted, from the first on without a gap; a band is counted once its worker has
  // converted both of its rows (or the page ended inside it).
  int64_t produced = 0;
  int64_t produced_bands = 0;
  int64_t end_row = INT64_MAX;  // the first row that could not be had (the reader's end)
  std::vector<int64_t> slot_band;  // per ring slot: the band converted into it, -1 none
  std::vector<int32_t> slot_rows;  // and how many of its rows
  int64_t released = 0;   // bands, from the first on, the caller is done with
  bool stopping = false;  // the caller wants no more rows
  bool go = false;        // every worker's thread is running: they may start
  int64_t caller_waits_for = -1;  // rows the sleeping caller waits to see converted; -1: not asleep
  int32_t workers_asleep = 0;
  int64_t worker_wake_at = INT64_MAX;  // `released` at which a sleeping worker wants waking

  bool ended() const { return produced >= end_row; }
  // Counts the bands converted since, in order.
  void advance() {
    const auto ring = static_cast<int64_t>(slot_band.size());
    for (;;) {
      const auto slot = static_cast<std::size_t>(produced_bands % ring);
      if (slot_band[slot] != produced_bands) return;
      produced = 2 * produced_bands + slot_rows[slot];
      if (slot_rows[slot] < 2) return;  // the page ended here
      ++produced_bands;
    }
  }
};

// One worker's reader, the buffers it reads into, and the row its reader gives next.
struct Raster_Row_Prefetch::Worker {
  int32_t index = 0;
  std::unique_ptr<Ovaq::RowReader> own_reader;
  Ovaq::DataBuffer buffer;
  std::vector<Ovaq::RowRun> runs;
  Raster_Fetch_Context fetch;
  int64_t position = 0;
};

Raster_Row_Prefetch::Raster_Row_Prefetch(Raster_Fetch_Context fetch, int32_t depth, int32_t grey, int32_t line_pixels,
                                         int32_t band_width, uint8_t* first_band, int32_t workers, bool same_rows,
                                         const Raster_Reader_Source& more_readers)
    : m_fetch(fetch),
      m_depth(depth),
      m_grey(grey),
      m_line_pixels(line_pixels),
      m_line1_offset(int64_t{band_width > 0 ? band_width : 0} * 4),
      m_same_rows(same_rows) {
  m_bands.push_back(first_band);
  if (workers < 1 || same_rows || first_band == nullptr || line_pixels < 0) return;
  workers = std::min(workers, kMostWorkers);
  // Without the whole ring or a thread the rows are converted on the caller's thread, in the
  // caller's buffer; without a further reader or its buffers, by fewer workers.
  try {
    for (int32_t k = 0; k < workers; ++k) {
      auto worker = std::make_unique<Worker>();
      worker->index = k;
      if (k == 0) {
        worker->fetch = fetch;
      } else {
        if (!more_readers) break;
        worker->own_reader = more_readers();
        if (!worker->own_reader) break;
        worker->runs.resize(static_cast<std::size_t>(std::max(fetch.run_capacity, 0)));
        worker->fetch = Raster_Fetch_Context{worker->own_reader.get(), &worker->buffer,
                                             worker->runs.empty() ? nullptr : worker->runs.data(),
                                             static_cast<int32_t>(worker->runs.size())};
      }
      m_workers.push_back(std::move(worker));
    }
    const std::size_t bytes = static_cast<std::size_t>(line_pixels) * 8 + 8;
    m_owned_bytes = bytes;
    const std::size_t ring = kRingBands * m_workers.size();
    for (std::size_t i = 1; i < ring; ++i) {
      m_owned.push_back(raster_band_buffers::take(bytes));
      if (!m_owned.back()) throw std::bad_alloc();
      m_bands.push_back(m_owned.back().get());
    }
    m_shared = std::make_unique<Shared>();
    m_shared->slot_band.assign(ring, -1);
    m_shared->slot_rows.assign(ring, 0);
  } catch (...) {
    m_workers.clear();
    m_shared.reset();
    m_bands.resize(1);
    give_back();
    return;
  }
  for (const std::unique_ptr<Worker>& worker : m_workers) {
    try {
      m_threads.emplace_back([this, w = worker.get()] { work(*w); });
    } catch (...) {
      break;
    }
  }
  if (m_threads.size() == m_workers.size()) {
    {
      const std::lock_guard lock(m_shared->mutex);
      m_shared->go = true;
    }
    m_shared->changed.notify_all();
    return;
  }
  // Not every thread could be had: the bands are dealt out among the workers by their number, so
  // the ones running are stopped before they read anything and the caller converts the rows itself.
  stop();
  m_workers.clear();
  m_shared.reset();
  m_bands.resize(1);
  give_back();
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
  if (m_threads.empty()) {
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
    if (shared.workers_asleep > 0 && shared.released >= shared.worker_wake_at) {
      shared.worker_wake_at = INT64_MAX;
      shared.changed.notify_all();
    }
  }
  if (shared.produced <= row && !shared.ended()) {
    shared.caller_waits_for = row + kWakeRows;
    shared.changed.wait(lock, [&] { return shared.produced > row || shared.ended(); });
    shared.caller_waits_for = -1;
  }
  if (shared.produced <= row) return nullptr;
  ++m_next;
  return band;
}

void Raster_Row_Prefetch::stop() noexcept {
  if (m_threads.empty()) return;
  {
    const std::lock_guard lock(m_shared->mutex);
    m_shared->stopping = true;
  }
  m_shared->changed.notify_all();
  for (std::thread& thread : m_threads) thread.join();
  m_threads.clear();
}

void Raster_Row_Prefetch::work(Worker& worker) noexcept {
  Shared& shared = *m_shared;
  const auto ring = static_cast<int64_t>(m_bands.size());
  const auto workers = static_cast<int64_t>(m_workers.size());
  for (int64_t band = worker.index;; band += workers) {
    {
      std::unique_lock lock(shared.mutex);
      while (!shared.stopping && !shared.go) shared.changed.wait(lock);
      // A band's buffer is written only once the caller is done with the band it held before.
      while (!shared.stopping && band >= shared.released + ring) {
        shared.worker_wake_at = std::min(shared.worker_wake_at, band - ring + 1 + kWakeBands);
        ++shared.workers_asleep;
        shared.changed.wait(lock);
        --shared.workers_asleep;
      }
      if (shared.stopping) return;
    }
    // This worker's reader steps over the rows of the bands in between.
    int32_t rows = 0;
    bool more = true;
    for (int64_t row = 2 * band; row < 2 * band + 2 && more; ++row) {
      while (more && worker.position < row) {
        more = worker.fetch.reader != nullptr && worker.fetch.reader->skipRow();
        if (more) ++worker.position;
      }
      more = more && fetch_band_row(worker.fetch, m_depth, m_grey, m_line_pixels, line_of(row));
      if (more) {
        ++worker.position;
        ++rows;
      }
    }
    bool wake = false;
    {
      const std::lock_guard lock(shared.mutex);
      const auto slot = static_cast<std::size_t>(band % ring);
      shared.slot_band[slot] = band;
      shared.slot_rows[slot] = rows;
      if (rows < 2) shared.end_row = std::min(shared.end_row, 2 * band + rows);
      shared.advance();
      wake = shared.caller_waits_for >= 0 && (shared.ended() || shared.produced >= shared.caller_waits_for);
    }
    if (wake) shared.changed.notify_all();
    if (rows < 2) return;
  }
}
