// A plot as the CAD host runs it: the configured plotter definition, the plug-in's raster device
// created through VD_Create_Plotter_Device and driven in the host's order (set_error_handler,
// set_plotter_definition, establish_configuration, then per page begin_picture, the drawing calls,
// end_picture), the printer data going to the configuration's output.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

#include <win/automation.h>

#include "host/plothost/drawing.h"
#include "host/plothost/plotter_config.h"
#include "host/plothost/plugin.h"

namespace plothost {

struct Plot_Options {
  // The configuration file the plot's configuration was read from (empty: none), which the output
  // must not name.
  std::filesystem::path config_file;
  // Told of the status window and its progress bars while the plot runs (not owned; may be null).
  zwin::Observer* observer = nullptr;
  // Called after each page with its number (from 1) and the page count.
  std::function<void(int page, int pages)> page_done;
  // Called after each drawing call of a page with the calls of the page played so far.
  std::function<void(int page, int pages, std::size_t played, std::size_t calls)> drawing;
  // Asked before every page (from 1): true cancels the plot from that page on, through the
  // plot-status object the device queries.
  std::function<bool(int page)> cancel_before;
  // Told once, before the first page, of what the plot will not show as configured: colour
  // conversion switched on for a drawing with nothing it acts on (conversion.h).
  std::function<void(const std::string& warning)> warning;
  // Generated images make every pixel, also those outside the page (the plain rule the tests hold
  // the bounded images to).
  bool every_image_pixel = false;
};

struct Plot_Summary {
  int pages = 0;
  int64_t jobs = 0;                 // output-module jobs in the printer data (one per page and copy)
  int64_t bands = 0;                // bands in the printer data
  int64_t bytes = 0;                // printer data written
  double seconds = 0;               // the whole plot
  std::vector<double> page_seconds; // per page, begin_picture to the end of end_picture
  int64_t peak_rss_bytes = 0;       // the process's peak resident memory so far
  int64_t peak_image_bytes = 0;     // the page image's peak (tiles and tables) during the plot
};

// Plots the drawing on the plotter of `config` into its output (docs/plothost.md: the port
// "FILE:" plots to the output file, any other port to the printer, whose data is kept in the
// output file). The output is replaced only by a whole plot whose printer data decodes, and is
// left as it was otherwise. Raises Host_Error for the host's own failures (an output it refuses,
// images that cannot be read, an unknown size, printer data that did not get out whole or does
// not decode, a cancelled plot) and Plugin_Error for an error the plug-in raised.
Plot_Summary plot(const Plugin& plugin, const Plotter_Config& config, const Drawing& drawing,
                  const Plot_Options& options = {});

// A file a command reads, by what it is ("configuration", "drawing").
struct Named_File {
  const char* what;
  std::filesystem::path file;  // empty: none
};

// Raises Host_Error when `output` cannot take a plot's or a file's data: a name that is not valid
// UTF-8 (the platform would write another name), a name no file can have (too long), a folder or
// anything else that is no regular file, or a name of one of the `inputs` that it would overwrite.
void check_output_name(const std::filesystem::path& output, std::initializer_list<Named_File> inputs);

// From now on an interrupt (SIGINT, SIGTERM, SIGHUP, SIGQUIT) removes the temporary files of the
// plots under way before the process ends as the signal ends it; outputs stay as they were.
void remove_unfinished_outputs_on_interrupt();

}  // namespace plothost
