// Custom data values, their conversions and copies, and the custom capabilities and configurations.
#include "plotcfg/vt_custom.h"

#include <cmath>
#include <cstdint>
#include <cwchar>

namespace {

// Turns a double into a LONG by truncating toward zero and pinning out-of-range values to the
// 32-bit limits, so NaN gives 0, 3.9 gives 3, -3.9 gives -3 and 1e12 gives INT32_MAX. The limit
// checks must come before the cast, because casting a double outside the integer range is
// undefined behaviour.
LONG clamp_to_long(double v) {
  if (std::isnan(v)) return 0;
  if (v >= 2147483647.0) return INT32_MAX;
  if (v <= -2147483648.0) return INT32_MIN;
  return static_cast<LONG>(v);  // truncates toward zero
}

// Copies a clonable value into a holder; false (holder unchanged) when the copy cannot be made.
template <class T>
bool keep_copy(VT_Smart_Pointer<T>& holder, const T* value) {
  return vt_copy_part(holder, value);
}

}  // namespace

// Out-of-line defaulted destructor for the base of every custom data value, so deleting a derived
// value through a VT_Custom_Data pointer runs the derived destructor, provided the header declares
// it virtual.
VT_Custom_Data::~VT_Custom_Data() = default;

VT_Std_Long_Custom_Data* VT_Std_Long_Custom_Data::clone() const { return new VT_Std_Long_Custom_Data(*this); }

// Formats through int so the argument matches %d, e.g. -42 gives "-42".
VT_String VT_Std_Long_Custom_Data::get_string_value() const {
  VT_String s;
  s.format(L"%d", static_cast<int>(m_value));
  return s;
}

VT_Std_Double_Custom_Data* VT_Std_Double_Custom_Data::clone() const { return new VT_Std_Double_Custom_Data(*this); }

LONG VT_Std_Double_Custom_Data::get_long_value() const { return clamp_to_long(m_value); }

VT_String VT_Std_Double_Custom_Data::get_string_value() const {
  VT_String s;
  s.format(L"%g", m_value);
  return s;
}

VT_Std_Boolean_Custom_Data* VT_Std_Boolean_Custom_Data::clone() const {
  return new VT_Std_Boolean_Custom_Data(*this);
}

VT_Std_String_Custom_Data* VT_Std_String_Custom_Data::clone() const { return new VT_Std_String_Custom_Data(*this); }

// Parses the leading number from the text and clamps it, so "12.7 mm" gives 12, "abc" gives 0 and
// "1e99" gives INT32_MAX.
LONG VT_Std_String_Custom_Data::get_long_value() const {
  return clamp_to_long(std::trunc(std::wcstod(m_value.c_str(), nullptr)));
}

// Returns whatever wcstod reads from the start of the text with no clamping: "2.5 mm" gives 2.5,
// text with no leading number gives 0.0 and an overflowing value gives HUGE_VAL.
double VT_Std_String_Custom_Data::get_double_value() const { return std::wcstod(m_value.c_str(), nullptr); }

VT_Std_Raw_Custom_Data* VT_Std_Raw_Custom_Data::clone() const { return new VT_Std_Raw_Custom_Data(*this); }

// Writes each byte as two uppercase hex digits with no separator, so the bytes 0x0A, 0xFF give
// "0AFF" and no bytes give an empty string.
VT_String VT_Std_Raw_Custom_Data::get_string_value() const {
  VT_String s;
  for (BYTE b : m_bytes) s.append_format(L"%02X", static_cast<unsigned>(b));
  return s;
}

// A null pointer or a zero size empties the value. Otherwise the bytes are copied, so the caller
// keeps ownership of its buffer.
void VT_Std_Raw_Custom_Data::set_value(const void* data, std::size_t size) {
  if (!data || !size) {
    m_bytes.clear();
    return;
  }
  const auto* bytes = static_cast<const BYTE*>(data);
  m_bytes.assign(bytes, bytes + size);
}

// Builds the copy from the name and then deep-copies the data. If the data copy fails, the
// half-built copy is deleted, so callers get either a complete copy or null.
VT_Custom_Capability_Value* VT_Custom_Capability_Value::clone() const {
  auto* copy = new VT_Custom_Capability_Value(m_name.c_str());
  if (!copy) return nullptr;
  if (!copy->set_custom_data(m_data.get())) {
    delete copy;
    return nullptr;
  }
  return copy;
}

// Keeps a copy of its own rather than the caller's pointer. A false result leaves the previous
// data in place.
bool VT_Custom_Capability_Value::set_custom_data(const VT_Custom_Data* data) { return keep_copy(m_data, data); }

// Description and kind are plain assignments. The default data and the value list can both fail to
// copy, and the value list is not tried once the default has failed. Either failure deletes the
// partial copy and returns null.
VT_Custom_Capability* VT_Custom_Capability::clone() const {
  auto* copy = new VT_Custom_Capability(m_name.c_str());
  if (!copy) return nullptr;
  copy->m_description = m_description;
  copy->m_kind = m_kind;
  if (!copy->set_default_data(m_default.get()) || !copy->m_values.copy_from(m_values)) {
    delete copy;
    return nullptr;
  }
  return copy;
}

bool VT_Custom_Capability::set_default_data(const VT_Custom_Data* data) { return keep_copy(m_default, data); }

VT_Custom_Capabilities::VT_Custom_Capabilities() = default;
VT_Custom_Capabilities::~VT_Custom_Capabilities() = default;

// Returns null rather than a partly filled list when any element fails to copy.
VT_Custom_Capabilities* VT_Custom_Capabilities::clone() const {
  auto* copy = new VT_Custom_Capabilities;
  if (!copy) return nullptr;
  if (!copy->m_list.copy_from(m_list)) {
    delete copy;
    return nullptr;
  }
  return copy;
}

VT_Smart_Pointer<VT_Custom_Capability> VT_Custom_Capabilities::find_by_name(const wchar_t* name) const {
  return m_list.find_by_name(name);
}

// The capability is cloned before the list is touched, so a failed clone returns false with the
// list unchanged. A capability whose name is already listed is replaced at its old position, and a
// new name is appended, so adding the same name twice leaves one entry.
bool VT_Custom_Capabilities::add_capability(const VT_Custom_Capability& capability) {
  VT_Custom_Capability* copy = capability.clone();
  if (!copy) return false;
  const int at = m_list.index_of(capability.get_name().c_str());
  return at >= 0 ? m_list.replace(at, copy) : m_list.append(copy);
}

// Has the same all-or-nothing copy as the capability value: name first, then the data, and the
// copy is deleted if the data cannot be copied.
VT_Custom_Config_Item* VT_Custom_Config_Item::clone() const {
  auto* copy = new VT_Custom_Config_Item(m_name.c_str());
  if (!copy) return nullptr;
  if (!copy->set_custom_data(m_data.get())) {
    delete copy;
    return nullptr;
  }
  return copy;
}

bool VT_Custom_Config_Item::set_custom_data(const VT_Custom_Data* data) { return keep_copy(m_data, data); }

VT_Custom_Configurations::VT_Custom_Configurations() = default;
VT_Custom_Configurations::~VT_Custom_Configurations() = default;

VT_Custom_Configurations* VT_Custom_Configurations::clone() const {
  auto* copy = new VT_Custom_Configurations;
  if (!copy) return nullptr;
  if (!copy->m_list.copy_from(m_list)) {
    delete copy;
    return nullptr;
  }
  return copy;
}

VT_Smart_Pointer<VT_Custom_Config_Item> VT_Custom_Configurations::find_by_name(const wchar_t* name) const {
  return m_list.find_by_name(name);
}

// Clones before looking up the name, so a failed clone changes nothing. An existing item with the
// same name is replaced in place, and otherwise the clone is appended.
bool VT_Custom_Configurations::add_item(const VT_Custom_Config_Item& item) {
  VT_Custom_Config_Item* copy = item.clone();
  if (!copy) return false;
  const int at = m_list.index_of(item.get_name().c_str());
  return at >= 0 ? m_list.replace(at, copy) : m_list.append(copy);
}

// Removes the entry at the index that index_of gives for the name and returns remove's result.
bool VT_Custom_Configurations::remove_item(const wchar_t* name) { return m_list.remove(m_list.index_of(name)); }

VT_Custom_Validator* VT_Custom_Validator::clone() const { return new VT_Custom_Validator(*this); }

// Fails on a null argument. Each configuration item must carry data, name a capability that exists
// and match that capability's kind, and the first item that breaks this returns false. An empty
// configuration passes, and capabilities that no item names are not required.
bool VT_Custom_Validator::validate(const VT_Custom_Capabilities* caps, const VT_Custom_Configurations* config) const {
  if (!caps || !config) return false;
  for (const auto& item : config->get_items()) {
    const auto data = item->get_custom_data();
    const auto cap = caps->find_by_name(item->get_name().c_str());
    if (!data || !cap || cap->get_kind() != data->kind()) return false;
  }
  return true;
}
