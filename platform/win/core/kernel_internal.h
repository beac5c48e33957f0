// Inside the Win32 stand-in only: helpers shared by the kernel's source files.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "win/types.h"

struct stat;

namespace zwin::detail {

// Wide text to the UTF-8 bytes Linux file names are made of (characters that are no Unicode
// scalar value become U+FFFD), and back (bytes that are no UTF-8 become U+FFFD).
std::string to_utf8(std::wstring_view text);
std::wstring from_utf8(std::string_view text);

// The Windows error that stands for an errno value.
DWORD error_from_errno(int err);
// ERROR_PATH_NOT_FOUND when the folder of `unix_path` is missing, else ERROR_FILE_NOT_FOUND.
DWORD not_found_error(const std::string& unix_path);

// A Windows path made absolute and normal: "X:\a\b" (upper-case drive, "\" only, no "." or "..",
// no trailing "\" except the root "X:\"). nullopt for an empty text or a network path.
std::optional<std::wstring> full_windows_path(std::wstring_view path);
// The Unix path of a full Windows path; nullopt when its drive is not mapped.
std::optional<std::string> unix_of_full(const std::wstring& full);

// Case-insensitive comparison as Windows compares module names.
bool equal_no_case(std::wstring_view a, std::wstring_view b);

// The permission bits a file created with `descriptor` (of
// ConvertStringSecurityDescriptorToSecurityDescriptorW) gets; nullopt when the descriptor gives none
// (or there is none). *valid is false for something that is no descriptor of the platform's.
std::optional<unsigned> new_file_mode(const void* descriptor, bool* valid);
// fstat(2) of the file behind a handle of CreateFileW; false when the handle names none.
bool stat_of_handle(HANDLE handle, struct stat* st);

// Closes a handle of OpenProcess; false when `handle` is none.
bool close_process_handle(HANDLE handle);
// Drops the bytes queued for BCryptGenRandom.
void forget_random_bytes();

}  // namespace zwin::detail
