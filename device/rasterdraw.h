// The raster device's drawing actions: plain functions that the device installs into the host's
// action records ({driver, routine, null, 1}). Each takes the driver as the host's renderer and
// writes the page image of the driver's m_raster. None writes outside the page (W + 1 by H + 1
// pixels): whatever a rectangle, block or image places beyond it is cut off. Every action makes
// its driver the current driver first. Source unit `rasterdraw`; docs/drawing-actions.md.
#pragma once

#include <vorla/image_source.h>
#include <vorla/vt_actions.h>
#include <vorla/vt_geometry.h>
#include <vorla/vt_image.h>

#include <cstdint>

class VT_Renderer_Data;
class VT_Rendition;

// Clears the page image (every pixel zero: white paper, or palette entry 0). Does nothing when
// the page image was released. A colour system outside 0 to 2 raises VT_Severe_Error 102.
void raster_plotter_clear_drawing_buffer(VT_Renderer_Data* device, const uint32_t* color);

// One pixel at a device point (up to 400 dpi). Points outside the page or the clip region are
// dropped; a cancel releases the page image. A bad colour system raises VT_Severe_Error 102.
void raster_plotter_draw_dci_dot(VT_Renderer_Data* device, const VT_Rendition& rendition, const VT_DCI_Point& point,
                                 const uint32_t* color);

// One dot above 400 dpi: a 2 x 2 block up to 600 dpi, 4 x 4 above; never writes outside the page.
// Errors as raster_plotter_draw_dci_dot.
void raster_plotter_draw_over400dpi_dci_dot(VT_Renderer_Data* device, const VT_Rendition& rendition,
                                            const VT_DCI_Point& point, const uint32_t* color);

// A triangle strip, filled triangle by triangle through the host's polygon fill (or the host's
// standard routine with a clip region). A cancel releases the page image.
void draw_polytriangle(VT_Renderer_Data* device, const VT_Rendition& rendition, int32_t count,
                       const VT_DCI_Point* points);

// A shared image whose top left corner is at an integer point: images from an image source are
// converted by the device, every other kind goes to the host's standard routine.
void draw_dci_image(VT_Renderer_Data* device, const VT_Rendition& rendition, const VT_DCI_Point& point,
                    const VT_Shared_Image& image);

// As draw_dci_image, the point's coordinates truncated toward zero. A coordinate that is not a
// number or lies outside the 32-bit range draws nothing.
void draw_dc_image(VT_Renderer_Data* device, const VT_Rendition& rendition, const VT_Point& point,
                   const VT_Shared_Image& image);

// An image delivered by `source`, its bottom left corner at `position`: fetched in chunks of at
// most 512 KiB in the page image's pixel format and written into the page image. A colour system
// outside 0 to 2 raises VT_Severe_Error 102; no memory for the clip points or the row buffer raises
// VT_Error 100. A chunk that is not delivered is skipped; a cancel skips the rest.
void raster_plotter_draw_dci_ism_image(VT_Renderer_Data* device, const VT_Rendition& rendition,
                                       const VT_DCI_Point& position, Image_Source& source);

// Rows of 8-bit palette indexes over the rectangle from start to end (first data row on top, rows
// `stride` bytes apart), with the colour substitution applied; nothing when the start point lies
// off the page. A row buffer that cannot be had raises VT_Severe_Error 102 before any row is
// written; a cancel releases the page image.
void raster_plotter_draw_index8_image(VT_Renderer_Data* device, const VT_Rendition& rendition,
                                      const VT_DCI_Point& start, const VT_DCI_Point& end, int32_t stride,
                                      const uint8_t* data);

// Rows of 32-bit host pixels (blue, green, red, top byte) over the rectangle, stored in the page
// image's convention with the colour substitution applied. A positive row length gives the pixels
// per row (row_length / 4) and the distance between rows; otherwise rows are as wide as the
// rectangle. Errors as the 8-bit rows.
void raster_plotter_draw_rgb32_image(VT_Renderer_Data* device, const VT_Rendition& rendition, const VT_DCI_Point& start,
                                     const VT_DCI_Point& end, int32_t row_length, const uint8_t* data);

// Rows of packed bits over the rectangle, copied unchanged into a 1-bit page image when their
// format is the device's; rows of another format go to the host's standard routine. At most
// row_bytes x 8 pixels of a row are read; a row length below 1, or a page image of another depth,
// draws nothing. A cancel releases the page image.
void draw_bitonal_image(VT_Renderer_Data* device, const VT_Rendition& rendition, const VT_DCI_Point& start,
                        const VT_DCI_Point& end, int32_t row_bytes, const uint8_t* data, VT_Bitonal_Format format);
