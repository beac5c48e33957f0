// Raster abilities and the resolution/colour/memory entries: which combinations of resolution,
// colour system and colour count the plotter offers, and which one the configuration selected.
#pragma once

#include <win/types.h>

#include "vt_forward.h"
#include "vt_named.h"
#include "vt_object.h"
#include "vt_object_list.h"
#include "vt_string.h"

// A resolution in dots per inch, horizontal and vertical.
class PLOTCFG_API VT_Resolution : public VT_Object {
 public:
  VT_Resolution() = default;
  VT_Resolution(float horizontal, float vertical) : m_h(horizontal), m_v(vertical) {}
  VT_Resolution* clone() const;

  // A name of the form "360 x 360 dpi" (used to find it in lists).
  VT_String get_name() const;
  float get_horizontal() const { return m_h; }
  float get_vertical() const { return m_v; }
  void set(float horizontal, float vertical) { m_h = horizontal; m_v = vertical; }

 private:
  float m_h = 0.0f;
  float m_v = 0.0f;
};

// Colour systems of an entry.
enum VT_Color_System : LONG {
  VT_Color_System_Indexed8 = 0,  // 8-bit palette indexes
  VT_Color_System_RGB32 = 1,     // 32-bit colour
  VT_Color_System_Bitonal = 2,   // 1 bit per pixel
};

// One resolution/colour/memory combination: its name, colour system, colour count (4 or 256 for
// colour; negative for monochrome, e.g. -256) and resolution.
class PLOTCFG_API VT_ResColorMem : public VT_Object {
 public:
  VT_ResColorMem() = default;
  VT_ResColorMem(const wchar_t* name, LONG color_system, LONG color_count, float h_dpi, float v_dpi)
      : m_name(name), m_color_system(color_system), m_color_count(color_count), m_h(h_dpi), m_v(v_dpi) {}
  VT_ResColorMem* clone() const;

  const VT_String& get_name() const { return m_name; }
  void set_name(const wchar_t* name) { m_name = name; }
  LONG get_color_system() const { return m_color_system; }
  void set_color_system(LONG system) { m_color_system = system; }
  LONG get_color_count() const { return m_color_count; }
  void set_color_count(LONG count) { m_color_count = count; }
  // The entry's resolution in dots per inch.
  void get_resolution(float& horizontal, float& vertical) const { horizontal = m_h; vertical = m_v; }
  void set_resolution(float horizontal, float vertical) { m_h = horizontal; m_v = vertical; }
  // Memory the entry needs, in kilobytes (0: not stated).
  LONG get_memory() const { return m_memory; }
  void set_memory(LONG kilobytes) { m_memory = kilobytes; }

 private:
  VT_String m_name;
  LONG m_color_system = VT_Color_System_RGB32;
  LONG m_color_count = 256;
  float m_h = 0.0f;
  float m_v = 0.0f;
  LONG m_memory = 0;
};

// Rendering settings that go with a chosen entry.
class PLOTCFG_API VT_ResColorMem_Settings : public VT_Object {
 public:
  VT_ResColorMem_Settings* clone() const;

  const VT_String& get_dithering() const { return m_dithering; }
  void set_dithering(const wchar_t* name) { m_dithering = name; }
  const VT_String& get_mem_area() const { return m_mem_area; }
  void set_mem_area(const wchar_t* name) { m_mem_area = name; }

 private:
  VT_String m_dithering;
  VT_String m_mem_area;
};

// The entries the plotter offers.
class PLOTCFG_API VT_ResColorMem_Capabilities : public VT_Object {
 public:
  VT_ResColorMem_Capabilities();
  ~VT_ResColorMem_Capabilities() override;
  VT_ResColorMem_Capabilities* clone() const;

  VT_ResColorMem_List& get_entries() { return m_entries; }
  const VT_ResColorMem_List& get_entries() const { return m_entries; }
  // The entry at index (the identification a configuration keeps), or an empty holder.
  VT_Smart_Pointer<VT_ResColorMem> get_entry(int index) const { return m_entries.get(index); }
  // These capabilities' own entry for the configuration's selected identification, or an empty
  // holder when the configuration is null, selects nothing, or selects past the list.
  VT_Smart_Pointer<VT_ResColorMem> get_selected_entry(const VT_ResColorMem_Configuration* config) const;

 private:
  VT_ResColorMem_List m_entries;
};

// The entry the user chose: its identification (index in the capabilities' list) and a copy of
// the entry itself.
class PLOTCFG_API VT_ResColorMem_Configuration : public VT_Object {
 public:
  VT_ResColorMem_Configuration();
  ~VT_ResColorMem_Configuration() override;
  VT_ResColorMem_Configuration(const VT_ResColorMem_Configuration&) = delete;
  VT_ResColorMem_Configuration& operator=(const VT_ResColorMem_Configuration&) = delete;
  VT_ResColorMem_Configuration* clone() const;

  // Index of the selected entry in the capabilities' list; -1 when nothing is selected.
  int get_selected_index() const { return m_index; }
  // The configuration's copy of the selected entry; empty when nothing is selected.
  VT_Smart_Pointer<VT_ResColorMem> get_selected_entry() const { return m_entry; }
  // Selects entry `index` of caps, keeping a copy of it. False (selection unchanged) when caps is
  // null, the index is out of range, or the copy cannot be made.
  bool select(const VT_ResColorMem_Capabilities* caps, int index);
  // Sets the identification and the entry directly (null entry: none). False when the copy of
  // the entry cannot be made (selection unchanged).
  bool set_selection(int index, const VT_ResColorMem* entry);
  const VT_ResColorMem_Settings& get_settings() const { return m_settings; }
  VT_ResColorMem_Settings& get_settings() { return m_settings; }

 private:
  int m_index = -1;
  VT_Smart_Pointer<VT_ResColorMem> m_entry;
  VT_ResColorMem_Settings m_settings;
};

class PLOTCFG_API VT_ResColorMem_Validator : public VT_Object {
 public:
  VT_ResColorMem_Validator* clone() const;
  // True when the configuration selects an entry of the capabilities. Null arguments are not valid.
  virtual bool validate(const VT_ResColorMem_Capabilities* caps, const VT_ResColorMem_Configuration* config) const;
};

// Raster abilities: resolutions, dithering methods and matrices, memory areas.
class PLOTCFG_API VT_Raster_Capabilities : public VT_Object {
 public:
  VT_Raster_Capabilities();
  ~VT_Raster_Capabilities() override;
  VT_Raster_Capabilities* clone() const;

  VT_Resolution_List& get_resolutions() { return m_resolutions; }
  const VT_Resolution_List& get_resolutions() const { return m_resolutions; }
  VT_Dithering_List& get_dithering_methods() { return m_dithering; }
  const VT_Dithering_List& get_dithering_methods() const { return m_dithering; }
  VT_Dither_Matrix_List& get_dither_matrices() { return m_matrices; }
  const VT_Dither_Matrix_List& get_dither_matrices() const { return m_matrices; }
  VT_Mem_Area_List& get_mem_areas() { return m_mem_areas; }
  const VT_Mem_Area_List& get_mem_areas() const { return m_mem_areas; }

 private:
  VT_Resolution_List m_resolutions;
  VT_Dithering_List m_dithering;
  VT_Dither_Matrix_List m_matrices;
  VT_Mem_Area_List m_mem_areas;
};
