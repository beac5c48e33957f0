// Media: what sizes, sources and options a plotter offers (capabilities), and which the user chose
// (configuration).
#pragma once

#include <win/types.h>

#include "vt_forward.h"
#include "vt_named.h"
#include "vt_object.h"
#include "vt_object_list.h"
#include "vt_string.h"

// Unit codes of media descriptions and sizes.
enum VT_Media_Units : BYTE { VT_Media_Units_Inches = 0, VT_Media_Units_Millimeters = 1 };

// A printable area: x minimum, x maximum, y minimum, y maximum, in the media's units.
struct VT_Media_Bounds {
  float x_min = 0.0f;
  float x_max = 0.0f;
  float y_min = 0.0f;
  float y_max = 0.0f;
};

// A media size: its name and its width and height in its units.
class PLOTCFG_API VT_Media_Size : public VT_Object {
 public:
  VT_Media_Size() = default;
  VT_Media_Size(const wchar_t* name, float width, float height, BYTE units = VT_Media_Units_Millimeters)
      : m_name(name), m_width(width), m_height(height), m_units(units) {}
  VT_Media_Size* clone() const;

  const VT_String& get_name() const { return m_name; }
  void set_name(const wchar_t* name) { m_name = name; }
  float get_width() const { return m_width; }
  float get_height() const { return m_height; }
  void set_size(float width, float height) { m_width = width; m_height = height; }
  BYTE get_units() const { return m_units; }
  void set_units(BYTE units) { m_units = units; }

 private:
  VT_String m_name;
  float m_width = 0.0f;
  float m_height = 0.0f;
  BYTE m_units = VT_Media_Units_Millimeters;
};

// How a named media is described: its unit code and printable bounds in those units.
class PLOTCFG_API VT_Media_Description : public VT_Object {
 public:
  VT_Media_Description() = default;
  VT_Media_Description(const wchar_t* name, BYTE units) : m_name(name), m_units(units) {}
  VT_Media_Description* clone() const;

  const VT_String& get_name() const { return m_name; }
  void set_name(const wchar_t* name) { m_name = name; }
  // Unit code: VT_Media_Units_Millimeters (1), VT_Media_Units_Inches (0); other codes pass through.
  BYTE get_units() const { return m_units; }
  void set_units(BYTE units) { m_units = units; }
  VT_Media_Bounds get_printable_bounds() const { return m_bounds; }
  void set_printable_bounds(const VT_Media_Bounds& bounds) { m_bounds = bounds; }

 private:
  VT_String m_name;
  BYTE m_units = VT_Media_Units_Millimeters;
  VT_Media_Bounds m_bounds;
};

// A media size offered in a source: the size's name and the source's name.
class PLOTCFG_API VT_Media_Size_In_Source : public VT_Object {
 public:
  VT_Media_Size_In_Source() = default;
  VT_Media_Size_In_Source(const wchar_t* size_name, const wchar_t* source_name)
      : m_name(size_name), m_source(source_name) {}
  VT_Media_Size_In_Source* clone() const;

  const VT_String& get_name() const { return m_name; }
  const VT_String& get_source_name() const { return m_source; }
  void set(const wchar_t* size_name, const wchar_t* source_name) { m_name = size_name; m_source = source_name; }

 private:
  VT_String m_name;
  VT_String m_source;
};

// A source with the names of the sizes it offers.
class PLOTCFG_API VT_Media_Source_Entry : public VT_Object {
 public:
  VT_Media_Source_Entry() = default;
  explicit VT_Media_Source_Entry(const wchar_t* source_name) : m_name(source_name) {}
  VT_Media_Source_Entry* clone() const;

  const VT_String& get_name() const { return m_name; }
  void set_name(const wchar_t* name) { m_name = name; }
  const VT_Media_Size_Name_List& get_size_names() const { return m_sizes; }
  VT_Media_Size_Name_List& get_size_names() { return m_sizes; }

 private:
  VT_String m_name;
  VT_Media_Size_Name_List m_sizes;
};

// The media options of a configuration, one option object per kind (empty when not chosen).
class PLOTCFG_API VT_Media_Settings : public VT_Object {
 public:
  VT_Media_Settings();
  ~VT_Media_Settings() override;
  VT_Media_Settings(const VT_Media_Settings&) = delete;
  VT_Media_Settings& operator=(const VT_Media_Settings&) = delete;
  VT_Media_Settings* clone() const;
  // Replaces every option by a copy of other's; false (this object unchanged) on failure.
  bool copy_from(const VT_Media_Settings& other);

  VT_Smart_Pointer<VT_Media_Cutting> get_cutting() const { return m_cutting; }
  VT_Smart_Pointer<VT_Media_Collating> get_collating() const { return m_collating; }
  VT_Smart_Pointer<VT_Media_Stapling> get_stapling() const { return m_stapling; }
  VT_Smart_Pointer<VT_Media_Folding> get_folding() const { return m_folding; }
  VT_Smart_Pointer<VT_Media_Destination> get_destination() const { return m_destination; }
  // Each keeps a copy (null removes the option); false when the copy cannot be made.
  bool set_cutting(const VT_Media_Cutting* option);
  bool set_collating(const VT_Media_Collating* option);
  bool set_stapling(const VT_Media_Stapling* option);
  bool set_folding(const VT_Media_Folding* option);
  bool set_destination(const VT_Media_Destination* option);

 private:
  VT_Smart_Pointer<VT_Media_Cutting> m_cutting;
  VT_Smart_Pointer<VT_Media_Collating> m_collating;
  VT_Smart_Pointer<VT_Media_Stapling> m_stapling;
  VT_Smart_Pointer<VT_Media_Folding> m_folding;
  VT_Smart_Pointer<VT_Media_Destination> m_destination;
};

// What media the plotter offers.
class PLOTCFG_API VT_Media_Capabilities : public VT_Object {
 public:
  VT_Media_Capabilities();
  ~VT_Media_Capabilities() override;
  // A deep copy; null when any part of it cannot be made.
  VT_Media_Capabilities* clone() const;

  VT_Media_Size_List& get_media_sizes() { return m_sizes; }
  const VT_Media_Size_List& get_media_sizes() const { return m_sizes; }
  VT_Media_Description_List& get_media_descriptions() { return m_descriptions; }
  const VT_Media_Description_List& get_media_descriptions() const { return m_descriptions; }
  VT_Media_Source_List& get_media_sources() { return m_sources; }
  const VT_Media_Source_List& get_media_sources() const { return m_sources; }
  VT_Media_Source_Entry_List& get_media_source_entries() { return m_source_entries; }
  const VT_Media_Source_Entry_List& get_media_source_entries() const { return m_source_entries; }
  VT_Media_Type_List& get_media_types() { return m_types; }
  const VT_Media_Type_List& get_media_types() const { return m_types; }
  VT_Media_Cutting_List& get_cutting_options() { return m_cutting; }
  const VT_Media_Cutting_List& get_cutting_options() const { return m_cutting; }
  VT_Media_Collating_List& get_collating_options() { return m_collating; }
  const VT_Media_Collating_List& get_collating_options() const { return m_collating; }
  VT_Media_Stapling_List& get_stapling_options() { return m_stapling; }
  const VT_Media_Stapling_List& get_stapling_options() const { return m_stapling; }
  VT_Media_Folding_List& get_folding_options() { return m_folding; }
  const VT_Media_Folding_List& get_folding_options() const { return m_folding; }
  VT_Media_Destination_List& get_destinations() { return m_destinations; }
  const VT_Media_Destination_List& get_destinations() const { return m_destinations; }

  // The size the configuration selected (by its size name), or an empty holder when the
  // configuration is null, names no size, or names one these capabilities lack.
  VT_Smart_Pointer<VT_Media_Size> find_media_size(const VT_Media_Configuration* config) const;
  // The size of that name (case-sensitive), or an empty holder.
  VT_Smart_Pointer<VT_Media_Size> find_media_size(const wchar_t* name) const;

 private:
  VT_Media_Size_List m_sizes;
  VT_Media_Description_List m_descriptions;
  VT_Media_Source_List m_sources;
  VT_Media_Source_Entry_List m_source_entries;
  VT_Media_Type_List m_types;
  VT_Media_Cutting_List m_cutting;
  VT_Media_Collating_List m_collating;
  VT_Media_Stapling_List m_stapling;
  VT_Media_Folding_List m_folding;
  VT_Media_Destination_List m_destinations;
};

// The media the user chose: size, source and type names, copies, printable bounds and options.
class PLOTCFG_API VT_Media_Configuration : public VT_Object {
 public:
  VT_Media_Configuration();
  ~VT_Media_Configuration() override;
  VT_Media_Configuration* clone() const;

  const VT_String& get_media_size_name() const { return m_size_name; }
  void set_media_size_name(const wchar_t* name) { m_size_name = name; }
  const VT_String& get_media_source_name() const { return m_source_name; }
  void set_media_source_name(const wchar_t* name) { m_source_name = name; }
  const VT_String& get_media_type_name() const { return m_type_name; }
  void set_media_type_name(const wchar_t* name) { m_type_name = name; }
  LONG get_copies() const { return m_copies; }
  void set_copies(LONG copies) { m_copies = copies; }
  // Printable bounds of the chosen media, in the media description's units.
  VT_Media_Bounds get_printable_bounds() const { return m_bounds; }
  void set_printable_bounds(const VT_Media_Bounds& bounds) { m_bounds = bounds; }
  // The chosen options; the cutting option is the media option the driver reads as yes/no.
  const VT_Media_Settings& get_media_settings() const { return m_settings; }
  VT_Media_Settings& get_media_settings() { return m_settings; }

 private:
  VT_String m_size_name;
  VT_String m_source_name;
  VT_String m_type_name;
  LONG m_copies = 1;
  VT_Media_Bounds m_bounds;
  VT_Media_Settings m_settings;
};

// Checks a media configuration against media capabilities.
class PLOTCFG_API VT_Media_Validator : public VT_Object {
 public:
  VT_Media_Validator* clone() const;
  // True when the chosen size is offered, the chosen source (if any) is offered, the copy count is
  // at least 1 and the printable bounds are ordered. Null arguments are not valid.
  virtual bool validate(const VT_Media_Capabilities* caps, const VT_Media_Configuration* config) const;
};
