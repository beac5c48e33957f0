// VT_RASTER_Plotter_Configuration: the host's standard plotter configuration, filled at
// construction with the six default parts that the plug-in's class factory makes. The host and the
// custom properties dialog fill in the user's choices later.
#pragma once

#include <plotcfg/vt_plotter_caps.h>

#include "model/plugin_export.h"

class VT_RASTER_Plotter_Configuration : public VT_Std_Plotter_Configuration {
 public:
  RASTER_PLUGIN_ALLOCATION

  // Installs a default media, plotter I/O, pen, resolution/colour/memory, initialisation/
  // termination and custom configuration part. Raises VT_Error 100 when the local class factory or a
  // part is not made; an exception of an install passes on with this constructor's name appended to
  // its trace. Nothing it made is left allocated on any path.
  VT_RASTER_Plotter_Configuration();
  ~VT_RASTER_Plotter_Configuration() override;
  VT_RASTER_Plotter_Configuration(const VT_RASTER_Plotter_Configuration&) = delete;
  VT_RASTER_Plotter_Configuration& operator=(const VT_RASTER_Plotter_Configuration&) = delete;
};
