// The page output of the raster device: the output module's job records, the row conversion that
// feeds the module two rows at a time, the data-write callback with the copies spool, and the
// "Print Spool Status" window. RASTER_Driver::end_picture (raster_output.cpp) runs them; this header
// gives their pieces to each other and to the tests. Source unit `raster`.
//
// Everything here is process-wide and unlocked: one page is output at a time in a process, on the
// host's thread, and the module calls back on that thread from inside its entry points.
#pragma once

#include <windows.h>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

#include <ovaq/image.h>

#include <zerna_output/output_records.h>

class RASTER_Driver;

// ---- Job records ---------------------------------------------------------------------------------

// Every record of one page's job, in the caller's memory for the length of the job. Value-initialised
// records carry zero in every byte the device does not set.
struct Raster_Job_Records {
  Raster_Job_Info info{};
  Raster_Adjustment adjustment{};
  Raster_Job_Header header{};
  Raster_Borderless_Record borderless{};
  Raster_Module_Paths paths{};
  Raster_Page_Info page{};
  Raster_Mono_Gamma mono_gamma{};
};

// Page depth of a colour system: 0 gives 8, 1 gives 24, 2 gives 1, anything else 24.
int32_t raster_page_depth(int32_t color_system);

// wideGamma of the job's paper (the cartridge's monochrome list, 0 outside it).
uint8_t raster_job_wide_gamma(const RASTER_Driver& driver);

// The job's records as InitJob takes them: fill_job_info, fill_adjustment_record, fill_job_header
// and fill_module_paths, the adjustment and header linked in, the borderless record linked for
// borderless paper, and the colour flag cleared for a grey page (grey flag, grey table or depth 1)
// whose paper has `wide_gamma` 0. Raises nothing.
void raster_fill_job_records(RASTER_Driver& driver, int32_t depth, uint8_t wide_gamma, Raster_Job_Records& records);

// The page record as InitPage takes it: fill_page_record, and on a monochrome page whose paper has
// `wide_gamma` 1 the monochrome gamma record linked in. Raises nothing.
void raster_fill_page_records(RASTER_Driver& driver, uint8_t wide_gamma, Raster_Job_Records& records);

// The page record for a paper of `wide_gamma` (fill_page_record passes the job paper's flag).
void raster_fill_page_record(const RASTER_Driver& driver, uint8_t wide_gamma, Raster_Page_Info& page);

// ---- Rows ----------------------------------------------------------------------------------------

// Where fetch_band_row reads: the page image's row reader and the buffer its rows go into; with
// room for runs, the stretches of one value the reader finds go there instead of into the buffer.
struct Raster_Fetch_Context {
  Ovaq::RowReader* reader = nullptr;
  Ovaq::DataBuffer* buffer = nullptr;
  Ovaq::RowRun* runs = nullptr;
  int32_t run_capacity = 0;
};

// One band-buffer pixel as a little-endian word: red, green, blue, 0.
inline constexpr uint32_t kBandWhite = 0x00FFFFFFu;

// Exchanges pure black and pure white: 255, 255, 255 becomes 0, 0, 0 and 0, 0, 0 becomes 255, 255,
// 255; every other triple stays.
void swap_black_white(uint8_t& red, uint8_t& green, uint8_t& blue);

// Converts the reader's next row into `count` pixels (red, green, blue, 0) at `line`: 24 from 32-bit
// pixels with black and white exchanged (grey levels when `grey` is set), 8 through g_palette_rgb,
// 1 from bits (set: black). Pixels beyond the source row are white. False, with nothing written,
// when the reader has no row left or the row cannot be read.
bool fetch_band_row(Raster_Fetch_Context& context, int32_t depth, int32_t grey, int32_t count, uint8_t* line);

// The conversion of fetch_band_row on one source row of `source_pixels` pixels: the bytes of the
// per-pixel rule, however they are computed (vector lanes, blocks of untouched stretches).
void convert_band_row(const uint8_t* source, int32_t source_pixels, int32_t depth, int32_t grey, int32_t count,
                      uint8_t* line);
// The same on a row whose stretches `runs` (in column order, as the row reader gives them) hold one
// value each and are not in `source`: each run is converted once and its pixels written as a block.
void convert_band_row(const uint8_t* source, int32_t source_pixels, const Ovaq::RowRun* runs, int32_t run_count,
                      int32_t depth, int32_t grey, int32_t count, uint8_t* line);

// Band buffers kept from one page for the next: a plot's pages ask for buffers of one size, and
// memory the process has touched before costs no page faults again. At most one ring's worth of
// the size asked last is kept; safe from any thread.
namespace raster_band_buffers {
// A buffer of `bytes` bytes holding whatever it held before; null when no memory can be had.
std::unique_ptr<uint8_t[]> take(std::size_t bytes) noexcept;
// Keeps `buffer` of `bytes` bytes for a later take, or frees it.
void give(std::unique_ptr<uint8_t[]> buffer, std::size_t bytes) noexcept;
}  // namespace raster_band_buffers

// Makes another reader of the same rows as the fetch context's (same region of the same image);
// null when none can be had.
using Raster_Reader_Source = std::function<std::unique_ptr<Ovaq::RowReader>()>;

// The rows of a page converted ahead of the band loop. Worker threads read and convert the next
// rows into a ring of band buffers while the caller's thread hands the current band to the output
// module; the caller takes the rows in order, one at a time. Each band buffer is laid out as
// end_picture's (line 0 at its start, line 1 at `band_width` pixels), and each line receives
// `line_pixels` pixels, line 0 before line 1, so the module reads the bytes the one-buffer loop
// gives. With several workers, worker k converts bands k, k + n, k + 2n, ... through a reader of
// its own that steps over the other workers' rows. Without a worker (no thread, no memory for the
// ring) the rows are converted on the caller's thread into the first buffer, as they always were.
//
// The workers only read the page image and write the ring; everything else (the module, the
// data-write callback, the status window, the cancel query) stays on the caller's thread. The
// workers are stopped and joined when the object goes, however the band loop ends.
class Raster_Row_Prefetch {
 public:
  // Rows of `fetch` at `depth` with the grey flag; `first_band` is the caller's band buffer of
  // line_pixels x 8 + 8 bytes, used as the ring's first buffer. `workers` 0 converts on the
  // caller's thread; more than one needs `more_readers` for all but the first (fewer are started
  // when readers or memory cannot be had). `same_rows` says that every row of the reader is the
  // same (a blank page): the rows are then taken on the caller's thread, each line converted once
  // and kept for the later rows that land in it, which are stepped over unread (the module only
  // reads the band).
  Raster_Row_Prefetch(Raster_Fetch_Context fetch, int32_t depth, int32_t grey, int32_t line_pixels,
                      int32_t band_width, uint8_t* first_band, int32_t workers = 1, bool same_rows = false,
                      const Raster_Reader_Source& more_readers = {});
  ~Raster_Row_Prefetch();
  Raster_Row_Prefetch(const Raster_Row_Prefetch&) = delete;
  Raster_Row_Prefetch& operator=(const Raster_Row_Prefetch&) = delete;

  // The band buffer holding the next row (row i lands in line i % 2 of its band's buffer); null,
  // as fetch_band_row's false, when the reader has no row left. Asking for the first row of a band
  // gives the buffer of the band before it back to the workers.
  uint8_t* next_row();
  // Stops the workers and waits for them; rows not taken are dropped. Called by the destructor too.
  void stop() noexcept;
  // The worker threads converting the rows (0: the caller's thread does).
  int32_t workers() const { return static_cast<int32_t>(m_threads.size()); }
  bool threaded() const { return !m_threads.empty(); }

  // Workers worth starting on this machine: the processors beside the caller's, at most three.
  static int32_t default_workers();

 private:
  struct Shared;
  struct Worker;
  uint8_t* line_of(int64_t row) const;
  void work(Worker& worker) noexcept;
  void give_back() noexcept;  // the ring's own buffers, for the next page

  Raster_Fetch_Context m_fetch;
  int32_t m_depth;
  int32_t m_grey;
  int32_t m_line_pixels;
  int64_t m_line1_offset;
  std::vector<uint8_t*> m_bands;  // the ring: the caller's buffer, then those made here
  std::vector<std::unique_ptr<uint8_t[]>> m_owned;
  std::size_t m_owned_bytes = 0;  // the size of each of them
  int64_t m_next = 0;  // the row the caller takes next
  bool m_same_rows = false;
  int64_t m_lines_converted = 0;  // with m_same_rows: lines (in ring order) that hold the converted row
  std::unique_ptr<Shared> m_shared;
  std::vector<std::unique_ptr<Worker>> m_workers;
  std::vector<std::thread> m_threads;
};

// ---- Data-write callback and the copies spool ---------------------------------------------------

// The copies spool of the page being output. The file holds every byte the module wrote for the
// first copy, cut into segments: segment 0 is InitJob and InitPage, then one per page row, then the
// lone last row, and the last (open) one TerminatePage and DestroyJob.
extern HANDLE g_spool_file;                  // the open spool file; INVALID_HANDLE_VALUE when none
extern std::vector<int64_t> g_spool_sizes;   // bytes per segment; empty when none (no copies)
extern int32_t g_spool_segment;              // index of the open segment
extern int64_t g_spool_offset;               // file offset at which the open segment begins
extern int64_t g_spool_largest;              // the largest segment so far
extern bool g_spool_damaged;                 // a spool write failed or a segment had no room

// The callback handed to the module: the data goes to the current driver's plotter io (when a
// driver is current) and into the open segment of the spool (when there is one). The first argument
// is ignored. Answers 1; a failure of the plotter io is the driver's (write_to_plotter_io), a failure
// of the spool marks it damaged. Never throws.
extern "C" int32_t write_output_data(void* context, const void* data, uint32_t length) noexcept;

// Hands a block to the current driver's write_to_plotter_io (nothing when no driver is current),
// in pieces the plotter io can take. A driver whose io throws is treated as after a short write.
void raster_write_to_current_driver(const uint8_t* data, uint64_t length) noexcept;

// Closes the open segment: the next one begins after it. A spool without room for another segment
// is marked damaged.
void raster_close_segment();

// ---- The status window -------------------------------------------------------------------------

extern HWND g_status_window;       // the "Print Spool Status" window of the last page
extern HWND g_page_bar;            // its page bar
extern HWND g_copies_bar;          // its copies bar (two or more copies only)
extern int32_t g_page_bar_max;     // upper ends of the two bars' ranges
extern int32_t g_copies_bar_max;
extern HINSTANCE g_status_module;  // the resource library the window is made from

// Dialog procedure of the status window: keeps the handle in g_status_window; WM_INITDIALOG makes
// the bars (copies bar at (15, 25) and page bar at (15, 75), or the page bar alone at (15, 25)).
INT_PTR CALLBACK spool_status_dialog_proc(HWND window, UINT message, WPARAM wparam, LPARAM lparam);

// Gives a progress bar the range 0 .. `max`: PBM_SETRANGE up to 65535, PBM_SETRANGE32 above.
void raster_set_bar_range(HWND bar, int64_t max);
