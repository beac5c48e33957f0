// The renderer and device bases: standard actions, configuration and the plotter device's defaults.
#include "vorla/vt_renderer_data.h"

#include <algorithm>
#include <cstdint>
#include <zerna_build_config.h>

#include "vorla/vt_plotter_device_data.h"
#include "vorla/vt_standard_draw.h"

// ---- VT_Renderer_Data -------------------------------------------------------------------------

VT_Renderer_Data::VT_Renderer_Data() { set_standard_actions(true); }

VT_Renderer_Data::~VT_Renderer_Data() = default;

int32_t VT_Renderer_Data::reserved_query() { return 0; }

VT_Renderer_Options& VT_Renderer_Data::renderer_options() { return m_renderer_options; }
const VT_Renderer_Options& VT_Renderer_Data::renderer_options() const { return m_renderer_options; }

void VT_Renderer_Data::optimize_current_options() { optimize_current_renderer_options(); }

// Fills each unset current option from the device's: depth of zero or less, aspect not positive or
// NaN, and the window size when either side is not positive. Each side is then cut to the device's
// side when that is positive, so a current 50000 by 100 window against a device window of 32767 by
// 32767 becomes 32767 by 100. An empty palette takes the device's palette.
void VT_Renderer_Data::optimize_current_renderer_options() {
  const VT_Renderer_Options& device = renderer_options();
  VT_Renderer_Options& current = m_current_renderer_options;
  if (current.buffer_depth() <= 0) current.set_buffer_depth(device.buffer_depth());
  if (!(current.pixel_aspect() > 0.0f)) current.set_pixel_aspect(device.pixel_aspect());
  int32_t w = current.window_width();
  int32_t h = current.window_height();
  if (w <= 0 || h <= 0) {
    w = device.window_width();
    h = device.window_height();
  }
  if (device.window_width() > 0 && w > device.window_width()) w = device.window_width();
  if (device.window_height() > 0 && h > device.window_height()) h = device.window_height();
  current.set_window_size(w, h);
  if (current.palette().size() == 0) current.set_palette(device.palette());
}

namespace {

// A record is replaced when replace_all is set or when it has no routine, so a device's own
// routines survive a call with false.
template <class Routine>
void install(VT_Action_Record<Routine>& record, VT_Renderer_Data* owner, Routine routine,
             bool replace_all) {
  if (replace_all || !record.routine) record = vt_action_record(owner, routine);
}

}  // namespace

// Points all eight action records at the standard routines, with this renderer as owner. The
// constructor calls this with true, so a new renderer has every record filled.
void VT_Renderer_Data::set_standard_actions(bool replace_all) {
  VT_Renderer_Actions& a = m_actions;
  install(a.draw_dci_dot, this, &VD_Standard_Draw_DCI_Dot, replace_all);
  install(a.draw_dci_polytriangle, this, &VD_Standard_Draw_DCI_Polytriangle, replace_all);
  install(a.draw_dci_image, this, &VD_Standard_Draw_DCI_Image, replace_all);
  install(a.draw_dc_image, this, &VD_Standard_Draw_DC_Image, replace_all);
  install(a.clear_drawing_buffer, this, &VD_Standard_Clear_Drawing_Buffer, replace_all);
  install(a.draw_index8_image, this, &VD_Standard_Draw_DCI_Index8_Image, replace_all);
  install(a.draw_rgb32_image, this, &VD_Standard_Draw_DCI_RGB32_Image, replace_all);
  install(a.draw_bitonal_image, this, &VD_Standard_Draw_DCI_Bitonal_Image, replace_all);
}

// ---- VT_Device_Data ---------------------------------------------------------------------------

VT_Device_Data::VT_Device_Data() = default;
VT_Device_Data::~VT_Device_Data() = default;

void VT_Device_Data::optimize_current_options() { optimize_current_renderer_options(); }

VT_Option_Table& VT_Device_Data::option_table() { return m_option_table; }

// Copies the device's renderer options over the current ones entirely, then reports 0.
int32_t VT_Device_Data::establish_configuration() {
  m_current_renderer_options = renderer_options();
  return 0;
}

// Goes through the virtual call, so a device's override runs; the other _all operations below do
// the same with their counterparts.
int32_t VT_Device_Data::establish_all() { return establish_configuration(); }

void VT_Device_Data::begin_picture(VT_Document_Info*) {}
void VT_Device_Data::begin_picture_all(VT_Document_Info* info) { begin_picture(info); }
void VT_Device_Data::end_picture() {}
void VT_Device_Data::end_picture_all() { end_picture(); }
void VT_Device_Data::update() {}
void VT_Device_Data::update_all() { update(); }
void VT_Device_Data::reserved_notify() {}

// ---- VT_Plotter_Device_Data -------------------------------------------------------------------

VT_Plotter_Device_Data::VT_Plotter_Device_Data() = default;
VT_Plotter_Device_Data::~VT_Plotter_Device_Data() = default;

// The move replaces the held pointer, which drops the device's hold on the previous handler.
void VT_Plotter_Device_Data::set_error_handler(VT_Smart_Pointer<VT_Error_Handler> handler) {
  m_error_handler = std::move(handler);
}

// The base asks for no banding: band height 0 and false.
bool VT_Plotter_Device_Data::get_banding_requirements(int32_t& band_height) {
  band_height = 0;
  return false;
}

// The band is the current window, from its origin to origin plus size. The far edge is summed in
// 64 bits and held at INT32_MAX, so origin 5, 6 with size 100 by 200 gives 5, 6 to 105, 206.
bool VT_Plotter_Device_Data::get_banding_rectangle(VT_Int_Rect& rect) {
  const VT_Renderer_Options& o = m_current_renderer_options;
  rect.x0 = o.window_x();
  rect.y0 = o.window_y();
  const auto far_edge = [](int32_t origin, int32_t size) {
    return static_cast<int32_t>(std::min<int64_t>(int64_t{origin} + size, INT32_MAX));
  };
  rect.x1 = far_edge(o.window_x(), o.window_width());
  rect.y1 = far_edge(o.window_y(), o.window_height());
  return true;
}

bool VT_Plotter_Device_Data::is_preplot_pass() { return false; }

// The base reports no TrueType text handling: flags 0 and false.
bool VT_Plotter_Device_Data::truetype_text_info(int32_t& flags) {
  flags = 0;
  return false;
}

void VT_Plotter_Device_Data::set_true_bounds(const VT_Int_Rect& bounds) { m_true_bounds = bounds; }

void VT_Plotter_Device_Data::set_current_viewport_bounds(const VT_Int_Rect& bounds) {
  m_viewport_bounds = bounds;
}

bool VT_Plotter_Device_Data::get_tessellate_text_to_triangles() { return false; }

#if ZERNA_HOST_VERSION >= 11
// These three exist only for host version 11 and later. Transparency is just stored and read back.
bool VT_Plotter_Device_Data::can_alpha_blend() { return false; }
void VT_Plotter_Device_Data::set_plot_transparency(bool on) { m_plot_transparency = on; }
bool VT_Plotter_Device_Data::get_plot_transparency() { return m_plot_transparency; }
#endif
