// VT_Counted: an object deleted when its last reference is released.
#include "vorla/vt_counted.h"

VT_Counted::~VT_Counted() = default;

void VT_Counted::release_reference() noexcept {
  if (m_references > 0) --m_references;
  if (m_references == 0) delete this;
}
