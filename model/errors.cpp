// raise_error, its detail from the string table, and the trace added to a passing exception.
#include "model/errors.h"

#include "model/app.h"

namespace {
constexpr int kDetailBuffer = 4096;  // wide characters, end mark included
}

void raise_error(Raster_Error_Kind kind, Raster_Message_Id message_id, const wchar_t* location,
                 const wchar_t* detail, const wchar_t* revision) {
  HINSTANCE resources = get_resource_library();
  if (kind == Raster_Error_Kind::severe) throw VT_Severe_Error(resources, message_id, location, detail, revision);
  throw VT_Error(resources, message_id, location, detail, revision);
}

void raise_error(Raster_Error_Kind kind, Raster_Message_Id message_id, const wchar_t* location,
                 Raster_Message_Id detail_id, const wchar_t* revision) {
  wchar_t detail[kDetailBuffer];
  if (LoadStringW(get_resource_library(), static_cast<UINT>(detail_id), detail, kDetailBuffer) <= 0) {
    detail[0] = L'\0';
  }
  raise_error(kind, message_id, location, detail, revision);
}

void trace_and_rethrow(VT_Exception& e, const wchar_t* site) {
  e.add_trace(site);
  throw;
}

void trace_and_rethrow(VT_Exception* e, const wchar_t* site) {
  if (e) e->add_trace(site);
  throw;
}
