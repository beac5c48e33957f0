// VT_RASTER_Plotter_Capabilities: the eight default parts installed at construction.
#include "model/rasterplcaps.h"

#include <memory>

#include "model/errors.h"
#include "model/rasterplfactory.h"

namespace {

constexpr wchar_t kSite[] = L"VT_RASTER_Plotter_Capabilities::VT_RASTER_Plotter_Capabilities";

[[noreturn]] void raise_not_made(const wchar_t* detail) {
  raise_error(Raster_Error_Kind::error, RASTER_MSG_MEMORY_ALLOCATION, kSite, detail, kRevisionRasterPlCaps);
}

// Each part is tested as soon as it is made; the holders delete what was made on every path, in
// the reverse order of making (the parts from custom back to media, then the local factory).
template <class Part>
std::unique_ptr<Part> made(Part* part, const wchar_t* detail) {
  std::unique_ptr<Part> holder(part);
  if (!holder) raise_not_made(detail);
  return holder;
}

}  // namespace

VT_RASTER_Plotter_Capabilities::VT_RASTER_Plotter_Capabilities() : VT_Std_Plotter_Capabilities() {
  const auto cf = made(new VT_RASTER_Plotter_Class_Factory, L"pCF");
  const auto media = made(cf->VD_Create_Media_Capabilities(), L"pMediaCaps");
  const auto io = made(cf->VD_Create_Plotter_IO_Capabilities(), L"pIOCaps");
  const auto pens = made(cf->VD_Create_Pen_Capabilities(), L"pPhysPenCaps");
  const auto raster = made(cf->VD_Create_Raster_Capabilities(), L"pRasterCaps");
  const auto linetypes = made(cf->VD_Create_Linetype_Capabilities(), L"pLinetypeCaps");
  const auto rcm = made(cf->VD_Create_ResColorMem_Capabilities(), L"pRCMCaps");
  const auto init_term = made(cf->VD_Create_InitTerm_Capabilities(), L"pInitTermCaps");
  const auto custom = made(cf->VD_Create_Custom_Capabilities(), L"pCustomCaps");

  try {
    set_media_capabilities(media.get());
    set_io_capabilities(io.get());
    set_phys_pen_capabilities(pens.get());
    set_raster_capabilities(raster.get());
    set_linetype_capabilities(linetypes.get());
    set_res_color_mem_capabilities(rcm.get());
    set_init_term_capabilities(init_term.get());
    set_custom_capabilities(custom.get());
  } catch (VT_Exception& e) {
    trace_and_rethrow(e, kSite);
  }
}

VT_RASTER_Plotter_Capabilities::~VT_RASTER_Plotter_Capabilities() = default;
