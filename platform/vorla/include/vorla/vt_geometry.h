// Plain value types of the graphics system: device points, floating-point points, integer colour
// triples and rectangles. All are standard layout; their sizes are part of the host interface.
#pragma once

#include <cstdint>

// A point in device pixels, y upwards.
struct VT_DCI_Point {
  int32_t x = 0;
  int32_t y = 0;
  int32_t z = 0;
};
static_assert(sizeof(VT_DCI_Point) == 12);

// A point in floating-point device coordinates (clip regions, images placed between pixels).
struct VT_Point {
  float x = 0.0f;
  float y = 0.0f;
  float z = 0.0f;
};
static_assert(sizeof(VT_Point) == 12);

// Three integers, one per primary; colour cubes take their levels per primary from it.
struct VT_Int_RGB {
  int32_t red = 0;
  int32_t green = 0;
  int32_t blue = 0;
};
static_assert(sizeof(VT_Int_RGB) == 12);

// An integer rectangle in device pixels; both corners belong to it.
struct VT_Int_Rect {
  int32_t x0 = 0;
  int32_t y0 = 0;
  int32_t x1 = 0;
  int32_t y1 = 0;
};
static_assert(sizeof(VT_Int_Rect) == 16);
