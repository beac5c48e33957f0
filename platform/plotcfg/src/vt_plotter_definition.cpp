// VT_Std_Plotter_Definition: its parts, class factory, shoebox and error handler.
#include "plotcfg/vt_plotter_definition.h"

#include "host_error.h"
#include "plotcfg/vt_class_factory.h"

using plotcfg_detail::raise_no_memory;

VT_Plotter_Definition::~VT_Plotter_Definition() = default;

VT_Std_Plotter_Definition::VT_Std_Plotter_Definition() = default;

// The error handler is kept as given. Capabilities, configuration, meta capabilities and shoebox
// start empty until their setters run.
VT_Std_Plotter_Definition::VT_Std_Plotter_Definition(VT_Smart_Pointer<VT_Error_Handler> error_handler)
    : m_error_handler(std::move(error_handler)) {}

VT_Std_Plotter_Definition::~VT_Std_Plotter_Definition() = default;

VT_Smart_Pointer<VT_Meta_Capabilities> VT_Std_Plotter_Definition::get_meta_capabilities() const { return m_meta; }

VT_Smart_Pointer<VT_Plotter_Capabilities> VT_Std_Plotter_Definition::get_plotter_capabilities() const {
  return m_caps;
}

// Always returns an empty pointer, and so does get_bidi_configuration.
VT_Smart_Pointer<VT_Plotter_Capabilities> VT_Std_Plotter_Definition::get_bidi_capabilities() const {
  return VT_Smart_Pointer<VT_Plotter_Capabilities>();
}

VT_Smart_Pointer<VT_Plotter_Configuration> VT_Std_Plotter_Definition::get_plotter_configuration() const {
  return m_config;
}

VT_Smart_Pointer<VT_Plotter_Configuration> VT_Std_Plotter_Definition::get_bidi_configuration() const {
  return VT_Smart_Pointer<VT_Plotter_Configuration>();
}

// Each call makes a new validator, so no validator state carries over from one call to the next.
VT_Smart_Pointer<VT_Plotter_Validator> VT_Std_Plotter_Definition::get_plotter_validator() const {
  return VT_Smart_Pointer<VT_Plotter_Validator>(new VT_Plotter_Validator);
}

// Each call makes a new VT_Std_Plotter_Class_Factory for the caller.
VT_Smart_Pointer<VT_Plotter_Class_Factory> VT_Std_Plotter_Definition::get_class_factory() const {
  return VT_Smart_Pointer<VT_Plotter_Class_Factory>(new VT_Std_Plotter_Class_Factory);
}

VT_Smart_Pointer<VT_Shoebox> VT_Std_Plotter_Definition::get_shoebox() const { return m_shoebox; }

VT_Smart_Pointer<VT_Error_Handler> VT_Std_Plotter_Definition::get_error_handler() const { return m_error_handler; }

// These three setters hand the given object itself to reset rather than copying it. set_shoebox
// below goes through vt_copy_part instead.
void VT_Std_Plotter_Definition::set_meta_capabilities(VT_Meta_Capabilities* meta) { m_meta.reset(meta); }

void VT_Std_Plotter_Definition::set_plotter_capabilities(VT_Plotter_Capabilities* caps) { m_caps.reset(caps); }

void VT_Std_Plotter_Definition::set_plotter_configuration(VT_Plotter_Configuration* config) { m_config.reset(config); }

void VT_Std_Plotter_Definition::set_shoebox(const VT_Shoebox* shoebox) {
  // A failed copy is reported through raise_no_memory with this method's name.
  if (!vt_copy_part(m_shoebox, shoebox)) raise_no_memory(L"VT_Std_Plotter_Definition::set_shoebox", L"VT_Shoebox");
}

// These UI and query hooks all return false without touching their arguments: this definition
// offers no dialogs, help file or device colours.
bool VT_Std_Plotter_Definition::DevmodeConfigure(HWND) { return false; }
bool VT_Std_Plotter_Definition::Custom_Config_UI_Available() { return false; }
bool VT_Std_Plotter_Definition::CustomConfigure(HWND) { return false; }
bool VT_Std_Plotter_Definition::Longplot_UI_Available() { return false; }
bool VT_Std_Plotter_Definition::LongplotUI(HWND) { return false; }
bool VT_Std_Plotter_Definition::get_driver_hints_helpfile(VT_String&, VT_String&) { return false; }
bool VT_Std_Plotter_Definition::get_true_device_colors(VT_Smart_Pointer<VT_Palette>) const { return false; }

void VT_Std_Plotter_Definition::set_error_handler(VT_Smart_Pointer<VT_Error_Handler> error_handler) {
  m_error_handler = std::move(error_handler);
}
