// The host's standard drawing routines. They rasterise for real and reach the device only through
// its installed actions (dots and image rows), never through its drawing buffer. Positions are
// limited to the window of the current renderer options (origin to origin + size, both included),
// and to the bounds of the rendition's clip region; the device's dot action does the exact clip.
// None raises an error: what cannot be drawn (bad arguments, no memory) is left out.
#pragma once

#include <cstdint>

#include "vt_actions.h"
#include "vt_rendition.h"

// Fills a polygon of `count` device points (closed automatically) with dots of the rendition's
// colour. fill_rule: 0 even-odd, any other value nonzero winding. A pixel belongs to the polygon
// when its centre (the integer point) lies inside; a centre exactly on an edge belongs only to a
// left or bottom edge, so polygons sharing an edge never draw it twice and leave no gap.
// With `outline` true each edge is also drawn with a flat pen `width` pixels long (below 1 counts
// as 1), held vertically when `wide` is true and horizontally otherwise, so the line is `width`
// pixels thick across the polygon's narrow direction. With `outline` false width and wide are not
// used. Fewer than one point, or null points, draw nothing.
VORLA_API void VD_Fill_2DI_Polygon(VT_Renderer_Data* device, const VT_Rendition& rendition,
                                   int32_t count, const VT_DCI_Point* points, int32_t fill_rule,
                                   int32_t width, bool wide, bool outline);

// Fills each triangle of the strip (points k, k + 1, k + 2) as VD_Fill_2DI_Polygon with nonzero
// winding and no outline. Every mode of the rendition fills the same way. Fewer than 3 points
// draw nothing.
VORLA_API void VD_Standard_Draw_DCI_Polytriangle(VT_Renderer_Data* device,
                                                 const VT_Rendition& rendition, int32_t count,
                                                 const VT_DCI_Point* points);

// Draws a shared image of kind 0, 1 or 3 with its top left corner at `point`: image row i at
// device y = point.y - i, pixel j at x = point.x + j. Without a clip region the visible part of
// each row goes to the image-row action of the current colour system (0: 8-bit rows, 1: 32-bit
// rows, 2: bitonal rows in the device's bitonal format), converted as needed; with a clip region,
// or when the colour system or the device's bitonal format is not one of those, it is drawn dot by
// dot. Images of kind 8 (image sources) and empty images draw nothing.
VORLA_API void VD_Standard_Draw_DCI_Image(VT_Renderer_Data* device, const VT_Rendition& rendition,
                                          const VT_DCI_Point& point, const VT_Shared_Image& image);

// Draws bitonal rows given in `format` over the rectangle from `start` to `end` (corners in any
// order, first data row on the top row, rows `row_bytes` apart, at most row_bytes x 8 pixels of a
// row read). Rows are converted to the device's bitonal format (the current renderer options') and
// handed to its bitonal-row action one row at a time; with a clip region, when the device's format
// is neither 1 nor 3, or when the device's action leads back here, they are drawn dot by dot (a
// set or clear bit as the colour the source format gives it). A source format other than 1 or 3,
// null data or a row length below 1 draws nothing.
VORLA_API void VD_Standard_Draw_DCI_Bitonal_Image(VT_Renderer_Data* device,
                                                  const VT_Rendition& rendition,
                                                  const VT_DCI_Point& start, const VT_DCI_Point& end,
                                                  int32_t row_bytes, const uint8_t* data,
                                                  VT_Bitonal_Format format);

// The remaining standard actions that set_standard_actions installs.
// A dot is a device's own primitive: the standard dot draws nothing.
VORLA_API void VD_Standard_Draw_DCI_Dot(VT_Renderer_Data* device, const VT_Rendition& rendition,
                                        const VT_DCI_Point& point, const uint32_t* color);
// Places the image at the point truncated toward zero, as VD_Standard_Draw_DCI_Image; a position
// that is not a number or lies outside the 32-bit range draws nothing.
VORLA_API void VD_Standard_Draw_DC_Image(VT_Renderer_Data* device, const VT_Rendition& rendition,
                                         const VT_Point& point, const VT_Shared_Image& image);
// Clearing is a device's own business: the standard clear does nothing.
VORLA_API void VD_Standard_Clear_Drawing_Buffer(VT_Renderer_Data* device, const uint32_t* color);
// Rows of 8-bit indexes, 32-bit pixels: drawn dot by dot through the device's dot action (an index
// as the dot's colour in the indexed system, its palette colour otherwise; a 32-bit pixel as its
// colour, or the nearest palette index in the indexed system). Same rectangle rules as the row
// actions; null data draws nothing.
VORLA_API void VD_Standard_Draw_DCI_Index8_Image(VT_Renderer_Data* device,
                                                 const VT_Rendition& rendition,
                                                 const VT_DCI_Point& start, const VT_DCI_Point& end,
                                                 int32_t stride, const uint8_t* data);
VORLA_API void VD_Standard_Draw_DCI_RGB32_Image(VT_Renderer_Data* device,
                                                const VT_Rendition& rendition,
                                                const VT_DCI_Point& start, const VT_DCI_Point& end,
                                                int32_t row_length, const uint8_t* data);
