// The thread's last-error code, and Linux errno values translated to Windows error codes.
#include <sys/stat.h>

#include <cerrno>

#include "kernel_internal.h"
#include "win/kernel.h"

namespace {
thread_local DWORD t_last_error = ERROR_SUCCESS;
}

extern "C" DWORD WINAPI GetLastError() { return t_last_error; }

extern "C" void WINAPI SetLastError(DWORD code) { t_last_error = code; }

namespace zwin::detail {

DWORD error_from_errno(int err) {
  switch (err) {
    case 0: return ERROR_SUCCESS;
    case ENOENT: return ERROR_FILE_NOT_FOUND;
    case ENOTDIR: return ERROR_PATH_NOT_FOUND;
    case EACCES:
    case EPERM:
    case EISDIR: return ERROR_ACCESS_DENIED;
    case EEXIST: return ERROR_FILE_EXISTS;
    case ENOSPC:
    case EDQUOT: return ERROR_DISK_FULL;
    case EFBIG: return ERROR_FILE_TOO_LARGE;
    case EMFILE:
    case ENFILE: return ERROR_TOO_MANY_OPEN_FILES;
    case EROFS: return ERROR_WRITE_PROTECT;
    case ENAMETOOLONG: return ERROR_FILENAME_EXCED_RANGE;
    case EBADF: return ERROR_INVALID_HANDLE;
    case ENOMEM: return ERROR_NOT_ENOUGH_MEMORY;
    case EINVAL: return ERROR_INVALID_PARAMETER;
    case ETXTBSY:
    case EBUSY: return ERROR_SHARING_VIOLATION;
    case ELOOP: return ERROR_CANT_ACCESS_FILE;
    case ENXIO: return ERROR_PIPE_NOT_CONNECTED;
    default: return ERROR_GEN_FAILURE;
  }
}

DWORD not_found_error(const std::string& unix_path) {
  const std::size_t slash = unix_path.rfind('/');
  const std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : unix_path.substr(0, slash);
  struct stat st;
  return (::stat(folder.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) ? ERROR_FILE_NOT_FOUND : ERROR_PATH_NOT_FOUND;
}

}  // namespace zwin::detail
