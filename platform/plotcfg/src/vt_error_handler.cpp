// VT_Error_Handler: reports and warnings kept as records for the host to read.
#include "plotcfg/vt_error_handler.h"

#include "plotcfg/vt_exception.h"

VT_Error_Handler::VT_Error_Handler() = default;
VT_Error_Handler::~VT_Error_Handler() = default;

// Copies the exception's message id, kind, location and detail into a new record at the end, so
// records stay in the order they were reported.
void VT_Error_Handler::report(const VT_Exception& error) {
  Record r;
  r.message_id = error.message_id();
  r.kind = error.kind();
  r.location = error.location();
  r.detail = error.detail();
  m_records.push_back(std::move(r));
}

// A warning sets only the detail; the other fields keep Record's defaults.
void VT_Error_Handler::warn(const wchar_t* text) {
  Record r;
  r.detail = text;
  m_records.push_back(std::move(r));
}

// An index past the end gives a default Record instead of failing, e.g. record(5) when three
// records are held.
VT_Error_Handler::Record VT_Error_Handler::record(std::size_t i) const {
  return i < m_records.size() ? m_records[i] : Record();
}
