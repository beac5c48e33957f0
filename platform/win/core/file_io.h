// Inside the Win32 stand-in only: the one interface through which every file operation of the
// platform reaches the system, so that tests can make chosen operations fail (see zwin::fault).
#pragma once

#include <cstddef>
#include <string>

#include "win/types.h"

namespace zwin::detail {

class FileSystem {
 public:
  virtual ~FileSystem() = default;
  // open(2) of `unix_file`, which the caller named `path`; a file it creates gets the permission bits
  // `mode` (less the umask). Answers the descriptor, or -1 with the Windows error in *error.
  virtual int open(const std::wstring& path, const std::string& unix_file, int flags, unsigned mode, DWORD* error) = 0;
  // Transfers up to `n` bytes, all of them unless the file ends (reads). *done is the count.
  // Answers ERROR_SUCCESS or the Windows error.
  virtual DWORD read(const std::wstring& path, int fd, void* buffer, std::size_t n, std::size_t* done) = 0;
  virtual DWORD write(const std::wstring& path, int fd, const void* buffer, std::size_t n, std::size_t* done) = 0;
  // fsync(2) of an open file. Answers ERROR_SUCCESS or the Windows error.
  virtual DWORD flush(const std::wstring& path, int fd) = 0;
  // Renames `unix_from` to `unix_to` (named `from` and `to`) in one step, replacing an existing
  // target only with MOVEFILE_REPLACE_EXISTING in `flags`; with MOVEFILE_WRITE_THROUGH the target's
  // folder is synced afterwards. Answers ERROR_SUCCESS or the Windows error.
  virtual DWORD replace(const std::wstring& from, const std::wstring& to, const std::string& unix_from,
                        const std::string& unix_to, DWORD flags) = 0;
};

// The platform's file system: the system's calls behind the fault rules armed by zwin::fault.
FileSystem& file_system();

}  // namespace zwin::detail
