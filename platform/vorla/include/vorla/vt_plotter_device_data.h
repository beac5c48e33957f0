// VT_Plotter_Device_Data: the base of a plotter device (a device bound to a plotter definition).
#pragma once

#include <zerna_build_config.h>

#include <cstdint>

#include <plotcfg/vt_smart_pointer.h>

#include "vt_renderer_data.h"

class VT_Error_Handler;
class VT_Plotter_Definition;

class VORLA_API VT_Plotter_Device_Data : public VT_Device_Data {
 public:
  VT_Plotter_Device_Data();
  // Drops the error handler and destroys the option table; the definition pointer is the
  // device's to delete.
  ~VT_Plotter_Device_Data() override;

  // Binds the device to the host's plotter definition (not owned).
  virtual void set_plotter_definition(VT_Plotter_Definition& definition) = 0;
  // Keeps the host's error handler (the previous one is dropped).
  virtual void set_error_handler(VT_Smart_Pointer<VT_Error_Handler> handler);
  // A new plotter definition of the device's own kind, owned by the caller.
  virtual VT_Plotter_Definition* get_plotter_definition() = 0;
  // Whether the host must draw the picture in bands, and their height; host's own: no banding
  // (false, height 0).
  virtual bool get_banding_requirements(int32_t& band_height);
  // The area of the current band; host's own: the whole window of the current renderer options
  // (origin to origin + size), true.
  virtual bool get_banding_rectangle(VT_Int_Rect& rect);
  // True while the host runs a pass that only measures; host's own: false.
  virtual bool is_preplot_pass();
#if ZERNA_HOST_VERSION >= 11
  // Whether the device blends colours with alpha itself; host's own: false.
  virtual bool can_alpha_blend();
#endif
  // Whether the device draws TrueType text itself, with its flags; host's own: false, flags 0.
  virtual bool truetype_text_info(int32_t& flags);
  // Keeps the bounds of everything the picture draws.
  virtual void set_true_bounds(const VT_Int_Rect& bounds);
  // Keeps the bounds of the viewport being drawn.
  virtual void set_current_viewport_bounds(const VT_Int_Rect& bounds);
  // Whether the host should hand text over as triangles; host's own: false.
  virtual bool get_tessellate_text_to_triangles();
#if ZERNA_HOST_VERSION >= 11
  // Keeps whether the plot honours transparency.
  virtual void set_plot_transparency(bool on);
  // Whether the plot honours transparency (false until set).
  virtual bool get_plot_transparency();
#endif

  VT_Plotter_Definition* plotter_definition() const { return m_plotter_definition; }
  const VT_Smart_Pointer<VT_Error_Handler>& error_handler() const { return m_error_handler; }
  VT_Plotter_Options& plotter_options() { return m_plotter_options; }
  const VT_Int_Rect& true_bounds() const { return m_true_bounds; }
  const VT_Int_Rect& viewport_bounds() const { return m_viewport_bounds; }

 protected:
  VT_Plotter_Definition* m_plotter_definition = nullptr;  // the device's; this base never deletes it
  VT_Smart_Pointer<VT_Error_Handler> m_error_handler;
  VT_Plotter_Options m_plotter_options;
  VT_Int_Rect m_true_bounds;
  VT_Int_Rect m_viewport_bounds;
#if ZERNA_HOST_VERSION >= 11
  bool m_plot_transparency = false;
#endif
};
