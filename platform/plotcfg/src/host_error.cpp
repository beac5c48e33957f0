// The host library's own out-of-memory error.
#include "host_error.h"

namespace plotcfg_detail {

void raise_no_memory(const wchar_t* location, const wchar_t* detail) {
  throw VT_Error(nullptr, VT_Host_Message_No_Memory, location, detail, kRevision);
}

}  // namespace plotcfg_detail
