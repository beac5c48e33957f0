// VT_Rendition: how the host wants the next primitive drawn: clip region, colour, colour index,
// scale and mode. Drawing actions only read it.
#pragma once

#include <cstdint>

#include "vt_contour_set.h"

class VORLA_API VT_Rendition : public VT_Object {
 public:
  VT_Rendition() = default;
  // A copy holds its own reference on the same clip region.
  VT_Rendition(const VT_Rendition& other) noexcept;
  VT_Rendition& operator=(const VT_Rendition& other) noexcept;
  ~VT_Rendition() override;

  // The clip region, or null when nothing is clipped.
  VT_Contour_Set_Data* clip_region() const { return m_clip_region; }
  // Replaces the clip region, taking a reference on the new one and dropping the old one's.
  void set_clip_region(VT_Contour_Set_Data* region) noexcept;

  // Current colour: red in bits 16-23, green 8-15, blue 0-7; the top byte is carried along.
  uint32_t current_color() const { return m_current_color; }
  void set_current_color(uint32_t color) { m_current_color = color; }
  // Current colour as an index into the device palette.
  uint8_t color_index() const { return m_color_index; }
  void set_color_index(uint8_t index) { m_color_index = index; }
  // Scale of the primitive relative to the drawing (1.0 when the host says nothing).
  float scale() const { return m_scale; }
  void set_scale(float scale) { m_scale = scale; }
  // Drawing mode flags of the host; 0 when none is set.
  int32_t mode() const { return m_mode; }
  void set_mode(int32_t mode) { m_mode = mode; }

 private:
  VT_Contour_Set_Data* m_clip_region = nullptr;
  uint32_t m_current_color = 0;
  uint8_t m_color_index = 0;
  float m_scale = 1.0f;
  int32_t m_mode = 0;
};
