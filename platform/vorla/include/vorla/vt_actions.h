// Drawing actions: the plain functions through which the host's renderer draws into a device.
// Each action has a record {owner, routine, next, active}; the host calls routine(owner, ...) when
// the record is active. A device installs its own routines over the host's standard ones
// (VT_Renderer_Data::set_standard_actions).
#pragma once

#include <cstdint>
#include <utility>

#include "vt_geometry.h"
#include "vt_image.h"

class VT_Renderer_Data;
class VT_Rendition;

// One dot at a device point; `color` (red in bits 16-23) or null for the rendition's colour.
using VT_Dot_Action = void (*)(VT_Renderer_Data* device, const VT_Rendition& rendition,
                               const VT_DCI_Point& point, const uint32_t* color);
// A triangle strip: triangle k is made of points k, k + 1 and k + 2.
using VT_Polytriangle_Action = void (*)(VT_Renderer_Data* device, const VT_Rendition& rendition,
                                        int32_t count, const VT_DCI_Point* points);
// A shared image whose top left corner is at an integer device point.
using VT_DCI_Image_Action = void (*)(VT_Renderer_Data* device, const VT_Rendition& rendition,
                                     const VT_DCI_Point& point, const VT_Shared_Image& image);
// A shared image whose top left corner is at a floating-point device point.
using VT_DC_Image_Action = void (*)(VT_Renderer_Data* device, const VT_Rendition& rendition,
                                    const VT_Point& point, const VT_Shared_Image& image);
// Clear the drawing buffer; `color` is the colour asked for, or null for the background.
using VT_Clear_Action = void (*)(VT_Renderer_Data* device, const uint32_t* color);
// Rows of 8-bit palette indexes over the rectangle from `start` to `end` (corners included), the
// first data row on the top row; rows `stride` bytes apart.
using VT_Index8_Image_Action = void (*)(VT_Renderer_Data* device, const VT_Rendition& rendition,
                                        const VT_DCI_Point& start, const VT_DCI_Point& end,
                                        int32_t stride, const uint8_t* data);
// Rows of 32-bit pixels (blue, green, red, top byte) over the rectangle; `row_length` bytes per
// row; a row length of 0 or below means the rectangle's width.
using VT_RGB32_Image_Action = void (*)(VT_Renderer_Data* device, const VT_Rendition& rendition,
                                       const VT_DCI_Point& start, const VT_DCI_Point& end,
                                       int32_t row_length, const uint8_t* data);
// Rows of packed bits (most significant bit first) in `format` over the rectangle; rows
// `row_bytes` apart.
using VT_Bitonal_Image_Action = void (*)(VT_Renderer_Data* device, const VT_Rendition& rendition,
                                         const VT_DCI_Point& start, const VT_DCI_Point& end,
                                         int32_t row_bytes, const uint8_t* data,
                                         VT_Bitonal_Format format);

// One action record. `next` is a record the routine may pass work on to (the host leaves it
// null); an action whose `active` is 0 is not called.
template <class Routine>
struct VT_Action_Record {
  VT_Renderer_Data* owner = nullptr;
  Routine routine = nullptr;
  void* next = nullptr;
  int32_t active = 0;
};

// The record a device installs: {owner, routine, null, 1}.
template <class Routine>
constexpr VT_Action_Record<Routine> vt_action_record(VT_Renderer_Data* owner, Routine routine) {
  return VT_Action_Record<Routine>{owner, routine, nullptr, 1};
}

// Calls the record's routine with its owner when the record is active and complete; answers
// whether it was called.
template <class Routine, class... Args>
bool vt_call_action(const VT_Action_Record<Routine>& record, Args&&... args) {
  if (!record.active || !record.routine || !record.owner) return false;
  record.routine(record.owner, std::forward<Args>(args)...);
  return true;
}

// The action records of a renderer, in the host's order.
struct VT_Renderer_Actions {
  VT_Action_Record<VT_Dot_Action> draw_dci_dot;
  VT_Action_Record<VT_Polytriangle_Action> draw_dci_polytriangle;
  VT_Action_Record<VT_DCI_Image_Action> draw_dci_image;
  VT_Action_Record<VT_DC_Image_Action> draw_dc_image;
  VT_Action_Record<VT_Clear_Action> clear_drawing_buffer;
  VT_Action_Record<VT_Index8_Image_Action> draw_index8_image;
  VT_Action_Record<VT_RGB32_Image_Action> draw_rgb32_image;
  VT_Action_Record<VT_Bitonal_Image_Action> draw_bitonal_image;
};
