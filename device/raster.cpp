// RASTER_Driver: construction, destruction, the error handler with its plotter io, and the small
// operations of the device. Binding, page configuration and page start are in raster_binding.cpp,
// raster_config.cpp and raster_page.cpp.
#include "device/raster.h"

#include <memory>

#include <plotcfg/vt_class_factory.h>

#include "device/rasterdraw.h"
#include "model/errors.h"
#include "model/rasterpldef.h"
#include "properties/vocabulary.h"

RASTER_Driver* g_current_driver = nullptr;
wchar_t g_module_folder[kModuleFolderLength] = {};
std::array<Raster_Palette_Rgb, kPaletteRgbEntries> g_palette_rgb = {};
int32_t g_grey_rgb32 = 0;
int32_t g_grey_index8 = 0;
char g_job_document_name[kJobDocumentNameSize] = {};

namespace {

// The factory defaults of the first paper type (matte black, colour), rows of 360 and 720 dpi.
constexpr std::size_t kStartRow360 = 0;
constexpr std::size_t kStartRow720 = kPaperDefaultsBlock;

Raster_Resolution_Pair start_pair(int32_t Raster_Paper_Params::*field) {
  return {paperDefaults[kStartRow360].*field, paperDefaults[kStartRow720].*field};
}

}  // namespace

RASTER_Driver::RASTER_Driver() {
  // Settings that no binding has set yet start as the factory defaults of the first paper, so a
  // page never reads an undefined value.
  for (const Raster_Per_Paper_Places& places : rasterPerPaperPlaces) this->*places.bound = start_pair(places.value);
  select_current_settings();

  VT_Renderer_Options& options = m_renderer_options;
  options.set_buffer_depth(8);
  options.set_pixel_aspect(1.0f);
  options.set_window_origin(0, 0);
  options.set_window_size(32767, 32767);

  set_standard_actions(false);
  m_actions.draw_dci_dot = vt_action_record(this, &raster_plotter_draw_dci_dot);
  m_actions.draw_dci_polytriangle = vt_action_record(this, &draw_polytriangle);
  m_actions.draw_dc_image = vt_action_record(this, &draw_dc_image);
  m_actions.draw_dci_image = vt_action_record(this, &draw_dci_image);
  m_actions.clear_drawing_buffer = vt_action_record(this, &raster_plotter_clear_drawing_buffer);
}

RASTER_Driver::~RASTER_Driver() {
  // The members go after this body in reverse order: page image, palette, then the plotter io
  // (dropped through the pool, deleted when no one else holds it).
  delete m_plotter_definition;
  m_plotter_definition = nullptr;
  if (g_current_driver == this) {
    // The output callback must never reach a driver that is gone.
    g_current_driver = nullptr;
  }
}

int32_t RASTER_Driver::reserved_query() { return 0; }

VT_Renderer_Options& RASTER_Driver::renderer_options() { return m_renderer_options; }

const VT_Renderer_Options& RASTER_Driver::renderer_options() const { return m_renderer_options; }

VT_Option_Table& RASTER_Driver::option_table() { return m_option_table; }

void RASTER_Driver::update() {}

void RASTER_Driver::reserved_notify() {}

void RASTER_Driver::set_error_handler(VT_Smart_Pointer<VT_Error_Handler> handler) {
  m_error_handler = handler;
  std::unique_ptr<VT_Std_Plotter_Class_Factory> factory(new VT_Std_Plotter_Class_Factory);
  if (!factory) {
    raise_error(Raster_Error_Kind::error, RASTER_MSG_MEMORY_ALLOCATION, L"raster", L"pCF", kRevisionRaster);
  }
  m_plotter_io.reset(factory->VD_Create_Plotter_IO(m_error_handler));
  if (!m_plotter_io) {
    raise_error(Raster_Error_Kind::error, RASTER_MSG_MEMORY_ALLOCATION, L"raster", L"m_plotter_io",
                kRevisionRaster);
  }
  // A new io must write to the plot of the definition already bound, or its first open fails.
  if (m_plotter_definition) {
    m_plotter_io->bind(m_plotter_definition);
  }
}

VT_Plotter_Definition* RASTER_Driver::get_plotter_definition() {
  auto* definition = new VT_RASTER_Plotter_Definition(m_error_handler);
  if (!definition) {
    raise_error(Raster_Error_Kind::error, RASTER_MSG_NULL_POINTER, L"RASTER_Driver::get_plotter_definition",
                L"raster", kRevisionRaster);
  }
  return definition;
}

bool RASTER_Driver::is_plot_cancelled() {
  return m_plot_status != nullptr && m_plot_status->status(VT_Plot_Status::Query_Cancel) != 0;
}

void RASTER_Driver::set_current_driver(RASTER_Driver* driver) { g_current_driver = driver; }

int32_t RASTER_Driver::write_to_plotter_io(const void* data, int32_t length) {
  if (m_io_failed) {
    return 0;
  }
  if (m_plotter_io && m_plotter_io->write(data, length) == length) {
    return 0;
  }
  // A short write (or no io to write to) loses the page: say so once and drop the rest.
  if (m_plot_status) {
    m_plot_status->status(VT_Plot_Status::Write_Failed);
  }
  m_io_failed = 1;
  return 1;
}

extern "C" VT_Plotter_Device_Data* VD_Create_Plotter_Device() { return new RASTER_Driver; }
