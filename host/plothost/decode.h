// Printer data back into pictures and record values, through the decoder library: one PNG picture
// per page and the record values as text.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace plothost {

struct Decode_Result {
  std::filesystem::path records;              // the record values, one "name = value" per line;
                                              // empty when the file holds no printer data
  std::vector<std::filesystem::path> pictures;  // one per page that received rows, in stream order
  int jobs = 0;
  int pages = 0;
};

// The bytes of a printer data file. Raises Host_Error when it cannot be read.
std::vector<uint8_t> read_printer_data(const std::filesystem::path& file);

// Decodes `stream` into `folder` (created when missing): <stem>-records.txt and
// <stem>-job<j>-page<p>.png, each written under a temporary name and renamed when complete;
// `page_done` hears of every page (counted over the jobs, from 1). An empty file (a plot that drew
// nothing) gives no job and writes nothing. Raises Host_Error when the stream cannot be read, is no
// printer data, is malformed (with the byte offset and the fault) or a file cannot be written.
Decode_Result decode_printer_data(const std::filesystem::path& stream, const std::filesystem::path& folder,
                                  bool pictures = true,
                                  const std::function<void(int page, int pages)>& page_done = {});

}  // namespace plothost
