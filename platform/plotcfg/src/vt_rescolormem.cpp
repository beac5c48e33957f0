// Resolutions, resolution/colour/memory entries and their selection, and the raster capabilities.
#include "plotcfg/vt_rescolormem.h"

VT_Resolution* VT_Resolution::clone() const { return new VT_Resolution(*this); }

VT_String VT_Resolution::get_name() const {
  VT_String name;
  // %g drops trailing zeros: 300 by 600 gives "300 x 600 dpi", and 0.5 by 0.5 gives "0.5 x 0.5
  // dpi".
  name.format(L"%g x %g dpi", static_cast<double>(m_h), static_cast<double>(m_v));
  return name;
}

VT_ResColorMem* VT_ResColorMem::clone() const { return new VT_ResColorMem(*this); }

VT_ResColorMem_Settings* VT_ResColorMem_Settings::clone() const { return new VT_ResColorMem_Settings(*this); }

VT_ResColorMem_Capabilities::VT_ResColorMem_Capabilities() = default;
VT_ResColorMem_Capabilities::~VT_ResColorMem_Capabilities() = default;

// Copies the entry list. On failure the copy is deleted and null is returned.
VT_ResColorMem_Capabilities* VT_ResColorMem_Capabilities::clone() const {
  auto* copy = new VT_ResColorMem_Capabilities;
  if (!copy) return nullptr;
  if (!copy->m_entries.copy_from(m_entries)) {
    delete copy;
    return nullptr;
  }
  return copy;
}

VT_Smart_Pointer<VT_ResColorMem> VT_ResColorMem_Capabilities::get_selected_entry(
    const VT_ResColorMem_Configuration* config) const {
  if (!config) return VT_Smart_Pointer<VT_ResColorMem>();
  // The entry is looked up in this capability's list by the configuration's stored index, not
  // taken from the entry copy the configuration keeps.
  return m_entries.get(config->get_selected_index());
}

VT_ResColorMem_Configuration::VT_ResColorMem_Configuration() = default;
VT_ResColorMem_Configuration::~VT_ResColorMem_Configuration() = default;

VT_ResColorMem_Configuration* VT_ResColorMem_Configuration::clone() const {
  auto* copy = new VT_ResColorMem_Configuration;
  if (!copy) return nullptr;
  // The settings are assigned, and the selection is set again through set_selection so that the
  // entry is copied by vt_copy_part. A failed copy gives null.
  copy->m_settings = m_settings;
  if (!copy->set_selection(m_index, m_entry.get())) {
    delete copy;
    return nullptr;
  }
  return copy;
}

// The index must name an entry of the given capabilities. Otherwise false is returned and the
// current selection is kept.
bool VT_ResColorMem_Configuration::select(const VT_ResColorMem_Capabilities* caps, int index) {
  if (!caps) return false;
  const auto entry = caps->get_entry(index);
  if (!entry) return false;
  return set_selection(index, entry.get());
}

bool VT_ResColorMem_Configuration::set_selection(int index, const VT_ResColorMem* entry) {
  if (!vt_copy_part(m_entry, entry)) return false;
  // Any negative index is stored as -1: -5 becomes -1, and 2 stays 2.
  m_index = index < 0 ? -1 : index;
  return true;
}

VT_ResColorMem_Validator* VT_ResColorMem_Validator::clone() const { return new VT_ResColorMem_Validator(*this); }

bool VT_ResColorMem_Validator::validate(const VT_ResColorMem_Capabilities* caps,
                                        const VT_ResColorMem_Configuration* config) const {
  // Valid only when the configuration's index finds an entry in these capabilities.
  return caps && config && caps->get_selected_entry(config);
}

VT_Raster_Capabilities::VT_Raster_Capabilities() = default;
VT_Raster_Capabilities::~VT_Raster_Capabilities() = default;

VT_Raster_Capabilities* VT_Raster_Capabilities::clone() const {
  auto* copy = new VT_Raster_Capabilities;
  if (!copy) return nullptr;
  // Copies the four lists and stops at the first that fails, returning null after deleting the
  // copy.
  if (!copy->m_resolutions.copy_from(m_resolutions) || !copy->m_dithering.copy_from(m_dithering) ||
      !copy->m_matrices.copy_from(m_matrices) || !copy->m_mem_areas.copy_from(m_mem_areas)) {
    delete copy;
    return nullptr;
  }
  return copy;
}
