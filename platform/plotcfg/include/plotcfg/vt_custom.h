// Custom data and the custom capabilities and configurations of a plotter: named values that only
// the driver understands. A configuration item holds its own copy of its value.
#pragma once

#include <cstddef>
#include <vector>

#include <win/types.h>

#include "vt_forward.h"
#include "vt_object.h"
#include "vt_object_list.h"
#include "vt_string.h"

// A value of one kind. The reading operations convert between kinds so that a reader never needs
// to know the kind: Boolean reads as 0/1, Double is truncated toward zero (and held within the
// 32-bit range), String reads its leading decimal number, Raw reads as 0.
class PLOTCFG_API VT_Custom_Data : public VT_Object {
 public:
  enum Kind { Long_Data = 1, Double_Data = 2, Boolean_Data = 3, String_Data = 4, Raw_Data = 5 };

  ~VT_Custom_Data() override;
  virtual Kind kind() const = 0;
  // A new copy of this value; null when it cannot be made.
  virtual VT_Custom_Data* clone() const = 0;
  // The value as a signed 32-bit integer.
  virtual LONG get_long_value() const = 0;
  // The value as true/false: non-zero (non-empty for String and Raw) is true.
  virtual bool get_boolean_value() const = 0;
  // The value as a double.
  virtual double get_double_value() const = 0;
  // The value as a text (numbers in decimal, Boolean "true"/"false", Raw in hexadecimal).
  virtual VT_String get_string_value() const = 0;
};

class PLOTCFG_API VT_Std_Long_Custom_Data : public VT_Custom_Data {
 public:
  explicit VT_Std_Long_Custom_Data(LONG value = 0) : m_value(value) {}
  Kind kind() const override { return Long_Data; }
  VT_Std_Long_Custom_Data* clone() const override;
  LONG get_long_value() const override { return m_value; }
  bool get_boolean_value() const override { return m_value != 0; }
  double get_double_value() const override { return m_value; }
  VT_String get_string_value() const override;

  LONG get_value() const { return m_value; }
  void set_value(LONG value) { m_value = value; }

 private:
  LONG m_value;
};

class PLOTCFG_API VT_Std_Double_Custom_Data : public VT_Custom_Data {
 public:
  explicit VT_Std_Double_Custom_Data(double value = 0.0) : m_value(value) {}
  Kind kind() const override { return Double_Data; }
  VT_Std_Double_Custom_Data* clone() const override;
  LONG get_long_value() const override;
  bool get_boolean_value() const override { return m_value != 0.0; }
  double get_double_value() const override { return m_value; }
  VT_String get_string_value() const override;

  double get_value() const { return m_value; }
  void set_value(double value) { m_value = value; }

 private:
  double m_value;
};

class PLOTCFG_API VT_Std_Boolean_Custom_Data : public VT_Custom_Data {
 public:
  explicit VT_Std_Boolean_Custom_Data(bool value = false) : m_value(value) {}
  Kind kind() const override { return Boolean_Data; }
  VT_Std_Boolean_Custom_Data* clone() const override;
  LONG get_long_value() const override { return m_value ? 1 : 0; }
  bool get_boolean_value() const override { return m_value; }
  double get_double_value() const override { return m_value ? 1.0 : 0.0; }
  VT_String get_string_value() const override { return m_value ? L"true" : L"false"; }

  bool get_value() const { return m_value; }
  void set_value(bool value) { m_value = value; }

 private:
  bool m_value;
};

class PLOTCFG_API VT_Std_String_Custom_Data : public VT_Custom_Data {
 public:
  explicit VT_Std_String_Custom_Data(const wchar_t* value = nullptr) : m_value(value) {}
  Kind kind() const override { return String_Data; }
  VT_Std_String_Custom_Data* clone() const override;
  LONG get_long_value() const override;
  bool get_boolean_value() const override { return !m_value.empty(); }
  double get_double_value() const override;
  VT_String get_string_value() const override { return m_value; }

  const VT_String& get_value() const { return m_value; }
  void set_value(const wchar_t* value) { m_value = value; }

 private:
  VT_String m_value;
};

class PLOTCFG_API VT_Std_Raw_Custom_Data : public VT_Custom_Data {
 public:
  VT_Std_Raw_Custom_Data() = default;
  Kind kind() const override { return Raw_Data; }
  VT_Std_Raw_Custom_Data* clone() const override;
  LONG get_long_value() const override { return 0; }
  bool get_boolean_value() const override { return !m_bytes.empty(); }
  double get_double_value() const override { return 0.0; }
  VT_String get_string_value() const override;

  const BYTE* get_data() const { return m_bytes.data(); }
  std::size_t get_size() const { return m_bytes.size(); }
  // Copies size bytes from data (null or 0 empties the value).
  void set_value(const void* data, std::size_t size);

 private:
  std::vector<BYTE> m_bytes;
};

// One value a custom capability offers, with its display name.
class PLOTCFG_API VT_Custom_Capability_Value : public VT_Object {
 public:
  VT_Custom_Capability_Value() = default;
  explicit VT_Custom_Capability_Value(const wchar_t* name) : m_name(name) {}
  VT_Custom_Capability_Value* clone() const;

  const VT_String& get_name() const { return m_name; }
  void set_name(const wchar_t* name) { m_name = name; }
  VT_Smart_Pointer<VT_Custom_Data> get_custom_data() const { return m_data; }
  // Keeps a copy of data (null removes the value). False when the copy cannot be made.
  bool set_custom_data(const VT_Custom_Data* data);

 private:
  VT_String m_name;
  VT_Smart_Pointer<VT_Custom_Data> m_data;
};

// A named setting the driver offers: its kind, default value and, optionally, a list of values.
class PLOTCFG_API VT_Custom_Capability : public VT_Object {
 public:
  VT_Custom_Capability() = default;
  explicit VT_Custom_Capability(const wchar_t* name) : m_name(name) {}
  VT_Custom_Capability* clone() const;

  const VT_String& get_name() const { return m_name; }
  void set_name(const wchar_t* name) { m_name = name; }
  const VT_String& get_description() const { return m_description; }
  void set_description(const wchar_t* text) { m_description = text; }
  VT_Custom_Data::Kind get_kind() const { return m_kind; }
  void set_kind(VT_Custom_Data::Kind kind) { m_kind = kind; }
  VT_Smart_Pointer<VT_Custom_Data> get_default_data() const { return m_default; }
  // Keeps a copy of data (null removes it). False when the copy cannot be made.
  bool set_default_data(const VT_Custom_Data* data);
  // The offered values, in order (empty when any value is allowed).
  const VT_Custom_Capability_Value_List& get_values() const { return m_values; }
  VT_Custom_Capability_Value_List& get_values() { return m_values; }

 private:
  VT_String m_name;
  VT_String m_description;
  VT_Custom_Data::Kind m_kind = VT_Custom_Data::Long_Data;
  VT_Smart_Pointer<VT_Custom_Data> m_default;
  VT_Custom_Capability_Value_List m_values;
};

// The driver's custom capabilities.
class PLOTCFG_API VT_Custom_Capabilities : public VT_Object {
 public:
  VT_Custom_Capabilities();
  ~VT_Custom_Capabilities() override;
  VT_Custom_Capabilities* clone() const;

  // The capability of that name (case-sensitive), or an empty holder.
  VT_Smart_Pointer<VT_Custom_Capability> find_by_name(const wchar_t* name) const;
  // Appends a copy of capability, replacing one of the same name. False when no copy can be made.
  bool add_capability(const VT_Custom_Capability& capability);
  const VT_Custom_Capability_List& get_capabilities() const { return m_list; }

 private:
  VT_Custom_Capability_List m_list;
};

// One custom configuration item: a key name and the value the user chose.
class PLOTCFG_API VT_Custom_Config_Item : public VT_Object {
 public:
  VT_Custom_Config_Item() = default;
  explicit VT_Custom_Config_Item(const wchar_t* name) : m_name(name) {}
  VT_Custom_Config_Item* clone() const;

  const VT_String& get_name() const { return m_name; }
  void set_name(const wchar_t* name) { m_name = name; }
  // The item's own value (empty holder when it has none). Changing it changes the item.
  VT_Smart_Pointer<VT_Custom_Data> get_custom_data() const { return m_data; }
  // Keeps a copy of data; the caller's value stays the caller's (null removes the value).
  // False when the copy cannot be made: the item keeps its previous value.
  bool set_custom_data(const VT_Custom_Data* data);

 private:
  VT_String m_name;
  VT_Smart_Pointer<VT_Custom_Data> m_data;
};

// The custom configuration items of a plotter configuration.
class PLOTCFG_API VT_Custom_Configurations : public VT_Object {
 public:
  VT_Custom_Configurations();
  ~VT_Custom_Configurations() override;
  VT_Custom_Configurations* clone() const;

  // The item of that key name (case-sensitive), or an empty holder.
  VT_Smart_Pointer<VT_Custom_Config_Item> find_by_name(const wchar_t* name) const;
  // Appends a copy of item, replacing one of the same name. False when no copy can be made.
  bool add_item(const VT_Custom_Config_Item& item);
  // Drops the item of that name. False when there is none.
  bool remove_item(const wchar_t* name);
  const VT_Custom_Config_Item_List& get_items() const { return m_list; }

 private:
  VT_Custom_Config_Item_List m_list;
};

// Checks custom configurations against custom capabilities.
class PLOTCFG_API VT_Custom_Validator : public VT_Object {
 public:
  VT_Custom_Validator* clone() const;
  // True when every item has a value and the capabilities offer a capability of the item's name
  // whose kind is the value's kind. Null arguments are not valid.
  virtual bool validate(const VT_Custom_Capabilities* caps, const VT_Custom_Configurations* config) const;
};
