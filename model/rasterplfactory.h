// VT_RASTER_Plotter_Class_Factory: the host's standard plotter class factory with the plug-in's own
// creators of the capabilities loader, plotter capabilities, plotter configuration and plotter
// definition. The host constructs it through its exported constructor.
#pragma once

#include <plotcfg/vt_class_factory.h>
#include <plotcfg/vt_error_handler.h>
#include <plotcfg/vt_smart_pointer.h>

#include "model/plugin_export.h"

class VT_RASTER_Plotter_Class_Factory : public VT_Std_Plotter_Class_Factory {
 public:
  RASTER_PLUGIN_ALLOCATION

  // Runs the host base constructor; nothing else.
  RASTER_EXPORT VT_RASTER_Plotter_Class_Factory();
  // Runs the host base destructor; nothing else.
  RASTER_EXPORT ~VT_RASTER_Plotter_Class_Factory() override;
  VT_RASTER_Plotter_Class_Factory(const VT_RASTER_Plotter_Class_Factory&) = delete;
  VT_RASTER_Plotter_Class_Factory& operator=(const VT_RASTER_Plotter_Class_Factory&) = delete;

  // Each creator answers a new object that the caller owns and deletes through its virtual
  // destructor; null (nothing raised) when the allocation gives nothing. An exception of the
  // object's constructor passes to the caller after the allocation is freed.

  // A new RASTER_DRC_Caps_Loader reporting to `error_handler`.
  RASTER_EXPORT VT_Caps_Loader* VD_Create_Caps_Loader(VT_Smart_Pointer<VT_Error_Handler> error_handler) const override;
  // A new VT_RASTER_Plotter_Capabilities with its eight default parts; the texts are not used.
  RASTER_EXPORT VT_Plotter_Capabilities* VD_Create_Plotter_Capabilities(const wchar_t* family, const wchar_t* model,
                                                                        const wchar_t* driver) const override;
  // A new VT_RASTER_Plotter_Configuration with its six default parts; the texts are not used.
  RASTER_EXPORT VT_Plotter_Configuration* VD_Create_Plotter_Configuration(const wchar_t* family,
                                                                          const wchar_t* model,
                                                                          const wchar_t* driver) const override;
  // A new VT_RASTER_Plotter_Definition built with `error_handler`.
  RASTER_EXPORT VT_Plotter_Definition* VD_Create_Plotter_Definition(
      VT_Smart_Pointer<VT_Error_Handler> error_handler) const override;
};
