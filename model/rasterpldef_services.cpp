// The plotter definition's services to the host's configuration editor: the custom configuration
// dialog entry, the driver's help file and the true device colours.
#include <plotcfg/vt_plotter_caps.h>
#include <plotcfg/vt_rescolormem.h>
#include <vorla/vt_palette.h>

#include <afxwin.h>

#include "model/rasterpldef.h"
#include "properties/custom_settings.h"
#include "properties/vocabulary.h"

namespace {
constexpr wchar_t kDriverHintsTopic[] = L"html/menu01";
constexpr LONG kColorSystemBitonal = 2;
}  // namespace

bool VT_RASTER_Plotter_Definition::Custom_Config_UI_Available() { return true; }

namespace {

// The call's own reference on the definition: dropped without deleting it, whoever owns it, and
// only once the dialog (and with it the dialog's reference) is gone.
class Call_Reference {
 public:
  explicit Call_Reference(VT_Plotter_Definition* definition) : m_held(definition) {}
  ~Call_Reference() { m_held.detach(); }
  Call_Reference(const Call_Reference&) = delete;
  Call_Reference& operator=(const Call_Reference&) = delete;
  const VT_Smart_Pointer<VT_Plotter_Definition>& held() const { return m_held; }

 private:
  VT_Smart_Pointer<VT_Plotter_Definition> m_held;
};

// The host's window lent to a window object for the call; given back, never destroyed. A window
// that another object holds already is reached through a temporary object instead.
class Host_Window {
 public:
  explicit Host_Window(HWND window) : m_attached(window && m_wnd.Attach(window)), m_window(window) {}
  ~Host_Window() {
    if (m_attached) m_wnd.Detach();
  }
  Host_Window(const Host_Window&) = delete;
  Host_Window& operator=(const Host_Window&) = delete;
  CWnd* wnd() {
    if (m_attached || !m_window) return &m_wnd;
    CWnd* other = CWnd::FromHandle(m_window);
    return other ? other : &m_wnd;
  }

 private:
  CWnd m_wnd;
  bool m_attached;
  HWND m_window;
};

}  // namespace

bool VT_RASTER_Plotter_Definition::CustomConfigure(HWND parent) {
  AFX_MANAGE_STATE(AfxGetStaticModuleState());
  // Destroyed in reverse order, on every path (an exception of the dialog included): the dialog
  // first, which drops its reference; then the window object, which gives the host's window back;
  // the call's reference last, so the host's definition is never deleted inside its own call.
  const Call_Reference reference(this);
  Host_Window host(parent);
  CDlgCustomSettings dialog(reference.held(), host.wnd());
  return dialog.DoModal() == IDOK;
}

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
  const VT_Smart_Pointer<VT_ResColorMem> entry =
      index >= 0 ? rcm_caps->get_entry(index) : VT_Smart_Pointer<VT_ResColorMem>();
  if (!entry || entry->get_color_system() != kColorSystemBitonal) return false;

  // entry_helper and writable_entry give the palette data of its own before it changes.
  if (palette->entry_helper(0) != 0) return false;
  VT_Palette_Entry* black = palette->writable_entry(0);
  if (!black) return false;
  black->color = vt_color_word(0, 0, 0, 0xFF);
  black->count += 1;
  return true;
}
