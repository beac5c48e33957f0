// RASTER_DRC_Caps_Loader: the capabilities loader the class factory hands the host. The host's
// description-file loader fills a definition's capabilities; after a successful load this loader
// adds the plug-in's own I/O feature, the pair (5, 4).
#pragma once

#include <plotcfg/vt_error_handler.h>
#include <plotcfg/vt_plotter_definition.h>
#include <plotcfg/vt_smart_pointer.h>
#include <pm/pm_drc_caps_loader.h>

#include "model/plugin_export.h"

class RASTER_DRC_Caps_Loader : public PM_DRC_Caps_Loader {
 public:
  RASTER_PLUGIN_ALLOCATION

  // Runs the host loader's default constructor.
  RASTER_EXPORT RASTER_DRC_Caps_Loader();
  // Runs the host loader's constructor with the error handler.
  RASTER_EXPORT explicit RASTER_DRC_Caps_Loader(VT_Smart_Pointer<VT_Error_Handler> error_handler);
  ~RASTER_DRC_Caps_Loader() override;

  // The host loader's result; only when it is true, the definition's I/O capabilities also receive
  // the feature pair (5, 4). A failed host load adds nothing.
  RASTER_EXPORT bool Load(VT_Smart_Pointer<VT_Plotter_Definition> definition, Load_Policy policy) override;
};
