// VT_Option_Table: named integer options a device sets and the host looks up.
#include "vorla/vt_options.h"

#include <cwchar>

VT_Renderer_Options::~VT_Renderer_Options() = default;
VT_Plotter_Options::~VT_Plotter_Options() = default;
VT_Option_Table::~VT_Option_Table() = default;

// Names are matched by a linear search. A name already present gets its value replaced, so each
// name is listed once, and a null name is ignored.
void VT_Option_Table::set(const wchar_t* name, int32_t value) {
  if (!name) return;
  for (auto& entry : m_entries) {
    if (entry.first == name) {
      entry.second = value;
      return;
    }
  }
  m_entries.emplace_back(name, value);
}

// On a miss or a null name, value is left as it was.
bool VT_Option_Table::find(const wchar_t* name, int32_t& value) const {
  if (!name) return false;
  for (const auto& entry : m_entries) {
    if (entry.first == name) {
      value = entry.second;
      return true;
    }
  }
  return false;
}
