// Seams of the plotter definition for tests: the reader of the module's file name, so a test can
// give a path of any length (or none) and watch the capacities the definition offers it.
#pragma once

#include <win/types.h>

namespace zerna::pldef_testing {

// Same contract as GetModuleFileNameW.
using Module_File_Name_Reader = DWORD (*)(HMODULE module, LPWSTR buffer, DWORD size);

// Makes getDriverPathName read through `reader` (null: GetModuleFileNameW again); answers the
// reader that was in use.
Module_File_Name_Reader set_module_file_name_reader(Module_File_Name_Reader reader);

}  // namespace zerna::pldef_testing
