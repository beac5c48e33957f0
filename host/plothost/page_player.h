// Plays the drawing calls of a page into a plotter device the way the host's renderer does:
// through the action records installed in the device's renderer (and the host's polygon fill,
// which reaches the device through its dot action), never by touching the page image.
#pragma once

#include <filesystem>
#include <map>
#include <memory>
#include <string>

#include <plotcfg/vt_media.h>
#include <vorla/vt_plotter_device_data.h>
#include <vorla/vt_rendition.h>

#include "host/plothost/drawing.h"
#include "host/plothost/host_image.h"

namespace plothost {

// How drawing coordinates map to device pixels. Pixel coordinates are the device's own (y up);
// millimetres are measured on the sheet from its bottom left corner, y up: x maps to
// (x - x_min) x dpi / 25.4 and y to H - (sheet height - y - y_min) x dpi / 25.4, where x_min and
// y_min place the printable area on the sheet (from its top left corner) and H is the height of
// the device's window.
struct Page_Geometry {
  float dpi_x = 0;
  float dpi_y = 0;
  double sheet_height_mm = 0;
  VT_Media_Bounds bounds;
  int32_t window_height = 0;

  VT_Point device_point(const Drawing_Point& p, Units units) const;
  // The device point rounded to whole pixels (half away from zero), held to the 32-bit range.
  VT_DCI_Point device_pixel(const Drawing_Point& p, Units units) const;
};

// The images of a drawing's image sources, read once per plot.
class Image_Cache {
 public:
  // Reads every PNG the drawing names and makes its patterns. Raises Host_Error "FILE:LINE: ..."
  // for a PNG that cannot be read.
  explicit Image_Cache(const Drawing& drawing);
  // The image of an image call of the drawing.
  const Host_Image& image_of(const Drawing_Call& call) const;

 private:
  std::map<std::filesystem::path, std::unique_ptr<Host_Image>> png_;
  std::map<const Drawing_Call*, std::unique_ptr<Host_Image>> patterns_;
};

class Page_Player {
 public:
  Page_Player(VT_Plotter_Device_Data& device, const Page_Geometry& geometry, const Image_Cache& images)
      : device_(device), geometry_(geometry), images_(images) {}
  // Plays the page's calls in order, with a rendition that starts afresh (colour 0, index 0,
  // scale 1, mode 0, no clip region). Errors of the device pass on.
  void play(const Drawing_Page& page);

 private:
  void play_call(const Drawing_Call& call);
  void draw_image(const Drawing_Call& call);
  uint8_t nearest_palette_index(uint32_t color) const;

  VT_Plotter_Device_Data& device_;
  const Page_Geometry& geometry_;
  const Image_Cache& images_;
  VT_Rendition rendition_;
};

}  // namespace plothost
