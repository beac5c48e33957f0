// The kernel part of the Win32 stand-in: last error, modules, paths, files, code page 1252,
// version, user and computer name. Everything answers as Windows does (BOOL, handles, last-error
// codes); Linux errors are translated at the edge.
//
// Paths: every path handed in or out is a Windows path. Drive Z: is the Unix root "/", "\" becomes
// "/"; other drive letters can be mapped to folders (zwin::map_drive). Relative paths are relative to
// the current folder. File names are compared as the Linux file system does (case-sensitive) when a
// file is opened; module names are compared without regard to case, as Windows does.
#pragma once

#include <cstdio>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "types.h"

// ---- Last error ---------------------------------------------------------------------------------

#define ERROR_SUCCESS 0L
#define NO_ERROR 0L
#define ERROR_FILE_NOT_FOUND 2L
#define ERROR_PATH_NOT_FOUND 3L
#define ERROR_TOO_MANY_OPEN_FILES 4L
#define ERROR_ACCESS_DENIED 5L
#define ERROR_INVALID_HANDLE 6L
#define ERROR_NOT_ENOUGH_MEMORY 8L
#define ERROR_WRITE_PROTECT 19L
#define ERROR_WRITE_FAULT 29L
#define ERROR_READ_FAULT 30L
#define ERROR_GEN_FAILURE 31L
#define ERROR_NOT_SAME_DEVICE 17L
#define ERROR_NO_MORE_FILES 18L
#define ERROR_SHARING_VIOLATION 32L
#define ERROR_HANDLE_EOF 38L
#define ERROR_NOT_SUPPORTED 50L
#define ERROR_FILE_EXISTS 80L
#define ERROR_INVALID_PARAMETER 87L
#define ERROR_BUFFER_OVERFLOW 111L
#define ERROR_DISK_FULL 112L
#define ERROR_INSUFFICIENT_BUFFER 122L
#define ERROR_INVALID_NAME 123L
#define ERROR_MOD_NOT_FOUND 126L
#define ERROR_PROC_NOT_FOUND 127L
#define ERROR_NEGATIVE_SEEK 131L
#define ERROR_ALREADY_EXISTS 183L
#define ERROR_FILE_TOO_LARGE 223L
#define ERROR_BAD_EXE_FORMAT 193L
#define ERROR_PIPE_NOT_CONNECTED 233L
#define ERROR_FILENAME_EXCED_RANGE 206L
#define ERROR_NOACCESS 998L
#define ERROR_DLL_INIT_FAILED 1114L
#define ERROR_NO_UNICODE_TRANSLATION 1113L
#define ERROR_UNABLE_TO_REMOVE_REPLACED 1175L
#define ERROR_CANT_ACCESS_FILE 1920L
#define ERROR_NONE_MAPPED 1332L

// The calling thread's last error code.
extern "C" WINAPI_EXPORT DWORD WINAPI GetLastError();
// Sets the calling thread's last error code.
extern "C" WINAPI_EXPORT void WINAPI SetLastError(DWORD code);

// ---- Modules ------------------------------------------------------------------------------------

#define DLL_PROCESS_DETACH 0
#define DLL_PROCESS_ATTACH 1
#define DLL_THREAD_ATTACH 2
#define DLL_THREAD_DETACH 3

// Loads a module (a shared object) and answers its handle. A name without a folder is first looked
// for among the loaded modules, then beside the executable, then in the current folder; a name
// without an extension gets ".dll" (a trailing "." means "no extension"). Loading a file that is
// already loaded answers the same handle and counts one more reference. A new module's exported
// `DllMain` is called with DLL_PROCESS_ATTACH; when it answers FALSE it is called with
// DLL_PROCESS_DETACH, the module is unloaded and the load fails with ERROR_DLL_INIT_FAILED. A test
// may redirect a bare name to another file or make it fail (zwin::redirect_module).
// Failure: NULL with ERROR_MOD_NOT_FOUND (no such file), ERROR_BAD_EXE_FORMAT (not loadable),
// ERROR_PATH_NOT_FOUND (unmapped drive) or ERROR_INVALID_PARAMETER.
extern "C" WINAPI_EXPORT HMODULE WINAPI LoadLibraryW(LPCWSTR file_name);
// Drops one reference; the last one calls DllMain with DLL_PROCESS_DETACH and unloads the module.
// The executable's own handle is accepted and ignored. Failure: FALSE, ERROR_INVALID_HANDLE.
extern "C" WINAPI_EXPORT BOOL WINAPI FreeLibrary(HMODULE module);
// The address of a symbol that the module itself exports (not one of its dependencies).
// Failure: NULL with ERROR_PROC_NOT_FOUND, or ERROR_MOD_NOT_FOUND for an unknown handle.
extern "C" WINAPI_EXPORT FARPROC WINAPI GetProcAddress(HMODULE module, LPCSTR proc_name);
// The full Windows path of a loaded module, or of the executable when `module` is NULL.
// Answers the length copied without the terminator. When the buffer is too small the text is cut to
// size - 1 characters and terminated, the answer is `size` and the last error
// ERROR_INSUFFICIENT_BUFFER. Failure: 0 with ERROR_MOD_NOT_FOUND (unknown handle).
extern "C" WINAPI_EXPORT DWORD WINAPI GetModuleFileNameW(HMODULE module, LPWSTR buffer, DWORD size);
// The handle of a loaded module named by file name or full path (no reference is added); NULL names
// the executable. Failure: NULL with ERROR_MOD_NOT_FOUND.
extern "C" WINAPI_EXPORT HMODULE WINAPI GetModuleHandleW(LPCWSTR module_name);

#define GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT 0x00000002
#define GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS 0x00000004
// The handle of a loaded module: named as GetModuleHandleW names it, or with
// GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS the module that holds the address `module_name` (a module
// finds its own handle from one of its functions). Counts a reference (FreeLibrary gives it back)
// unless GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT. Failure: FALSE and *module NULL, with
// ERROR_MOD_NOT_FOUND, or ERROR_INVALID_PARAMETER for a null `module` or another flag.
extern "C" WINAPI_EXPORT BOOL WINAPI GetModuleHandleExW(DWORD flags, LPCWSTR module_name, HMODULE* module);

// ---- Paths (C runtime) --------------------------------------------------------------------------

typedef int errno_t;

#define _MAX_PATH 260
#define _MAX_DRIVE 3
#define _MAX_DIR 256
#define _MAX_FNAME 256
#define _MAX_EXT 256

// Splits a path into drive ("C:"), folder (with its trailing separator), file name and extension
// (with its "."). Each part may be skipped by passing NULL with size 0. Answers 0; EINVAL for a NULL
// path or a buffer/size mismatch (NULL with a size, or a buffer with size 0); ERANGE when a part does
// not fit. On every error all given buffers are emptied.
extern "C" WINAPI_EXPORT errno_t _wsplitpath_s(const wchar_t* path, wchar_t* drive, size_t drive_size,
                                               wchar_t* dir, size_t dir_size, wchar_t* fname,
                                               size_t fname_size, wchar_t* ext, size_t ext_size);
// Composes drive letter + ":", folder (a "\" is added when it does not end with one), file name and
// extension (a "." is added when it does not start with one). Answers 0; EINVAL for a NULL buffer or
// size 0; ERANGE when the result does not fit (the buffer then holds the empty text).
extern "C" WINAPI_EXPORT errno_t _wmakepath_s(wchar_t* path, size_t size, const wchar_t* drive,
                                              const wchar_t* dir, const wchar_t* fname, const wchar_t* ext);
// Opens a file as fopen does ("r", "w", "a", "+", "b", "t", "x"). Text and binary mode are the same
// here: no CR LF translation. Every read and write of the stream goes through the platform's file
// layer (and its fault rules). Failure: NULL with errno set.
extern "C" WINAPI_EXPORT FILE* _wfopen(const wchar_t* file_name, const wchar_t* mode);

// ---- Wide text (C runtime) ----------------------------------------------------------------------

// Compares two texts without regard to case, as the C runtime does in the "C" locale: only the ASCII
// letters A-Z fold to a-z. Answers <0, 0 or >0. A NULL text: 0x7FFFFFFF with errno EINVAL.
extern "C" WINAPI_EXPORT int _wcsicmp(const wchar_t* a, const wchar_t* b);
// Converts the leading decimal number of a text as atoi does (white space, sign, ASCII digits; none:
// 0). A value beyond 32 bits answers INT_MAX or INT_MIN with errno ERANGE; a NULL text 0 with EINVAL.
extern "C" WINAPI_EXPORT int _wtoi(const wchar_t* text);

// ---- Files --------------------------------------------------------------------------------------

#define GENERIC_READ 0x80000000u
#define GENERIC_WRITE 0x40000000u
#define GENERIC_ALL 0x10000000u
#define FILE_SHARE_READ 0x00000001u
#define FILE_SHARE_WRITE 0x00000002u
#define FILE_SHARE_DELETE 0x00000004u
#define CREATE_NEW 1
#define CREATE_ALWAYS 2
#define OPEN_EXISTING 3
#define OPEN_ALWAYS 4
#define TRUNCATE_EXISTING 5
#define MOVEFILE_REPLACE_EXISTING 0x00000001u
#define MOVEFILE_COPY_ALLOWED 0x00000002u
#define MOVEFILE_WRITE_THROUGH 0x00000008u
#define FILE_ATTRIBUTE_READONLY 0x00000001u
#define FILE_ATTRIBUTE_DIRECTORY 0x00000010u
#define FILE_ATTRIBUTE_NORMAL 0x00000080u
#define FILE_ATTRIBUTE_TEMPORARY 0x00000100u
#define FILE_ATTRIBUTE_REPARSE_POINT 0x00000400u
#define INVALID_FILE_ATTRIBUTES (static_cast<DWORD>(0xFFFFFFFFu))
#define FILE_FLAG_DELETE_ON_CLOSE 0x04000000u
#define FILE_FLAG_OPEN_REPARSE_POINT 0x00200000u
#define FILE_TYPE_UNKNOWN 0x0000u
#define FILE_TYPE_DISK 0x0001u
#define FILE_TYPE_CHAR 0x0002u
#define FILE_TYPE_PIPE 0x0003u
#define REPLACEFILE_WRITE_THROUGH 0x00000001u
#define FILE_BEGIN 0
#define FILE_CURRENT 1
#define FILE_END 2
#define INVALID_FILE_SIZE (static_cast<DWORD>(0xFFFFFFFFu))
#define INVALID_SET_FILE_POINTER (static_cast<DWORD>(0xFFFFFFFFu))

typedef struct _SECURITY_ATTRIBUTES {
  DWORD nLength;
  LPVOID lpSecurityDescriptor;
  BOOL bInheritHandle;
} SECURITY_ATTRIBUTES, *LPSECURITY_ATTRIBUTES;

typedef struct _OVERLAPPED {
  ULONG_PTR Internal;
  ULONG_PTR InternalHigh;
  DWORD Offset;
  DWORD OffsetHigh;
  HANDLE hEvent;
} OVERLAPPED, *LPOVERLAPPED;

// Opens or creates a file. `access` is GENERIC_READ and/or GENERIC_WRITE; `share` says what other
// handles, of this process and of other processes using this platform, may do with the file while
// this one is open (a conflict fails with ERROR_SHARING_VIOLATION, before anything is truncated);
// `disposition` is CREATE_NEW, CREATE_ALWAYS, OPEN_EXISTING, OPEN_ALWAYS or TRUNCATE_EXISTING. On
// success CREATE_ALWAYS and OPEN_ALWAYS leave ERROR_ALREADY_EXISTS when the file existed, else the
// last error is ERROR_SUCCESS. CREATE_NEW never follows a link: a link at the name, dangling or not,
// is ERROR_FILE_EXISTS. With FILE_FLAG_OPEN_REPARSE_POINT no link at the name is followed (the open
// fails with ERROR_CANT_ACCESS_FILE: a link holds no data here); with FILE_FLAG_DELETE_ON_CLOSE the
// file is removed when this handle is closed. Opening never waits: a FIFO or a device opens at once
// (GetFileType tells it from a file) and a FIFO without a reader cannot be opened for writing
// (ERROR_PIPE_NOT_CONNECTED). Failure: INVALID_HANDLE_VALUE with ERROR_FILE_NOT_FOUND,
// ERROR_PATH_NOT_FOUND, ERROR_FILE_EXISTS, ERROR_ACCESS_DENIED (also for a folder),
// ERROR_SHARING_VIOLATION or ERROR_INVALID_PARAMETER.
extern "C" WINAPI_EXPORT HANDLE WINAPI CreateFileW(LPCWSTR file_name, DWORD access, DWORD share,
                                                   LPSECURITY_ATTRIBUTES security, DWORD disposition,
                                                   DWORD flags_and_attributes, HANDLE template_file);
// Reads up to `to_read` bytes at the file position; fewer only at the end of the file (0 there).
// Failure: FALSE with ERROR_INVALID_HANDLE, ERROR_ACCESS_DENIED (not opened for reading),
// ERROR_INVALID_PARAMETER (overlapped I/O is not offered) or the system's read error.
extern "C" WINAPI_EXPORT BOOL WINAPI ReadFile(HANDLE file, LPVOID buffer, DWORD to_read, LPDWORD read,
                                              LPOVERLAPPED overlapped);
// Writes `to_write` bytes at the file position. Failure: FALSE with ERROR_INVALID_HANDLE,
// ERROR_ACCESS_DENIED, ERROR_INVALID_PARAMETER, ERROR_DISK_FULL, ERROR_FILE_TOO_LARGE (past the
// process's file size limit) or the system's write error.
extern "C" WINAPI_EXPORT BOOL WINAPI WriteFile(HANDLE file, LPCVOID buffer, DWORD to_write,
                                               LPDWORD written, LPOVERLAPPED overlapped);
// Moves the file position and answers its low 32 bits (the high ones through `distance_high` when
// given; without it, a position beyond 32 bits fails). The last error is ERROR_SUCCESS on success.
// Failure: INVALID_SET_FILE_POINTER with ERROR_NEGATIVE_SEEK, ERROR_INVALID_PARAMETER or
// ERROR_INVALID_HANDLE.
extern "C" WINAPI_EXPORT DWORD WINAPI SetFilePointer(HANDLE file, LONG distance, PLONG distance_high,
                                                     DWORD move_method);
// The file's size: low 32 bits answered, high 32 bits through `size_high` when given.
// Failure: INVALID_FILE_SIZE with ERROR_INVALID_HANDLE (the last error is ERROR_SUCCESS otherwise).
extern "C" WINAPI_EXPORT DWORD WINAPI GetFileSize(HANDLE file, LPDWORD size_high);
// Writes everything written through the handle to the disk. Failure: FALSE with
// ERROR_INVALID_HANDLE, ERROR_ACCESS_DENIED (not opened for writing) or the system's error.
extern "C" WINAPI_EXPORT BOOL WINAPI FlushFileBuffers(HANDLE file);
// FILE_TYPE_DISK for a file, FILE_TYPE_CHAR for a character or block device, FILE_TYPE_PIPE for a
// FIFO or a socket; the last error is NO_ERROR. Failure: FILE_TYPE_UNKNOWN with ERROR_INVALID_HANDLE.
extern "C" WINAPI_EXPORT DWORD WINAPI GetFileType(HANDLE file);
// Closes a file or process handle. Failure: FALSE with ERROR_INVALID_HANDLE (unknown or already
// closed).
extern "C" WINAPI_EXPORT BOOL WINAPI CloseHandle(HANDLE object);
// Copies a file's bytes to another file, replacing it unless `fail_if_exists`. A failed copy leaves
// no partial target. Failure: FALSE with ERROR_FILE_EXISTS, ERROR_FILE_NOT_FOUND,
// ERROR_SHARING_VIOLATION or the read or write error.
extern "C" WINAPI_EXPORT BOOL WINAPI CopyFileW(LPCWSTR existing_file, LPCWSTR new_file, BOOL fail_if_exists);
// Renames a file in one step. With MOVEFILE_REPLACE_EXISTING an existing target is replaced
// atomically: at every moment the target name holds either the old or the new file. With
// MOVEFILE_WRITE_THROUGH the rename is on the disk when the call returns. Moving between file systems
// is not offered. Failure: FALSE with ERROR_FILE_NOT_FOUND, ERROR_PATH_NOT_FOUND,
// ERROR_ALREADY_EXISTS (target exists, no replace), ERROR_ACCESS_DENIED (target is a folder or open in
// this process without FILE_SHARE_DELETE), ERROR_SHARING_VIOLATION (source open without
// FILE_SHARE_DELETE), ERROR_NOT_SAME_DEVICE, ERROR_INVALID_PARAMETER or the system's error.
extern "C" WINAPI_EXPORT BOOL WINAPI MoveFileExW(LPCWSTR existing_file, LPCWSTR new_file, DWORD flags);
// Puts `replacement` in the place of the existing file `replaced` in one step, as MoveFileExW with
// MOVEFILE_REPLACE_EXISTING does, and gives it the replaced file's permission bits (the read, write
// and execute bits of owner, group and others). A read-only file (no write bit at all) is not
// replaced. `backup` must be NULL (a backup copy is not offered); REPLACEFILE_WRITE_THROUGH syncs the
// folder. Failure: FALSE with ERROR_FILE_NOT_FOUND (no `replaced`, or no `replacement`),
// ERROR_ACCESS_DENIED (read-only, a folder or no file), ERROR_SHARING_VIOLATION,
// ERROR_INVALID_PARAMETER or the system's error; both files are then as they were.
extern "C" WINAPI_EXPORT BOOL WINAPI ReplaceFileW(LPCWSTR replaced, LPCWSTR replacement, LPCWSTR backup, DWORD flags,
                                                  LPVOID exclude, LPVOID reserved);
// The attributes of the file a name leads to: FILE_ATTRIBUTE_DIRECTORY, FILE_ATTRIBUTE_READONLY (no
// write bit at all), FILE_ATTRIBUTE_REPARSE_POINT (the name is a link), else FILE_ATTRIBUTE_NORMAL.
// Failure: INVALID_FILE_ATTRIBUTES with ERROR_FILE_NOT_FOUND or ERROR_PATH_NOT_FOUND.
extern "C" WINAPI_EXPORT DWORD WINAPI GetFileAttributesW(LPCWSTR file_name);
// Deletes a file. Failure: FALSE with ERROR_FILE_NOT_FOUND, ERROR_PATH_NOT_FOUND,
// ERROR_ACCESS_DENIED (a folder) or ERROR_SHARING_VIOLATION (open without FILE_SHARE_DELETE).
extern "C" WINAPI_EXPORT BOOL WINAPI DeleteFileW(LPCWSTR file_name);
// The temporary folder (TMPDIR, else /tmp) as a Windows path with a trailing backslash. Answers its
// length without the terminator; when `size` is too small, the size needed with the terminator and
// the buffer is left alone.
extern "C" WINAPI_EXPORT DWORD WINAPI GetTempPathW(DWORD size, LPWSTR buffer);

// The calling process's id.
extern "C" WINAPI_EXPORT DWORD WINAPI GetCurrentProcessId();

// ---- Finding files ------------------------------------------------------------------------------

typedef struct _FILETIME {
  DWORD dwLowDateTime;
  DWORD dwHighDateTime;
} FILETIME, *LPFILETIME;

typedef struct _WIN32_FIND_DATAW {
  DWORD dwFileAttributes;
  FILETIME ftCreationTime;
  FILETIME ftLastAccessTime;
  FILETIME ftLastWriteTime;
  DWORD nFileSizeHigh;
  DWORD nFileSizeLow;
  DWORD dwReserved0;
  DWORD dwReserved1;
  WCHAR cFileName[MAX_PATH];
  WCHAR cAlternateFileName[14];
} WIN32_FIND_DATAW, *LPWIN32_FIND_DATAW;

// The first entry of a folder whose name matches the pattern's last part (`*` any run of
// characters, `?` one character; case counts, as the file system's names do), e.g. "Z:\tmp\a.*".
// "." and ".." are not listed; neither are names longer than MAX_PATH - 1 characters. The entry's
// attributes are those of the name itself (FILE_ATTRIBUTE_REPARSE_POINT for a link, which is not
// followed); times are not kept (0). Failure: INVALID_HANDLE_VALUE with ERROR_FILE_NOT_FOUND (no
// match), ERROR_PATH_NOT_FOUND or ERROR_INVALID_PARAMETER.
extern "C" WINAPI_EXPORT HANDLE WINAPI FindFirstFileW(LPCWSTR pattern, LPWIN32_FIND_DATAW data);
// The next matching entry. Failure: FALSE with ERROR_NO_MORE_FILES or ERROR_INVALID_HANDLE.
extern "C" WINAPI_EXPORT BOOL WINAPI FindNextFileW(HANDLE find, LPWIN32_FIND_DATAW data);
// Ends a search. Failure: FALSE with ERROR_INVALID_HANDLE.
extern "C" WINAPI_EXPORT BOOL WINAPI FindClose(HANDLE find);

// ---- Processes and time -------------------------------------------------------------------------

#define PROCESS_QUERY_LIMITED_INFORMATION 0x1000u
#define SYNCHRONIZE 0x00100000u
#define STILL_ACTIVE 259u

// A handle to the process `process_id`, closed with CloseHandle. Failure: NULL with
// ERROR_INVALID_PARAMETER when no such process exists (or the id is 0).
extern "C" WINAPI_EXPORT HANDLE WINAPI OpenProcess(DWORD access, BOOL inherit, DWORD process_id);
// STILL_ACTIVE while the process exists (a child that ended but was not waited for still does), else
// 0: its exit code is not kept. Failure: FALSE with ERROR_INVALID_HANDLE.
extern "C" WINAPI_EXPORT BOOL WINAPI GetExitCodeProcess(HANDLE process, LPDWORD exit_code);
// Suspends the calling thread for at least `milliseconds`.
extern "C" WINAPI_EXPORT void WINAPI Sleep(DWORD milliseconds);

// ---- Random numbers (bcrypt) --------------------------------------------------------------------

typedef LONG NTSTATUS;
#define STATUS_SUCCESS (static_cast<NTSTATUS>(0x00000000))
#define STATUS_INVALID_HANDLE (static_cast<NTSTATUS>(0xC0000008))
#define STATUS_INVALID_PARAMETER (static_cast<NTSTATUS>(0xC000000D))
#define BCRYPT_USE_SYSTEM_PREFERRED_RNG 0x00000002u
typedef void* BCRYPT_ALG_HANDLE;

// Fills `buffer` with `count` random bytes of the system's generator. Only the system-preferred
// generator is offered: `algorithm` NULL with BCRYPT_USE_SYSTEM_PREFERRED_RNG. Failure:
// STATUS_INVALID_HANDLE or STATUS_INVALID_PARAMETER.
extern "C" WINAPI_EXPORT NTSTATUS WINAPI BCryptGenRandom(BCRYPT_ALG_HANDLE algorithm, PUCHAR buffer, ULONG count,
                                                         ULONG flags);

// ---- Code page 1252 -----------------------------------------------------------------------------

#define CP_ACP 0
#define CP_1252 1252
#define WC_NO_BEST_FIT_CHARS 0x00000400u
#define MB_PRECOMPOSED 0x00000001u
#define MB_ERR_INVALID_CHARS 0x00000008u

// Converts wide text to code page 1252 (CP_ACP is 1252 here). `wide_length` -1 converts up to and
// including the terminator. A character that the code page lacks becomes `default_char` ("?" when
// NULL) and sets *used_default. With `bytes_size` 0 it answers the size needed. Answers the bytes
// written. Failure: 0 with ERROR_INVALID_PARAMETER (other code pages, bad arguments) or
// ERROR_INSUFFICIENT_BUFFER (what fits is written).
extern "C" WINAPI_EXPORT int WINAPI WideCharToMultiByte(UINT code_page, DWORD flags, LPCWSTR wide,
                                                        int wide_length, LPSTR bytes, int bytes_size,
                                                        LPCSTR default_char, BOOL* used_default);
// Converts code page 1252 text to wide text; every byte has a character. `bytes_length` -1 converts up
// to and including the terminator; with `wide_size` 0 it answers the size needed. Failure: 0 with
// ERROR_INVALID_PARAMETER or ERROR_INSUFFICIENT_BUFFER (what fits is written).
extern "C" WINAPI_EXPORT int WINAPI MultiByteToWideChar(UINT code_page, DWORD flags, LPCSTR bytes,
                                                        int bytes_length, LPWSTR wide, int wide_size);

// ---- System information -------------------------------------------------------------------------

#define VER_PLATFORM_WIN32s 0
#define VER_PLATFORM_WIN32_WINDOWS 1
#define VER_PLATFORM_WIN32_NT 2
#define UNLEN 256
#define MAX_COMPUTERNAME_LENGTH 15

// The basic version record. It keeps its Windows size of 276 bytes: the service-pack text is 128
// two-byte UTF-16 units (char16_t), not wchar_t, which is 4 bytes here.
typedef struct _OSVERSIONINFOW {
  DWORD dwOSVersionInfoSize;
  DWORD dwMajorVersion;
  DWORD dwMinorVersion;
  DWORD dwBuildNumber;
  DWORD dwPlatformId;
  char16_t szCSDVersion[128];
} OSVERSIONINFOW, *LPOSVERSIONINFOW, *POSVERSIONINFOW;
static_assert(sizeof(OSVERSIONINFOW) == 276, "the version record keeps its Windows size");

// Fills the version record (a platform setting, see zwin::set_windows_version). Failure: FALSE with
// ERROR_INSUFFICIENT_BUFFER when dwOSVersionInfoSize is not sizeof(OSVERSIONINFOW),
// ERROR_INVALID_PARAMETER for NULL, ERROR_NOT_SUPPORTED while the query is set to fail.
extern "C" WINAPI_EXPORT BOOL WINAPI GetVersionExW(LPOSVERSIONINFOW info);
// The logged-on user's name; *size in characters with the terminator, in and out.
// Buffer too small: FALSE, ERROR_INSUFFICIENT_BUFFER and *size the size needed.
// Failure: FALSE with ERROR_INVALID_PARAMETER or ERROR_NONE_MAPPED (no name known).
extern "C" WINAPI_EXPORT BOOL WINAPI GetUserNameW(LPWSTR buffer, LPDWORD size);
// The computer name (the host name's first label in capitals, at most 15 characters, unless a setting
// gives another); *size in characters: in, the buffer size; out, the length without the terminator.
// Buffer too small: FALSE, ERROR_BUFFER_OVERFLOW and *size the size needed with the terminator.
extern "C" WINAPI_EXPORT BOOL WINAPI GetComputerNameW(LPWSTR buffer, LPDWORD size);

// ---- Settings of the platform (for tests and the host) ------------------------------------------

namespace zwin {

// Maps a drive letter to an absolute Unix folder; Z: stays "/". False for Z:, a letter that is not
// A-Z or a folder that is not absolute.
WINAPI_EXPORT bool map_drive(wchar_t letter, const std::string& folder);
// Removes a drive mapping (Z: stays).
WINAPI_EXPORT void unmap_drive(wchar_t letter);
// The Unix path of a Windows path (absolute, "." and ".." resolved); nullopt when it names no mapped
// drive or is a network path.
WINAPI_EXPORT std::optional<std::string> unix_path(const std::wstring& windows_path);
// The Windows path of a Unix path (absolute, "." and ".." resolved), through the mapped drives.
WINAPI_EXPORT std::wstring windows_path(const std::string& unix_path);
// The UTF-8 bytes of a wide text, whatever the C locale is (characters that are no Unicode scalar
// value become U+FFFD): what the platform and the host libraries write to a terminal.
WINAPI_EXPORT std::string utf8(std::wstring_view text);

// The version GetVersionExW reports.
struct WindowsVersion {
  DWORD platform_id = VER_PLATFORM_WIN32_NT;
  DWORD major = 10;
  DWORD minor = 0;
  DWORD build = 19045;
  std::wstring service_pack;
};
WINAPI_EXPORT void set_windows_version(const WindowsVersion& version);
// While true, GetVersionExW fails.
WINAPI_EXPORT void set_version_query_fails(bool fails);
// The names GetUserNameW and GetComputerNameW report; nullopt: those of the Linux system.
WINAPI_EXPORT void set_user_name(const std::optional<std::wstring>& name);
WINAPI_EXPORT void set_computer_name(const std::optional<std::wstring>& name);
// Test setting: BCryptGenRandom hands out these bytes first, in order, before the system's own, so
// that a test can plant files at the names a writer is going to try.
WINAPI_EXPORT void queue_random_bytes(const std::vector<unsigned char>& bytes);
// Back to the defaults: drive maps, version, names, module redirections, queued random bytes and file
// faults.
WINAPI_EXPORT void reset_platform_settings();

// Test setting of the loader: LoadLibraryW of the bare file name `file_name` (no folder; compared
// without case, ".dll" added as LoadLibraryW adds it) loads the file `windows_path` (a path with a
// folder) instead, before the loaded modules and the search are looked at; an empty path makes that
// name fail with ERROR_MOD_NOT_FOUND. A later call for the same name replaces the earlier one.
// False, and nothing changed, for a name with a folder or a path without one.
WINAPI_EXPORT bool redirect_module(const std::wstring& file_name, const std::wstring& windows_path);
// Removes every redirection.
WINAPI_EXPORT void remove_module_redirects();

// The loader's message for the last module that failed to load on this thread (empty if none).
WINAPI_EXPORT std::string last_load_error();

}  // namespace zwin

// ---- File fault injection -----------------------------------------------------------------------
// Every file operation of the platform (CreateFileW, _wfopen and its stream's reads and writes,
// ReadFile, WriteFile, FlushFileBuffers, MoveFileExW and the reads and writes inside CopyFileW) goes
// through one interface whose fault-injecting variant obeys these rules. With no rule armed it costs
// one atomic load per call.

namespace zwin::fault {

// replace: MoveFileExW and ReplaceFileW; a rule matches when either the existing or the new name
// contains its text.
enum class Op { open, read, write, flush, replace };

struct Rule {
  Op op = Op::open;
  int nth = 1;                 // fires at the nth matching call from now (1 = the next)
  std::wstring path_contains;  // only calls on files whose Windows path contains this; empty: any
  DWORD error = 0;             // the error the call fails with; 0: ERROR_ACCESS_DENIED (open, replace),
                               // ERROR_READ_FAULT (read), ERROR_DISK_FULL (write), ERROR_WRITE_FAULT (flush)
  long long short_bytes = -1;  // read/write: transfer at most this many bytes and report success
};

// Arms a rule; several may be armed, each fires once.
WINAPI_EXPORT void arm(const Rule& rule);
// Disarms every rule and clears the count.
WINAPI_EXPORT void reset();
// How many rules have fired since the last reset.
WINAPI_EXPORT int fired();

}  // namespace zwin::fault
