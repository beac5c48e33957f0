// VT_RASTER_Plotter_Configuration: the six default parts installed at construction.
#include "model/rasterplcfg.h"

#include <memory>

#include "model/errors.h"
#include "model/rasterplfactory.h"

namespace {

constexpr wchar_t kSite[] = L"VT_RASTER_Plotter_Configuration::VT_RASTER_Plotter_Configuration";
// The missing local factory is reported under the source unit's name, unlike the missing parts.
constexpr wchar_t kUnit[] = L"rasterplcfg";

// Each part is tested as soon as it is made; the holders delete what was made on every path, in
// the reverse order of making (the parts from custom back to media, then the local factory).
template <class Part>
std::unique_ptr<Part> made(Part* part, const wchar_t* location, const wchar_t* detail) {
  std::unique_ptr<Part> holder(part);
  if (!holder) {
    raise_error(Raster_Error_Kind::error, RASTER_MSG_MEMORY_ALLOCATION, location, detail, kRevisionRasterPlCfg);
  }
  return holder;
}

}  // namespace

VT_RASTER_Plotter_Configuration::VT_RASTER_Plotter_Configuration() : VT_Std_Plotter_Configuration() {
  const auto cf = made(new VT_RASTER_Plotter_Class_Factory, kUnit, L"pCF");
  const auto media = made(cf->VD_Create_Media_Configuration(), kSite, L"pMediaCfg");
  const auto io = made(cf->VD_Create_Plotter_IO_Configuration(), kSite, L"pIOCfg");
  const auto pens = made(cf->VD_Create_Pen_Configuration(), kSite, L"pPhysPenCfg");
  const auto rcm = made(cf->VD_Create_ResColorMem_Configuration(), kSite, L"pRCMCfg");
  const auto init_term = made(cf->VD_Create_InitTerm_Configuration(), kSite, L"pInitTermCfg");
  const auto custom = made(cf->VD_Create_Custom_Configurations(), kSite, L"pCustomCfg");

  try {
    set_media_configuration(media.get());
    set_io_configuration(io.get());
    set_phys_pen_configuration(pens.get());
    set_res_color_mem_configuration(rcm.get());
    set_init_term_configuration(init_term.get());
    set_custom_configuration(custom.get());
  } catch (VT_Exception& e) {
    trace_and_rethrow(e, kSite);
  }
}

VT_RASTER_Plotter_Configuration::~VT_RASTER_Plotter_Configuration() = default;
