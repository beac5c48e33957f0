// Plotter capabilities and configuration: their parts, installed and handed out by copy.
#include "plotcfg/vt_plotter_caps.h"

#include "host_error.h"
#include "plotcfg/vt_plotter_definition.h"

using plotcfg_detail::raise_no_memory;

VT_Plotter_Capabilities::~VT_Plotter_Capabilities() = default;

VT_Std_Plotter_Capabilities::VT_Std_Plotter_Capabilities() = default;
VT_Std_Plotter_Capabilities::~VT_Std_Plotter_Capabilities() = default;

// Each getter returns its member as held. Each setter installs its part through vt_copy_part,
// which reports false on failure.
VT_Smart_Pointer<VT_Media_Capabilities> VT_Std_Plotter_Capabilities::get_media_capabilities() const {
  return m_media;
}
void VT_Std_Plotter_Capabilities::set_media_capabilities(const VT_Media_Capabilities* part) {
  // When vt_copy_part fails, raise_no_memory is given this method's name and the part's type name,
  // so the error says where it happened. The same pattern repeats for every part below.
  if (!vt_copy_part(m_media, part))
    raise_no_memory(L"VT_Std_Plotter_Capabilities::set_media_capabilities", L"VT_Media_Capabilities");
}

VT_Smart_Pointer<VT_Plotter_IO_Capabilities> VT_Std_Plotter_Capabilities::get_io_capabilities() const {
  return m_io;
}
void VT_Std_Plotter_Capabilities::set_io_capabilities(const VT_Plotter_IO_Capabilities* part) {
  if (!vt_copy_part(m_io, part))
    raise_no_memory(L"VT_Std_Plotter_Capabilities::set_io_capabilities", L"VT_Plotter_IO_Capabilities");
}

VT_Smart_Pointer<VT_Pen_Capabilities> VT_Std_Plotter_Capabilities::get_phys_pen_capabilities() const {
  return m_pens;
}
void VT_Std_Plotter_Capabilities::set_phys_pen_capabilities(const VT_Pen_Capabilities* part) {
  if (!vt_copy_part(m_pens, part))
    raise_no_memory(L"VT_Std_Plotter_Capabilities::set_phys_pen_capabilities", L"VT_Pen_Capabilities");
}

VT_Smart_Pointer<VT_Raster_Capabilities> VT_Std_Plotter_Capabilities::get_raster_capabilities() const {
  return m_raster;
}
void VT_Std_Plotter_Capabilities::set_raster_capabilities(const VT_Raster_Capabilities* part) {
  if (!vt_copy_part(m_raster, part))
    raise_no_memory(L"VT_Std_Plotter_Capabilities::set_raster_capabilities", L"VT_Raster_Capabilities");
}

VT_Smart_Pointer<VT_Linetype_Capabilities> VT_Std_Plotter_Capabilities::get_linetype_capabilities() const {
  return m_linetypes;
}
void VT_Std_Plotter_Capabilities::set_linetype_capabilities(const VT_Linetype_Capabilities* part) {
  if (!vt_copy_part(m_linetypes, part))
    raise_no_memory(L"VT_Std_Plotter_Capabilities::set_linetype_capabilities", L"VT_Linetype_Capabilities");
}

VT_Smart_Pointer<VT_ResColorMem_Capabilities> VT_Std_Plotter_Capabilities::get_res_color_mem_capabilities()
    const {
  return m_rcm;
}
void VT_Std_Plotter_Capabilities::set_res_color_mem_capabilities(const VT_ResColorMem_Capabilities* part) {
  if (!vt_copy_part(m_rcm, part))
    raise_no_memory(L"VT_Std_Plotter_Capabilities::set_res_color_mem_capabilities",
                    L"VT_ResColorMem_Capabilities");
}

VT_Smart_Pointer<VT_InitTerm_Capabilities> VT_Std_Plotter_Capabilities::get_init_term_capabilities() const {
  return m_init_term;
}
void VT_Std_Plotter_Capabilities::set_init_term_capabilities(const VT_InitTerm_Capabilities* part) {
  if (!vt_copy_part(m_init_term, part))
    raise_no_memory(L"VT_Std_Plotter_Capabilities::set_init_term_capabilities", L"VT_InitTerm_Capabilities");
}

VT_Smart_Pointer<VT_Custom_Capabilities> VT_Std_Plotter_Capabilities::get_custom_capabilities() const {
  return m_custom;
}
void VT_Std_Plotter_Capabilities::set_custom_capabilities(const VT_Custom_Capabilities* part) {
  if (!vt_copy_part(m_custom, part))
    raise_no_memory(L"VT_Std_Plotter_Capabilities::set_custom_capabilities", L"VT_Custom_Capabilities");
}

// Every part is first copied into a temporary object and only swapped in afterwards. A failed copy
// therefore leaves this object with all its old parts, and a successful one replaces all eight
// together. The old parts end up in the temporary and go with it when the function returns.
bool VT_Std_Plotter_Capabilities::copy_parts(const VT_Std_Plotter_Capabilities& from) {
  VT_Std_Plotter_Capabilities parts;
  // The || chain stops at the first failed copy. If the raster copy fails, for example, the
  // linetype, rcm, init/term and custom parts are never copied and false is returned.
  if (!vt_copy_part(parts.m_media, from.m_media) || !vt_copy_part(parts.m_io, from.m_io) ||
      !vt_copy_part(parts.m_pens, from.m_pens) || !vt_copy_part(parts.m_raster, from.m_raster) ||
      !vt_copy_part(parts.m_linetypes, from.m_linetypes) || !vt_copy_part(parts.m_rcm, from.m_rcm) ||
      !vt_copy_part(parts.m_init_term, from.m_init_term) || !vt_copy_part(parts.m_custom, from.m_custom)) {
    return false;
  }
  // The swaps run only after every copy has succeeded, so this object never holds a mix of old and
  // new parts.
  m_media.swap(parts.m_media);
  m_io.swap(parts.m_io);
  m_pens.swap(parts.m_pens);
  m_raster.swap(parts.m_raster);
  m_linetypes.swap(parts.m_linetypes);
  m_rcm.swap(parts.m_rcm);
  m_init_term.swap(parts.m_init_term);
  m_custom.swap(parts.m_custom);
  return true;
}

// Returns a new object owned by the caller, or null when any part could not be copied; the
// half-built copy is deleted first.
VT_Plotter_Capabilities* VT_Std_Plotter_Capabilities::clone() const {
  auto* copy = new VT_Std_Plotter_Capabilities;
  if (!copy) return nullptr;
  if (!copy->copy_parts(*this)) {
    delete copy;
    return nullptr;
  }
  return copy;
}

VT_Plotter_Configuration::~VT_Plotter_Configuration() = default;

VT_Std_Plotter_Configuration::VT_Std_Plotter_Configuration() = default;
VT_Std_Plotter_Configuration::~VT_Std_Plotter_Configuration() = default;

// Both flags are copied by copy_parts. validate sets the validated flag; nothing in these files
// clears it.
bool VT_Std_Plotter_Configuration::get_validated() const { return m_validated; }
bool VT_Std_Plotter_Configuration::get_default() const { return m_default; }

VT_Smart_Pointer<VT_Media_Configuration> VT_Std_Plotter_Configuration::get_media_configuration() const {
  return m_media;
}
void VT_Std_Plotter_Configuration::set_media_configuration(const VT_Media_Configuration* part) {
  if (!vt_copy_part(m_media, part))
    raise_no_memory(L"VT_Std_Plotter_Configuration::set_media_configuration", L"VT_Media_Configuration");
  // Each configuration setter calls changed() after installing its part. The capability setters
  // above do not.
  changed();
}

VT_Smart_Pointer<VT_Plotter_IO_Configuration> VT_Std_Plotter_Configuration::get_io_configuration() const {
  return m_io;
}
void VT_Std_Plotter_Configuration::set_io_configuration(const VT_Plotter_IO_Configuration* part) {
  if (!vt_copy_part(m_io, part))
    raise_no_memory(L"VT_Std_Plotter_Configuration::set_io_configuration", L"VT_Plotter_IO_Configuration");
  changed();
}

VT_Smart_Pointer<VT_ResColorMem_Configuration> VT_Std_Plotter_Configuration::get_res_color_mem_configuration()
    const {
  return m_rcm;
}
void VT_Std_Plotter_Configuration::set_res_color_mem_configuration(const VT_ResColorMem_Configuration* part) {
  if (!vt_copy_part(m_rcm, part))
    raise_no_memory(L"VT_Std_Plotter_Configuration::set_res_color_mem_configuration",
                    L"VT_ResColorMem_Configuration");
  changed();
}

VT_Smart_Pointer<VT_InitTerm_Configuration> VT_Std_Plotter_Configuration::get_init_term_configuration()
    const {
  return m_init_term;
}
void VT_Std_Plotter_Configuration::set_init_term_configuration(const VT_InitTerm_Configuration* part) {
  if (!vt_copy_part(m_init_term, part))
    raise_no_memory(L"VT_Std_Plotter_Configuration::set_init_term_configuration",
                    L"VT_InitTerm_Configuration");
  changed();
}

VT_Smart_Pointer<VT_Pen_Configuration> VT_Std_Plotter_Configuration::get_phys_pen_configuration() const {
  return m_pens;
}
void VT_Std_Plotter_Configuration::set_phys_pen_configuration(const VT_Pen_Configuration* part) {
  if (!vt_copy_part(m_pens, part))
    raise_no_memory(L"VT_Std_Plotter_Configuration::set_phys_pen_configuration", L"VT_Pen_Configuration");
  changed();
}

VT_Smart_Pointer<VT_Custom_Configurations> VT_Std_Plotter_Configuration::get_custom_configuration() const {
  return m_custom;
}
void VT_Std_Plotter_Configuration::set_custom_configuration(const VT_Custom_Configurations* part) {
  if (!vt_copy_part(m_custom, part))
    raise_no_memory(L"VT_Std_Plotter_Configuration::set_custom_configuration", L"VT_Custom_Configurations");
  changed();
}

// Follows the same copy-then-swap pattern as the capabilities, over six parts.
bool VT_Std_Plotter_Configuration::copy_parts(const VT_Std_Plotter_Configuration& from) {
  VT_Std_Plotter_Configuration parts;
  if (!vt_copy_part(parts.m_media, from.m_media) || !vt_copy_part(parts.m_io, from.m_io) ||
      !vt_copy_part(parts.m_rcm, from.m_rcm) || !vt_copy_part(parts.m_init_term, from.m_init_term) ||
      !vt_copy_part(parts.m_pens, from.m_pens) || !vt_copy_part(parts.m_custom, from.m_custom)) {
    return false;
  }
  m_media.swap(parts.m_media);
  m_io.swap(parts.m_io);
  m_rcm.swap(parts.m_rcm);
  m_init_term.swap(parts.m_init_term);
  m_pens.swap(parts.m_pens);
  m_custom.swap(parts.m_custom);
  // The two flags are copied only on success, so a failed copy leaves them as they were, along
  // with the parts.
  m_validated = from.m_validated;
  m_default = from.m_default;
  return true;
}

VT_Plotter_Configuration* VT_Std_Plotter_Configuration::clone() const {
  auto* copy = new VT_Std_Plotter_Configuration;
  if (!copy) return nullptr;
  if (!copy->copy_parts(*this)) {
    delete copy;
    return nullptr;
  }
  return copy;
}

VT_Plotter_Validator* VT_Plotter_Validator::clone() const { return new VT_Plotter_Validator(*this); }

// Fails without a definition or without either of its capabilities or configuration. Otherwise it
// runs one validator per part kind.
bool VT_Plotter_Validator::validate(const VT_Plotter_Definition* definition) const {
  if (!definition) return false;
  const auto caps = definition->get_plotter_capabilities();
  const auto config = definition->get_plotter_configuration();
  if (!caps || !config) return false;
  // Each configuration part is checked against the capabilities part of its kind, where both exist.
  auto check = [](const auto& validator, const auto& cap_part, const auto& cfg_part) {
    // A part missing on either side counts as passing. A configuration without an init/term part,
    // for example, passes whatever the init/term capabilities say. Raster and linetype
    // capabilities have no configuration counterpart here, so they are never checked.
    return !cap_part || !cfg_part || validator.validate(cap_part.get(), cfg_part.get());
  };
  // The && chain stops at the first failing pair, so later validators do not run.
  const bool ok =
      check(VT_Media_Validator(), caps->get_media_capabilities(), config->get_media_configuration()) &&
      check(VT_Plotter_IO_Validator(), caps->get_io_capabilities(), config->get_io_configuration()) &&
      check(VT_Pen_Validator(), caps->get_phys_pen_capabilities(), config->get_phys_pen_configuration()) &&
      check(VT_ResColorMem_Validator(), caps->get_res_color_mem_capabilities(),
            config->get_res_color_mem_configuration()) &&
      check(VT_InitTerm_Validator(), caps->get_init_term_capabilities(),
            config->get_init_term_configuration()) &&
      check(VT_Custom_Validator(), caps->get_custom_capabilities(), config->get_custom_configuration());
  // Only success marks the configuration as validated, and only when it is a
  // VT_Std_Plotter_Configuration. This happens through the pointer taken from a const definition.
  // A failure does not clear a flag set by an earlier success.
  if (ok) {
    if (auto* std_config = dynamic_cast<VT_Std_Plotter_Configuration*>(config.get()))
      std_config->set_validated(true);
  }
  return ok;
}
