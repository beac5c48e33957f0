// The plotter definition: everything the host knows about one configured plotter (its description,
// capabilities, configuration and shoebox), and the services a driver may offer on it.
#pragma once

#include <win/types.h>

#include "vt_error_handler.h"
#include "vt_forward.h"
#include "vt_object.h"
#include "vt_smart_pointer.h"
#include "vt_string.h"

// The interface. Its virtual operations, in this order, form the table that drivers override.
class PLOTCFG_API VT_Plotter_Definition : public VT_Object {
 public:
  ~VT_Plotter_Definition() override;

  // Getters: each answers a holder of the part the definition keeps (empty when it has none).
  virtual VT_Smart_Pointer<VT_Meta_Capabilities> get_meta_capabilities() const = 0;
  virtual VT_Smart_Pointer<VT_Plotter_Capabilities> get_plotter_capabilities() const = 0;
  // Capabilities and configuration reported back by the device itself; empty when it reports none.
  virtual VT_Smart_Pointer<VT_Plotter_Capabilities> get_bidi_capabilities() const = 0;
  virtual VT_Smart_Pointer<VT_Plotter_Configuration> get_plotter_configuration() const = 0;
  virtual VT_Smart_Pointer<VT_Plotter_Configuration> get_bidi_configuration() const = 0;
  // A validator for this definition's configuration; empty when none can be made.
  virtual VT_Smart_Pointer<VT_Plotter_Validator> get_plotter_validator() const = 0;
  // The class factory that makes this definition's parts; empty when none can be made.
  virtual VT_Smart_Pointer<VT_Plotter_Class_Factory> get_class_factory() const = 0;
  virtual VT_Smart_Pointer<VT_Shoebox> get_shoebox() const = 0;
  virtual VT_Smart_Pointer<VT_Error_Handler> get_error_handler() const = 0;

  // Installs that take ownership: the definition holds the object from now on (null removes the
  // part). The previous part is dropped.
  virtual void set_meta_capabilities(VT_Meta_Capabilities* meta) = 0;
  virtual void set_plotter_capabilities(VT_Plotter_Capabilities* caps) = 0;
  virtual void set_plotter_configuration(VT_Plotter_Configuration* config) = 0;
  // Keeps a copy of the shoebox; the caller's stays the caller's (null removes it). Raises VT_Error
  // when the copy cannot be made, keeping the previous shoebox.
  virtual void set_shoebox(const VT_Shoebox* shoebox) = 0;

  // Driver services. The standard definition offers none and answers false to each.
  virtual bool DevmodeConfigure(HWND parent) = 0;
  virtual bool Custom_Config_UI_Available() = 0;
  virtual bool CustomConfigure(HWND parent) = 0;
  virtual bool Longplot_UI_Available() = 0;
  virtual bool LongplotUI(HWND parent) = 0;
  virtual bool get_driver_hints_helpfile(VT_String& file, VT_String& topic) = 0;
  virtual bool get_true_device_colors(VT_Smart_Pointer<VT_Palette> palette) const = 0;
};

// The host's standard definition: holds its parts in smart pointers and offers no driver service.
class PLOTCFG_API VT_Std_Plotter_Definition : public VT_Plotter_Definition {
 public:
  VT_Std_Plotter_Definition();
  // Keeps a reference to the error handler (which may be empty).
  explicit VT_Std_Plotter_Definition(VT_Smart_Pointer<VT_Error_Handler> error_handler);
  ~VT_Std_Plotter_Definition() override;

  VT_Smart_Pointer<VT_Meta_Capabilities> get_meta_capabilities() const override;
  VT_Smart_Pointer<VT_Plotter_Capabilities> get_plotter_capabilities() const override;
  VT_Smart_Pointer<VT_Plotter_Capabilities> get_bidi_capabilities() const override;
  VT_Smart_Pointer<VT_Plotter_Configuration> get_plotter_configuration() const override;
  VT_Smart_Pointer<VT_Plotter_Configuration> get_bidi_configuration() const override;
  VT_Smart_Pointer<VT_Plotter_Validator> get_plotter_validator() const override;
  VT_Smart_Pointer<VT_Plotter_Class_Factory> get_class_factory() const override;
  VT_Smart_Pointer<VT_Shoebox> get_shoebox() const override;
  VT_Smart_Pointer<VT_Error_Handler> get_error_handler() const override;

  void set_meta_capabilities(VT_Meta_Capabilities* meta) override;
  void set_plotter_capabilities(VT_Plotter_Capabilities* caps) override;
  void set_plotter_configuration(VT_Plotter_Configuration* config) override;
  void set_shoebox(const VT_Shoebox* shoebox) override;

  bool DevmodeConfigure(HWND parent) override;
  bool Custom_Config_UI_Available() override;
  bool CustomConfigure(HWND parent) override;
  bool Longplot_UI_Available() override;
  bool LongplotUI(HWND parent) override;
  bool get_driver_hints_helpfile(VT_String& file, VT_String& topic) override;
  bool get_true_device_colors(VT_Smart_Pointer<VT_Palette> palette) const override;

  // Replaces the error handler (not part of the table; the host sets it when it rebinds).
  void set_error_handler(VT_Smart_Pointer<VT_Error_Handler> error_handler);

 private:
  VT_Smart_Pointer<VT_Error_Handler> m_error_handler;
  VT_Smart_Pointer<VT_Meta_Capabilities> m_meta;
  VT_Smart_Pointer<VT_Plotter_Capabilities> m_caps;
  VT_Smart_Pointer<VT_Plotter_Configuration> m_config;
  VT_Smart_Pointer<VT_Shoebox> m_shoebox;
};
