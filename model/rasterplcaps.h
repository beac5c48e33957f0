// VT_RASTER_Plotter_Capabilities: the host's standard plotter capabilities, filled at construction
// with the eight default parts that the plug-in's class factory makes. Its values come later from
// the printer description file (through the capabilities loader) and from the host.
#pragma once

#include <plotcfg/vt_plotter_caps.h>

#include "model/plugin_export.h"

class VT_RASTER_Plotter_Capabilities : public VT_Std_Plotter_Capabilities {
 public:
  RASTER_PLUGIN_ALLOCATION

  // Installs a default media, plotter I/O, pen, raster, line type, resolution/colour/memory,
  // initialisation/termination and custom capabilities part. Raises VT_Error 100 when the local
  // class factory or a part is not made; an exception of an install passes on with this
  // constructor's name appended to its trace. Nothing it made is left allocated on any path.
  VT_RASTER_Plotter_Capabilities();
  ~VT_RASTER_Plotter_Capabilities() override;
  VT_RASTER_Plotter_Capabilities(const VT_RASTER_Plotter_Capabilities&) = delete;
  VT_RASTER_Plotter_Capabilities& operator=(const VT_RASTER_Plotter_Capabilities&) = delete;
};
