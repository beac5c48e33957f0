// A plot as the host runs it: its destination set in the shoebox, the device driven page by page,
// then the printer data checked and put in place of the output, or the reason it was not.
#include "host/plothost/plot.h"

#include <limits.h>
#include <signal.h>
#include <sys/resource.h>
#include <unistd.h>

#include <chrono>
#include <exception>
#include <fstream>
#include <optional>
#include <string_view>

#include <ovaq/memory.h>
#include <plotcfg/vt_output_file.h>
#include <plotcfg/vt_shoebox.h>
#include <vorla/vt_document_info.h>
#include <windows.h>

#include "host/decoder/printer_stream.h"
#include "host/plothost/conversion.h"
#include "host/plothost/page_player.h"
#include "host/plothost/plotter.h"
#include "host/plothost/text.h"

namespace plothost {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// The printer port's data, kept in a file: created at the plot's first open under a temporary name
// beside the output and held over its pages and copies (VT_Output_File); the host puts it in place
// once the plot is complete. Goes through the platform's files, so its faults reach it.
class File_Sink final : public VT_Plotter_IO_Sink {
 public:
  File_Sink(std::wstring path, VT_Smart_Pointer<VT_Error_Handler> handler)
      : path_(std::move(path)), handler_(std::move(handler)) {}
  bool open() override {
    if (file_.is_open()) return true;
    VT_String reason;
    if (file_.create(path_.c_str(), &reason)) return true;
    if (handler_) handler_->warn((L"cannot create " + path_ + L": " + reason.c_str()).c_str());
    return false;
  }
  LONG write(const void* data, LONG length) override { return file_.write(data, length); }
  VT_Output_File& file() { return file_; }

 private:
  std::wstring path_;
  VT_Smart_Pointer<VT_Error_Handler> handler_;
  VT_Output_File file_;
};

// Checks printer data as it is read (the memory does not grow with the data): it must decode, and
// a plot with copies, whose further copies are replayed byte for byte, must hold every job
// `copies` times in a row. Answers the counts, or nothing with the reason in *refusal.
std::optional<printer_stream::Stream_Summary> check_printer_data(const fs::path& file, int copies,
                                                                 std::string* refusal) {
  std::ifstream in(file, std::ios::binary);
  if (!in) {
    *refusal = "the printer data cannot be read back";
    return std::nullopt;
  }
  if (in.peek() == std::ifstream::traits_type::eof()) {
    // Pages on which nothing was drawn send nothing: no job, rather than data that does not decode.
    return printer_stream::Stream_Summary{};
  }
  struct Copy_Differs {
    uint64_t copy, group;
  };
  uint64_t jobs = 0;
  std::size_t job_hash = 0, first_hash = 0;
  try {
    const printer_stream::Stream_Summary summary =
        printer_stream::check_stream(in, [&](std::span<const uint8_t> block) {
          const std::string_view bytes(reinterpret_cast<const char*>(block.data()), block.size());
          if (bytes.substr(0, 4) == printer_stream_format::kJobTag) job_hash = 0;
          job_hash = job_hash * 1000003u ^ std::hash<std::string_view>{}(bytes);
          if (bytes.substr(0, 4) != printer_stream_format::kEndJobTag) return;
          const uint64_t copy = jobs % static_cast<uint64_t>(copies);
          if (copy == 0) {
            first_hash = job_hash;
          } else if (job_hash != first_hash) {
            throw Copy_Differs{copy + 1, jobs / static_cast<uint64_t>(copies) + 1};
          }
          ++jobs;
        });
    if (jobs % static_cast<uint64_t>(copies) != 0) {
      *refusal = "the printer data holds " + std::to_string(jobs % static_cast<uint64_t>(copies)) + " of the " +
                 std::to_string(copies) + " copies of its last page";
      return std::nullopt;
    }
    return summary;
  } catch (const printer_stream::Stream_Error& e) {
    *refusal = "the printer data does not decode (" + one_line(e.what()) + ")";
  } catch (const Copy_Differs& differs) {
    *refusal = "copy " + std::to_string(differs.copy) + " of printed page " + std::to_string(differs.group) +
               " differs from its first copy (was the copies spool changed by another plot?)";
  } catch (const std::exception&) {
    *refusal = "the printer data cannot be read back";
  }
  return std::nullopt;
}

// The host's plot-status object: answers the device's cancel query, which comes with every drawing
// action, in constant time and keeps no record of the calls; counts the write failures; and lets a
// finished plot's file replace the output only when the plot ran to its end without a failure and
// its printer data checks out.
class Host_Plot_Status final : public VT_Plot_Status {
 public:
  explicit Host_Plot_Status(int copies) : copies_(copies < 1 ? 1 : copies) {}
  LONG status(LONG code) override {
    if (code == Query_Cancel) return cancelled_at_ > 0 ? 1 : 0;
    if (code == Write_Failed) ++write_failures_;
    return 0;
  }
  bool accept_output(const wchar_t* file) override {
    asked_ = true;
    if (cancelled_at_ > 0 || failed_ || write_failures_ > 0 || !file) return false;
    try {
      const std::optional<std::string> unix_file = zwin::unix_path(file);
      counts_ = unix_file ? check_printer_data(*unix_file, copies_, &refusal_) : std::nullopt;
      if (!unix_file) refusal_ = "the printer data cannot be read back";
    } catch (...) {
      refusal_ = "the printer data cannot be read back";
      counts_.reset();
    }
    accepted_ = counts_.has_value();
    return accepted_;
  }
  void cancel(int page) {
    if (cancelled_at_ == 0) cancelled_at_ = page;
  }
  void fail() { failed_ = true; }

  int cancelled_at() const { return cancelled_at_; }
  int write_failures() const { return write_failures_; }
  bool asked() const { return asked_; }
  bool accepted() const { return accepted_; }
  const std::string& refusal() const { return refusal_; }
  const std::optional<printer_stream::Stream_Summary>& counts() const { return counts_; }

 private:
  int copies_;
  int cancelled_at_ = 0;  // the page from which the plot is cancelled; 0: not cancelled
  bool failed_ = false;
  int write_failures_ = 0;
  bool asked_ = false;
  bool accepted_ = false;
  std::string refusal_;
  std::optional<printer_stream::Stream_Summary> counts_;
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

// Tells the plot-status object that the plot failed when an exception leaves the scope, before
// the objects made earlier (the device, and with it the plotter io that ends the plot) are gone.
class Failure_On_Unwind {
 public:
  explicit Failure_On_Unwind(Host_Plot_Status& status) : status_(status) {}
  ~Failure_On_Unwind() {
    if (std::uncaught_exceptions() > exceptions_) status_.fail();
  }
  Failure_On_Unwind(const Failure_On_Unwind&) = delete;
  Failure_On_Unwind& operator=(const Failure_On_Unwind&) = delete;

 private:
  Host_Plot_Status& status_;
  int exceptions_ = std::uncaught_exceptions();
};

int64_t peak_rss() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return static_cast<int64_t>(usage.ru_maxrss) * 1024;
}

bool valid_utf8(const std::string& text) { return narrow(widen(text)) == text; }

// A name that is not valid UTF-8 as a message shows it: every byte of it as \xNN where the
// characters it makes up are not whole.
std::string shown_bytes(const std::string& text) {
  std::string shown;
  std::size_t i = 0;
  while (i < text.size()) {
    std::size_t n = 1;
    while (n <= 4 && i + n <= text.size() && !valid_utf8(text.substr(i, n))) ++n;
    if (n <= 4 && i + n <= text.size()) {
      shown += text.substr(i, n);
      i += n;
      continue;
    }
    static constexpr char kDigits[] = "0123456789ABCDEF";
    const auto byte = static_cast<unsigned char>(text[i++]);
    shown += "\\x";
    shown += kDigits[byte >> 4];
    shown += kDigits[byte & 0xF];
  }
  return shown;
}

// Whether two names reach one file: the same file on disk, or (when either is not there yet) the
// same name once links and dots are resolved.
bool same_file(const fs::path& a, const fs::path& b) {
  std::error_code ec;
  if (fs::equivalent(a, b, ec)) return true;
  std::error_code ec_a, ec_b;
  const fs::path full_a = fs::weakly_canonical(fs::absolute(a, ec_a), ec_a);
  const fs::path full_b = fs::weakly_canonical(fs::absolute(b, ec_b), ec_b);
  return !ec_a && !ec_b && full_a == full_b;
}

// Whether no file can have the name: a part of it longer than its file system allows, or the whole
// longer than the system does.
bool name_too_long(const fs::path& name) {
  std::error_code ec;
  const fs::path full = fs::absolute(name, ec).lexically_normal();
  if (full.native().size() >= PATH_MAX) return true;
  fs::path folder = full.parent_path();
  while (!folder.empty() && !fs::is_directory(folder, ec) && folder != folder.parent_path())
    folder = folder.parent_path();
  const long limit = ::pathconf(folder.empty() ? "/" : folder.c_str(), _PC_NAME_MAX);
  for (const fs::path& part : full) {
    if (part.native().size() > static_cast<std::size_t>(limit > 0 ? limit : NAME_MAX)) return true;
  }
  return false;
}

extern "C" void remove_unfinished_outputs_and_end(int signal_number) {
  vt_remove_unfinished_outputs();
  // The handler was reset on entry: the signal, delivered again once this returns, ends the
  // process as it would have without the handler.
  raise(signal_number);
}

// The steps of a plot, in the order plot() takes them.

// An output reached through a link is the file the link names: the plot replaces that file and
// leaves the link as it is.
fs::path resolved_output(const fs::path& configured) {
  std::error_code resolved;
  const fs::path output = fs::weakly_canonical(fs::absolute(configured), resolved);
  return resolved ? fs::absolute(configured) : output;
}

// The plot's destination and status, as the host's plot dialog leaves them in the shoebox.
struct Plot_Destination {
  fs::path output;
  bool to_printer = false;
  int copies = 1;
  VT_Smart_Pointer<VT_Shoebox> shoebox;
  VT_Smart_Pointer<Host_Plot_Status> status;
  File_Sink* sink = nullptr;  // the printer port (a plot to the printer only), held by sink_holder
  // The printer port's file stays ours until the plot is decided, whatever happens.
  VT_Smart_Pointer<VT_Plotter_IO_Sink> sink_holder;
};

Plot_Destination set_destination(const Plotter& plotter, const Plotter_Config& config, const fs::path& output) {
  Plot_Destination dest{output, config.port != "FILE:", config.copies, plotter.definition().get_shoebox(), {}, {}, {}};
  if (!dest.shoebox) throw Host_Error("the plotter definition has no shoebox");
  if (!dest.shoebox->get_tessarc_shoebox()) {
    const VT_Tessarc_Shoebox tessarc;
    if (!dest.shoebox->set_tessarc_shoebox(&tessarc)) throw Host_Error("not enough memory for the plot context");
  }
  // Only a plot to the printer repeats its copies; a plot to a file makes one.
  Host_Plot_Status* const status_object = new Host_Plot_Status(dest.to_printer ? config.copies : 1);
  if (!status_object) throw Host_Error("not enough memory for the plot status");
  dest.status = VT_Smart_Pointer<Host_Plot_Status>(status_object);
  dest.shoebox->get_tessarc_shoebox()->set_plot_status(dest.status);
  if (!dest.to_printer) {
    dest.shoebox->set_output_name(windows_path(output).c_str());
    dest.shoebox->set_output_sink(nullptr);
  } else {
    dest.sink = new File_Sink(windows_path(output), plotter.handler());
    if (!dest.sink) throw Host_Error("not enough memory for the printer port");
    dest.shoebox->set_output_sink(VT_Smart_Pointer<VT_Plotter_IO_Sink>(dest.sink));
    // The printer's name carries no file; the device keeps its copies beside the output.
    std::wstring folder = windows_path(output.parent_path());
    if (folder.empty() || folder.back() != L'\\') folder += L'\\';
    dest.shoebox->set_output_name(folder.c_str());
  }
  dest.sink_holder = dest.shoebox->get_output_sink();
  return dest;
}

// Tells the plot's warning callback, before the first page, what the colour conversion will not show.
void warn_of_conversion(const Plotter& plotter, VT_Plotter_Device_Data& device, const Drawing& drawing,
                        const Plot_Options& options) {
  if (!options.warning) return;
  std::vector<uint32_t> palette;
  const VT_Palette& device_palette = device.renderer_options().palette();
  for (int i = 0; i < device_palette.size(); ++i) {
    if (const VT_Palette_Entry* entry = device_palette.entry(i)) palette.push_back(entry->color & 0xFFFFFFu);
  }
  if (const auto warning = conversion_warning(read_conversion(plotter), plotter.page(), drawing, palette)) {
    options.warning(*warning);
  }
}

Page_Geometry page_geometry(const Plotter& plotter, VT_Plotter_Device_Data& device, const Plot_Options& options) {
  Page_Geometry geometry;
  geometry.dpi_x = plotter.page().dpi_x;
  geometry.dpi_y = plotter.page().dpi_y;
  geometry.sheet_height_mm = plotter.page().sheet_height_mm;
  geometry.bounds = plotter.page().bounds;
  geometry.window_height = device.current_renderer_options().window_height();
  if (!options.every_image_pixel) geometry.window_width = device.current_renderer_options().window_width();
  return geometry;
}

// Drives the plug-in's device through the drawing's pages in the host's order. The device's end
// ends its plotter io's plot: a plot to a file is checked and put in place there.
void play_pages(const Plugin& plugin, const Plotter& plotter, const Drawing& drawing, const Image_Cache& images,
                const Plot_Options& options, Host_Plot_Status& status, Plot_Summary& summary) {
  const Observer_Scope observing(options.observer);
  std::unique_ptr<VT_Plotter_Device_Data> device = plugin.create_device();
  const Failure_On_Unwind failure_on_unwind(status);
  VT_Document_Info document(windows_path(drawing.file).c_str());
  Plugin::guard([&] {
    device->set_error_handler(plotter.handler());
    device->set_plotter_definition(plotter.definition());
    device->establish_configuration();
  });
  warn_of_conversion(plotter, *device, drawing, options);
  const Page_Geometry geometry = page_geometry(plotter, *device, options);
  if (options.warning) {
    const int32_t width = device->current_renderer_options().window_width();
    const std::string size = excerpt(narrow(plotter.page().size_name));
    if (const auto outside = outside_warning(drawing, geometry, width, images, size)) options.warning(*outside);
  }
  Page_Player player(*device, geometry, images);

  const int pages = static_cast<int>(drawing.pages.size());
  for (int p = 0; p < pages; ++p) {
    if (options.cancel_before && options.cancel_before(p + 1)) status.cancel(p + 1);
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
}

// What the host's error handler heard from the plotter io and the printer port since record
// `since`: their warnings, oldest first.
std::vector<std::string> io_warnings(const Plotter& plotter, std::size_t since) {
  std::vector<std::string> warnings;
  for (std::size_t i = since; i < plotter.handler()->record_count(); ++i) {
    const auto record = plotter.handler()->record(i);
    if (record.message_id == 0) warnings.push_back(narrow(record.detail.c_str()));
  }
  return warnings;
}

// The reason a warning of the plotter io or the printer port gives: the text after its last ": ".
std::string reason_of_warning(const std::string& warning) {
  const std::size_t colon = warning.rfind(": ");
  return colon == std::string::npos ? warning : warning.substr(colon + 2);
}

// The printer port's data is complete once the device is gone; it is checked and put in place as
// the plotter io does it for a file, and the port is let go. Answers why the data could not be put
// in place, or "".
std::string place_printer_data(const Plot_Destination& dest) {
  std::string failure;
  if (dest.sink && dest.sink->file().is_open()) {
    VT_String reason;
    if (!dest.status->accept_output(dest.sink->file().temporary_name().c_str())) {
      dest.sink->file().discard();
    } else if (!dest.sink->file().commit(&reason)) {
      failure = narrow(reason.c_str());
    }
  }
  dest.shoebox->set_output_sink(nullptr);
  return failure;
}

// Why the printer data did not reach the output whole: the printer port's own failure, or the
// last warning of the plotter io.
std::string write_failure_reason(const Plot_Destination& dest, const std::vector<std::string>& warnings) {
  std::string reason;
  if (dest.sink && dest.sink->file().failed()) reason = narrow(dest.sink->file().failure().c_str());
  if (!warnings.empty()) reason = reason_of_warning(warnings.back());
  if (reason.empty() && dest.to_printer && dest.copies >= 2) {
    reason = "a copy could not be made from the copies spool in " + quoted_path(dest.output.parent_path());
  }
  return reason;
}

// Why the plot is not put in place of the output, or "" when it is.
std::string plot_failure(const Plot_Destination& dest, const std::string& place_failure,
                         const std::vector<std::string>& warnings) {
  const Host_Plot_Status& status = *dest.status;
  if (status.cancelled_at() > 0) return "the plot was cancelled at page " + std::to_string(status.cancelled_at());
  if (!place_failure.empty())
    return "cannot put the plot in place of " + quoted_path(dest.output) + ": " + place_failure;
  if (status.write_failures() > 0) {
    const std::string reason = write_failure_reason(dest, warnings);
    return status.accepted() ? "cannot put the plot in place of " + quoted_path(dest.output) + ": " + reason
                             : "the printer data did not reach " + quoted_path(dest.output) +
                                   " whole: " + (reason.empty() ? "a write came up short" : reason);
  }
  if (status.asked() && !status.accepted()) return status.refusal();
  return "";
}

}  // namespace

void check_output_name(const fs::path& output, std::initializer_list<Named_File> inputs) {
  if (!valid_utf8(output.string())) {
    throw Host_Error("the output name " + quoted_path(shown_bytes(output.string())) + " is not valid UTF-8");
  }
  if (name_too_long(output))
    throw Host_Error("cannot write the output " + quoted_path(output) + ": the name is too long");
  std::error_code ec;
  if (fs::exists(fs::status(output, ec))) {
    const std::string reason = not_a_file_reason(output);
    if (!reason.empty()) throw Host_Error("cannot write the output " + quoted_path(output) + ": " + reason);
  }
  for (const Named_File& input : inputs) {
    if (input.file.empty()) continue;
    if (same_file(output, input.file)) {
      throw Host_Error("the output " + quoted_path(output) + " would overwrite the " + input.what + " " +
                       quoted_path(input.file));
    }
  }
}

void remove_unfinished_outputs_on_interrupt() {
  for (const int signal_number : {SIGINT, SIGTERM, SIGHUP, SIGQUIT}) {
    struct sigaction current {};
    // A signal the process was started to ignore (nohup) stays ignored.
    if (sigaction(signal_number, nullptr, &current) != 0 || current.sa_handler == SIG_IGN) continue;
    struct sigaction action {};
    action.sa_handler = remove_unfinished_outputs_and_end;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESETHAND;
    sigaction(signal_number, &action, nullptr);
  }
}

Plot_Summary plot(const Plugin& plugin, const Plotter_Config& config, const Drawing& drawing,
                  const Plot_Options& options) {
  const auto start = Clock::now();
  const fs::path output = resolved_output(config.output);
  check_output_name(output, {{"configuration", options.config_file}, {"drawing", drawing.file}});
  const Image_Cache images(drawing);
  const Plotter plotter(plugin, config);
  const Plot_Destination dest = set_destination(plotter, config, output);

  Plot_Summary summary;
  Ovaq::TilePool::resetPeak();
  const std::size_t reports_before = plotter.handler()->record_count();
  try {
    play_pages(plugin, plotter, drawing, images, options, *dest.status, summary);
  } catch (Plugin_Error& error) {
    // What the host's error handler heard on the way (the plotter io's reasons) goes with the error.
    for (const std::string& warning : io_warnings(plotter, reports_before)) error.add_note(warning);
    throw;
  }
  const std::string place_failure = place_printer_data(dest);
  const std::string failure = plot_failure(dest, place_failure, io_warnings(plotter, reports_before));
  if (!failure.empty()) throw Host_Error(failure + "; " + quoted_path(output) + " is left as it was");

  if (const auto& counts = dest.status->counts()) {
    summary.jobs = static_cast<int64_t>(counts->jobs);
    summary.bands = static_cast<int64_t>(counts->bands);
    summary.bytes = static_cast<int64_t>(counts->bytes);
  }
  summary.peak_image_bytes = Ovaq::TilePool::statistics().peakBytesInUse;
  summary.seconds = std::chrono::duration<double>(Clock::now() - start).count();
  summary.peak_rss_bytes = peak_rss();
  return summary;
}

}  // namespace plothost
