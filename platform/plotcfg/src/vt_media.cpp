// Media capabilities, settings and configuration: copies, look-ups and validation.
#include "plotcfg/vt_media.h"

#include <cwchar>

VT_Media_Size* VT_Media_Size::clone() const { return new VT_Media_Size(*this); }

VT_Media_Description* VT_Media_Description::clone() const { return new VT_Media_Description(*this); }

VT_Media_Size_In_Source* VT_Media_Size_In_Source::clone() const { return new VT_Media_Size_In_Source(*this); }

// Name first, then the list of sizes. If the list fails to copy, the partial entry is deleted and
// null is returned.
VT_Media_Source_Entry* VT_Media_Source_Entry::clone() const {
  auto* copy = new VT_Media_Source_Entry(m_name.c_str());
  if (!copy) return nullptr;
  if (!copy->m_sizes.copy_from(m_sizes)) {
    delete copy;
    return nullptr;
  }
  return copy;
}

VT_Media_Settings::VT_Media_Settings() = default;
VT_Media_Settings::~VT_Media_Settings() = default;

VT_Media_Settings* VT_Media_Settings::clone() const {
  auto* copy = new VT_Media_Settings;
  if (!copy) return nullptr;
  if (!copy->copy_from(*this)) {
    delete copy;
    return nullptr;
  }
  return copy;
}

// All five options are copied into locals first and swapped in only after every copy has
// succeeded. A failure therefore returns false with this object untouched, and copying onto itself
// succeeds at once.
bool VT_Media_Settings::copy_from(const VT_Media_Settings& other) {
  if (&other == this) return true;
  VT_Smart_Pointer<VT_Media_Cutting> cutting;
  VT_Smart_Pointer<VT_Media_Collating> collating;
  VT_Smart_Pointer<VT_Media_Stapling> stapling;
  VT_Smart_Pointer<VT_Media_Folding> folding;
  VT_Smart_Pointer<VT_Media_Destination> destination;
  if (!vt_copy_part(cutting, other.m_cutting) || !vt_copy_part(collating, other.m_collating) ||
      !vt_copy_part(stapling, other.m_stapling) || !vt_copy_part(folding, other.m_folding) ||
      !vt_copy_part(destination, other.m_destination)) {
    return false;
  }
  m_cutting.swap(cutting);
  m_collating.swap(collating);
  m_stapling.swap(stapling);
  m_folding.swap(folding);
  m_destination.swap(destination);
  return true;
}

// Each setter stores its own copy through vt_copy_part and returns whether that copy succeeded.
bool VT_Media_Settings::set_cutting(const VT_Media_Cutting* option) { return vt_copy_part(m_cutting, option); }
bool VT_Media_Settings::set_collating(const VT_Media_Collating* option) { return vt_copy_part(m_collating, option); }
bool VT_Media_Settings::set_stapling(const VT_Media_Stapling* option) { return vt_copy_part(m_stapling, option); }
bool VT_Media_Settings::set_folding(const VT_Media_Folding* option) { return vt_copy_part(m_folding, option); }
bool VT_Media_Settings::set_destination(const VT_Media_Destination* option) {
  return vt_copy_part(m_destination, option);
}

VT_Media_Capabilities::VT_Media_Capabilities() = default;
VT_Media_Capabilities::~VT_Media_Capabilities() = default;

// Copies the ten lists in order and stops at the first failure, deleting the partial copy.
VT_Media_Capabilities* VT_Media_Capabilities::clone() const {
  auto* copy = new VT_Media_Capabilities;
  if (!copy) return nullptr;
  if (!copy->m_sizes.copy_from(m_sizes) || !copy->m_descriptions.copy_from(m_descriptions) ||
      !copy->m_sources.copy_from(m_sources) || !copy->m_source_entries.copy_from(m_source_entries) ||
      !copy->m_types.copy_from(m_types) || !copy->m_cutting.copy_from(m_cutting) ||
      !copy->m_collating.copy_from(m_collating) || !copy->m_stapling.copy_from(m_stapling) ||
      !copy->m_folding.copy_from(m_folding) || !copy->m_destinations.copy_from(m_destinations)) {
    delete copy;
    return nullptr;
  }
  return copy;
}

// A null configuration, or one with no size name, gives an empty pointer without searching the
// list.
VT_Smart_Pointer<VT_Media_Size> VT_Media_Capabilities::find_media_size(const VT_Media_Configuration* config) const {
  if (!config || config->get_media_size_name().empty()) return VT_Smart_Pointer<VT_Media_Size>();
  return m_sizes.find_by_name(config->get_media_size_name().c_str());
}

VT_Smart_Pointer<VT_Media_Size> VT_Media_Capabilities::find_media_size(const wchar_t* name) const {
  return m_sizes.find_by_name(name);
}

VT_Media_Configuration::VT_Media_Configuration() = default;
VT_Media_Configuration::~VT_Media_Configuration() = default;

// The names, copies and bounds are plain assignments. Only the settings copy can fail, and then
// the copy is deleted and null is returned.
VT_Media_Configuration* VT_Media_Configuration::clone() const {
  auto* copy = new VT_Media_Configuration;
  if (!copy) return nullptr;
  copy->m_size_name = m_size_name;
  copy->m_source_name = m_source_name;
  copy->m_type_name = m_type_name;
  copy->m_copies = m_copies;
  copy->m_bounds = m_bounds;
  if (!copy->m_settings.copy_from(m_settings)) {
    delete copy;
    return nullptr;
  }
  return copy;
}

VT_Media_Validator* VT_Media_Validator::clone() const { return new VT_Media_Validator(*this); }

// A configuration passes only if its size name is a known size. It must also name no source, or a
// source that the capabilities list. The type name is not checked. Copies must be at least 1, and
// the bounds may be equal but not reversed, so x_min 10 with x_max 10 passes while 0 copies fails.
bool VT_Media_Validator::validate(const VT_Media_Capabilities* caps, const VT_Media_Configuration* config) const {
  if (!caps || !config) return false;
  if (!caps->find_media_size(config)) return false;
  const VT_String& source = config->get_media_source_name();
  if (!source.empty() && !caps->get_media_sources().find_by_name(source.c_str())) return false;
  const VT_Media_Bounds b = config->get_printable_bounds();
  return config->get_copies() >= 1 && b.x_min <= b.x_max && b.y_min <= b.y_max;
}
