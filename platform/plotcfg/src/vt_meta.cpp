// Meta capabilities, family and model: every setting kept and written to the call log.
#include "plotcfg/vt_meta.h"

VT_Described_Object::~VT_Described_Object() = default;

// Appends "operation=value" to the call log, e.g. set_info with "A" adds "set_info=A".
void VT_Described_Object::log(const wchar_t* operation, const wchar_t* value) {
  VT_String entry(operation);
  entry += L'=';
  entry += value;
  m_log.push_back(std::move(entry));
}

// Numeric variant, e.g. set_model_id with 7 adds "set_model_id=7".
void VT_Described_Object::log(const wchar_t* operation, LONG value) {
  VT_String entry;
  entry.format(L"%s=%d", operation, static_cast<int>(value));
  m_log.push_back(std::move(entry));
}

VT_Family* VT_Family::clone() const { return new VT_Family(*this); }

// Each setter stores the value and then logs it, so the log follows call order and records
// repeated calls even when the value is unchanged.
void VT_Family::set_family_id(LONG id) {
  m_id = id;
  log(L"set_family_id", id);
}
void VT_Family::set_descriptor(const wchar_t* text) {
  m_descriptor = text;
  log(L"set_descriptor", text);
}
void VT_Family::set_info(const wchar_t* text) {
  m_info = text;
  log(L"set_info", text);
}

VT_Model* VT_Model::clone() const { return new VT_Model(*this); }

void VT_Model::set_model_id(LONG id) {
  m_model_id = id;
  log(L"set_model_id", id);
}
void VT_Model::set_model_options(LONG options) {
  m_options = options;
  log(L"set_model_options", options);
}
void VT_Model::set_port_type(LONG type) {
  m_port_type = type;
  log(L"set_port_type", type);
}
// The flag is logged as 1 or 0.
void VT_Model::set_raster_device(bool raster) {
  m_raster = raster;
  log(L"set_raster_device", raster ? 1 : 0);
}
// The pair is kept in order and logged as "category,feature", e.g. 3 and 12 give
// "add_supported_feature=3,12".
void VT_Model::add_supported_feature(LONG category, LONG feature) {
  m_features.push_back({category, feature});
  VT_String pair;
  pair.format(L"%d,%d", static_cast<int>(category), static_cast<int>(feature));
  log(L"add_supported_feature", pair.c_str());
}

// #setter turns the method name into a string, and L## makes it a wide literal, so each generated
// setter logs under its own name, e.g. set_firmware with "X" logs "set_firmware=X".
#define VT_MODEL_TEXT(setter, member)   \
  void VT_Model::setter(const wchar_t* text) { \
    member = text;                      \
    log(L## #setter, text);             \
  }
VT_MODEL_TEXT(set_manufacturer, m_manufacturer)
VT_MODEL_TEXT(set_product_name, m_product)
VT_MODEL_TEXT(set_emulation, m_emulation)
VT_MODEL_TEXT(set_port_name, m_port_name)
VT_MODEL_TEXT(set_firmware, m_firmware)
VT_MODEL_TEXT(set_comment, m_comment)
VT_MODEL_TEXT(set_os_version, m_os_version)
VT_MODEL_TEXT(set_locale, m_locale)
VT_MODEL_TEXT(set_descriptor, m_descriptor)
VT_MODEL_TEXT(set_info, m_info)
#undef VT_MODEL_TEXT

VT_Meta_Capabilities::VT_Meta_Capabilities() = default;
VT_Meta_Capabilities::~VT_Meta_Capabilities() = default;

// Copies the fields directly instead of through the setters, so cloning adds no log entries.
// Family and model are deep copies, and if either fails the partial copy is deleted.
VT_Meta_Capabilities* VT_Meta_Capabilities::clone() const {
  auto* copy = new VT_Meta_Capabilities;
  if (!copy) return nullptr;
  static_cast<VT_Described_Object&>(*copy) = *this;  // the call log
  copy->m_version = m_version;
  copy->m_flags = m_flags;
  copy->m_driver_path = m_driver_path;
  copy->m_description = m_description;
  if (!vt_copy_part(copy->m_family, m_family) || !vt_copy_part(copy->m_model, m_model)) {
    delete copy;
    return nullptr;
  }
  return copy;
}

void VT_Meta_Capabilities::set_version(const wchar_t* text) {
  m_version = text;
  log(L"set_version", text);
}
void VT_Meta_Capabilities::set_driver_flags(LONG flags) {
  m_flags = flags;
  log(L"set_driver_flags", flags);
}
void VT_Meta_Capabilities::set_driver_path(const wchar_t* path) {
  m_driver_path = path;
  log(L"set_driver_path", path);
}
void VT_Meta_Capabilities::set_description(const wchar_t* text) {
  m_description = text;
  log(L"set_description", text);
}
// Logs only after the copy succeeds, so a failed call leaves no entry. A null family logs an empty
// name.
bool VT_Meta_Capabilities::set_family(const VT_Family* family) {
  if (!vt_copy_part(m_family, family)) return false;
  log(L"set_family", family ? family->get_name().c_str() : L"");
  return true;
}
// Same order as set_family: copy first, then log the model's name, or an empty name when the model
// is null.
bool VT_Meta_Capabilities::set_model(const VT_Model* model) {
  if (!vt_copy_part(m_model, model)) return false;
  log(L"set_model", model ? model->get_name().c_str() : L"");
  return true;
}
