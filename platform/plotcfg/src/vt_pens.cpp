// Pens, line types and init/term strings: names, copies and pen validation.
#include "plotcfg/vt_pens.h"

#include <set>

// Returns a new copy made by VT_Pen's copy constructor; the caller owns the pointer.
VT_Pen* VT_Pen::clone() const { return new VT_Pen(*this); }

VT_String VT_Pen::get_name() const {
  VT_String name;
  // The name comes from the pen number alone, so pen 3 is named "Pen 3" and two pens with the same
  // number get the same name.
  name.format(L"Pen %d", static_cast<int>(m_number));
  return name;
}

VT_Pen_Capabilities::VT_Pen_Capabilities() = default;
VT_Pen_Capabilities::~VT_Pen_Capabilities() = default;

// Copies the maximum pen count, then the pen list. If the list copy fails, the partly built copy
// is deleted and null is returned, so a caller gets either a full copy or nothing.
VT_Pen_Capabilities* VT_Pen_Capabilities::clone() const {
  auto* copy = new VT_Pen_Capabilities;
  if (!copy) return nullptr;
  copy->m_max_pens = m_max_pens;
  if (!copy->m_pens.copy_from(m_pens)) {
    delete copy;
    return nullptr;
  }
  return copy;
}

VT_Pen_Configuration::VT_Pen_Configuration() = default;
VT_Pen_Configuration::~VT_Pen_Configuration() = default;

VT_Pen_Configuration* VT_Pen_Configuration::clone() const {
  auto* copy = new VT_Pen_Configuration;
  if (!copy) return nullptr;
  if (!copy->m_pens.copy_from(m_pens)) {
    delete copy;
    return nullptr;
  }
  return copy;
}

VT_Pen_Validator* VT_Pen_Validator::clone() const { return new VT_Pen_Validator(*this); }

bool VT_Pen_Validator::validate(const VT_Pen_Capabilities* caps, const VT_Pen_Configuration* config) const {
  if (!caps || !config) return false;
  // A maximum of zero or less means no limit. With a maximum of 4, a configuration of 5 pens fails
  // here; with 0, any count passes.
  if (caps->get_max_pens() > 0 && config->get_pens().count() > caps->get_max_pens()) return false;
  std::set<LONG> numbers;
  for (const auto& pen : config->get_pens()) {
    // insert reports false for a number already seen, so pens numbered 1, 2, 1 fail at the third
    // pen.
    if (!numbers.insert(pen->get_number()).second) return false;
  }
  return true;
}

VT_Linetype_Capabilities::VT_Linetype_Capabilities() = default;
VT_Linetype_Capabilities::~VT_Linetype_Capabilities() = default;

VT_Linetype_Capabilities* VT_Linetype_Capabilities::clone() const {
  auto* copy = new VT_Linetype_Capabilities;
  if (!copy) return nullptr;
  if (!copy->m_linetypes.copy_from(m_linetypes)) {
    delete copy;
    return nullptr;
  }
  return copy;
}

VT_InitTerm_Capabilities* VT_InitTerm_Capabilities::clone() const { return new VT_InitTerm_Capabilities(*this); }

VT_InitTerm_Configuration* VT_InitTerm_Configuration::clone() const { return new VT_InitTerm_Configuration(*this); }

VT_InitTerm_Validator* VT_InitTerm_Validator::clone() const { return new VT_InitTerm_Validator(*this); }

bool VT_InitTerm_Validator::validate(const VT_InitTerm_Capabilities* caps,
                                     const VT_InitTerm_Configuration* config) const {
  if (!caps || !config) return false;
  const std::size_t init = config->get_init_string().length();
  const std::size_t term = config->get_term_string().length();
  // With neither string set the configuration passes, even when the device does not support
  // init/term strings.
  if (init == 0 && term == 0) return true;
  if (!caps->get_supported()) return false;
  const LONG max = caps->get_max_length();
  // A maximum of zero or less means no length limit. With 16, strings of 10 and 20 characters fail
  // because the term string is too long.
  return max <= 0 || (init <= static_cast<std::size_t>(max) && term <= static_cast<std::size_t>(max));
}
