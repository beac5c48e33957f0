// The plug-in as the CAD host reaches it: loaded through the platform's LoadLibraryW, its exports
// found by name through GetProcAddress (the class factory's members by their decorated names), the
// exported class factory constructed in the host's memory through its exported constructor.
#pragma once

#include <windows.h>

#include <cstddef>
#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <plotcfg/vt_class_factory.h>
#include <plotcfg/vt_exception.h>
#include <vorla/vt_plotter_device_data.h>

#include "host/plothost/host_error.h"

namespace plothost {

// The language of a plug-in by its file name, "<...>_<lang>18_64_<version>.vdi" ("ge" for
// ZERNA_QZ46X86X_ge18_64_14.vdi); empty for a name of another form.
std::string plugin_file_language(const std::filesystem::path& plugin_file);

// The plug-in file this build makes, beside the running executable: <bin>/../plugins/<name>.vdi.
std::filesystem::path default_plugin_file();

// A plug-in exception (thrown by value, or as a pointer by the property library) with its texts
// looked up: the message text through LoadStringW in the exception's resource module (the plug-in's
// resource library), or the host's own text for the host libraries' message ids.
Plugin_Error to_plugin_error(const VT_Exception& error);

class Plugin {
 public:
  // Loads the plug-in and finds its exports; constructs its class factory. Raises Host_Error when
  // the file is missing, does not load (its start-up failed; a resource library that is in none of
  // the folders the plug-in searches is named with them) or lacks an export.
  explicit Plugin(const std::filesystem::path& plugin_file);
  // Destroys the factory and unloads the plug-in. Everything made through it must be gone.
  ~Plugin();
  Plugin(const Plugin&) = delete;
  Plugin& operator=(const Plugin&) = delete;

  const std::filesystem::path& file() const { return file_; }
  HMODULE module() const { return module_; }
  // Where the plug-in keeps its description files and resource library: the host's language folder
  // beside it (GetLanguage), or its own folder in builds for host interface version 10.
  std::filesystem::path description_folder() const;
  // The folders the plug-in searches for its resource library, in its order: the host's language
  // folder beside it, then its own folder (only its own folder in builds for version 10, or when
  // the host names no language).
  std::vector<std::filesystem::path> resource_folders() const;
  // The description file of a model ("QZ46X86X-44" gives <description folder>/QZ46X86X-44.DRC).
  // Raises Host_Error when the name is not a plain file name or no such file exists.
  std::filesystem::path description_file(const std::string& model) const;

  const VT_Plotter_Class_Factory& factory() const;
  // The plug-in's creators, through its exports. Each answers the new object (the caller owns it)
  // and raises Host_Error when the plug-in gives none; plug-in exceptions become Plugin_Error.
  std::unique_ptr<VT_Plotter_Definition> create_definition(VT_Smart_Pointer<VT_Error_Handler> handler) const;
  std::unique_ptr<VT_Caps_Loader> create_caps_loader(VT_Smart_Pointer<VT_Error_Handler> handler) const;
  std::unique_ptr<VT_Plotter_Device_Data> create_device() const;

  // Runs `body`; an exception the plug-in or a host library raises leaves as Plugin_Error.
  template <class F>
  static decltype(auto) guard(F&& body) {
    try {
      return std::forward<F>(body)();
    } catch (const VT_Exception& error) {
      throw to_plugin_error(error);
    } catch (VT_Exception* error) {
      const std::unique_ptr<VT_Exception> owned(error);
      if (!owned) throw Host_Error("the plug-in raised an empty error");
      throw to_plugin_error(*owned);
    }
  }

 private:
  using Constructor = void (*)(void* self);
  using Destructor = void (*)(void* self);
  using Create_Definition = VT_Plotter_Definition* (*)(const void* self, VT_Smart_Pointer<VT_Error_Handler>);
  using Create_Caps_Loader = VT_Caps_Loader* (*)(const void* self, VT_Smart_Pointer<VT_Error_Handler>);
  using Create_Device = VT_Plotter_Device_Data* (*)();

  template <class F>
  F find(const char* name) const;
  // The host's language folder name (GetLanguage), in UTF-8.
  static std::string language();
  // The host's language in a message, for the builds that search its folder; empty for version 10.
  static std::string language_hint();
  // Why the start-up failed when the resource library is in none of the folders searched; empty
  // when it is in one of them.
  std::string missing_resource_library() const;

  std::filesystem::path file_;
  HMODULE module_ = nullptr;
  Destructor destroy_factory_ = nullptr;
  Create_Definition create_definition_ = nullptr;
  Create_Caps_Loader create_caps_loader_ = nullptr;
  Create_Device create_device_ = nullptr;
  bool factory_made_ = false;
  // The factory has no members of its own: it takes the room of the host's standard factory.
  alignas(VT_Std_Plotter_Class_Factory) std::byte factory_room_[sizeof(VT_Std_Plotter_Class_Factory)];
};

}  // namespace plothost
