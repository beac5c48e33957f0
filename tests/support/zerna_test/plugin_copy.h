// A built plug-in copied into a folder of a test's own, in the layout of the build's host interface
// version, so that what the plug-in keeps beside itself (the working settings file of versions 10
// and 11, with its temporary and lock files) is the test's alone. Copies, not links: the dynamic
// loader tells modules apart by their files, and the plug-in finds its folder through its module's
// file name.
#pragma once

#include <filesystem>
#include <stdexcept>
#include <string>

#include <zerna_build_config.h>

namespace zerna_test {

// The working settings file's name in this build.
inline const char* settings_file_name() { return zerna::kHostVersion >= 14 ? "zernaQZ46X86X.px_" : "zerna46X86X.px_"; }

// The working settings file of the plug-in `plugin` when `temp_folder` is the user's temporary
// folder: there in builds for host interface versions 12 to 14, beside the plug-in in those for 10
// and 11.
inline std::filesystem::path working_settings_file(const std::filesystem::path& plugin,
                                                   const std::filesystem::path& temp_folder) {
  return (zerna::kHostVersion >= 12 ? temp_folder : plugin.parent_path()) / settings_file_name();
}

// The folder of a plug-in's resource library and description files: its own folder in builds for
// host interface version 10, the language folder beside it that holds its resource library in
// later ones.
inline std::filesystem::path language_folder_of(const std::filesystem::path& plugin) {
  namespace fs = std::filesystem;
  if (zerna::kHostVersion == 10) return plugin.parent_path();
  const std::string library = plugin.stem().string() + "Res.dll";
  for (const auto& entry : fs::directory_iterator(plugin.parent_path())) {
    if (entry.is_directory() && fs::exists(entry.path() / library)) return entry.path();
  }
  throw std::runtime_error("no language folder beside " + plugin.string() + " holds " + library);
}

// Copies the built plug-in `built` into `folder` (made when missing) with its resource library,
// its own description file and the models' description files, each where the build keeps it;
// answers the copy's file. Other plug-ins' files are left out, so several plug-ins of a build can
// be copied into one folder as the build has them.
inline std::filesystem::path copy_plugin(const std::filesystem::path& built, const std::filesystem::path& folder) {
  namespace fs = std::filesystem;
  const fs::path from = language_folder_of(built);
  const fs::path to = zerna::kHostVersion == 10 ? folder : folder / from.filename();
  fs::create_directories(to);
  const fs::path copy = folder / built.filename();
  fs::copy_file(built, copy, fs::copy_options::overwrite_existing);
  const std::string stem = built.stem().string();
  fs::copy_file(from / (stem + "Res.dll"), to / (stem + "Res.dll"), fs::copy_options::overwrite_existing);
  for (const auto& entry : fs::directory_iterator(from)) {
    const fs::path& file = entry.path();
    if (file.extension() != ".DRC") continue;
    // Another plug-in's own description file, beside it in version 10.
    if (file.stem() != stem && fs::exists(built.parent_path() / (file.stem().string() + built.extension().string())))
      continue;
    fs::copy_file(file, to / file.filename(), fs::copy_options::overwrite_existing);
  }
  return copy;
}

#ifdef ZERNA_TEST_PLUGIN
// A test's own copy of the program's plug-in (ZERNA_TEST_PLUGIN) in <folder>/plugin; answers the
// copy's file.
inline std::filesystem::path copy_test_plugin(const std::filesystem::path& folder) {
  return copy_plugin(ZERNA_TEST_PLUGIN, folder / "plugin");
}
#endif

}  // namespace zerna_test
