// VT_Output_File: a plot's output under a temporary name, put in place when the plot is complete.
#include "plotcfg/vt_output_file.h"

#include <unistd.h>

#include <atomic>
#include <cstring>
#include <string>

#include <win/kernel.h>

#include "plotcfg/vt_temporary_file.h"

namespace {

constexpr wchar_t kTemporaryExtension[] = L"partial";

// The temporary files of the process that are neither committed nor discarded, by Unix name, so
// that a signal handler can remove them without allocating or locking.
constexpr int kSlots = 32;
constexpr std::size_t kNameRoom = 4096;
struct Slot {
  std::atomic<int> state{0};  // 0 free, 1 being filled, 2 a file to remove
  char name[kNameRoom];
};
Slot g_slots[kSlots];
static_assert(std::atomic<int>::is_always_lock_free, "the signal handler reads the slots");

// A slot naming the file, or -1 when none is free (the file is then left behind by a kill, as a
// file of a killed process is).
int claim_slot(const VT_String& temporary) {
  const std::optional<std::string> unix_name = zwin::unix_path(temporary.c_str());
  if (!unix_name || unix_name->size() >= kNameRoom) return -1;
  for (int i = 0; i < kSlots; ++i) {
    int expected = 0;
    if (g_slots[i].state.compare_exchange_strong(expected, 1)) {
      std::memcpy(g_slots[i].name, unix_name->c_str(), unix_name->size() + 1);
      g_slots[i].state.store(2, std::memory_order_release);
      return i;
    }
  }
  return -1;
}

void release_slot(int slot) {
  if (slot >= 0) g_slots[slot].state.store(0, std::memory_order_release);
}

}  // namespace

VT_String vt_file_error_text(DWORD error) {
  switch (error) {
    case ERROR_DISK_FULL: return L"the disk is full";
    case ERROR_FILE_TOO_LARGE: return L"the file size limit is reached";
    case ERROR_SHARING_VIOLATION: return L"another plot is writing it";
    case ERROR_ACCESS_DENIED: return L"access is denied";
    case ERROR_PATH_NOT_FOUND: return L"its folder does not exist";
    case ERROR_FILE_NOT_FOUND: return L"it does not exist";
    case ERROR_WRITE_PROTECT: return L"the disk is write-protected";
    case ERROR_FILENAME_EXCED_RANGE: return L"the name is too long";
    case ERROR_TOO_MANY_OPEN_FILES: return L"too many files are open";
    default: {
      VT_String text;
      text.format(L"system error %lu", static_cast<ULONG>(error));
      return text;
    }
  }
}

void vt_remove_unfinished_outputs() noexcept {
  for (Slot& slot : g_slots) {
    if (slot.state.load(std::memory_order_acquire) == 2) ::unlink(slot.name);
  }
}

VT_Output_File::VT_Output_File() = default;

VT_Output_File::~VT_Output_File() { discard(); }

bool VT_Output_File::create(const VT_String& name, VT_String* reason) {
  discard();
  m_name = name;
  m_temporary.clear();
  m_failure.clear();
  vt_remove_stale_temporary_files(name, kTemporaryExtension);
  // Readers and a rename may share it; another writer may not.
  HANDLE file = vt_create_temporary_file(name, kTemporaryExtension, GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_DELETE,
                                         &m_temporary);
  if (file == INVALID_HANDLE_VALUE || !file) {
    if (reason) *reason = vt_file_error_text(GetLastError());
    return false;
  }
  m_file = file;
  m_slot = claim_slot(m_temporary);
  return true;
}

LONG VT_Output_File::write(const void* data, LONG length) {
  if (!m_file || failed() || !data || length <= 0) return 0;
  DWORD done = 0;
  if (!WriteFile(m_file, data, static_cast<DWORD>(length), &done, nullptr)) {
    m_failure = vt_file_error_text(GetLastError());
  } else if (done != static_cast<DWORD>(length)) {
    m_failure = L"a write came up short";
  }
  return static_cast<LONG>(done);
}

bool VT_Output_File::commit(VT_String* reason) {
  if (!m_file) {
    if (reason) *reason = L"nothing was written";
    return false;
  }
  VT_String failure = m_failure;
  if (failure.empty() && !FlushFileBuffers(m_file)) failure = vt_file_error_text(GetLastError());
  if (failure.empty()) {
    // Forgotten before the rename: an interrupt from here on must not remove a file that may
    // already be the output, or another plot's new temporary file.
    release_slot(m_slot);
    m_slot = -1;
    if (!MoveFileExW(m_temporary.c_str(), m_name.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
      failure = vt_file_error_text(GetLastError());
    }
  }
  if (!failure.empty()) {
    discard();
    if (reason) *reason = failure;
    return false;
  }
  close_and_forget();
  return true;
}

void VT_Output_File::discard() {
  if (!m_file) return;
  // Removed while still held: once closed, the name may already be another plot's file.
  DeleteFileW(m_temporary.c_str());
  close_and_forget();
}

void VT_Output_File::close_and_forget() {
  CloseHandle(m_file);
  m_file = nullptr;
  release_slot(m_slot);
  m_slot = -1;
}
