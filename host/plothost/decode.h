// Printer data back into pictures and record values, through the decoder library: per page a PNG
// picture at full resolution and a preview made in the same pass, and the record values as text.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace plothost {

// The longer side of a preview when no scale is given, in pixels (at most).
constexpr uint32_t kPreviewSide = 2000;
// The largest scale a preview takes.
constexpr uint32_t kMaxPreviewScale = 10000;

struct Decode_Options {
  bool pictures = true;        // false: the record values only
  uint32_t preview_scale = 0;  // the preview is 1/scale of the page each way; 0: the smallest
                               // scale that keeps its longer side within kPreviewSide
  // Told while a page is decoded: `rows` of the page's `rows` done (0 of 0 for a page without
  // pictures, which is done at once). Pages are counted over the jobs, from 1.
  std::function<void(int page, int pages, uint32_t done, uint32_t rows)> progress;
};

// The pictures of one page.
struct Page_Pictures {
  std::filesystem::path picture;                   // <stem>-job<j>-page<p>.png, the page pixel for pixel
  std::filesystem::path preview;                   // <stem>-job<j>-page<p>-preview.png
  uint32_t width = 0, height = 0;                  // of the page
  uint32_t preview_width = 0, preview_height = 0;  // of the preview
  uint32_t scale = 1;
  bool grey = false;  // both written as grey PNGs (every pixel of the page is grey)
};

struct Decode_Result {
  std::filesystem::path records;        // the record values, one "name = value" per line;
                                        // empty when the file holds no printer data
  std::vector<Page_Pictures> pictures;  // one per page that received rows, in stream order
  int jobs = 0;
  int pages = 0;
};

// The bytes of a printer data file. Raises Host_Error when it cannot be read.
std::vector<uint8_t> read_printer_data(const std::filesystem::path& file);

// Decodes `stream` into `folder` (created when missing): <stem>-records.txt and, per page that
// received rows, its picture and preview, both made in one pass over the page's rows, holding a
// few rows at a time; each file written under a temporary name and renamed when complete. A page
// whose every pixel is grey (every monochrome page) gives grey PNGs, any other page RGB. An empty
// file (a plot that drew nothing) gives no job and writes nothing. Raises Host_Error when the
// stream cannot be read, is no printer data, is malformed (with the byte offset and the fault) or a
// file cannot be written.
Decode_Result decode_printer_data(const std::filesystem::path& stream, const std::filesystem::path& folder,
                                  const Decode_Options& options = {});

}  // namespace plothost
