// VT_Rendition: copies that share the clip region by reference.
#include "vorla/vt_rendition.h"

// The copy shares the clip region and takes a reference to it.
VT_Rendition::VT_Rendition(const VT_Rendition& other) noexcept
    : VT_Object(other),
      m_clip_region(other.m_clip_region),
      m_current_color(other.m_current_color),
      m_color_index(other.m_color_index),
      m_scale(other.m_scale),
      m_mode(other.m_mode) {
  if (m_clip_region) m_clip_region->add_reference();
}

// Goes through set_clip_region, which takes the new reference before dropping the old one, so
// assigning a rendition that holds the same region keeps the region alive.
VT_Rendition& VT_Rendition::operator=(const VT_Rendition& other) noexcept {
  set_clip_region(other.m_clip_region);
  m_current_color = other.m_current_color;
  m_color_index = other.m_color_index;
  m_scale = other.m_scale;
  m_mode = other.m_mode;
  return *this;
}

VT_Rendition::~VT_Rendition() {
  if (m_clip_region) m_clip_region->release_reference();
}

// Passing null clears the region.
void VT_Rendition::set_clip_region(VT_Contour_Set_Data* region) noexcept {
  if (region) region->add_reference();
  if (m_clip_region) m_clip_region->release_reference();
  m_clip_region = region;
}
