// PM_DRC_Caps_Loader: the host's capabilities loader for printer description files (".DRC"). It
// reads the file through PM_Object and fills a plotter definition's capabilities (media sizes per
// source with their printable bounds, resolution/colour/memory entries, resolutions, I/O ports,
// custom capabilities) and, when the policy asks for it, its default configuration (selected size,
// source, entry, copies, port, and one custom configuration item per custom key).
// What the file holds and what each part receives: docs/description-file.md.
#pragma once

#include <plotcfg/vt_class_factory.h>
#include <plotcfg/vt_error_handler.h>
#include <plotcfg/vt_plotter_definition.h>
#include <plotcfg/vt_smart_pointer.h>
#include <plotcfg/vt_string.h>

#include "export.h"

class PM_API PM_DRC_Caps_Loader : public VT_Caps_Loader {
 public:
  PM_DRC_Caps_Loader();
  // Reports its failures to `error_handler` (when empty: to the definition's error handler).
  explicit PM_DRC_Caps_Loader(VT_Smart_Pointer<VT_Error_Handler> error_handler);
  ~PM_DRC_Caps_Loader() override;

  // Reads the description file (the one set_description_file named, else the plug-in's own, see
  // default_description_file) and fills the definition: its capabilities always, its configuration
  // too with Load_Capabilities_And_Defaults. The parts it fills replace the definition's parts of
  // the same kind; the others stay. A definition without capabilities or configuration gets new
  // ones from its class factory.
  // False, with nothing filled and the reason reported to the error handler (a VT_Error with a
  // PM_Message_Id, or VT_Host_Message_No_Memory), when the definition is empty, no file is named
  // and the definition names no driver, the file is missing or malformed, or it does not describe a
  // plotter (the detail gives the line and the reason). Should an install run out of memory half
  // way, the parts installed before it stay.
  bool Load(VT_Smart_Pointer<VT_Plotter_Definition> definition, Load_Policy policy) override;

  // Names the description file that Load reads (a Windows path); null or empty: the plug-in's own.
  void set_description_file(const wchar_t* path);
  const VT_String& get_description_file() const { return m_description_file; }

  // The plug-in's own description file for the plug-in module at `driver_path`: the module's folder,
  // the host's language folder (GetLanguage) and "\", the module's name without its extension, and
  // ".DRC". Builds for host interface version 10, and an empty language folder name, leave the
  // language folder out. Empty when driver_path is null or empty.
  static VT_String default_description_file(const wchar_t* driver_path);

 private:
  VT_String m_description_file;
};
