// VT_RASTER_Plotter_Class_Factory: the creators of the plug-in's own classes.
#include "model/rasterplfactory.h"

#include <utility>

#include "model/rastercapsloader.h"
#include "model/rasterplcaps.h"
#include "model/rasterplcfg.h"
#include "model/rasterpldef.h"

VT_RASTER_Plotter_Class_Factory::VT_RASTER_Plotter_Class_Factory() : VT_Std_Plotter_Class_Factory() {}

VT_RASTER_Plotter_Class_Factory::~VT_RASTER_Plotter_Class_Factory() = default;

// The allocation operators of the created classes never throw, so a failed allocation makes each
// new-expression below yield null without running the constructor. The handler is moved into the
// new object, so the argument is released before the creator returns.

VT_Caps_Loader* VT_RASTER_Plotter_Class_Factory::VD_Create_Caps_Loader(
    VT_Smart_Pointer<VT_Error_Handler> error_handler) const {
  return new RASTER_DRC_Caps_Loader(std::move(error_handler));
}

VT_Plotter_Capabilities* VT_RASTER_Plotter_Class_Factory::VD_Create_Plotter_Capabilities(const wchar_t*,
                                                                                         const wchar_t*,
                                                                                         const wchar_t*) const {
  return new VT_RASTER_Plotter_Capabilities;
}

VT_Plotter_Configuration* VT_RASTER_Plotter_Class_Factory::VD_Create_Plotter_Configuration(const wchar_t*,
                                                                                           const wchar_t*,
                                                                                           const wchar_t*) const {
  return new VT_RASTER_Plotter_Configuration;
}

VT_Plotter_Definition* VT_RASTER_Plotter_Class_Factory::VD_Create_Plotter_Definition(
    VT_Smart_Pointer<VT_Error_Handler> error_handler) const {
  return new VT_RASTER_Plotter_Definition(std::move(error_handler));
}
