// VT_Error_Handler: where host objects report problems they handle themselves (a loader that skips
// a bad entry, a plotter io that cannot reach its destination). The host reads the records later.
#pragma once

#include <cstddef>
#include <vector>

#include "vt_object.h"
#include "vt_string.h"

class VT_Exception;

class PLOTCFG_API VT_Error_Handler : public VT_Object {
 public:
  // One report: an exception's message id, location and detail, or a warning text (message id 0).
  struct Record {
    int message_id = 0;
    int kind = 0;  // the exception's kind code; 0 for a warning
    VT_String location;
    VT_String detail;
  };

  VT_Error_Handler();
  ~VT_Error_Handler() override;

  // Records an exception that the reporter handled itself; the exception is not rethrown.
  virtual void report(const VT_Exception& error);
  // Records a warning text (null records the empty text).
  virtual void warn(const wchar_t* text);

  std::size_t record_count() const { return m_records.size(); }
  // The i-th record, oldest first; an empty record when i is out of range.
  Record record(std::size_t i) const;
  void clear_records() { m_records.clear(); }

 private:
  std::vector<Record> m_records;
};
