// RASTER_DRC_Caps_Loader: the host's description-file load, then the plug-in's I/O feature added.
#include "model/rastercapsloader.h"

#include <utility>

#include <plotcfg/vt_plotter_caps.h>
#include <plotcfg/vt_plotter_io.h>

namespace {
// The I/O feature the plug-in declares once the host has loaded the capabilities.
constexpr LONG kFeatureCategory = 5;
constexpr LONG kFeature = 4;
}  // namespace

RASTER_DRC_Caps_Loader::RASTER_DRC_Caps_Loader() : PM_DRC_Caps_Loader() {}

RASTER_DRC_Caps_Loader::RASTER_DRC_Caps_Loader(VT_Smart_Pointer<VT_Error_Handler> error_handler)
    : PM_DRC_Caps_Loader(std::move(error_handler)) {}

RASTER_DRC_Caps_Loader::~RASTER_DRC_Caps_Loader() = default;

bool RASTER_DRC_Caps_Loader::Load(VT_Smart_Pointer<VT_Plotter_Definition> definition, Load_Policy policy) {
  const bool loaded = PM_DRC_Caps_Loader::Load(definition, policy);
  if (loaded && definition) {
    if (const VT_Smart_Pointer<VT_Plotter_Capabilities> caps = definition->get_plotter_capabilities()) {
      if (const VT_Smart_Pointer<VT_Plotter_IO_Capabilities> io = caps->get_io_capabilities()) {
        io->add_supported_feature(kFeatureCategory, kFeature);
      }
    }
  }
  definition.reset();
  return loaded;
}
