// The host's exception family. The plug-in fills every field when it raises; the host reads them
// to show the message (looked up by id in the resource module), the location, detail and trace.
#pragma once

#include <zerna_build_config.h>

#include <exception>

#include <win/types.h>

#include "vt_object.h"

class PLOTCFG_API VT_Exception : public std::exception, public VT_Object {
 public:
  static constexpr int kTraceCapacity = 32;
#if ZERNA_HOST_VERSION < 14
  static constexpr int kDetailCapacity = 260;  // wide characters, terminator included
#endif

  // `detail` is copied (null stays null); `location` and `revision` are kept, not copied.
  VT_Exception(HINSTANCE resource_module, int message_id, const wchar_t* location,
               const wchar_t* detail, const wchar_t* revision);
  VT_Exception(const VT_Exception& other);
  VT_Exception& operator=(const VT_Exception& other);
  ~VT_Exception() override;

  // The standard message text is left empty: the host shows the text of message_id instead.
  const char* what() const noexcept override;
  // The host's kind code: 2 for VT_Exception and VT_Error, 4 for VT_Severe_Error.
  virtual int kind() const;

  // Appends a catch site's name to the location trace; at kTraceCapacity entries it does nothing.
  void add_trace(const wchar_t* name);

  HINSTANCE resource_module() const { return m_resource_module; }
  int message_id() const { return m_message_id; }
  int trace_count() const { return m_trace_count; }
  const wchar_t* location() const { return m_location; }
  const char* narrow_location() const { return m_narrow_location; }
  const wchar_t* detail() const;
  const wchar_t* revision() const { return m_revision; }
  // The i-th trace entry, oldest first; null when i is not below trace_count().
  const wchar_t* trace(int i) const {
    return (i >= 0 && i < m_trace_count && i < kTraceCapacity) ? m_trace[i] : nullptr;
  }

 private:
  void copy_from(const VT_Exception& other);
  void free_owned();

  HINSTANCE m_resource_module;
  int m_message_id;
  int m_trace_count;
  const wchar_t* m_location;
  char* m_narrow_location;
#if ZERNA_HOST_VERSION >= 14
  wchar_t* m_detail;  // exact-length heap copy, or null
#else
  bool m_has_detail;
  wchar_t m_detail[kDetailCapacity];
#endif
  const wchar_t* m_revision;
  const wchar_t* m_trace[kTraceCapacity];
};

class PLOTCFG_API VT_Error : public VT_Exception {
 public:
  using VT_Exception::VT_Exception;
  int kind() const override;
};

class PLOTCFG_API VT_Severe_Error : public VT_Exception {
 public:
  using VT_Exception::VT_Exception;
  int kind() const override;
};

// Message ids of the host library's own errors. They carry no resource module: the host finds
// their texts in its own table.
enum VT_Host_Message_Id : int {
  VT_Host_Message_No_Memory = 1,  // a copy of a part could not be made
};
