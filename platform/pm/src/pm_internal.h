// Shared inside the property library.
#pragma once

#include <string>

#include "pm/pm_tree.h"

namespace pm_detail {

// Revision text of the property library's errors.
inline constexpr const wchar_t* kRevision = L"$Workfile: pm $ $Revision: 1 $";

// Throws a pointer to a new VT_Error with the message id, location (a constant text) and detail.
[[noreturn]] void throw_error(int message_id, const wchar_t* location, const std::wstring& detail);

// "text (path)".
std::wstring with_path(std::wstring text, const wchar_t* path);

// The node at a full path from the root ("\" is the root itself), or null.
const PM_Node* find_path(const PM_Node* root, const wchar_t* path);

}  // namespace pm_detail
