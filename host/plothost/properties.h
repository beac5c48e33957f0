// The Custom Properties button of the CAD host: the plug-in's Custom Properties dialog opened over
// a host window for a configuration file, headless, with the user's actions read from an action
// script, and the changed custom items written back into the file (docs/plothost.md).
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "host/plothost/action_script.h"
#include "host/plothost/plugin.h"

namespace plothost {

struct Properties_Options {
  std::optional<std::filesystem::path> actions;   // without a script the dialog ends as Cancel
  std::optional<std::filesystem::path> pictures;  // folder for a PNG of every dialog as it opens and closes
};

struct Properties_Result {
  bool ok = false;                          // the dialog closed with OK
  std::vector<std::string> changed;         // "KEY = VALUE" of every custom item that changed
  std::vector<std::filesystem::path> pictures;
  // Actions that could not be done: the first one ended the dialogs as Cancel, nothing was written.
  std::vector<std::string> script_errors;
  // What went wrong although the dialog ended as the script said (its result is applied): what the
  // dialog reported at OK that it could not save, file-dialog answers refused, answers never asked
  // for, sections whose dialog never opened.
  std::vector<std::string> problems;
  std::vector<std::string> picture_errors;  // pictures that could not be written
  // What the dialogs did otherwise than the script wrote and the run goes on with (a number field
  // that did not keep a typed value as typed).
  std::vector<std::string> warnings;
  // Dialogs that the script left without "ok" or "cancel": they were cancelled.
  std::vector<std::string> notes;
  bool failed() const { return !script_errors.empty() || !problems.empty() || !picture_errors.empty(); }
};

// Loads the configuration file, builds the plug-in's definition with it, runs CustomConfigure
// over a host window with the script's actions and, on OK, writes the changed custom items into
// the file as it is at that moment (a temporary file in its folder, renamed over it). Between
// plothost processes a lock on the file makes each run read it, and the dialog read the plug-in's
// own files, either before or after another run's OK has saved both, and puts its own changes onto
// what the last one wrote. Raises Host_Error or Plugin_Error on failure; the file is then as it was.
Properties_Result edit_custom_properties(const Plugin& plugin, const std::filesystem::path& config_file,
                                         const Properties_Options& options);

}  // namespace plothost
