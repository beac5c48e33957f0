// RASTER_Driver::end_picture: the page goes to the printer. One job of the output module per page,
// fed two rows at a time; the module's output flows through write_output_data into the plotter io
// and, when further copies are wanted, into the copies spool, which is replayed for every further
// copy. A modeless "Print Spool Status" window shows the progress.
//
// Every resource of a page (plotter io, spool, module, buffers, row reader, window) is owned by a
// holder below, so a raised error and a normal end release the same things.
#include <windows.h>

#include <afxwin.h>

#include <algorithm>
#include <array>
#include <cwchar>
#include <memory>
#include <new>
#include <string>

#include <plotcfg/vt_fault.h>
#include <plotcfg/vt_plotter_definition.h>
#include <plotcfg/vt_shoebox.h>

#include "device/media_size_tables.h"
#include "device/output_result.h"
#include "device/raster.h"
#include "device/raster_output.h"
#include "device/raster_texts.h"
#include "model/app.h"
#include "model/errors.h"
#include "model/temporary_file.h"
#include "res/resource.h"

namespace {

constexpr wchar_t kOutputLocation[] = L"RASTER_Driver::end_picture";
constexpr wchar_t kOutputModuleName[] = L"Z_KQRT31.DLL";
// The copies spool is "zerna.cpy.<process>-<random>.tmp" in the output's folder: a name of this
// page's own that nobody can plant a link at, removed with its handle when the page ends.
constexpr wchar_t kSpoolFileName[] = L"zerna.cpy";
constexpr wchar_t kSpoolExtension[] = L"tmp";
// Segments a page can have beyond one per row: InitJob and InitPage, a lone last row, the end.
constexpr int64_t kSpoolExtraSegments = 10;
// Largest band buffer line the device makes (pixels); far beyond any page the module takes.
constexpr int64_t kLargestLine = int64_t{1} << 26;
// Runs of one value a fetched row may give; a row with more converts the rest pixel by pixel.
constexpr int32_t kRowRuns = 512;

[[noreturn]] void raise_output_error(Raster_Message_Id id, const wchar_t* detail) {
  raise_error(Raster_Error_Kind::error, id, kOutputLocation, detail, kRevisionRaster);
}

// A module failure: VT_Error 104 with the text of the module's result code.
[[noreturn]] void raise_module_result(int32_t result) {
  CString text;
  output_result_text(result, text);
  raise_output_error(RASTER_MSG_FILE_WRITER_LOAD, text);
}

// Allocations of the page output go through the host's fault injection, so tests reach the paths
// where memory cannot be had.
template <typename T>
std::unique_ptr<T[]> allocate(std::size_t count) {
  if (vt_fault::allocation_should_fail()) return nullptr;
  return std::unique_ptr<T[]>(new (std::nothrow) T[count]);
}

// ---- Holders -------------------------------------------------------------------------------------

// The end of every page, however it ends: the plot-status object is let go and the page image
// released (with its write context).
class Page_End {
 public:
  explicit Page_End(RASTER_Driver& driver) : driver_(driver) {}
  ~Page_End() {
    driver_.m_plot_status = nullptr;
    driver_.m_raster.release();
  }
  Page_End(const Page_End&) = delete;
  Page_End& operator=(const Page_End&) = delete;

 private:
  RASTER_Driver& driver_;
};

// The plotter io while it is open.
class Open_Io {
 public:
  explicit Open_Io(VT_Plotter_IO& io) : io_(&io) {}
  ~Open_Io() { close(); }
  Open_Io(const Open_Io&) = delete;
  Open_Io& operator=(const Open_Io&) = delete;
  void close() noexcept {
    if (io_ == nullptr) return;
    VT_Plotter_IO* const io = io_;
    io_ = nullptr;
    try {
      io->close();
    } catch (...) {
      // Closing is the last thing done with the io; there is no one left to tell.
    }
  }

 private:
  VT_Plotter_IO* io_;
};

// The copies spool of this page: none at the start, file closed and sizes freed at the end.
class Spool {
 public:
  Spool() {
    g_spool_file = INVALID_HANDLE_VALUE;
    free_sizes();
    g_spool_segment = 0;
    g_spool_offset = 0;
    g_spool_largest = 0;
    g_spool_damaged = false;
  }
  ~Spool() {
    close_file();
    free_sizes();
  }
  Spool(const Spool&) = delete;
  Spool& operator=(const Spool&) = delete;

  // Creates this page's spool file in `folder` and makes room for the segment sizes. A file that
  // cannot be created leaves the spool without one; sizes that cannot be had leave no spool at all.
  void start(const std::wstring& folder, int64_t segments) {
    // Spools that pages of ended processes left there go first. The new one is made new, under a
    // name of its own (never a file or link someone put there), shared for reading only, and goes
    // with its handle, so that no page ever replays another's copy or leaves its own behind.
    removeStaleTemporaryFiles(folder, kSpoolFileName, kSpoolExtension);
    g_spool_file = createTemporaryFile(folder, kSpoolFileName, kSpoolExtension, GENERIC_READ | GENERIC_WRITE,
                                       FILE_SHARE_READ, FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
    g_spool_damaged = g_spool_file == INVALID_HANDLE_VALUE;
    try {
      if (vt_fault::allocation_should_fail()) throw std::bad_alloc();
      g_spool_sizes.reserve(static_cast<std::size_t>(segments));
      g_spool_sizes.push_back(0);
    } catch (const std::bad_alloc&) {
      free_sizes();
      close_file();
    }
  }
  static void close_file() noexcept {
    if (g_spool_file != INVALID_HANDLE_VALUE) CloseHandle(g_spool_file);
    g_spool_file = INVALID_HANDLE_VALUE;
  }
  static void free_sizes() noexcept { std::vector<int64_t>().swap(g_spool_sizes); }
};

// The output module while it is loaded.
class Module {
 public:
  Module() = default;
  ~Module() { unload(); }
  Module(const Module&) = delete;
  Module& operator=(const Module&) = delete;
  // False for an empty path: a module is never looked for by its bare name.
  bool load(const std::wstring& path) {
    handle_ = path.empty() ? nullptr : LoadLibraryW(path.c_str());
    return handle_ != nullptr;
  }
  template <typename Proc>
  Proc find(const char* name) const {
    // Through the generic function pointer, as an address found by name always is.
    return reinterpret_cast<Proc>(reinterpret_cast<void (*)()>(GetProcAddress(handle_, name)));
  }
  void unload() noexcept {
    if (handle_ != nullptr) FreeLibrary(handle_);
    handle_ = nullptr;
  }

 private:
  HMODULE handle_ = nullptr;
};

// The status window while it is shown. A modeless dialog ended with EndDialog is only hidden, so
// it is destroyed too: every page would otherwise leave a window behind.
class Status_Window {
 public:
  Status_Window() = default;
  ~Status_Window() { close(); }
  Status_Window(const Status_Window&) = delete;
  Status_Window& operator=(const Status_Window&) = delete;
  void open(HWND window) { window_ = window; }
  HWND get() const { return window_; }
  void close() noexcept {
    if (window_ == nullptr) return;
    const HWND window = window_;
    window_ = nullptr;
    if (IsWindow(window)) {
      EndDialog(window, 0);
      DestroyWindow(window);
    }
  }

 private:
  HWND window_ = nullptr;
};

// ---- Small steps ---------------------------------------------------------------------------------

// The plot's output name as the shoebox holds it (empty without one).
std::wstring output_name_of(const VT_Plotter_Definition* definition) {
  if (definition == nullptr) return {};
  const VT_Smart_Pointer<VT_Shoebox> shoebox = definition->get_shoebox();
  return shoebox ? std::wstring(shoebox->get_output_name().c_str()) : std::wstring();
}

// Drive, folder and file name of an output name. The parts are taken whole, whatever their length;
// a name the splitter refuses has no parts.
struct Name_Parts {
  std::wstring drive;
  std::wstring folder;
  std::wstring file;
};

Name_Parts split_output_name(const std::wstring& name) {
  const std::size_t room = name.size() + 1;
  std::wstring drive(3, L'\0');
  std::wstring folder(room, L'\0');
  std::wstring file(room, L'\0');
  if (_wsplitpath_s(name.c_str(), drive.data(), drive.size(), folder.data(), folder.size(), file.data(), file.size(),
                    nullptr, 0) != 0) {
    return {};
  }
  return {drive.c_str(), folder.c_str(), file.c_str()};
}

void step(HWND bar) { SendMessageW(bar, PBM_STEPIT, 0, 0); }

// Counts rows (or segments) for the copies bar, which moves once every `step_rows` of them.
class Copies_Counter {
 public:
  explicit Copies_Counter(float step_rows) : step_rows_(step_rows) {}
  void reset() { count_ = 0; }
  // Adds one; true when the copies bar is due a step.
  bool add() {
    ++count_;
    if (static_cast<float>(count_) < step_rows_) return false;
    count_ = 0;
    return true;
  }

 private:
  float step_rows_;
  int64_t count_ = 0;
};

// A later copy lost (no spool, a spool that does not hold the first copy, or a failed read): the
// current driver's plot-status object hears it once, as for printer data that did not get out.
void report_lost_copies() {
  RASTER_Driver* const driver = g_current_driver;
  if (driver == nullptr || driver->m_io_failed) return;
  if (driver->m_plot_status != nullptr) driver->m_plot_status->status(VT_Plot_Status::Write_Failed);
  driver->m_io_failed = 1;
}

bool seek(HANDLE file, int64_t offset) {
  LONG high = static_cast<LONG>(offset >> 32);
  const DWORD low = SetFilePointer(file, static_cast<LONG>(offset & 0xFFFFFFFF), &high, FILE_BEGIN);
  return !(low == INVALID_SET_FILE_POINTER && GetLastError() != ERROR_SUCCESS);
}

int64_t file_size(HANDLE file) {
  DWORD high = 0;
  const DWORD low = GetFileSize(file, &high);
  if (low == INVALID_FILE_SIZE && GetLastError() != ERROR_SUCCESS) return -1;
  return static_cast<int64_t>(high) << 32 | low;
}

// Reads one segment of `size` bytes and hands it to the current driver. False, with nothing sent,
// when the file does not give all of it.
bool replay_segment(HANDLE file, uint8_t* buffer, int64_t size) {
  if (size <= 0) return true;
  DWORD read = 0;
  const auto wanted = static_cast<DWORD>(size);
  if (!ReadFile(file, buffer, wanted, &read, nullptr) || read != wanted) return false;
  raster_write_to_current_driver(buffer, read);
  return true;
}

// Copies 2 and onward, replayed from the spool file one segment at a time through the handle that
// wrote it (the file is never opened again by its name). Sends nothing that was not read back:
// without a complete spool the further copies are not sent and the loss is reported.
void replay_copies(RASTER_Driver& driver, float copies_step) {
  const int32_t last = g_spool_segment;
  bool complete = !g_spool_damaged && !g_spool_sizes.empty();
  const int64_t total = complete ? g_spool_offset + g_spool_sizes[static_cast<std::size_t>(last)] : 0;

  std::unique_ptr<uint8_t[]> buffer;
  if (complete) {
    buffer = allocate<uint8_t>(static_cast<std::size_t>(std::max<int64_t>(g_spool_largest, 1)));
    complete = buffer != nullptr;
  }
  const HANDLE file = g_spool_file;
  complete = complete && file != INVALID_HANDLE_VALUE && file_size(file) == total;
  if (!complete) {
    report_lost_copies();
    return;
  }

  Copies_Counter counter(copies_step);
  for (int32_t copy = 2; copy <= driver.m_copies; ++copy) {
    if (!seek(file, 0)) {
      report_lost_copies();
      return;
    }
    raster_set_bar_range(g_page_bar, last);
    SendMessageW(g_page_bar, PBM_SETSTEP, 1, 0);
    SendMessageW(g_page_bar, PBM_SETPOS, 0, 0);
    counter.reset();
    for (int32_t j = 0; j <= last; ++j) {
      if (driver.is_plot_cancelled()) {
        // The module's end of page and end of job close the copy that was under way.
        if (!seek(file, g_spool_offset) ||
            !replay_segment(file, buffer.get(), g_spool_sizes[static_cast<std::size_t>(last)])) {
          report_lost_copies();
        }
        return;
      }
      step(g_page_bar);
      if (counter.add()) step(g_copies_bar);
      if (!replay_segment(file, buffer.get(), g_spool_sizes[static_cast<std::size_t>(j)])) {
        report_lost_copies();
        return;
      }
    }
  }
}

// ---- The steps of end_picture ---------------------------------------------------------------------

// The module's entry points that the page calls; every one of them is there.
struct Module_Entries {
  Raster_InitJob_Proc init_job = nullptr;
  Raster_InitPage_Proc init_page = nullptr;
  Raster_BandOut_Proc band_out = nullptr;
  Raster_TerminatePage_Proc terminate_page = nullptr;
  Raster_DestroyJob_Proc destroy_job = nullptr;
};

// Loads the output module and looks up its entry points. A module that does not load, or an entry
// point the page calls that it lacks, raises VT_Error 104 (detail: the module's or the entry
// point's name); the holder unloads the module.
Module_Entries load_output_module(Module& module) {
  if (!module.load(raster_output_module_path())) raise_output_error(RASTER_MSG_FILE_WRITER_LOAD, kOutputModuleName);
  Module_Entries entries;
  entries.init_job = module.find<Raster_InitJob_Proc>("InitJob");
  entries.init_page = module.find<Raster_InitPage_Proc>("InitPage");
  entries.band_out = module.find<Raster_BandOut_Proc>("BandOut");
  entries.terminate_page = module.find<Raster_TerminatePage_Proc>("TerminatePage");
  entries.destroy_job = module.find<Raster_DestroyJob_Proc>("DestroyJob");
  module.find<Raster_ResetJob_Proc>("ResetJob");                // looked up, never called
  module.find<Raster_TerminatePageEx_Proc>("TerminatePageEx");  // looked up, never called
  if (!entries.init_job) raise_output_error(RASTER_MSG_FILE_WRITER_LOAD, L"InitJob");
  if (!entries.init_page) raise_output_error(RASTER_MSG_FILE_WRITER_LOAD, L"InitPage");
  if (!entries.band_out) raise_output_error(RASTER_MSG_FILE_WRITER_LOAD, L"BandOut");
  if (!entries.terminate_page) raise_output_error(RASTER_MSG_FILE_WRITER_LOAD, L"TerminatePage");
  if (!entries.destroy_job) raise_output_error(RASTER_MSG_FILE_WRITER_LOAD, L"DestroyJob");
  return entries;
}

// Starts the module's job and its page with the records of this page (kept in `records` for the
// length of the job). Answers the job handle; a module failure is raised.
void* start_job(RASTER_Driver& driver, int32_t depth, const Module_Entries& entries, Raster_Job_Records& records) {
  const uint8_t wide_gamma = raster_job_wide_gamma(driver);
  raster_fill_job_records(driver, depth, wide_gamma, records);
  void* job = nullptr;
  if (const int32_t result = entries.init_job(&job, &records.info, &records.paths); result != kOutputOk) {
    raise_module_result(result);
  }
  raster_fill_page_records(driver, wide_gamma, records);
  if (const int32_t result = entries.init_page(job, &records.page); result != kOutputOk) raise_module_result(result);
  return job;
}

// Shows the "Print Spool Status" window of the page in `window` and closes the first segment.
// Answers the rows (or segments) per step of the copies bar.
float open_status_window(const RASTER_Driver& driver, bool output_to_file, Status_Window& window) {
  g_status_module = get_resource_library();
  g_page_bar_max = driver.m_window_height;
  g_copies_bar_max = driver.m_copies >= 2 ? 100 : 0;
  const auto copies_step = static_cast<float>(static_cast<double>(driver.m_window_height) * driver.m_copies / 100.0);
  const int template_id = g_current_driver == nullptr ? IDD_SPOOL_STATUS_NOTHING
                          : output_to_file            ? IDD_SPOOL_STATUS_FILE
                                                      : IDD_SPOOL_STATUS;
  g_status_window = g_page_bar = g_copies_bar = nullptr;
  window.open(CreateDialogParamW(g_status_module, MAKEINTRESOURCEW(template_id), GetActiveWindow(),
                                 spool_status_dialog_proc, 0));
  if (driver.m_copies >= 2) {
    CString title;
    title.Format(rasterDeviceTexts.spoolStatusCopies, driver.m_copies);
    SetWindowTextW(window.get(), title);
  } else {
    SetDlgItemTextW(window.get(), IDC_COPIES_LABEL, rasterDeviceTexts.spoolStatusPage);
    SetDlgItemTextW(window.get(), IDC_PAGE_LABEL, L"");
  }
  if (driver.m_copies >= 2) step(g_copies_bar);
  raster_close_segment();
  return copies_step;
}

// Hands the module one band of `rows` rows (1 or 2) from `band`, whose line 1 begins at the band
// width; a module failure is raised.
void send_band(const RASTER_Driver& driver, const Module_Entries& entries, void* job, const uint8_t* band,
               int32_t top, int32_t rows) {
  Raster_Band_Info info{};
  info.width = driver.m_band_width;
  info.rows = rows;
  Raster_Band_Data data{};
  data.bytesPerRow = driver.m_band_width * 4;
  data.rows = const_cast<uint8_t*>(band);
  const Raster_Band_Rect rect{0, top, driver.m_band_width, top + rows};
  const uint8_t trailer[kBandTrailerSize] = {};
  if (const int32_t result = entries.band_out(job, &info, &data, nullptr, &rect, trailer); result != kOutputOk) {
    raise_module_result(result);
  }
}

// The page's rows, two per band, from the top down: the progress bars step and the cancel query is
// asked for every row, and the segment closes after it. The rows are converted ahead on a worker
// thread (Raster_Row_Prefetch) while the module codes the current band on this thread. A cancel
// sets the copies to 1; a lone last row goes out as a band of one row. A module failure is raised.
void send_rows(RASTER_Driver& driver, int32_t depth, const Module_Entries& entries, void* job,
               Raster_Fetch_Context fetch, const Raster_Reader_Source& more_readers, int32_t line_pixels,
               uint8_t* band, float copies_step, bool blank) {
  // Borderless paper sends one row less. The lowering applies to this page only: lowering the member
  // itself would make every further page of the plot one row shorter than the one before.
  const int32_t page_height =
      driver.m_media_source == kSourceBorderless ? driver.m_window_height - 1 : driver.m_window_height;
  const int64_t end_row = int64_t{page_height} - driver.m_offset_y;
  // A blank page's rows are all paper: two lines converted once do for every band.
  Raster_Row_Prefetch rows(fetch, depth, g_grey_rgb32, line_pixels, driver.m_band_width, band,
                           blank ? 0 : Raster_Row_Prefetch::default_workers(), blank, more_readers);
  Copies_Counter counter(copies_step);
  const uint8_t* pending = nullptr;  // the band whose line 0 holds a first row waiting for its partner
  bool ran_to_end = true;
  int32_t band_top = 0;
  for (int64_t y = driver.m_offset_y; y < end_row; ++y) {
    step(g_page_bar);
    if (counter.add() && driver.m_copies >= 2) step(g_copies_bar);
    if (driver.is_plot_cancelled()) {
      driver.m_copies = 1;
      ran_to_end = false;
      break;
    }
    const uint8_t* const row_band = rows.next_row();
    if (row_band == nullptr) {
      ran_to_end = false;
      break;
    }
    if (pending != nullptr) {
      send_band(driver, entries, job, row_band, band_top, 2);
      band_top += 2;
      pending = nullptr;
    } else {
      pending = row_band;
    }
    raster_close_segment();
  }
  rows.stop();
  if (ran_to_end && pending != nullptr) {
    if (depth == 1) {
      g_palette_rgb[0] = Raster_Palette_Rgb{0, 0, 0};
      g_palette_rgb[255] = Raster_Palette_Rgb{255, 255, 255};
    }
    // The lone last row: band_top is the row after the last pair, h - 1 of a page of h rows.
    send_band(driver, entries, job, pending, band_top, 1);
    raster_close_segment();
  }
}

}  // namespace

void RASTER_Driver::end_picture() {
  const int32_t depth = raster_page_depth(m_color_system);
  if (is_plot_cancelled()) {
    m_plot_status = nullptr;
    m_raster.release();
    return;
  }
  const Page_End page_end(*this);

  const std::wstring output_name = output_name_of(m_plotter_definition);
  if (!m_plotter_io || !m_plotter_io->open()) raise_output_error(RASTER_MSG_FILE_WRITER_LOAD, L"m_plotter_io");
  Open_Io io(*m_plotter_io);
  Spool spool;

  m_raster.flush_dots();
  const std::unique_ptr<Ovaq::RowReader> reader(
      m_raster.m_image ? m_raster.m_image->createRowReader(Ovaq::Size{m_raster.m_width, m_raster.m_height},
                                                           Ovaq::Point{0, m_offset_y}, 0)
                       : nullptr);
  if (!reader) return;  // nothing to send: no job, no window
  const bool blank = m_raster.m_image->isBlank();

  // Both buffers are had before the job starts, so running short of memory never leaves a job
  // half sent. Band buffer: two lines, the second at m_band_width pixels.
  Ovaq::DataBuffer row_buffer;
  if (vt_fault::allocation_should_fail() || !row_buffer.setSize(static_cast<std::size_t>(reader->size().width) * 4)) {
    raise_output_error(RASTER_MSG_MEMORY_ALLOCATION, L"data buffer");
  }
  // Each line receives every pixel the module reads of it (normally the window is the wider).
  const int32_t line_pixels = std::max({m_window_width, m_band_width, 0});
  const std::size_t band_bytes = static_cast<std::size_t>(line_pixels) * 8 + 8;
  std::unique_ptr<uint8_t[]> band;
  if (line_pixels <= kLargestLine && !vt_fault::allocation_should_fail()) band = raster_band_buffers::take(band_bytes);
  if (!band) raise_output_error(RASTER_MSG_MEMORY_ALLOCATION, L"band buffer");

  const Name_Parts parts = split_output_name(output_name);
  if (m_copies >= 2) {
    if (!parts.file.empty()) {
      m_copies = 1;  // output to a file gets one copy
    } else {
      spool.start(parts.drive + parts.folder, std::max<int64_t>(m_window_height, 0) + kSpoolExtraSegments);
    }
  }

  // A module failure from here on skips TerminatePage and DestroyJob: after a failed call the job
  // is in a state only the module knows, and an end of page and of job would close, in the printer
  // data, a page that did not go out whole. The holders unload the module, which frees what it
  // still holds of the job, and release everything else of the page before the error goes up.
  Module module;
  const Module_Entries entries = load_output_module(module);
  Raster_Job_Records records;
  void* const job = start_job(*this, depth, entries, records);
  Status_Window window;
  const float copies_step = open_status_window(*this, !parts.file.empty(), window);
  // Stretches of one value (paper above all) come from the reader as runs, converted once each.
  std::array<Ovaq::RowRun, kRowRuns> runs;
  // The workers that convert rows ahead read the same region through readers of their own.
  const Raster_Reader_Source more_readers = [this] {
    return std::unique_ptr<Ovaq::RowReader>(
        m_raster.m_image ? m_raster.m_image->createRowReader(Ovaq::Size{m_raster.m_width, m_raster.m_height},
                                                             Ovaq::Point{0, m_offset_y}, 0)
                         : nullptr);
  };
  send_rows(*this, depth, entries, job, Raster_Fetch_Context{reader.get(), &row_buffer, runs.data(), kRowRuns},
            more_readers, line_pixels, band.get(), copies_step, blank);

  raster_band_buffers::give(std::move(band), band_bytes);
  entries.terminate_page(job);
  entries.destroy_job(job);
  module.unload();

  if (m_copies >= 2) replay_copies(*this, copies_step);
  window.close();
}
