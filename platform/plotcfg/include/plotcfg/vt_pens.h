// Physical pens, line types, and the initialisation and termination strings a plotter is sent
// around a plot.
#pragma once

#include <win/types.h>

#include "vt_forward.h"
#include "vt_named.h"
#include "vt_object.h"
#include "vt_object_list.h"
#include "vt_string.h"

// A physical pen: its number, width in millimetres and colour (0x00BBGGRR).
class PLOTCFG_API VT_Pen : public VT_Object {
 public:
  VT_Pen() = default;
  VT_Pen(LONG number, float width_mm, DWORD color) : m_number(number), m_width(width_mm), m_color(color) {}
  VT_Pen* clone() const;

  // "Pen <number>" (used to find it in lists).
  VT_String get_name() const;
  LONG get_number() const { return m_number; }
  void set_number(LONG number) { m_number = number; }
  float get_width() const { return m_width; }
  void set_width(float width_mm) { m_width = width_mm; }
  DWORD get_color() const { return m_color; }
  void set_color(DWORD color) { m_color = color; }

 private:
  LONG m_number = 0;
  float m_width = 0.0f;
  DWORD m_color = 0;
};

class PLOTCFG_API VT_Pen_Capabilities : public VT_Object {
 public:
  VT_Pen_Capabilities();
  ~VT_Pen_Capabilities() override;
  VT_Pen_Capabilities* clone() const;

  // Most pens the plotter holds at once (0: it draws with colours, not pens).
  LONG get_max_pens() const { return m_max_pens; }
  void set_max_pens(LONG count) { m_max_pens = count; }
  VT_Pen_List& get_pens() { return m_pens; }
  const VT_Pen_List& get_pens() const { return m_pens; }

 private:
  LONG m_max_pens = 0;
  VT_Pen_List m_pens;
};

class PLOTCFG_API VT_Pen_Configuration : public VT_Object {
 public:
  VT_Pen_Configuration();
  ~VT_Pen_Configuration() override;
  VT_Pen_Configuration* clone() const;

  VT_Pen_List& get_pens() { return m_pens; }
  const VT_Pen_List& get_pens() const { return m_pens; }

 private:
  VT_Pen_List m_pens;
};

class PLOTCFG_API VT_Pen_Validator : public VT_Object {
 public:
  VT_Pen_Validator* clone() const;
  // True when the configuration uses no more pens than the capabilities hold (any number when they
  // hold 0) and no pen number twice. Null arguments are not valid.
  virtual bool validate(const VT_Pen_Capabilities* caps, const VT_Pen_Configuration* config) const;
};

// Line types the plotter draws itself.
class PLOTCFG_API VT_Linetype_Capabilities : public VT_Object {
 public:
  VT_Linetype_Capabilities();
  ~VT_Linetype_Capabilities() override;
  VT_Linetype_Capabilities* clone() const;

  VT_Caps_Name_List& get_linetypes() { return m_linetypes; }
  const VT_Caps_Name_List& get_linetypes() const { return m_linetypes; }

 private:
  VT_Caps_Name_List m_linetypes;
};

// Initialisation and termination strings: whether the plotter accepts them.
class PLOTCFG_API VT_InitTerm_Capabilities : public VT_Object {
 public:
  VT_InitTerm_Capabilities* clone() const;

  bool get_supported() const { return m_supported; }
  void set_supported(bool supported) { m_supported = supported; }
  // Longest string the plotter accepts, in bytes (0: no limit).
  LONG get_max_length() const { return m_max_length; }
  void set_max_length(LONG bytes) { m_max_length = bytes; }

 private:
  bool m_supported = false;
  LONG m_max_length = 0;
};

class PLOTCFG_API VT_InitTerm_Configuration : public VT_Object {
 public:
  VT_InitTerm_Configuration* clone() const;

  const VT_String& get_init_string() const { return m_init; }
  void set_init_string(const wchar_t* text) { m_init = text; }
  const VT_String& get_term_string() const { return m_term; }
  void set_term_string(const wchar_t* text) { m_term = text; }

 private:
  VT_String m_init;
  VT_String m_term;
};

class PLOTCFG_API VT_InitTerm_Validator : public VT_Object {
 public:
  VT_InitTerm_Validator* clone() const;
  // True when the configuration has no strings, or the capabilities accept strings of their
  // lengths. Null arguments are not valid.
  virtual bool validate(const VT_InitTerm_Capabilities* caps, const VT_InitTerm_Configuration* config) const;
};
