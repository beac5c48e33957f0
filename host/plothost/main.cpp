// plothost: the command-line CAD host. It loads the plug-in as the CAD host does and reports what
// it offers, keeps plotter configurations, plots drawing files through the plug-in's raster device,
// decodes the printer data and writes the sample drawing (docs/plothost.md).
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <exception>
#include <filesystem>
#include <new>
#include <optional>
#include <string>
#include <vector>

#include <hcreg/hcreg.h>
#include <win/msgbox.h>

#include <zerna_build_config.h>

#include "host/plothost/atomic_file.h"
#include "host/plothost/config_lock.h"
#include "host/plothost/decode.h"
#include "host/plothost/drawing.h"
#include "host/plothost/info.h"
#include "host/plothost/plot.h"
#include "host/plothost/plot_report.h"
#include "host/plothost/plotter.h"
#include "host/plothost/progress.h"
#include "host/plothost/properties.h"
#include "host/plothost/sample.h"
#include "host/plothost/text.h"

namespace {

namespace fs = std::filesystem;
using namespace plothost;

// Printed by --help or -h before the command; PLOTHOST_PLUGIN_NAME is joined into the text by
// string literal concatenation at compile time.
constexpr const char* kUsage =
    "usage: plothost [--plugin FILE] [--language TAG] COMMAND [OPTIONS]\n"
    "       plothost --help | --version\n"
    "\n"
    "commands:\n"
    "  info     what the plug-in reports about a model\n"
    "  config   create, change or show a plotter configuration\n"
    "  plot     plot a drawing file into printer data\n"
    "  decode   printer data into PNG pictures and record values\n"
    "  sample   write the sample drawing for a configuration's media\n"
    "  properties  the Custom Properties dialog over a configuration, driven by an action script\n"
    "\n"
    "  --plugin FILE   the plug-in to load (default: ../plugins/" PLOTHOST_PLUGIN_NAME
    " beside plothost)\n"
    "  --language TAG  the host's language: the plug-in finds its resource library and description\n"
    "                  files in the folder TAG beside it (default: the language of the plug-in's file\n"
    "                  name, ..._<TAG>18_64_<version>.vdi)\n"
    "  -h, --help      this text; --version the build\n"
    "Run 'plothost COMMAND --help' for a command's options.\n";

// Each command's usage is picked by name in run and printed when any item after the command is
// --help or -h.
constexpr const char* kInfoUsage =
    "usage: plothost info [--model NAME | --config FILE]\n"
    "  Loads the plug-in, builds its plotter definition and loads the model's description file\n"
    "  through the plug-in's capabilities loader; prints model, family, driver path, locale, help\n"
    "  file, media sizes per source with printable areas, resolution/colour entries, ports, the custom\n"
    "  keys and the default configuration.\n"
    "  --model NAME    description file of the model (QZ46X86X-24 or QZ46X86X-44; default QZ46X86X-44)\n"
    "  --config FILE   the model of a configuration, with that configuration applied\n";

constexpr const char* kConfigUsage =
    "usage: plothost config create FILE [--model NAME] [--force] [OPTIONS]\n"
    "       plothost config set FILE [OPTIONS]\n"
    "       plothost config show FILE\n"
    "  create starts from the model's default configuration and refuses to replace an existing file\n"
    "  unless --force is given; set changes an existing file, keeping its comments and the order of\n"
    "  its lines. The result is checked against the model before it is written; a custom value that\n"
    "  the device cannot use is warned of, naming the values its key allows. Prints the lines that\n"
    "  changed ('config show' prints the whole file).\n"
    "  --source P0|P1|P2|P3      media source (roll, save roll, borderless roll, manual feed)\n"
    "  --size NAME               media size: a listed identifier, or a custom name beginning with User-\n"
    "  --width MM --height MM    the sheet of a custom User- size\n"
    "  --resolution NAME         resolution/colour/memory entry, e.g. \"720 x 720 dpi, Colour (256)\"\n"
    "  --copies N                1 to 9999\n"
    "  --port NAME               FILE: plots to the output file; USB001: to the printer (its data\n"
    "                            kept in the output file)\n"
    "  --output FILE             the printer data file (default for create: FILE with .prn), in a folder\n"
    "                            that exists and can be written\n"
    "  --background 0xBBGGRR|none  the device's background colour item (red in the low byte)\n"
    "  --set KEY=VALUE           a custom item (plothost info lists the keys and their values,\n"
    "                            docs/custom-keys.md explains them); repeatable\n";

constexpr const char* kPlotUsage =
    "usage: plothost plot --config FILE DRAWING\n"
    "  Plots every page of the drawing file (docs/drawing-file.md) through the plug-in's raster\n"
    "  device into the configuration's output, showing the status window's progress, and ends with\n"
    "  a summary: pages, bands, bytes, seconds, peak memory.\n";

constexpr const char* kDecodeUsage =
    "usage: plothost decode STREAM [--out DIR] [--scale N] [--no-pictures]\n"
    "  Writes DIR/<stream name>-records.txt (the record values) and per page a preview,\n"
    "  DIR/<stream name>-job<j>-page<p>-preview.png, and the picture at full resolution,\n"
    "  DIR/<stream name>-job<j>-page<p>.png, both made in one pass (grey for a monochrome page).\n"
    "  DIR defaults to the stream's folder.\n"
    "  --scale N       the preview is 1/N of the page each way, each pixel the mean of N x N (1 to 10000;\n"
    "                  default: the smallest N that keeps its longer side within 2000 pixels)\n"
    "  --no-pictures   the record values only\n";

constexpr const char* kSampleUsage =
    "usage: plothost sample --config FILE OUTPUT\n"
    "  Writes the sample drawing (a CAD-like sheet) sized to the configuration's media.\n";

// A command line that cannot be run; `help` names where the options are told.
class Usage_Error : public std::runtime_error {
 public:
  // main prints the message together with `help`, the command to run for the options, and exits
  // with status 2.
  Usage_Error(const std::string& what, std::string help) : std::runtime_error(what), help_(std::move(help)) {}
  const std::string& help() const { return help_; }

 private:
  std::string help_;
};

// Holds a command's arguments with a cursor into them: take moves the cursor on, while peek and
// take may only be called while done() is false. help_ travels into every Usage_Error that is
// thrown here.
class Arguments {
 public:
  Arguments(std::vector<std::string> items, std::string help) : items_(std::move(items)), help_(std::move(help)) {}
  bool done() const { return next_ >= items_.size(); }
  const std::string& peek() const { return items_[next_]; }
  std::string take() { return items_[next_++]; }
  // The option's value is simply the next item, whatever it looks like, so "--copies --port" takes
  // "--port" as the value of --copies.
  std::string value(const std::string& option) {
    if (done()) throw Usage_Error(option + " needs a value", help_);
    return take();
  }
  // A value that the configuration file keeps on its line: no control character (a line break
  // would end the line) and no blank at either end (reading trims them).
  std::string line_value(const std::string& option) {
    std::string text = value(option);
    // Bytes below 0x20 and DEL count as control characters; the cast to unsigned char lets bytes
    // of 0x80 and above (UTF-8 text) pass.
    const bool control = std::any_of(text.begin(), text.end(), [](char c) {
      return static_cast<unsigned char>(c) < 0x20 || c == 0x7F;
    });
    // An empty value is refused as well, since it would leave nothing on the line.
    if (control || text.empty() || text.front() == ' ' || text.back() == ' ') {
      throw Usage_Error(option + " takes a value on one line, without blanks at its ends", help_);
    }
    return text;
  }
  [[noreturn]] void unexpected(const std::string& item) const {
    // An item beginning with "--" is named as an unknown option; anything else is named as an
    // unexpected argument.
    throw Usage_Error(item.rfind("--", 0) == 0 ? "unknown option " + item : "unexpected argument '" + item + "'",
                      help_);
  }
  // A file named where the command takes none, or one more than it takes, while --config is not
  // given: the configuration was meant. The line shows the command written right.
  // `item` is that file; `first` a file named before it, which then was the configuration.
  void check_config_meant(const std::string& item, bool config_given, const std::string& command,
                          const std::optional<std::filesystem::path>& first = std::nullopt) const {
    // Returns without throwing when no suggestion fits, and the caller then reports the item as
    // unexpected. Example: "plothost plot a.cfg b.dwg" takes a.cfg as the drawing, then fails on
    // b.dwg with "plothost plot --config a.cfg b.dwg".
    if (config_given || item.rfind("--", 0) == 0) return;
    const std::string written = first ? excerpt(first->string()) + " " + excerpt(item) : excerpt(item);
    throw Usage_Error(command + " names its configuration with --config: plothost " + command + " --config " + written,
                      help_);
  }
  // Every item is scanned wherever it stands, so a help request wins over any other argument,
  // including one meant as an option's value.
  bool wants_help() const {
    for (const auto& item : items_) {
      if (item == "--help" || item == "-h") return true;
    }
    return false;
  }
  const std::string& help() const { return help_; }

 private:
  std::vector<std::string> items_;
  std::size_t next_ = 0;
  std::string help_;
};

// Warnings of custom values that the device cannot use, on standard error.
void warn_of_custom_values(const Plotter_Config& config, const Plotter& plotter) {
  // Warnings only: the configuration is still used or written after them.
  for (const std::string& warning : custom_value_warnings(config, plotter.custom_keys())) {
    std::fprintf(stderr, "plothost: warning: %s\n", warning.c_str());
  }
}

// Either --model or --config chooses the plotter; with neither, the default model's description
// file is loaded.
int run_info(const fs::path& plugin_file, Arguments args) {
  std::optional<std::string> model;
  std::optional<fs::path> config_file;
  while (!args.done()) {
    const std::string item = args.take();
    if (item == "--model") {
      model = args.value(item);
    } else if (item == "--config") {
      config_file = args.value(item);
    } else {
      // Once a model or configuration has been given, a stray file cannot have been the
      // configuration, so it is reported as unexpected.
      args.check_config_meant(item, config_file.has_value() || model.has_value(), "info");
      args.unexpected(item);
    }
  }
  if (model && config_file) throw Usage_Error("give --model or --config, not both", args.help());
  std::optional<Plotter_Config> config;
  // The configuration file is read before the plug-in is loaded, so a bad file fails before any
  // plug-in work.
  if (config_file) config = read_config(*config_file);
  const Plugin plugin(plugin_file);
  const Plotter plotter = config ? Plotter(plugin, *config) : Plotter(plugin, model.value_or("QZ46X86X-44"));
  std::fputs(info_text(plugin, plotter).c_str(), stdout);
  return 0;
}

// Consumes every remaining argument. A repeated option overwrites the earlier value, except --set,
// which applies one custom item each time. The checks on width, height and size run only after the
// loop, because they depend on options that may come in any order.
void apply_config_options(Arguments& args, Plotter_Config& config, bool creating) {
  std::optional<std::string> width, height;
  bool size_given = false;
  while (!args.done()) {
    const std::string item = args.take();
    if (item == "--model") {
      // A model change is refused here because set keeps the existing values, which belong to the
      // old model.
      if (!creating)
        throw Usage_Error("--model belongs to 'config create' (a model change starts afresh)", args.help());
      config.model = args.line_value(item);
    } else if (item == "--source") {
      config.media_source = args.line_value(item);
    } else if (item == "--size") {
      config.media_size = args.line_value(item);
      size_given = true;
    } else if (item == "--width") {
      width = args.value(item);
    } else if (item == "--height") {
      height = args.value(item);
    } else if (item == "--resolution") {
      config.res_color_mem = args.line_value(item);
    } else if (item == "--copies") {
      const std::string text = args.value(item);
      const auto copies = parse_int32(text);
      // parse_int32 failing or a number outside 1..9999 both give the same message, which quotes
      // the text as given.
      if (!copies || *copies < 1 || *copies > 9999)
        throw Usage_Error("--copies takes 1 to 9999, not '" + text + "'", args.help());
      config.copies = *copies;
    } else if (item == "--port") {
      config.port = args.line_value(item);
    } else if (item == "--output") {
      // The path is stored absolute and normalised, so the configuration names the same file
      // whichever folder a later run starts in.
      config.output = fs::absolute(args.line_value(item)).lexically_normal();
    } else if (item == "--background") {
      const std::string text = args.value(item);
      if (text == "none") {
        config.background.reset();
      } else {
        const auto colour = parse_int32(text);
        // The text must begin with 0x, and the value must be at most 0xFFFFFF; a negative number
        // cast to uint32_t becomes large and is refused too. For example, 0x0000FF is accepted and
        // is red in the low byte.
        if (!colour || text.rfind("0x", 0) != 0 || static_cast<uint32_t>(*colour) > 0xFFFFFFu) {
          throw Usage_Error("--background takes 0xBBGGRR or none, not '" + text + "'", args.help());
        }
        config.background = static_cast<uint32_t>(*colour);
      }
    } else if (item == "--set") {
      const std::string setting = args.value(item);
      // Split at the first '=', so "a=b=c" sets key a to the value "b=c".
      const std::size_t equals = setting.find('=');
      if (equals == std::string::npos) throw Usage_Error("--set takes KEY=VALUE, not '" + setting + "'", args.help());
      set_custom_item(config, setting.substr(0, equals), setting.substr(equals + 1));
    } else {
      args.unexpected(item);
    }
  }
  // Only one of --width and --height is an error; both or neither are accepted.
  if (width.has_value() != height.has_value()) throw Usage_Error("--width and --height go together", args.help());
  if (width) {
    const auto w = parse_number(*width), h = parse_number(*height);
    // Each side must parse as a number and lie above 0 and up to 10000 mm.
    if (!w || !h || *w <= 0 || *h <= 0 || *w > 10000 || *h > 10000) {
      throw Usage_Error("--width and --height take millimetres above 0 up to 10000", args.help());
    }
    config.media_width_mm = *w;
    config.media_height_mm = *h;
  } else if (size_given) {
    config.media_width_mm.reset();
    config.media_height_mm.reset();
  }
  // Checked on the resulting configuration, so dimensions kept from the file alongside a newly
  // chosen non-User size are refused too.
  if (config.media_width_mm && config.media_size.rfind("User-", 0) != 0) {
    throw Usage_Error("--width and --height belong to a custom size whose name begins with User-", args.help());
  }
}

// Takes the configuration's lock and refuses a configuration that cannot be changed.
void lock_config(Config_Lock& lock, const fs::path& file) {
  // The order is a regular file, then the lock, then writability; the lock is taken before the
  // content is read.
  require_regular_file(file, "configuration");
  std::string why;
  if (!lock.acquire(&why)) throw Host_Error("cannot lock the configuration " + quoted_path(file) + ": " + why);
  require_writable_config(file);
}

// create and set end in the same checks and the same write; show only reads and prints.
int run_config(const fs::path& plugin_file, Arguments args) {
  if (args.done()) throw Usage_Error("config needs create, set or show", args.help());
  const std::string action = args.take();
  if (action != "create" && action != "set" && action != "show") {
    throw Usage_Error("config takes create, set or show, not '" + action + "'", args.help());
  }
  if (args.done()) throw Usage_Error("config " + action + " needs the configuration file", args.help());
  const fs::path file = args.take();
  // show takes no lock and loads no plug-in, and refuses any further argument.
  if (action == "show") {
    if (!args.done()) args.unexpected(args.peek());
    std::fputs(config_text(read_config(file)).c_str(), stdout);
    return 0;
  }
  Plotter_Config config;
  Plotter_Config before;  // what the lines printed are changes of
  // The file's current text, given to write_config so that set keeps its comments and line order;
  // for create it stays empty.
  std::string previous;
  std::vector<std::string> warnings;
  // A configuration that exists is read and written under its lock, as properties does, so that no
  // change of another run in between is lost.
  Config_Lock lock(file);
  if (action == "create") {
    // The model first: the other options change its defaults.
    std::string model = "QZ46X86X-44";
    bool force = false;
    std::vector<std::string> rest;
    while (!args.done()) {
      const std::string item = args.take();
      if (item == "--force") {
        force = true;
        continue;
      }
      // The model is only peeked at while the other items are collected, and --model stays in the
      // rest for apply_config_options. For example, "--size A4 --model QZ46X86X-24" still starts
      // from that model's defaults. --force is dropped because apply_config_options does not know
      // it.
      if (item == "--model" && !args.done()) model = args.peek();
      rest.push_back(item);
    }
    args = Arguments(rest, args.help());
    std::error_code ec;
    // symlink_status makes the link itself count, so even a dangling link is not replaced without
    // --force.
    if (fs::exists(fs::symlink_status(file, ec))) {
      if (!force) {
        throw Host_Error(quoted_path(file) +
                         " exists already: 'config set' changes it, 'config create --force' replaces it");
      }
      // The lock is taken only when the name leads to an existing file; otherwise there is nothing
      // to lock.
      if (fs::exists(fs::status(file, ec))) lock_config(lock, file);  // a dangling link names no file yet
    }
    const Plugin plugin(plugin_file);
    config = Plotter(plugin, model).current_config();
    // before is copied ahead of the default output and the options, so the printed changes are
    // measured from the model's defaults.
    before = config;
    // The default output is the configuration's path with .prn, e.g. /work/a.cfg becomes
    // /work/a.prn.
    config.output = fs::absolute(file).replace_extension(".prn").lexically_normal();
    apply_config_options(args, config, true);
    // A Plotter built from the finished configuration checks it against the model before anything
    // is written.
    const Plotter check(plugin, config);
    warn_of_custom_values(config, check);
    warnings = config_warnings(config, check);
  } else {
    lock_config(lock, file);
    previous = read_config_text(file);
    // The text read under the lock is both parsed and kept as previous, so the file that is
    // written starts from exactly what was read.
    config = parse_config(previous, quoted_path(file), fs::absolute(file).parent_path());
    before = config;
    apply_config_options(args, config, false);
    const Plugin plugin(plugin_file);
    const Plotter check(plugin, config);
    warn_of_custom_values(config, check);
    warnings = config_warnings(config, check);
  }
  for (const std::string& warning : warnings) std::fprintf(stderr, "plothost: warning: %s\n", warning.c_str());
  // Both the output's name and its folder are checked before the write, so a configuration that
  // fails either is never written.
  check_output_name(config.output, {{"configuration", file}});
  // A file that config writes plots: its output must have a folder the plot can write into.
  if (const auto problem = output_problem(config.output)) {
    throw Host_Error("cannot plot into " + quoted_path(config.output) + ": " + *problem + "; " + quoted_path(file) +
                     " is not written");
  }
  // Every check and warning has already been done; an error thrown before this line leaves the
  // file as it was.
  write_config(config, file, previous);
  std::printf("written: %s\n", file.string().c_str());
  const std::vector<std::string> changes = changed_lines(before, config);
  if (changes.empty()) {
    std::printf("no value changed\n");
  } else {
    // The "changed:" format has no %s, so the model argument passed with it is ignored.
    std::printf(action == "create" ? "changed from the defaults of %s:\n" : "changed:\n", config.model.c_str());
    for (const std::string& line : changes) std::printf("  %s\n", line.c_str());
  }
  return 0;
}

// The first item that is not an option is the drawing; a second such item leads to the check for a
// misplaced configuration.
int run_plot(const fs::path& plugin_file, Arguments args) {
  std::optional<fs::path> config_file, drawing_file;
  while (!args.done()) {
    const std::string item = args.take();
    if (item == "--config") {
      config_file = args.value(item);
    } else if (item.rfind("--", 0) != 0 && !drawing_file) {
      drawing_file = item;
    } else {
      if (drawing_file) args.check_config_meant(item, config_file.has_value(), "plot", drawing_file);
      args.unexpected(item);
    }
  }
  if (!config_file) throw Usage_Error("plot needs --config FILE", args.help());
  if (!drawing_file) throw Usage_Error("plot needs the drawing file", args.help());
  // Configuration and drawing are read before the plug-in is loaded, so errors in either come
  // first.
  const Plotter_Config config = read_config(*config_file);
  const Drawing drawing = read_drawing(*drawing_file);
  const Plugin plugin(plugin_file);
  {
    const Plotter check(plugin, config);
    warn_of_custom_values(config, check);
    for (const std::string& warning : config_warnings(config, check))
      std::fprintf(stderr, "plothost: warning: %s\n", warning.c_str());
  }
  // The device's own report of an output it cannot write follows; this line says why in plain words.
  if (const auto problem = output_problem(config.output)) {
    std::fprintf(stderr, "plothost: cannot plot into %s: %s\n", quoted_path(config.output).c_str(), problem->c_str());
  }

  // Told whether standard error is a terminal.
  Progress_Display progress(stderr, isatty(STDERR_FILENO) != 0);
  Empty_Page_Watch empty_pages;
  // The watch must be removed on every path: the catch removes it and rethrows, and the normal
  // path removes it after the plot.
  zwin::add_observer(&empty_pages);
  Plot_Options options;
  options.config_file = *config_file;
  options.observer = &progress;
  // Each finished page is passed both to the empty-page watch and to the progress display.
  options.page_done = [&](int page, int) {
    empty_pages.page_done(page);
    progress.page_finished();
  };
  options.drawing = [&](int page, int pages, std::size_t played, std::size_t calls) {
    progress.drawing(page, pages, played, calls);
  };
  options.warning = [](const std::string& warning) {
    std::fprintf(stderr, "plothost: warning: %s\n", warning.c_str());
  };
  Plot_Summary summary;
  try {
    summary = plot(plugin, config, drawing, options);
  } catch (...) {
    zwin::remove_observer(&empty_pages);
    throw;
  }
  zwin::remove_observer(&empty_pages);
  // The progress display is finished only after a successful plot, before the summary is printed.
  progress.finish();
  std::fputs(summary_text(summary, config.output, empty_pages.empty_pages()).c_str(), stdout);
  return 0;
}

// Decoding needs no plug-in: it works only on the stream file.
int run_decode(Arguments args) {
  std::optional<fs::path> stream, folder;
  Decode_Options options;
  while (!args.done()) {
    const std::string item = args.take();
    if (item == "--out") {
      folder = args.value(item);
    } else if (item == "--no-pictures") {
      options.pictures = false;
    } else if (item == "--scale") {
      const std::string text = args.value(item);
      const auto scale = parse_int32(text);
      // A value beginning with 0x is refused, so the scale must be given in decimal; the cast to
      // uint32_t comes after the check below 1, so it is never negative.
      if (!scale || *scale < 1 || static_cast<uint32_t>(*scale) > kMaxPreviewScale || text.rfind("0x", 0) == 0) {
        throw Usage_Error("--scale takes 1 to " + std::to_string(kMaxPreviewScale) + ", not '" + text + "'",
                          args.help());
      }
      options.preview_scale = static_cast<uint32_t>(*scale);
    } else if (item.rfind("--", 0) != 0 && !stream) {
      stream = item;
    } else {
      args.unexpected(item);
    }
  }
  if (!stream) throw Usage_Error("decode needs the printer data file", args.help());
  Progress_Display progress(stderr, isatty(STDERR_FILENO) != 0);
  options.progress = [&](int page, int pages, uint32_t done, uint32_t rows) {
    progress.decoding(page, pages, done, rows);
  };
  const Decode_Result result =
      decode_printer_data(*stream, folder.value_or(fs::absolute(*stream).parent_path()), options);
  progress.finish();
  // An empty records path means no job was found; this still counts as success.
  if (result.records.empty()) {
    std::printf("no job: %s holds no printer data (a plot on whose pages nothing was drawn sends none)\n",
                stream->string().c_str());
    return 0;
  }
  // Singular or plural: "1 job, 3 pages".
  std::printf("%d job%s, %d page%s\n", result.jobs, result.jobs == 1 ? "" : "s", result.pages,
              result.pages == 1 ? "" : "s");
  std::printf("record values: %s\n", result.records.string().c_str());
  for (const Page_Pictures& page : result.pictures) {
    const char* kind = page.grey ? "grey" : "RGB";
    std::printf("preview:       %s (%u x %u, %s, 1/%u of the page)\n", page.preview.string().c_str(),
                page.preview_width, page.preview_height, kind, page.scale);
    std::printf("picture:       %s (%u x %u, %s)\n", page.picture.string().c_str(), page.width, page.height, kind);
  }
  return 0;
}

// The first item that is not an option is the output file.
int run_sample(const fs::path& plugin_file, Arguments args) {
  std::optional<fs::path> config_file, output;
  while (!args.done()) {
    const std::string item = args.take();
    if (item == "--config") {
      config_file = args.value(item);
    } else if (item.rfind("--", 0) != 0 && !output) {
      output = item;
    } else {
      if (output) args.check_config_meant(item, config_file.has_value(), "sample", output);
      args.unexpected(item);
    }
  }
  if (!config_file) throw Usage_Error("sample needs --config FILE", args.help());
  if (!output) throw Usage_Error("sample needs the output file", args.help());
  const Plotter_Config config = read_config(*config_file);
  // The output name is checked against the configuration before the plug-in is loaded.
  check_output_name(*output, {{"configuration", *config_file}});
  const Plugin plugin(plugin_file);
  const Plotter plotter(plugin, config);
  // The drawing is sized to the page of the configured media and written atomically.
  write_file_atomically(*output, sample_drawing(plotter.page()));
  std::printf("sample drawing for %s: %s\n", config.media_size.c_str(), output->string().c_str());
  return 0;
}

constexpr const char* kPropertiesUsage =
    "usage: plothost properties --config FILE [--actions SCRIPT] [--pictures DIR]\n"
    "  Opens the plug-in's Custom Properties dialog over a host window for the configuration, as the\n"
    "  CAD host's Custom Properties button does, and on OK writes the changed custom items back into\n"
    "  the file. The user's actions come from the action script (docs/plothost.md); without one the\n"
    "  dialog ends as Cancel. --pictures saves a PNG of every dialog as it opens and before it closes.\n";

// Reading, the lock and writing the configuration all happen inside edit_custom_properties; this
// function parses the options and prints the result.
int run_properties(const fs::path& plugin_file, Arguments args) {
  std::optional<fs::path> config_file;
  Properties_Options options;
  while (!args.done()) {
    const std::string item = args.take();
    if (item == "--config") {
      config_file = args.value(item);
    } else if (item == "--actions") {
      options.actions = args.value(item);
    } else if (item == "--pictures") {
      options.pictures = args.value(item);
    } else {
      args.check_config_meant(item, config_file.has_value(), "properties");
      args.unexpected(item);
    }
  }
  if (!config_file) throw Usage_Error("properties needs --config FILE", args.help());
  const Plugin plugin(plugin_file);
  const Properties_Result result = edit_custom_properties(plugin, *config_file, options);
  std::printf("Custom Properties: %s\n", result.ok ? "OK" : "Cancel (the configuration is unchanged)");
  for (const std::string& item : result.changed) std::printf("  custom %s\n", item.c_str());
  if (result.ok) {
    // The format "no custom item changed" has no %s, so the path argument is ignored for it.
    std::printf(result.changed.empty() ? "no custom item changed\n" : "written: %s\n", config_file->string().c_str());
  }
  for (const fs::path& picture : result.pictures) std::printf("picture: %s\n", picture.string().c_str());
  for (const std::string& error : result.picture_errors) std::fprintf(stderr, "plothost: %s\n", error.c_str());
  for (const std::string& error : result.script_errors) std::fprintf(stderr, "plothost: %s\n", error.c_str());
  if (!result.script_errors.empty()) {
    std::fprintf(stderr,
                 "plothost: the dialog was cancelled at the action that could not be done: nothing was "
                 "written\n");
  }
  for (const std::string& note : result.notes) std::fprintf(stderr, "plothost: %s\n", note.c_str());
  for (const std::string& warning : result.warnings) std::fprintf(stderr, "plothost: warning: %s\n", warning.c_str());
  // Each line says what was saved all the same.
  const std::string saved = !result.ok ? "the dialog was cancelled: the configuration is unchanged"
                            : result.changed.empty()
                                ? "no custom item changed"
                                : "the changed custom items were written to " + quoted_path(*config_file);
  for (const std::string& problem : result.problems) {
    std::fprintf(stderr, "plothost: %s; %s\n", problem.c_str(), saved.c_str());
  }
  // Exit status 1 follows result.failed(), whatever was saved.
  return result.failed() ? 1 : 0;
}

int run(int argc, char** argv) {
  // Set up first, so an interrupt at any later point is covered.
  remove_unfinished_outputs_on_interrupt();
  // Past a file size limit a write then fails and is reported (the previous file kept), rather than
  // the signal ending plothost without a word.
  std::signal(SIGXFSZ, SIG_IGN);
  // There is no help viewer: a help request is shown as a line, as message boxes are.
  hcreg::set_help_echo(true);
  // argv[0] is left out, so items holds only the user's arguments.
  std::vector<std::string> items(argv + 1, argv + argc);
  fs::path plugin_file = default_plugin_file();
  std::optional<std::string> language;
  std::size_t i = 0;
  // Global options come before the command; the loop stops at the first item that neither starts
  // with "--" nor is "-h", and that item is then the command.
  while (i < items.size() && (items[i].rfind("--", 0) == 0 || items[i] == "-h")) {
    if (items[i] == "--help" || items[i] == "-h") {
      std::fputs(kUsage, stdout);
      return 0;
    }
    if (items[i] == "--version") {
      std::printf("plothost for the plug-in %s (host interface version %d)\n", PLOTHOST_PLUGIN_NAME,
                  zerna::kHostVersion);
      return 0;
    }
    if (items[i] == "--plugin") {
      if (i + 1 >= items.size()) throw Usage_Error("--plugin needs a file", "plothost --help");
      plugin_file = items[i + 1];
      i += 2;
      continue;
    }
    if (items[i] == "--language") {
      if (i + 1 >= items.size()) throw Usage_Error("--language needs a language tag", "plothost --help");
      const std::string& tag = items[i + 1];
      // The tag must be 1 to 8 ASCII letters; anything else is refused before it can name a
      // folder.
      const bool letters = !tag.empty() && tag.size() <= 8 && std::all_of(tag.begin(), tag.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
      });
      if (!letters) {
        throw Usage_Error("--language takes a language tag of letters (such as ge), not '" + excerpt(tag) + "'",
                          "plothost --help");
      }
      language = tag;
      i += 2;
      continue;
    }
    throw Usage_Error("unknown option " + items[i], "plothost --help");
  }
  // The host's user-interface language: the plug-in finds its resource library and description
  // files in the folder of that name. A host runs in the language of the plug-in it installed.
  if (!language) language = plugin_file_language(plugin_file);
  // When the file name yields no language, the built-in PLOTHOST_LANGUAGE is used.
  hcreg::set_language(language->empty() ? std::wstring(PLOTHOST_LANGUAGE) : widen(*language));
  if (i >= items.size()) throw Usage_Error("no command given", "plothost --help");
  const std::string command = items[i];
  // Also checks the command name: a name without usage text is unknown.
  const char* usage = command == "info"     ? kInfoUsage
                      : command == "config" ? kConfigUsage
                      : command == "plot"   ? kPlotUsage
                      : command == "decode" ? kDecodeUsage
                      : command == "sample" ? kSampleUsage
                      : command == "properties" ? kPropertiesUsage
                                            : nullptr;
  if (!usage) throw Usage_Error("unknown command '" + command + "'", "plothost --help");
  // Only the items after the command reach the command, and their help hint names that command's
  // --help.
  Arguments args(std::vector<std::string>(items.begin() + static_cast<std::ptrdiff_t>(i) + 1, items.end()),
                 "plothost " + command + " --help");
  if (args.wants_help()) {
    std::fputs(usage, stdout);
    return 0;
  }
  if (command == "info") return run_info(plugin_file, args);
  if (command == "config") return run_config(plugin_file, args);
  if (command == "plot") return run_plot(plugin_file, args);
  if (command == "decode") return run_decode(args);
  if (command == "properties") return run_properties(plugin_file, args);
  // Only sample is left, because the usage check has already refused every other name.
  return run_sample(plugin_file, args);
}

}  // namespace

// Maps each error to a message and an exit status: 2 for a usage error, 1 otherwise. Usage_Error
// derives from std::runtime_error, so its handler must come before the one for std::exception.
int main(int argc, char** argv) {
  try {
    return run(argc, argv);
  } catch (const Usage_Error& e) {
    std::fprintf(stderr, "plothost: %s (see '%s')\n", one_line(e.what()).c_str(), e.help().c_str());
    return 2;
  } catch (const Plugin_Error& e) {
    // The plug-in's report is printed as it stands, over several lines, and is not joined into
    // one.
    std::fprintf(stderr, "plothost: the plug-in reports an error:\n%s", e.report().c_str());
    return 1;
  } catch (const Host_Error& e) {
    std::fprintf(stderr, "plothost: %s\n", one_line(e.what()).c_str());
    return 1;
  } catch (const std::bad_alloc&) {
    std::fprintf(stderr, "plothost: not enough memory\n");
    return 1;
  } catch (const std::exception& e) {
    // The host libraries' exceptions carry no text of their own.
    const std::string what = one_line(e.what());
    std::fprintf(stderr, "plothost: %s\n",
                 what.empty() ? "an error without a message ended the command" : what.c_str());
    return 1;
  } catch (...) {
    std::fprintf(stderr, "plothost: an unknown error ended the command\n");
    return 1;
  }
}
