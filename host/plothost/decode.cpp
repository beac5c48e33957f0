// The decode command: printer data read back into a picture and a preview per page and the
// record values as text, each file written whole.
#include "host/plothost/decode.h"

#include <cstring>
#include <fstream>

#include "host/decoder/area_scaler.h"
#include "host/decoder/png_writer.h"
#include "host/decoder/printer_stream.h"
#include "host/plothost/atomic_file.h"
#include "host/plothost/host_error.h"

namespace plothost {

namespace fs = std::filesystem;

namespace {

using printer_stream::Png_Writer;

// The page's picture and its preview, written side by side from one pass over the page's rows:
// each row is decoded once, written to the picture and summed into the preview's row under way.
// The picture is put in place first, then the preview.
void write_page_pictures(std::span<const uint8_t> bytes, const printer_stream::Page& page, const Page_Pictures& out,
                         const std::function<void(uint32_t done)>& row_done) {
  // A grey page is written with one channel per pixel, and the scaler sums the same number of
  // channels.
  const uint32_t channels = out.grey ? 1 : 3;
  const Png_Writer::Colour colour = out.grey ? Png_Writer::Colour::grey : Png_Writer::Colour::rgb;
  auto preview_failed = [&](const std::string& why) {
    return Host_Error("cannot write " + quoted_path(out.preview) + ": " + why);
  };
  // The picture's write is nested inside the preview's, so the picture is finished first. A
  // picture failure is returned as text to the picture's write, while a preview failure is thrown
  // as a Host_Error naming the preview.
  write_file_atomically(out.preview, [&](const fs::path& preview_temporary) {
    write_file_atomically(out.picture, [&](const fs::path& picture_temporary) -> std::string {
      Png_Writer picture, preview;
      printer_stream::Area_Scaler scaler(page.width, page.height, channels, out.scale);
      if (std::string why = picture.open(picture_temporary.string(), page.width, page.height, colour); !why.empty()) {
        return why;
      }
      if (std::string why = preview.open(preview_temporary.string(), scaler.width(), scaler.height(), colour);
          !why.empty()) {
        throw preview_failed(why);
      }
      // Only a grey page needs this buffer; it stays empty otherwise.
      std::vector<uint8_t> grey(out.grey ? page.width : 0);
      try {
        printer_stream::Row_Decoder rows(bytes, page);
        for (uint32_t y = 0; y < page.height; ++y) {
          const uint8_t* row = rows.next();
          // A short page: for example, "the page ends after 120 of 400 rows".
          if (!row) return "the page ends after " + std::to_string(y) + " of " + std::to_string(page.height) + " rows";
          if (out.grey) {
            // The decoder gives three bytes per pixel; a grey page keeps the first of them. The
            // size_t keeps 3 * x from wrapping in 32 bits.
            for (uint32_t x = 0; x < page.width; ++x) grey[x] = row[3 * std::size_t{x}];
            row = grey.data();
          }
          if (std::string why = picture.write_row(row); !why.empty()) return why;
          // Null until enough rows are summed for one preview row.
          if (const uint8_t* shrunk = scaler.add_row(row)) {
            if (std::string why = preview.write_row(shrunk); !why.empty()) throw preview_failed(why);
          }
          // Counts the finished rows, from 1 to the page height.
          if (row_done) row_done(y + 1);
        }
      } catch (const printer_stream::Stream_Error& e) {
        // Decoder faults become the picture's reason for failing.
        return e.what();
      }
      if (std::string why = picture.finish(); !why.empty()) return why;
      if (std::string why = preview.finish(); !why.empty()) throw preview_failed(why);
      return {};
    });
    return std::string();
  });
}

}  // namespace

// The file must be a regular file. Its size is taken before it is read, and a failed size, open or
// short read all raise the same error.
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

Decode_Result decode_printer_data(const fs::path& stream_file, const fs::path& folder, const Decode_Options& options) {
  const std::vector<uint8_t> bytes = read_printer_data(stream_file);
  Decode_Result result;
  // A plot on whose pages nothing was drawn sends nothing: an empty file is no fault.
  if (bytes.empty()) return result;
  // Shorter than the tag, or any other first bytes, means the file is not printer data.
  if (bytes.size() < printer_stream_format::kTagSize ||
      std::memcmp(bytes.data(), printer_stream_format::kJobTag, printer_stream_format::kTagSize) != 0) {
    throw Host_Error(quoted_path(stream_file) + ": not a printer data file (it does not begin with a " +
                     printer_stream_format::kJobTag + " block)");
  }

  printer_stream::Stream stream;
  try {
    // Parse faults become a Host_Error that names the file.
    stream = printer_stream::parse(bytes);
  } catch (const printer_stream::Stream_Error& e) {
    throw Host_Error(quoted_path(stream_file) + ": malformed printer data " + e.what());
  }
  std::error_code ec;
  // An existing folder is no error.
  fs::create_directories(folder, ec);
  if (ec) throw Host_Error("cannot make the folder " + quoted_path(folder) + ": " + ec.message());

  const std::string stem = stream_file.stem().string();
  result.records = folder / (stem + "-records.txt");
  // The records are written before any picture, so they stay in place even when a page's pictures
  // fail.
  write_file_atomically(result.records, printer_stream::records_text(stream));
  result.jobs = static_cast<int>(stream.jobs.size());
  // The total over all jobs is counted first, as the progress denominator.
  int pages = 0;
  for (const printer_stream::Job& job : stream.jobs) pages += static_cast<int>(job.pages.size());
  for (std::size_t j = 0; j < stream.jobs.size(); ++j) {
    for (const printer_stream::Page& page : stream.jobs[j].pages) {
      // Counted from 1 across all jobs, while file names use the job index from 1 and the stream's
      // own page number.
      const int number = ++result.pages;
      // Without pictures, or on a zero-height page, progress reports 0 of 0 rows and no file is
      // made.
      if (!options.pictures || page.height == 0) {
        if (options.progress) options.progress(number, pages, 0, 0);
        continue;
      }
      const std::string name = stem + "-job" + std::to_string(j + 1) + "-page" + std::to_string(page.number);
      Page_Pictures pictures;
      pictures.picture = folder / (name + ".png");
      pictures.preview = folder / (name + "-preview.png");
      pictures.width = page.width;
      pictures.height = page.height;
      // A preview_scale of 0 lets factor_for choose the factor for the page size and kPreviewSide.
      pictures.scale = options.preview_scale != 0
                           ? options.preview_scale
                           : printer_stream::Area_Scaler::factor_for(page.width, page.height, kPreviewSide);
      pictures.grey = page.grey;
      // A scaler with the same page size and scale, used only to read the preview's size for the
      // result.
      const printer_stream::Area_Scaler size(page.width, page.height, 1, pictures.scale);
      pictures.preview_width = size.width();
      pictures.preview_height = size.height();
      write_page_pictures(bytes, page, pictures, [&](uint32_t done) {
        if (options.progress) options.progress(number, pages, done, page.height);
      });
      result.pictures.push_back(pictures);
    }
  }
  return result;
}

}  // namespace plothost
