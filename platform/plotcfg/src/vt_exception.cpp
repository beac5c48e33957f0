// VT_Exception: owned copies of its texts (wide, and the location narrow too) and its trace.
#include "plotcfg/vt_exception.h"

#include <cstring>
#include <cwchar>
#include <new>

#include <win/kernel.h>
#include <zerna_build_config.h>

namespace {

#if ZERNA_HOST_VERSION >= 14
// n counts the terminator, so the copy is a complete string. A null input, or an allocation that
// fails, gives null, and the nothrow allocation keeps this from throwing.
wchar_t* heap_copy(const wchar_t* text) {
  if (!text) return nullptr;
  const std::size_t n = std::wcslen(text) + 1;
  auto* copy = new (std::nothrow) wchar_t[n];
  if (copy) std::wmemcpy(copy, text, n);
  return copy;
}
#else
// A heap copy in the system's ANSI code page (1252 here); a character the code page lacks becomes
// its default character. Null when text is null or the copy cannot be made.
char* narrow_copy(const wchar_t* text) {
  if (!text) return nullptr;
  // With -1 as the length, the first call reports the size needed including the terminator. The
  // second call must write exactly that many bytes, or the copy is discarded.
  const int size = WideCharToMultiByte(CP_ACP, 0, text, -1, nullptr, 0, nullptr, nullptr);
  if (size <= 0) return nullptr;
  auto* copy = new (std::nothrow) char[static_cast<std::size_t>(size)];
  if (!copy) return nullptr;
  if (WideCharToMultiByte(CP_ACP, 0, text, -1, copy, size, nullptr, nullptr) != size) {
    delete[] copy;
    return nullptr;
  }
  return copy;
}
#endif

}  // namespace

VT_Exception::VT_Exception(HINSTANCE resource_module, int message_id, const wchar_t* location,
                           const wchar_t* detail, const wchar_t* revision)
    : m_resource_module(resource_module),
      m_message_id(message_id),
      m_trace_count(0),
      m_location(location),
      m_narrow_location(nullptr),
      m_revision(revision),
      m_trace{} {
#if ZERNA_HOST_VERSION >= 14
  m_detail = heap_copy(detail);
#else
  // The detail goes into a fixed buffer of kDetailCapacity characters. m_has_detail records
  // whether any detail was given, because the buffer itself cannot tell a null detail from an
  // empty one.
  m_narrow_location = narrow_copy(location);
  m_has_detail = detail != nullptr;
  m_detail[0] = L'\0';
  if (detail) {
    std::wcsncpy(m_detail, detail, kDetailCapacity - 1);
    // wcsncpy leaves no terminator when the source fills the limit, so a long detail is cut to
    // kDetailCapacity - 1 characters and terminated here.
    m_detail[kDetailCapacity - 1] = L'\0';
  }
#endif
}

VT_Exception::VT_Exception(const VT_Exception& other) : std::exception(other), VT_Object(other) {
  // In the version-14 build copy_from never sets m_narrow_location, so it must be null here for
  // free_owned's delete[] to do nothing with it.
  m_narrow_location = nullptr;
#if ZERNA_HOST_VERSION >= 14
  m_detail = nullptr;
#endif
  copy_from(other);
}

VT_Exception& VT_Exception::operator=(const VT_Exception& other) {
  // The self check keeps free_owned from releasing the buffers that copy_from is about to read.
  if (this != &other) {
    free_owned();
    copy_from(other);
  }
  return *this;
}

VT_Exception::~VT_Exception() { free_owned(); }

void VT_Exception::copy_from(const VT_Exception& other) {
  m_resource_module = other.m_resource_module;
  m_message_id = other.m_message_id;
  m_location = other.m_location;
  m_revision = other.m_revision;
  m_trace_count = other.m_trace_count;
  // Copies only the first m_trace_count entries and nulls the rest, e.g. a count of 2 copies slots
  // 0 and 1.
  for (int i = 0; i < kTraceCapacity; ++i) m_trace[i] = i < m_trace_count ? other.m_trace[i] : nullptr;
#if ZERNA_HOST_VERSION >= 14
  m_detail = heap_copy(other.m_detail);
#else
  // Makes a narrow copy only when the source had one, so a missing narrow location stays missing
  // in the copy.
  m_narrow_location = narrow_copy(other.m_narrow_location ? other.m_location : nullptr);
  m_has_detail = other.m_has_detail;
  std::wmemcpy(m_detail, other.m_detail, kDetailCapacity);
#endif
}

// Nulls each pointer after deleting it, so a second call, as in assignment followed by
// destruction, frees nothing twice.
void VT_Exception::free_owned() {
#if ZERNA_HOST_VERSION >= 14
  delete[] m_detail;
  m_detail = nullptr;
#endif
  delete[] m_narrow_location;
  m_narrow_location = nullptr;
}

const char* VT_Exception::what() const noexcept { return ""; }

int VT_Exception::kind() const { return 2; }
int VT_Error::kind() const { return 2; }
int VT_Severe_Error::kind() const { return 4; }

// Names beyond kTraceCapacity are dropped, so m_trace_count never exceeds the capacity, which the
// loop in copy_from relies on.
void VT_Exception::add_trace(const wchar_t* name) {
  if (m_trace_count < kTraceCapacity) m_trace[m_trace_count++] = name;
}

const wchar_t* VT_Exception::detail() const {
#if ZERNA_HOST_VERSION >= 14
  return m_detail;
#else
  // Returns null when no detail was given, rather than the empty buffer.
  return m_has_detail ? m_detail : nullptr;
#endif
}
