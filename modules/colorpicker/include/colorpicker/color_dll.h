// The contract of the colour picker module "color.dll", loaded by file name at run time and looked
// up by name. Both entry points have C linkage.
#pragma once

#include <cstdint>

class CDC;

// Prepares the picker; called once by each dialog right after it loaded the module. Result unused.
using InitColorDLL_Fn = int32_t (*)();
// Shows the picker over the colours of its numbering (0-255) with `current` marked. `dc` is the
// caller's device-context object (a memory context with the caller's palette selected); the picker
// relies on nothing of it but its context handle. `count` is 256; `arg4` and `arg5` are 0 and mean
// nothing to the picker. Answers the chosen colour index 1-255; any other answer means no choice.
using DoColorDialog_Fn = int32_t (*)(CDC* dc, int32_t current, int32_t count, int32_t arg4, int32_t arg5);

inline constexpr const wchar_t* kColorDllName = L"color.dll";
inline constexpr const char* kInitColorDllExport = "InitColorDLL";
inline constexpr const char* kDoColorDialogExport = "DoColorDialog";
