#include "host/plothost/plot.h"

#include <sys/resource.h>

#include <chrono>

#include <ovaq/memory.h>
#include <plotcfg/vt_shoebox.h>
#include <vorla/vt_document_info.h>
#include <windows.h>

#include "host/decoder/printer_stream.h"
#include "host/plothost/decode.h"
#include "host/plothost/page_player.h"
#include "host/plothost/plotter.h"
#include "host/plothost/text.h"

namespace plothost {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// The printer port's data, kept in a file: created at the plot's first open, kept open for its
// further pages and copies, closed when the plot is done. Goes through the platform's files, so
// its faults reach it.
class File_Sink final : public VT_Plotter_IO_Sink {
 public:
  File_Sink(std::wstring path, VT_Smart_Pointer<VT_Error_Handler> handler)
      : path_(std::move(path)), handler_(std::move(handler)) {}
  ~File_Sink() override {
    if (file_ != INVALID_HANDLE_VALUE) CloseHandle(file_);
  }
  bool open() override {
    if (file_ == INVALID_HANDLE_VALUE) {
      file_ = CreateFileW(path_.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_ALWAYS,
                          FILE_ATTRIBUTE_NORMAL, nullptr);
      if (file_ == INVALID_HANDLE_VALUE && handler_) {
        handler_->warn((L"cannot create " + path_ + L" (error " + std::to_wstring(GetLastError()) + L")").c_str());
      }
    }
    return file_ != INVALID_HANDLE_VALUE;
  }
  LONG write(const void* data, LONG length) override {
    if (file_ == INVALID_HANDLE_VALUE || !data || length <= 0) return 0;
    DWORD written = 0;
    if (!WriteFile(file_, data, static_cast<DWORD>(length), &written, nullptr)) return 0;
    return static_cast<LONG>(written);
  }
  void close() override {}

 private:
  std::wstring path_;
  VT_Smart_Pointer<VT_Error_Handler> handler_;
  HANDLE file_ = INVALID_HANDLE_VALUE;
};

// The host's plot-status object: answers the device's cancel query, which comes with every drawing
// action, in constant time and keeps no record of the calls; counts the write failures.
class Host_Plot_Status final : public VT_Plot_Status {
 public:
  LONG status(LONG code) override {
    if (code == Query_Cancel) return cancelled_ ? 1 : 0;
    if (code == Write_Failed) ++write_failures_;
    return 0;
  }
  void cancel() { cancelled_ = true; }
  int write_failures() const { return write_failures_; }

 private:
  bool cancelled_ = false;
  int write_failures_ = 0;
};

class Observer_Scope {
 public:
  explicit Observer_Scope(zwin::Observer* observer) : observer_(observer) {
    if (observer_) zwin::add_observer(observer_);
  }
  ~Observer_Scope() {
    if (observer_) zwin::remove_observer(observer_);
  }
  Observer_Scope(const Observer_Scope&) = delete;
  Observer_Scope& operator=(const Observer_Scope&) = delete;

 private:
  zwin::Observer* observer_;
};

int64_t peak_rss() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return static_cast<int64_t>(usage.ru_maxrss) * 1024;
}

// Jobs and bands of the printer data written; bands -1 when it does not decode.
void count_output(const fs::path& file, Plot_Summary& summary) {
  std::vector<uint8_t> bytes;
  try {
    bytes = read_printer_data(file);
  } catch (const Host_Error&) {
    return;
  }
  summary.bytes = static_cast<int64_t>(bytes.size());
  if (bytes.empty()) {
    // Pages on which nothing was drawn send nothing: no job, no band, rather than data that
    // does not decode.
    summary.jobs = 0;
    summary.bands = 0;
    return;
  }
  try {
    const printer_stream::Stream stream = printer_stream::parse(bytes);
    summary.jobs = static_cast<int>(stream.jobs.size());
    summary.bands = 0;
    for (const auto& job : stream.jobs) {
      for (const auto& page : job.pages) summary.bands += static_cast<int64_t>(page.bands.size());
    }
  } catch (const printer_stream::Stream_Error&) {
    summary.bands = -1;
  }
}

}  // namespace

Plot_Summary plot(const Plugin& plugin, const Plotter_Config& config, const Drawing& drawing,
                  const Plot_Options& options) {
  const auto start = Clock::now();
  const Image_Cache images(drawing);
  const Plotter plotter(plugin, config);

  // The plot's destination and status, as the host's plot dialog leaves them in the shoebox.
  const auto shoebox = plotter.definition().get_shoebox();
  if (!shoebox) throw Host_Error("the plotter definition has no shoebox");
  if (!shoebox->get_tessarc_shoebox()) {
    const VT_Tessarc_Shoebox tessarc;
    if (!shoebox->set_tessarc_shoebox(&tessarc)) throw Host_Error("not enough memory for the plot context");
  }
  Host_Plot_Status* const status_object = new Host_Plot_Status;
  if (!status_object) throw Host_Error("not enough memory for the plot status");
  const VT_Smart_Pointer<Host_Plot_Status> status(status_object);
  shoebox->get_tessarc_shoebox()->set_plot_status(status);
  const fs::path output = fs::absolute(config.output);
  if (config.port == "FILE:") {
    shoebox->set_output_name(windows_path(output).c_str());
    shoebox->set_output_sink(nullptr);
  } else {
    File_Sink* const sink = new File_Sink(windows_path(output), plotter.handler());
    if (!sink) throw Host_Error("not enough memory for the printer port");
    shoebox->set_output_sink(VT_Smart_Pointer<VT_Plotter_IO_Sink>(sink));
    // The printer's name carries no file; the device keeps its copies beside the output.
    std::wstring folder = windows_path(output.parent_path());
    if (folder.empty() || folder.back() != L'\\') folder += L'\\';
    shoebox->set_output_name(folder.c_str());
  }

  Plot_Summary summary;
  Ovaq::TilePool::resetPeak();
  const std::size_t reports_before = plotter.handler()->record_count();
  try {
    const Observer_Scope observing(options.observer);
    std::unique_ptr<VT_Plotter_Device_Data> device = plugin.create_device();
    VT_Document_Info document(windows_path(drawing.file).c_str());
    Plugin::guard([&] {
      device->set_error_handler(plotter.handler());
      device->set_plotter_definition(plotter.definition());
      device->establish_configuration();
    });
    Page_Geometry geometry;
    geometry.dpi_x = plotter.page().dpi_x;
    geometry.dpi_y = plotter.page().dpi_y;
    geometry.sheet_height_mm = plotter.page().sheet_height_mm;
    geometry.bounds = plotter.page().bounds;
    geometry.window_height = device->current_renderer_options().window_height();
    Page_Player player(*device, geometry, images);

    const int pages = static_cast<int>(drawing.pages.size());
    for (int p = 0; p < pages; ++p) {
      if (options.cancel_before && options.cancel_before(p + 1)) status->cancel();
      const auto page_start = Clock::now();
      Plugin::guard([&] {
        device->begin_picture(&document);
        player.play(drawing, drawing.pages[static_cast<std::size_t>(p)], [&](std::size_t played, std::size_t calls) {
          if (options.drawing) options.drawing(p + 1, pages, played, calls);
        });
        device->end_picture();
      });
      summary.page_seconds.push_back(std::chrono::duration<double>(Clock::now() - page_start).count());
      ++summary.pages;
      if (options.page_done) options.page_done(p + 1, pages);
    }
    device.reset();
  } catch (Plugin_Error& error) {
    // What the host's error handler heard on the way (the plotter io's reasons) goes with the error.
    for (std::size_t i = reports_before; i < plotter.handler()->record_count(); ++i) {
      const auto record = plotter.handler()->record(i);
      if (record.message_id == 0) error.add_note(narrow(record.detail.c_str()));
    }
    throw;
  }
  // The printer port's file is complete once the shoebox lets the sink go.
  shoebox->set_output_sink(nullptr);
  summary.peak_image_bytes = Ovaq::TilePool::statistics().peakBytesInUse;
  summary.write_failures = status->write_failures();
  summary.seconds = std::chrono::duration<double>(Clock::now() - start).count();
  summary.peak_rss_bytes = peak_rss();
  count_output(output, summary);
  return summary;
}

}  // namespace plothost
