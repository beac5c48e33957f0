#include "host/plothost/decode.h"

#include <fstream>

#include "host/decoder/png_writer.h"
#include "host/decoder/printer_stream.h"
#include "host/plothost/host_error.h"

namespace plothost {

namespace fs = std::filesystem;

std::vector<uint8_t> read_printer_data(const fs::path& file) {
  std::error_code ec;
  require_regular_file(file, "printer data");
  const auto size = fs::file_size(file, ec);
  std::ifstream in(file, std::ios::binary);
  if (ec || !in) throw Host_Error("cannot read the printer data " + file.string());
  std::vector<uint8_t> bytes(static_cast<std::size_t>(size));
  if (!in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()))) {
    throw Host_Error("cannot read the printer data " + file.string());
  }
  return bytes;
}

Decode_Result decode_printer_data(const fs::path& stream_file, const fs::path& folder, bool pictures) {
  const std::vector<uint8_t> bytes = read_printer_data(stream_file);
  std::error_code ec;

  printer_stream::Stream stream;
  try {
    stream = printer_stream::parse(bytes);
  } catch (const printer_stream::Stream_Error& e) {
    throw Host_Error(stream_file.string() + ": malformed printer data " + e.what());
  }
  fs::create_directories(folder, ec);
  if (ec) throw Host_Error("cannot make the folder " + folder.string() + ": " + ec.message());

  Decode_Result result;
  const std::string stem = stream_file.stem().string();
  result.records = folder / (stem + "-records.txt");
  {
    const std::string text = printer_stream::records_text(stream);
    std::ofstream out(result.records, std::ios::binary | std::ios::trunc);
    if (!out || !out.write(text.data(), static_cast<std::streamsize>(text.size())) || !out.flush()) {
      throw Host_Error("cannot write " + result.records.string());
    }
  }
  result.jobs = static_cast<int>(stream.jobs.size());
  for (std::size_t j = 0; j < stream.jobs.size(); ++j) {
    for (const printer_stream::Page& page : stream.jobs[j].pages) {
      ++result.pages;
      if (!pictures || page.height == 0) continue;
      const fs::path png = folder / (stem + "-job" + std::to_string(j + 1) + "-page" + std::to_string(page.number) + ".png");
      printer_stream::Row_Decoder rows(bytes, page);
      const std::string failure =
          printer_stream::write_png(png.string(), page.width, page.height, [&] { return rows.next(); });
      if (!failure.empty()) throw Host_Error("cannot write " + png.string() + ": " + failure);
      result.pictures.push_back(png);
    }
  }
  return result;
}

}  // namespace plothost
