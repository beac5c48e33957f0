// How the plug-in reports a failure that stops an operation: it throws the host's exception types
// by value, with a message id of the resource library's string table, a location, a detail and the
// revision text of the source unit that raised it.
#pragma once

#include <plotcfg/vt_exception.h>

// The string table ids of the error texts. The plug-in raises 100 to 104; 100, 107, 108, 109, 115 and
// 116 also serve as detail texts of other errors.
enum Raster_Message_Id : int {
  RASTER_MSG_MEMORY_ALLOCATION = 100,    // "INTERNAL ERROR - Memory allocation"
  RASTER_MSG_NULL_POINTER = 101,         // "INTERNAL ERROR - Unexpected NULL pointer"
  RASTER_MSG_DEVICE_INIT = 102,          // "INTERNAL ERROR - Device initialization failure"
  RASTER_MSG_DRIVER_INIT = 103,          // "INTERNAL ERROR - Driver initialization failure"
  RASTER_MSG_FILE_WRITER_LOAD = 104,     // "Image Engine File Writer DLL load failure"
  RASTER_MSG_CHECKPOINTING = 105,        // "Failure enabling Image Engine checkpointing"
  RASTER_MSG_MEMORY_AVAILABLE = 106,     // "Image Engine memory available failure"
  RASTER_MSG_MAIN_IMAGE = 107,           // "Image Engine main image creation failure"
  RASTER_MSG_IMAGE_INVALID = 108,        // "Image Engine: Image is invalid"
  RASTER_MSG_WRITE_CONTEXT = 109,        // "Image Engine make write context failure"
  RASTER_MSG_STORE_FILE = 110,           // "Image Engine store file failure"
  RASTER_MSG_IMAGE_NOT_COMPATIBLE = 111,  // "Image Engine image not compatible"
  RASTER_MSG_COMPRESSION = 112,          // "Failure setting Image Engine compression"
  RASTER_MSG_OUTPUT_STREAM = 113,        // "Error opening output stream."
  RASTER_MSG_TEMP_FILE = 114,            // "Failure opening temporary file"
  RASTER_MSG_PALETTE_INSTALL = 115,      // "Vorla palette install failure"
  RASTER_MSG_COLOR_SYSTEM = 116,         // "Invalid color system or palette depth"
  RASTER_MSG_VIRTUAL_MEMORY_LOW = 117,   // "Virtual Memry Low - Free Space on System Drive"
};

// The revision texts of the source units; every error raised by a unit's code carries its unit's.
inline constexpr wchar_t kRevisionRaster[] = L"$Workfile: raster $ $Revision: 37 $";
inline constexpr wchar_t kRevisionRasterDraw[] = L"$Workfile: rasterdraw $ $Revision: 33 $";
inline constexpr wchar_t kRevisionRasterPlCaps[] = L"$Workfile: rasterplcaps $ $Revision: 5 $";
inline constexpr wchar_t kRevisionRasterPlCfg[] = L"$Workfile: rasterplcfg $ $Revision: 5 $";
inline constexpr wchar_t kRevisionRasterPlDef[] = L"$Workfile: rasterpldef $ $Revision: 24 $";

// Which of the host's types an error is thrown as.
enum class Raster_Error_Kind {
  error,   // VT_Error: ordinary failures
  severe,  // VT_Severe_Error: page image, colour system, palette or output module failures
};

// Throws a new exception of `kind` carrying the resource library (get_resource_library), `message_id`,
// `location` and `revision` (kept, not copied; they must outlive the exception) and a copy of `detail`
// (null: no detail). Never returns.
[[noreturn]] void raise_error(Raster_Error_Kind kind, Raster_Message_Id message_id, const wchar_t* location,
                              const wchar_t* detail, const wchar_t* revision);
// As above, the detail being the text of `detail_id` loaded from the resource library into a buffer of
// 4096 wide characters; the empty text when it does not load.
[[noreturn]] void raise_error(Raster_Error_Kind kind, Raster_Message_Id message_id, const wchar_t* location,
                              Raster_Message_Id detail_id, const wchar_t* revision);

// Called inside a catch block that holds `e`: appends `site` to its location trace (unless the trace
// is full) and throws the same exception object on. Never returns.
[[noreturn]] void trace_and_rethrow(VT_Exception& e, const wchar_t* site);
// The same for the host's property library, which throws a pointer to its exception.
[[noreturn]] void trace_and_rethrow(VT_Exception* e, const wchar_t* site);
