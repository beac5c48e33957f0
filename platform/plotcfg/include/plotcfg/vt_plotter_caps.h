// Plotter capabilities (what the plotter can do) and plotter configuration (what the user chose),
// each a set of parts. The parts are installed by copy: the caller keeps what it passed.
#pragma once

#include "vt_custom.h"
#include "vt_forward.h"
#include "vt_media.h"
#include "vt_object.h"
#include "vt_pens.h"
#include "vt_plotter_io.h"
#include "vt_rescolormem.h"
#include "vt_smart_pointer.h"

// The interface. Its virtual operations, in this order, form the table that drivers inherit.
class PLOTCFG_API VT_Plotter_Capabilities : public VT_Object {
 public:
  ~VT_Plotter_Capabilities() override;

  // Getters: a holder of the part these capabilities keep (empty when the part is not installed).
  // Changing the part through it changes these capabilities.
  virtual VT_Smart_Pointer<VT_Media_Capabilities> get_media_capabilities() const = 0;
  virtual VT_Smart_Pointer<VT_Plotter_IO_Capabilities> get_io_capabilities() const = 0;
  virtual VT_Smart_Pointer<VT_Pen_Capabilities> get_phys_pen_capabilities() const = 0;
  virtual VT_Smart_Pointer<VT_Raster_Capabilities> get_raster_capabilities() const = 0;
  virtual VT_Smart_Pointer<VT_Linetype_Capabilities> get_linetype_capabilities() const = 0;
  virtual VT_Smart_Pointer<VT_ResColorMem_Capabilities> get_res_color_mem_capabilities() const = 0;
  virtual VT_Smart_Pointer<VT_InitTerm_Capabilities> get_init_term_capabilities() const = 0;
  virtual VT_Smart_Pointer<VT_Custom_Capabilities> get_custom_capabilities() const = 0;

  // Installs: keep a copy of the part (null removes it); the caller's part stays the caller's.
  // Raise VT_Error when the copy cannot be made, keeping the previous part.
  virtual void set_media_capabilities(const VT_Media_Capabilities* part) = 0;
  virtual void set_io_capabilities(const VT_Plotter_IO_Capabilities* part) = 0;
  virtual void set_phys_pen_capabilities(const VT_Pen_Capabilities* part) = 0;
  virtual void set_raster_capabilities(const VT_Raster_Capabilities* part) = 0;
  virtual void set_linetype_capabilities(const VT_Linetype_Capabilities* part) = 0;
  virtual void set_res_color_mem_capabilities(const VT_ResColorMem_Capabilities* part) = 0;
  virtual void set_init_term_capabilities(const VT_InitTerm_Capabilities* part) = 0;
  virtual void set_custom_capabilities(const VT_Custom_Capabilities* part) = 0;

  // A new, independent copy with copies of every part; null when it cannot be made.
  virtual VT_Plotter_Capabilities* clone() const = 0;
};

class PLOTCFG_API VT_Std_Plotter_Capabilities : public VT_Plotter_Capabilities {
 public:
  // Starts with no part installed.
  VT_Std_Plotter_Capabilities();
  ~VT_Std_Plotter_Capabilities() override;

  VT_Smart_Pointer<VT_Media_Capabilities> get_media_capabilities() const override;
  VT_Smart_Pointer<VT_Plotter_IO_Capabilities> get_io_capabilities() const override;
  VT_Smart_Pointer<VT_Pen_Capabilities> get_phys_pen_capabilities() const override;
  VT_Smart_Pointer<VT_Raster_Capabilities> get_raster_capabilities() const override;
  VT_Smart_Pointer<VT_Linetype_Capabilities> get_linetype_capabilities() const override;
  VT_Smart_Pointer<VT_ResColorMem_Capabilities> get_res_color_mem_capabilities() const override;
  VT_Smart_Pointer<VT_InitTerm_Capabilities> get_init_term_capabilities() const override;
  VT_Smart_Pointer<VT_Custom_Capabilities> get_custom_capabilities() const override;

  void set_media_capabilities(const VT_Media_Capabilities* part) override;
  void set_io_capabilities(const VT_Plotter_IO_Capabilities* part) override;
  void set_phys_pen_capabilities(const VT_Pen_Capabilities* part) override;
  void set_raster_capabilities(const VT_Raster_Capabilities* part) override;
  void set_linetype_capabilities(const VT_Linetype_Capabilities* part) override;
  void set_res_color_mem_capabilities(const VT_ResColorMem_Capabilities* part) override;
  void set_init_term_capabilities(const VT_InitTerm_Capabilities* part) override;
  void set_custom_capabilities(const VT_Custom_Capabilities* part) override;

  VT_Plotter_Capabilities* clone() const override;

 private:
  // Copies every part of `from` into this object; false (this object unchanged) on failure.
  bool copy_parts(const VT_Std_Plotter_Capabilities& from);

  VT_Smart_Pointer<VT_Media_Capabilities> m_media;
  VT_Smart_Pointer<VT_Plotter_IO_Capabilities> m_io;
  VT_Smart_Pointer<VT_Pen_Capabilities> m_pens;
  VT_Smart_Pointer<VT_Raster_Capabilities> m_raster;
  VT_Smart_Pointer<VT_Linetype_Capabilities> m_linetypes;
  VT_Smart_Pointer<VT_ResColorMem_Capabilities> m_rcm;
  VT_Smart_Pointer<VT_InitTerm_Capabilities> m_init_term;
  VT_Smart_Pointer<VT_Custom_Capabilities> m_custom;
};

// The interface. Its virtual operations, in this order, form the table that drivers inherit.
class PLOTCFG_API VT_Plotter_Configuration : public VT_Object {
 public:
  ~VT_Plotter_Configuration() override;

  virtual VT_Smart_Pointer<VT_Media_Configuration> get_media_configuration() const = 0;
  virtual VT_Smart_Pointer<VT_Plotter_IO_Configuration> get_io_configuration() const = 0;
  virtual VT_Smart_Pointer<VT_ResColorMem_Configuration> get_res_color_mem_configuration() const = 0;
  virtual VT_Smart_Pointer<VT_InitTerm_Configuration> get_init_term_configuration() const = 0;
  virtual VT_Smart_Pointer<VT_Pen_Configuration> get_phys_pen_configuration() const = 0;
  virtual VT_Smart_Pointer<VT_Custom_Configurations> get_custom_configuration() const = 0;
  // Whether a validator has accepted this configuration since it last changed through an install.
  virtual bool get_validated() const = 0;
  // Whether this is the driver's default configuration (not yet edited by the user).
  virtual bool get_default() const = 0;

  // Installs: keep a copy of the part (null removes it); raise VT_Error when the copy cannot be
  // made, keeping the previous part.
  virtual void set_media_configuration(const VT_Media_Configuration* part) = 0;
  virtual void set_io_configuration(const VT_Plotter_IO_Configuration* part) = 0;
  virtual void set_res_color_mem_configuration(const VT_ResColorMem_Configuration* part) = 0;
  virtual void set_init_term_configuration(const VT_InitTerm_Configuration* part) = 0;
  virtual void set_phys_pen_configuration(const VT_Pen_Configuration* part) = 0;
  virtual void set_custom_configuration(const VT_Custom_Configurations* part) = 0;

  // A new, independent copy with copies of every part; null when it cannot be made.
  virtual VT_Plotter_Configuration* clone() const = 0;
};

class PLOTCFG_API VT_Std_Plotter_Configuration : public VT_Plotter_Configuration {
 public:
  // Starts with no part installed, not validated, marked as the default.
  VT_Std_Plotter_Configuration();
  ~VT_Std_Plotter_Configuration() override;

  VT_Smart_Pointer<VT_Media_Configuration> get_media_configuration() const override;
  VT_Smart_Pointer<VT_Plotter_IO_Configuration> get_io_configuration() const override;
  VT_Smart_Pointer<VT_ResColorMem_Configuration> get_res_color_mem_configuration() const override;
  VT_Smart_Pointer<VT_InitTerm_Configuration> get_init_term_configuration() const override;
  VT_Smart_Pointer<VT_Pen_Configuration> get_phys_pen_configuration() const override;
  VT_Smart_Pointer<VT_Custom_Configurations> get_custom_configuration() const override;
  bool get_validated() const override;
  bool get_default() const override;

  void set_media_configuration(const VT_Media_Configuration* part) override;
  void set_io_configuration(const VT_Plotter_IO_Configuration* part) override;
  void set_res_color_mem_configuration(const VT_ResColorMem_Configuration* part) override;
  void set_init_term_configuration(const VT_InitTerm_Configuration* part) override;
  void set_phys_pen_configuration(const VT_Pen_Configuration* part) override;
  void set_custom_configuration(const VT_Custom_Configurations* part) override;

  VT_Plotter_Configuration* clone() const override;

  // Not in the table: the host's own marks.
  void set_validated(bool validated) { m_validated = validated; }
  void set_default(bool is_default) { m_default = is_default; }

 private:
  bool copy_parts(const VT_Std_Plotter_Configuration& from);
  void changed() { m_validated = false; }

  VT_Smart_Pointer<VT_Media_Configuration> m_media;
  VT_Smart_Pointer<VT_Plotter_IO_Configuration> m_io;
  VT_Smart_Pointer<VT_ResColorMem_Configuration> m_rcm;
  VT_Smart_Pointer<VT_InitTerm_Configuration> m_init_term;
  VT_Smart_Pointer<VT_Pen_Configuration> m_pens;
  VT_Smart_Pointer<VT_Custom_Configurations> m_custom;
  bool m_validated = false;
  bool m_default = true;
};

// Checks a whole definition: each configuration part against the capabilities part of its kind.
class PLOTCFG_API VT_Plotter_Validator : public VT_Object {
 public:
  VT_Plotter_Validator* clone() const;
  // True when the definition has capabilities and a configuration and every configuration part
  // that has a capabilities part passes that part's validator. A null definition is not valid.
  // A Std configuration that passes is marked validated.
  virtual bool validate(const VT_Plotter_Definition* definition) const;
};
