// Process-wide state of the raster device. One plot runs at a time in a process, on the host's
// thread, so none of it is locked.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

class RASTER_Driver;

// The driver that is drawing or writing: set by every drawing action (set_current_driver), cleared
// at every page start; the output module's data-write callback hands its data to this driver.
extern RASTER_Driver* g_current_driver;

// Folder of the output module and its companions: the host executable's drive and folder followed
// by "drv\" (for example C:\Program Files\Host\drv\). Rewritten at every binding.
inline constexpr std::size_t kModuleFolderLength = 1024;  // wide characters, terminator included
extern wchar_t g_module_folder[kModuleFolderLength];

// One colour of the output colour table: red, green, blue, each 0 to 255.
struct Raster_Palette_Rgb {
  int32_t red;
  int32_t green;
  int32_t blue;
};
inline constexpr std::size_t kPaletteRgbEntries = 256;

// The output colour table: entry i is the printed colour of page-image index i (8-bit pages) and
// the background/ink of bitonal pages. Written by spd_initialize_palette (indexed system),
// begin_picture (indexed pages) and end_picture (bitonal pages); read by the row fetch.
extern std::array<Raster_Palette_Rgb, kPaletteRgbEntries> g_palette_rgb;
// Non-zero when a 32-bit page is printed in grey (a monochrome entry); set at page start.
extern int32_t g_grey_rgb32;
// Non-zero when the entries of g_palette_rgb already hold grey levels; set at page start.
extern int32_t g_grey_index8;

// Document name of the job header: code page 1252, zero-terminated, at most 126 bytes before the
// terminator (the document's file name followed by ".dwg"). Written at every page start.
inline constexpr std::size_t kJobDocumentNameSize = 256;
inline constexpr std::size_t kJobDocumentNameMax = 126;
extern char g_job_document_name[kJobDocumentNameSize];
