// The plug-in loaded as the host loads it: the library through LoadLibraryW, its exports by name,
// its class factory made in the host's memory, and its exceptions turned into Plugin_Error.
#include "host/plothost/plugin.h"

#include <hcreg/hcreg.h>
#include <pm/pm_object.h>
#include <zerna_build_config.h>

#include <algorithm>
#include <new>
#include <string_view>
#include <system_error>
#include <vector>

#include "host/plothost/text.h"

namespace plothost {
namespace {

namespace fs = std::filesystem;

// The decorated names the host looks up.
constexpr const char* kFactoryConstructor = "_ZN31VT_RASTER_Plotter_Class_FactoryC1Ev";
constexpr const char* kFactoryDestructor = "_ZN31VT_RASTER_Plotter_Class_FactoryD1Ev";
constexpr const char* kCreateDefinition =
    "_ZNK31VT_RASTER_Plotter_Class_Factory28VD_Create_Plotter_DefinitionE16VT_Smart_PointerI16VT_Error_HandlerE";
constexpr const char* kCreateCapsLoader =
    "_ZNK31VT_RASTER_Plotter_Class_Factory21VD_Create_Caps_LoaderE16VT_Smart_PointerI16VT_Error_HandlerE";
// The device creator is looked up by its plain name, unlike the factory members above; find raises
// Host_Error naming whichever export is absent.
constexpr const char* kCreateDevice = "VD_Create_Plotter_Device";

// Texts of the host libraries' own message ids (they carry no resource module).
const char* host_message_text(int id) {
  // Only the host libraries' ids have a text here; any other id gives an empty string, so an
  // exception without a resource module and with another id leaves the message empty.
  switch (id) {
    case VT_Host_Message_No_Memory:
      return "Not enough memory";
    case PM_Message_Bad_Argument:
      return "Property file: bad argument";
    case PM_Message_Cannot_Open:
      return "Property file cannot be opened";
    case PM_Message_Malformed:
      return "Property file is malformed";
    case PM_Message_Bad_Description:
      return "Printer description file does not describe a plotter";
    default:
      return "";
  }
}

// A null text becomes an empty string and is never passed to narrow.
std::string text_or_empty(const wchar_t* text) { return text ? narrow(text) : std::string(); }

}  // namespace

// Parses the stem from its end. For ZERNA_QZ46X86X_ge18_64_14.vdi the trailing digits "14" are
// skipped, "18_64_" must come just before them, and the lower-case letters before that give "ge",
// which must be preceded by '_'.
std::string plugin_file_language(const fs::path& plugin_file) {
  // <anything>_<tag>18_64_<version>.vdi, the tag in lower-case letters.
  std::string extension = plugin_file.extension().string();
  // Only ASCII letters are lower-cased, so ".VDI" matches as well; other characters pass
  // unchanged.
  std::transform(extension.begin(), extension.end(), extension.begin(),
                 [](char c) { return static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c); });
  if (extension != ".vdi") return {};
  const std::string stem = plugin_file.stem().string();
  std::size_t end = stem.size();
  while (end > 0 && stem[end - 1] >= '0' && stem[end - 1] <= '9') --end;
  constexpr std::string_view kMiddle = "18_64_";
  // Refuses a stem without trailing digits (end unchanged), one too short to hold the middle part,
  // or one whose digits lack "18_64_" before them; checking end < kMiddle.size() first keeps the
  // subtraction from wrapping.
  if (end == stem.size() || end < kMiddle.size() || stem.compare(end - kMiddle.size(), kMiddle.size(), kMiddle) != 0) {
    return {};
  }
  end -= kMiddle.size();
  std::size_t start = end;
  while (start > 0 && stem[start - 1] >= 'a' && stem[start - 1] <= 'z') --start;
  // The tag must be non-empty and preceded by '_' rather than begin the stem; an upper-case letter
  // just before it stops the scan, so that letter fails the '_' test and the result is empty.
  if (start == end || start == 0 || stem[start - 1] != '_') return {};
  return stem.substr(start, end - start);
}

fs::path default_plugin_file() {
  std::error_code ec;
  // The executable is found through the /proc link; when that fails the current directory stands
  // for the bin folder, and plugins is then looked for beside its parent.
  const fs::path exe = fs::read_symlink("/proc/self/exe", ec);
  const fs::path bin = ec ? fs::current_path() : exe.parent_path();
  return bin.parent_path() / "plugins" / PLOTHOST_PLUGIN_NAME;
}

Plugin_Error to_plugin_error(const VT_Exception& error) {
  Plugin_Error::Details details;
  details.message_id = error.message_id();
  details.severe = error.kind() == 4;
  if (error.resource_module() != nullptr) {
    wchar_t text[4096] = {};
    // LoadStringW writes at most 4096 wide characters including the terminator; a zero return
    // leaves the message empty.
    if (LoadStringW(error.resource_module(), static_cast<UINT>(error.message_id()), text, 4096) > 0) {
      details.message = narrow(text);
    }
  } else {
    details.message = host_message_text(error.message_id());
  }
  // Builds for host interface versions 10 to 13 keep the location as narrow text.
  details.location = text_or_empty(error.location());
  // The narrow location is used only when the wide one is null or empty.
  if (details.location.empty() && error.narrow_location()) details.location = error.narrow_location();
  details.detail = text_or_empty(error.detail());
  details.revision = text_or_empty(error.revision());
  // Null trace entries are skipped, so details.trace can hold fewer entries than trace_count.
  for (int i = 0; i < error.trace_count(); ++i) {
    if (const wchar_t* entry = error.trace(i)) details.trace.push_back(narrow(entry));
  }
  return Plugin_Error(std::move(details));
}

template <class F>
F Plugin::find(const char* name) const {
  // A missing export becomes a Host_Error naming the file and the export; in the constructor that
  // leads to the library being unloaded again.
  const FARPROC address = GetProcAddress(module_, name);
  if (!address) {
    throw Host_Error("the plug-in " + quoted_path(file_) + " does not export " + name);
  }
  // Through the generic function pointer, as a host does with an exported address.
  return reinterpret_cast<F>(reinterpret_cast<void (*)()>(address));
}

// file_ is made absolute first, so messages and the derived resource and description folders name
// full paths.
Plugin::Plugin(const fs::path& plugin_file) : file_(fs::absolute(plugin_file)) {
  std::error_code ec;
  // With an error code, a missing or unreadable path gives false instead of throwing, so both end
  // in this Host_Error.
  if (!fs::is_regular_file(file_, ec)) {
    throw Host_Error("no plug-in at " + quoted_path(file_));
  }
  module_ = LoadLibraryW(windows_path(file_).c_str());
  if (!module_) {
    // The explanations are tried in turn: the missing resource library (only on an initialisation
    // failure), then the loader's last error text, then the numeric code.
    std::string why = GetLastError() == ERROR_DLL_INIT_FAILED ? missing_resource_library() : "";
    if (why.empty()) why = zwin::last_load_error();
    if (why.empty()) why = "its start-up failed (error " + std::to_string(GetLastError()) + ")";
    throw Host_Error("cannot load the plug-in " + quoted_path(file_) + ": " + why);
  }
  // Every export is found before the factory is constructed, so a missing one leaves nothing to
  // destroy; factory_made_ is set only after construct returns and tells the destructor whether
  // destroy_factory_ may run.
  try {
    const auto construct = find<Constructor>(kFactoryConstructor);
    destroy_factory_ = find<Destructor>(kFactoryDestructor);
    create_definition_ = find<Create_Definition>(kCreateDefinition);
    create_caps_loader_ = find<Create_Caps_Loader>(kCreateCapsLoader);
    create_device_ = find<Create_Device>(kCreateDevice);
    guard([&] { construct(factory_room_); });
    factory_made_ = true;
  } catch (...) {
    // The destructor does not run when the constructor throws, so the library is unloaded here
    // before the exception goes on.
    FreeLibrary(module_);
    throw;
  }
}

Plugin::~Plugin() {
  // The factory is destroyed before FreeLibrary, since its destructor is code inside the library.
  if (factory_made_) destroy_factory_(factory_room_);
  FreeLibrary(module_);
}

const VT_Plotter_Class_Factory& Plugin::factory() const {
  // The object was built in factory_room_ by the plug-in's constructor; std::launder yields a
  // usable pointer to it from the byte array.
  return *std::launder(reinterpret_cast<const VT_Plotter_Class_Factory*>(factory_room_));
}

std::vector<fs::path> Plugin::resource_folders() const {
  const fs::path folder = file_.parent_path();
  // Version 10 builds and an empty host language give only the plug-in's folder; otherwise the
  // language folder is searched first.
  if (zerna::kHostVersion == 10 || language().empty()) return {folder};
  return {folder / language(), folder};
}

std::string Plugin::language() { return narrow(GetLanguage()); }

std::string Plugin::missing_resource_library() const {
  // For a plug-in X.vdi the library looked for is XRes.dll; finding it in any searched folder
  // returns empty, so the caller falls back to other explanations.
  const std::string library = file_.stem().string() + "Res.dll";
  const std::vector<fs::path> folders = resource_folders();
  for (const fs::path& folder : folders) {
    std::error_code ec;
    if (fs::exists(folder / library, ec)) return {};  // it is there: the start-up failed for another reason
  }
  std::string why = "its resource library " + excerpt(library);
  if (folders.size() == 1) {
    why += " is not in " + quoted_path(folders[0]);
  } else {
    why += " is in neither " + quoted_path(folders[0]) + " nor " + quoted_path(folders[1]);
  }
  return why + language_hint();
}

std::string Plugin::language_hint() {
  if (zerna::kHostVersion == 10) return {};  // these builds search their own folder only
  const std::string tag = language();
  return tag.empty() ? " (the host names no language; --language names one)"
                     : " (the host's language is '" + excerpt(tag) + "'; --language names another)";
}

fs::path Plugin::description_folder() const {
  const fs::path folder = file_.parent_path();
  // Follows the rule of resource_folders but gives only its first folder.
  if (zerna::kHostVersion == 10 || language().empty()) return folder;
  return folder / language();
}

fs::path Plugin::description_file(const std::string& model) const {
  // A model must be a plain file name: non-empty, at most 255 bytes, without a slash or backslash,
  // and neither . nor .., so the joined path stays inside description_folder.
  if (model.empty() || model.size() > 255 || model.find_first_of("/\\") != std::string::npos || model == "." ||
      model == "..") {
    throw Host_Error("'" + excerpt(model) + "' is not a model name (a description file name without .DRC)");
  }
  const fs::path file = description_folder() / (model + ".DRC");
  std::error_code ec;
  if (!fs::is_regular_file(file, ec)) {
    // The models are the description files beside the plug-ins' own: a plug-in's description file
    // bears its name, and one folder may hold the plug-ins of several languages.
    std::vector<std::string> models;
    const fs::path folder = description_folder();
    // With an error code, a folder that cannot be opened yields no entries, and the list then
    // reads "none".
    for (const auto& entry : fs::directory_iterator(folder, ec)) {
      const fs::path name = entry.path().filename();
      // The extension test is case-sensitive; the file sharing the plug-in's own stem is its
      // description, not a model.
      if (name.extension() != ".DRC" || name.stem() == file_.stem()) continue;
      std::error_code missing;
      // A .DRC whose stem names another plug-in file with the same extension beside this one
      // belongs to that plug-in and is skipped.
      if (fs::exists(file_.parent_path() / (name.stem().string() + file_.extension().string()), missing)) continue;
      models.push_back(name.stem().string());
    }
    // Sorting keeps the listed models in a fixed order whatever the directory order.
    std::sort(models.begin(), models.end());
    std::string list;
    for (const std::string& name : models) list += (list.empty() ? "" : ", ") + name;
    throw Host_Error("no description file for model " + excerpt(model) + " (looked for " + quoted_path(file) +
                     "); the models are " + (list.empty() ? std::string("none") : list));
  }
  return file;
}

std::unique_ptr<VT_Plotter_Definition> Plugin::create_definition(VT_Smart_Pointer<VT_Error_Handler> handler) const {
  std::unique_ptr<VT_Plotter_Definition> definition;
  try {
    // guard turns plug-in exceptions into Plugin_Error, caught here by reference so a note can be
    // added before the same object is rethrown; a Host_Error passes through untouched.
    definition.reset(guard([&] { return create_definition_(&factory(), std::move(handler)); }));
  } catch (Plugin_Error& error) {
    // The definition describes the plug-in from its own description file; say where it was looked for.
    const fs::path own = description_folder() / (file_.stem().string() + ".DRC");
    std::error_code ec;
    // The note is added only when the plug-in's own <stem>.DRC is absent from description_folder.
    if (!fs::exists(own, ec)) {
      std::string note = "no " + one_line(excerpt(own.filename().string())) + " in " + quoted_path(own.parent_path()) +
                         ", where the plug-in looks for its description file";
      error.add_note(note + language_hint());
    }
    throw;
  }
  // A null result from the plug-in becomes a Host_Error rather than an empty pointer for the
  // caller.
  if (!definition) throw Host_Error("the plug-in made no plotter definition");
  return definition;
}

std::unique_ptr<VT_Caps_Loader> Plugin::create_caps_loader(VT_Smart_Pointer<VT_Error_Handler> handler) const {
  std::unique_ptr<VT_Caps_Loader> loader(guard([&] { return create_caps_loader_(&factory(), std::move(handler)); }));
  if (!loader) throw Host_Error("the plug-in made no capabilities loader");
  return loader;
}

std::unique_ptr<VT_Plotter_Device_Data> Plugin::create_device() const {
  std::unique_ptr<VT_Plotter_Device_Data> device(guard([&] { return create_device_(); }));
  if (!device) throw Host_Error("the plug-in made no plotter device");
  return device;
}

}  // namespace plothost
