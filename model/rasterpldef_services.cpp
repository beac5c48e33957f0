// The plotter definition's services to the host's configuration editor: the custom configuration
// dialog entry, the driver's help file and the true device colours.
#include <plotcfg/vt_plotter_caps.h>
#include <plotcfg/vt_rescolormem.h>
#include <vorla/vt_palette.h>

#include "model/rasterpldef.h"
#include "properties/vocabulary.h"

namespace {
constexpr wchar_t kDriverHintsTopic[] = L"html/menu01";
constexpr LONG kColorSystemBitonal = 2;
}  // namespace

bool VT_RASTER_Plotter_Definition::Custom_Config_UI_Available() { return true; }

// The Custom Properties dialog is not part of the plug-in yet (docs/plotter-model.md): no dialog
// opens and the configuration stays as it is, which the host reads as a cancelled dialog.
bool VT_RASTER_Plotter_Definition::CustomConfigure(HWND) { return false; }

bool VT_RASTER_Plotter_Definition::get_driver_hints_helpfile(VT_String& file, VT_String& topic) {
  file = customKeyNames[kHelpFileNameIndex];
  topic = kDriverHintsTopic;
  return true;
}

bool VT_RASTER_Plotter_Definition::get_true_device_colors(VT_Smart_Pointer<VT_Palette> palette) const {
  if (!palette) return false;
  const VT_Smart_Pointer<VT_Plotter_Capabilities> caps = get_plotter_capabilities();
  const VT_Smart_Pointer<VT_ResColorMem_Capabilities> rcm_caps =
      caps ? caps->get_res_color_mem_capabilities() : VT_Smart_Pointer<VT_ResColorMem_Capabilities>();
  if (!rcm_caps) return false;
  const VT_Smart_Pointer<VT_Plotter_Configuration> config = get_plotter_configuration();
  const VT_Smart_Pointer<VT_ResColorMem_Configuration> rcm_config =
      config ? config->get_res_color_mem_configuration() : VT_Smart_Pointer<VT_ResColorMem_Configuration>();
  // Without a selected entry, or with a selection past the capabilities' list, the device's colour
  // system is unknown: no true colours are claimed.
  const int index = rcm_config ? rcm_config->get_selected_index() : -1;
  const VT_Smart_Pointer<VT_ResColorMem> entry = index >= 0 ? rcm_caps->get_entry(index) : VT_Smart_Pointer<VT_ResColorMem>();
  if (!entry || entry->get_color_system() != kColorSystemBitonal) return false;

  // entry_helper and writable_entry give the palette data of its own before it changes.
  if (palette->entry_helper(0) != 0) return false;
  VT_Palette_Entry* black = palette->writable_entry(0);
  if (!black) return false;
  black->color = vt_color_word(0, 0, 0, 0xFF);
  black->count += 1;
  return true;
}
