// The driver's description: meta capabilities with one family and one model. Every setting is
// kept and also recorded, in order, in the object's call log ("operation=value"), so the host (and
// tests) can read back what a driver set and in which order. Copies keep the log.
#pragma once

#include <vector>

#include <win/types.h>

#include "vt_forward.h"
#include "vt_object.h"
#include "vt_object_list.h"
#include "vt_named.h"
#include "vt_smart_pointer.h"
#include "vt_string.h"

class PLOTCFG_API VT_Described_Object : public VT_Object {
 public:
  ~VT_Described_Object() override;
  // The settings made on this object, oldest first, as "operation=value".
  const std::vector<VT_String>& get_call_log() const { return m_log; }

 protected:
  void log(const wchar_t* operation, const wchar_t* value);
  void log(const wchar_t* operation, LONG value);

 private:
  std::vector<VT_String> m_log;
};

// A family of plotters.
class PLOTCFG_API VT_Family : public VT_Described_Object {
 public:
  VT_Family* clone() const;

  // The family name (its descriptor text).
  const VT_String& get_name() const { return m_descriptor; }
  LONG get_family_id() const { return m_id; }
  void set_family_id(LONG id);
  const VT_String& get_descriptor() const { return m_descriptor; }
  void set_descriptor(const wchar_t* text);
  const VT_String& get_info() const { return m_info; }
  void set_info(const wchar_t* text);

 private:
  LONG m_id = 0;
  VT_String m_descriptor;
  VT_String m_info;
};

// One plotter model.
class PLOTCFG_API VT_Model : public VT_Described_Object {
 public:
  VT_Model* clone() const;

  // The model name (its descriptor text).
  const VT_String& get_name() const { return m_descriptor; }

  LONG get_model_id() const { return m_model_id; }
  void set_model_id(LONG id);
  LONG get_model_options() const { return m_options; }
  void set_model_options(LONG options);
  LONG get_port_type() const { return m_port_type; }
  void set_port_type(LONG type);
  bool get_raster_device() const { return m_raster; }
  void set_raster_device(bool raster);
  // Declares a feature of the model, a (category, feature) pair, kept in order (repeats too).
  void add_supported_feature(LONG category, LONG feature);
  const std::vector<VT_Feature_Pair>& get_supported_features() const { return m_features; }

  const VT_String& get_manufacturer() const { return m_manufacturer; }
  void set_manufacturer(const wchar_t* text);
  const VT_String& get_product_name() const { return m_product; }
  void set_product_name(const wchar_t* text);
  const VT_String& get_emulation() const { return m_emulation; }
  void set_emulation(const wchar_t* text);
  const VT_String& get_port_name() const { return m_port_name; }
  void set_port_name(const wchar_t* text);
  const VT_String& get_firmware() const { return m_firmware; }
  void set_firmware(const wchar_t* text);
  const VT_String& get_comment() const { return m_comment; }
  void set_comment(const wchar_t* text);
  const VT_String& get_os_version() const { return m_os_version; }
  void set_os_version(const wchar_t* text);
  const VT_String& get_locale() const { return m_locale; }
  void set_locale(const wchar_t* text);
  const VT_String& get_descriptor() const { return m_descriptor; }
  void set_descriptor(const wchar_t* text);
  const VT_String& get_info() const { return m_info; }
  void set_info(const wchar_t* text);

 private:
  LONG m_model_id = 0;
  LONG m_options = 0;
  LONG m_port_type = 0;
  bool m_raster = false;
  std::vector<VT_Feature_Pair> m_features;
  VT_String m_manufacturer;
  VT_String m_product;
  VT_String m_emulation;
  VT_String m_port_name;
  VT_String m_firmware;
  VT_String m_comment;
  VT_String m_os_version;
  VT_String m_locale;
  VT_String m_descriptor;
  VT_String m_info;
};

// The description of a driver: version, path, description, its family and its model.
class PLOTCFG_API VT_Meta_Capabilities : public VT_Described_Object {
 public:
  VT_Meta_Capabilities();
  ~VT_Meta_Capabilities() override;
  VT_Meta_Capabilities(const VT_Meta_Capabilities&) = delete;
  VT_Meta_Capabilities& operator=(const VT_Meta_Capabilities&) = delete;
  // A deep copy (family and model included); null when it cannot be made.
  VT_Meta_Capabilities* clone() const;

  const VT_String& get_version() const { return m_version; }
  void set_version(const wchar_t* text);
  LONG get_driver_flags() const { return m_flags; }
  void set_driver_flags(LONG flags);
  const VT_String& get_driver_path() const { return m_driver_path; }
  void set_driver_path(const wchar_t* path);
  const VT_String& get_description() const { return m_description; }
  void set_description(const wchar_t* text);
  // Keep a copy of the family / model (null removes it). False, keeping the previous one, when the
  // copy cannot be made.
  bool set_family(const VT_Family* family);
  bool set_model(const VT_Model* model);
  VT_Smart_Pointer<VT_Family> get_family() const { return m_family; }
  VT_Smart_Pointer<VT_Model> get_model() const { return m_model; }

 private:
  VT_String m_version;
  LONG m_flags = 0;
  VT_String m_driver_path;
  VT_String m_description;
  VT_Smart_Pointer<VT_Family> m_family;
  VT_Smart_Pointer<VT_Model> m_model;
};
