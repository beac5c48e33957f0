// Small host objects that are a name and an integer value: list entries of the capabilities
// (ports, protocols, media types, memory areas...) and the media option objects (cutting,
// collating...), whose value is their yes/no or chosen setting.
#pragma once

#include <win/types.h>

#include "vt_forward.h"
#include "vt_object.h"
#include "vt_string.h"

// A (category, feature) pair a driver declares.
struct VT_Feature_Pair {
  LONG category = 0;
  LONG feature = 0;
  bool operator==(const VT_Feature_Pair&) const = default;
};

class PLOTCFG_API VT_Named_Object : public VT_Object {
 public:
  VT_Named_Object() = default;
  VT_Named_Object(const wchar_t* name, LONG value) : m_name(name), m_value(value) {}
  ~VT_Named_Object() override;
  // A new copy of the same class; null when it cannot be made.
  virtual VT_Named_Object* clone() const = 0;

  const VT_String& get_name() const { return m_name; }
  void set_name(const wchar_t* name) { m_name = name; }
  LONG get_value() const { return m_value; }
  void set_value(LONG value) { m_value = value; }

 private:
  VT_String m_name;
  LONG m_value = 0;
};

#define VT_NAMED_OBJECT_CLASS(Class)                                            \
  class PLOTCFG_API Class : public VT_Named_Object {                            \
   public:                                                                      \
    Class() = default;                                                          \
    Class(const wchar_t* name, LONG value) : VT_Named_Object(name, value) {}    \
    ~Class() override;                                                          \
    Class* clone() const override;                                              \
  }

VT_NAMED_OBJECT_CLASS(VT_Caps_Name_List_Object);  // an entry of a list of names
VT_NAMED_OBJECT_CLASS(VT_Baud_Rate);              // value: bits per second
VT_NAMED_OBJECT_CLASS(VT_Protocol);               // value: protocol code
VT_NAMED_OBJECT_CLASS(VT_IO_Method);              // value: method code
VT_NAMED_OBJECT_CLASS(VT_IO_Port);                // name: port name ("LPT1:", "FILE:")
VT_NAMED_OBJECT_CLASS(VT_Media_Destination);      // value: output bin
VT_NAMED_OBJECT_CLASS(VT_Media_Collating);        // value: 0 off, non-zero on
VT_NAMED_OBJECT_CLASS(VT_Media_Stapling);         // value: 0 off, non-zero on
VT_NAMED_OBJECT_CLASS(VT_Media_Cutting);          // value: 0 no cut after the plot, non-zero cut
VT_NAMED_OBJECT_CLASS(VT_Media_Folding);          // value: 0 off, non-zero on
VT_NAMED_OBJECT_CLASS(VT_Media_Type);             // value: media type code
VT_NAMED_OBJECT_CLASS(VT_Media_Source);           // name: source name ("P0".."P3"); value: tray code
VT_NAMED_OBJECT_CLASS(VT_Mem_Area);               // value: size in kilobytes
VT_NAMED_OBJECT_CLASS(VT_Dither_Matrix);          // value: matrix side in pixels
VT_NAMED_OBJECT_CLASS(VT_Dithering_Method);       // value: method code

#undef VT_NAMED_OBJECT_CLASS
