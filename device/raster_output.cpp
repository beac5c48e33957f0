// PLACEHOLDER (from helper H, so that zerna_code links while the page output is being written):
// helper J replaces this whole file (or deletes it when end_picture lives elsewhere). The fill
// operations are J's already (raster_output_records.cpp).
#include "device/raster.h"

void RASTER_Driver::end_picture() {
  m_plot_status = nullptr;
  m_raster.release();
}
