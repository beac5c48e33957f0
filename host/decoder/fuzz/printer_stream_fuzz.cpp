// Fuzz target of the printer stream decoder: any input parses into a stream or gives a
// Stream_Error; parsed pages decode and their records print.
#include <cstddef>
#include <cstdint>
#include <span>

#include "host/decoder/printer_stream.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::span<const uint8_t> bytes(data, size);
  try {
    const printer_stream::Stream stream = printer_stream::parse(bytes);
    (void)printer_stream::records_text(stream);
    // Expanding rows costs width x height; keep each input's work bounded.
    uint64_t budget = uint64_t{1} << 24;
    for (const auto& job : stream.jobs) {
      for (const auto& page : job.pages) {
        const uint64_t cost = uint64_t{page.width} * page.height;
        if (cost > budget) {
          return 0;
        }
        budget -= cost;
        printer_stream::Row_Decoder rows(bytes, page);
        while (rows.next() != nullptr) {
        }
      }
    }
  } catch (const printer_stream::Stream_Error&) {
  }
  return 0;
}
