#include "host/plothost/decode.h"

#include <cstring>
#include <fstream>

#include "host/decoder/png_writer.h"
#include "host/decoder/printer_stream.h"
#include "host/plothost/atomic_file.h"
#include "host/plothost/host_error.h"

namespace plothost {

namespace fs = std::filesystem;

std::vector<uint8_t> read_printer_data(const fs::path& file) {
  std::error_code ec;
  require_regular_file(file, "printer data");
  const auto size = fs::file_size(file, ec);
  std::ifstream in(file, std::ios::binary);
  if (ec || !in) throw Host_Error("cannot read the printer data " + quoted_path(file));
  std::vector<uint8_t> bytes(static_cast<std::size_t>(size));
  if (!in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()))) {
    throw Host_Error("cannot read the printer data " + quoted_path(file));
  }
  return bytes;
}

Decode_Result decode_printer_data(const fs::path& stream_file, const fs::path& folder, bool pictures,
                                  const std::function<void(int page, int pages)>& page_done) {
  const std::vector<uint8_t> bytes = read_printer_data(stream_file);
  Decode_Result result;
  // A plot on whose pages nothing was drawn sends nothing: an empty file is no fault.
  if (bytes.empty()) return result;
  if (bytes.size() < printer_stream_format::kTagSize ||
      std::memcmp(bytes.data(), printer_stream_format::kJobTag, printer_stream_format::kTagSize) != 0) {
    throw Host_Error(quoted_path(stream_file) + ": not a printer data file (it does not begin with a " +
                     printer_stream_format::kJobTag + " block)");
  }

  printer_stream::Stream stream;
  try {
    stream = printer_stream::parse(bytes);
  } catch (const printer_stream::Stream_Error& e) {
    throw Host_Error(quoted_path(stream_file) + ": malformed printer data " + e.what());
  }
  std::error_code ec;
  fs::create_directories(folder, ec);
  if (ec) throw Host_Error("cannot make the folder " + quoted_path(folder) + ": " + ec.message());

  const std::string stem = stream_file.stem().string();
  result.records = folder / (stem + "-records.txt");
  write_file_atomically(result.records, printer_stream::records_text(stream));
  result.jobs = static_cast<int>(stream.jobs.size());
  int pages = 0;
  for (const printer_stream::Job& job : stream.jobs) pages += static_cast<int>(job.pages.size());
  for (std::size_t j = 0; j < stream.jobs.size(); ++j) {
    for (const printer_stream::Page& page : stream.jobs[j].pages) {
      ++result.pages;
      if (pictures && page.height != 0) {
        const fs::path png =
            folder / (stem + "-job" + std::to_string(j + 1) + "-page" + std::to_string(page.number) + ".png");
        write_file_atomically(png, [&](const fs::path& temporary) {
          printer_stream::Row_Decoder rows(bytes, page);
          return printer_stream::write_png(temporary.string(), page.width, page.height, [&] { return rows.next(); });
        });
        result.pictures.push_back(png);
      }
      if (page_done) page_done(result.pages, pages);
    }
  }
  return result;
}

}  // namespace plothost
