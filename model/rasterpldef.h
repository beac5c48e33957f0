// VT_RASTER_Plotter_Definition: the plug-in's plotter definition. Built for the host by the class
// factory and for each plot by the raster device; it describes the driver (meta capabilities with
// one family and one model, read from the plug-in's module path, version block and printer
// description file) and starts with default capabilities, a default configuration and a shoebox.
#pragma once

#include <plotcfg/vt_error_handler.h>
#include <plotcfg/vt_plotter_definition.h>
#include <plotcfg/vt_smart_pointer.h>
#include <plotcfg/vt_string.h>
#include <win/types.h>

#include "model/plugin_export.h"
#include "model/rasterplfactory.h"

class VT_RASTER_Plotter_Definition : public VT_Std_Plotter_Definition {
 public:
  RASTER_PLUGIN_ALLOCATION

  // Builds the whole definition (its own class factory, meta capabilities, capabilities,
  // configuration and shoebox). Raises VT_Error (message 100 or 103, see docs/plotter-model.md) when
  // a part cannot be made or the driver cannot be described, and passes on the host's exceptions;
  // nothing it made is left allocated then.
  explicit VT_RASTER_Plotter_Definition(VT_Smart_Pointer<VT_Error_Handler> error_handler);
  VT_RASTER_Plotter_Definition(const VT_RASTER_Plotter_Definition&) = delete;
  VT_RASTER_Plotter_Definition& operator=(const VT_RASTER_Plotter_Definition&) = delete;

  // Always true: the driver has its custom configuration dialog.
  RASTER_EXPORT bool Custom_Config_UI_Available() override;
  // Runs the Custom Properties dialog modally over `parent` (the host's window, which is lent and
  // never destroyed); true when the user closed it with OK, which wrote the configuration's custom
  // items. Exceptions of the dialog pass to the caller after the dialog is gone; the definition is
  // never deleted by the call, however the host holds it.
  RASTER_EXPORT bool CustomConfigure(HWND parent) override;
  // Sets `file` to the build's help file name and `topic` to "html/menu01"; always true.
  RASTER_EXPORT bool get_driver_hints_helpfile(VT_String& file, VT_String& topic) override;
  // When the selected resolution/colour/memory entry is bitonal: puts opaque black into the
  // palette's entry 0, raises that entry's count by one and answers true. Otherwise (no palette, no
  // capabilities or configuration, no selected entry, a colour system other than bitonal) answers
  // false with the palette untouched. Raises nothing.
  RASTER_EXPORT bool get_true_device_colors(VT_Smart_Pointer<VT_Palette> palette) const override;

  // The construction steps, in this order; only the constructor calls them. Each raises VT_Error as
  // the constructor says and leaves nothing of its own allocated when it does.
  void initMetaCaps();
  void initPlotterCaps();
  void initPlotterConfig();

  // The full path of the plug-in's module file into `path` (emptied first). False when no path can
  // be read. Raises VT_Error 100 when the module state has no module handle ("procmodule") or the
  // name buffer cannot be made ("buffer").
  bool getDriverPathName(VT_String& path);
  // The translation list of the version block of the file at `module_path` into `locale`: each
  // 32-bit entry in upper-case hexadecimal, comma-separated ("4B00409" for English). False when the
  // block or its translation list cannot be read; true with an empty text when the list is empty.
  bool getDriverLocale(const wchar_t* module_path, VT_String& locale);

 private:
  // Makes the shoebox with the Tessarc shoebox's root path "c:\" and installs a copy of it.
  void initShoebox();

  // The definition's own class factory; set by the constructor, held for its lifetime (released
  // before the host base frees the parts it holds).
  VT_Smart_Pointer<VT_RASTER_Plotter_Class_Factory> m_cf;
};
