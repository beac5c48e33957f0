// The output module's data-write callback and the bookkeeping of the copies spool.
#include <algorithm>
#include <limits>

#include "device/raster.h"
#include "device/raster_output.h"

HANDLE g_spool_file = INVALID_HANDLE_VALUE;
std::vector<int64_t> g_spool_sizes;
int32_t g_spool_segment = 0;
int64_t g_spool_offset = 0;
int64_t g_spool_largest = 0;
bool g_spool_damaged = false;

namespace {

// The plotter io takes at most this many bytes per write (its length is a signed 32-bit count).
constexpr uint64_t kLargestIoWrite = uint64_t{1} << 30;

}  // namespace

void raster_write_to_current_driver(const uint8_t* data, uint64_t length) noexcept {
  RASTER_Driver* const driver = g_current_driver;
  if (driver == nullptr || data == nullptr) return;
  // A driver whose io throws has lost the page as surely as one whose write came up short: it
  // hears about it the same way.
  try {
    while (length > 0) {
      const uint64_t piece = std::min(length, kLargestIoWrite);
      driver->write_to_plotter_io(data, static_cast<int32_t>(piece));
      data += piece;
      length -= piece;
    }
  } catch (...) {
    const bool first = driver->m_io_failed == 0;
    driver->m_io_failed = 1;
    try {
      if (first && driver->m_plot_status != nullptr) driver->m_plot_status->status(VT_Plot_Status::Write_Failed);
    } catch (...) {
      // The host's status object failed too; the page is already marked as lost.
    }
  }
}

extern "C" int32_t write_output_data(void* /*context*/, const void* data, uint32_t length) noexcept {
  if (data == nullptr || length == 0) return 1;
  const auto* bytes = static_cast<const uint8_t*>(data);
  raster_write_to_current_driver(bytes, length);

  if (g_spool_file != INVALID_HANDLE_VALUE) {
    DWORD written = 0;
    if (!WriteFile(g_spool_file, bytes, length, &written, nullptr) || written != length) {
      // The file no longer holds the first copy as it went out; it must not be replayed.
      g_spool_damaged = true;
    }
  }
  if (!g_spool_sizes.empty()) {
    int64_t& size = g_spool_sizes[static_cast<std::size_t>(g_spool_segment)];
    size += length;
    g_spool_largest = std::max(g_spool_largest, size);
  }
  return 1;
}

void raster_close_segment() {
  if (g_spool_sizes.empty()) {
    ++g_spool_segment;
    return;
  }
  if (g_spool_sizes.size() == g_spool_sizes.capacity() ||
      g_spool_segment == std::numeric_limits<int32_t>::max()) {
    // Room was made for every segment a page can have; a page that needs more (its size changed
    // under it) keeps counting into its last segment and is not replayed.
    g_spool_damaged = true;
    return;
  }
  g_spool_offset += g_spool_sizes[static_cast<std::size_t>(g_spool_segment)];
  ++g_spool_segment;
  g_spool_sizes.push_back(0);
}
