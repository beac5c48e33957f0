// Plays the drawing calls of a page into a plotter device the way the host's renderer does:
// through the action records installed in the device's renderer (and the host's polygon fill,
// which reaches the device through its dot action), never by touching the page image.
#pragma once

#include <cstddef>
#include <functional>
#include <optional>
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
  // The device's window width; with the height, what a generated image needs to make (0: all).
  int32_t window_width = 0;

  VT_Point device_point(const Drawing_Point& p, Units units) const;
  // The device point rounded to whole pixels (half away from zero), held to the 32-bit range.
  VT_DCI_Point device_pixel(const Drawing_Point& p, Units units) const;
};

// One line for the plot's warnings when a page draws outside the device's window, W x H pixels
// (the page image: what reaches beyond it is cut off), naming the pages, how far the drawing
// reaches and the printable area on the sheet in millimetres; nothing when every page fits.
std::optional<std::string> outside_warning(const Drawing& drawing, const Page_Geometry& geometry, int32_t window_width,
                                           const Image_Cache& images, const std::string& size_name);

class Page_Player {
 public:
  Page_Player(VT_Plotter_Device_Data& device, const Page_Geometry& geometry, const Image_Cache& images)
      : device_(device), geometry_(geometry), images_(images) {}
  // Plays the page's calls in order, with a rendition that starts afresh (colour 0, index 0,
  // scale 1, mode 0, no clip region); `played` hears after each call how many of the page's calls
  // are done. Errors of the device pass on; an image whose PNG cannot be read any more raises
  // Host_Error "FILE:LINE: ..." after its call.
  void play(const Drawing& drawing, const Drawing_Page& page,
            const std::function<void(std::size_t played, std::size_t calls)>& played = {});

 private:
  void play_call(const Drawing& drawing, const Drawing_Call& call);
  void draw_image(const Drawing& drawing, const Drawing_Call& call);
  uint8_t nearest_palette_index(uint32_t color) const;

  VT_Plotter_Device_Data& device_;
  const Page_Geometry& geometry_;
  const Image_Cache& images_;
  VT_Rendition rendition_;
};

}  // namespace plothost
