// A plot's output file, written under a temporary name beside it and put in its place only when
// the plot is complete, so that a plot that fails, is cancelled or is killed leaves the file that
// was there before, and two plots into one output never mix.
#pragma once

#include <win/types.h>

#include "vt_object.h"
#include "vt_string.h"

class PLOTCFG_API VT_Output_File {
 public:
  VT_Output_File();
  ~VT_Output_File();  // discards a file neither committed nor discarded
  VT_Output_File(const VT_Output_File&) = delete;
  VT_Output_File& operator=(const VT_Output_File&) = delete;

  // Creates the temporary file of `name` (a Windows path) beside it, new and under a name nobody
  // can guess: "<name>.<process id, hex>-<16 random hex digits>.partial", the name cut so that it
  // always fits (vt_temporary_file.h). Temporary files of this output that plots of ended processes
  // left are removed first; no file or link of another is ever opened. While it is open nobody else
  // may write to it. False, with the reason in *reason, when it cannot be created.
  bool create(const VT_String& name, VT_String* reason);
  bool is_open() const { return m_file != nullptr; }
  const VT_String& name() const { return m_name; }
  const VT_String& temporary_name() const { return m_temporary; }

  // Writes length bytes; answers the count written. After a failed or short write nothing more is
  // written (0), and the first failure's reason is kept.
  LONG write(const void* data, LONG length);
  bool failed() const { return !m_failure.empty(); }
  const VT_String& failure() const { return m_failure; }

  // Writes everything to the disk and renames the temporary file over the output. False, with the
  // temporary file removed and the output as it was, when a write failed or the flush or the
  // rename fails; the reason in *reason.
  bool commit(VT_String* reason);
  // Closes and removes the temporary file; the output stays as it was.
  void discard();

 private:
  void close_and_forget();

  HANDLE m_file = nullptr;
  VT_String m_name;
  VT_String m_temporary;
  VT_String m_failure;
  int m_slot = -1;  // its place among the files that an interrupted process removes
};

// The reason a file operation failed, from the platform's last error (for example "the disk is
// full" or "another plot is writing it").
PLOTCFG_API VT_String vt_file_error_text(DWORD error);

// Removes the temporary file of every output file of the process that is neither committed nor
// discarded. Safe in a signal handler: it only unlinks names fixed when the files were created.
PLOTCFG_API void vt_remove_unfinished_outputs() noexcept;
