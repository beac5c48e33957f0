// zerna-decode: reads a printer data stream, prints its record values ("name = value" lines) and
// writes each page as a PNG picture.
//
//   zerna-decode [--out DIR] [--no-pictures] STREAM     (STREAM "-" reads standard input)
//
// Exit status: 0 done; 1 a malformed stream or a file that cannot be read or written; 2 usage.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>
#include <vector>

#include "host/decoder/png_writer.h"
#include "host/decoder/printer_stream.h"

namespace {

int usage() {
  std::fprintf(stderr, "usage: zerna-decode [--out DIR] [--no-pictures] STREAM\n");
  return 2;
}

bool read_all(const std::string& name, std::vector<uint8_t>& bytes) {
  if (name == "-") {
    bytes.assign(std::istreambuf_iterator<char>(std::cin), std::istreambuf_iterator<char>());
    return !std::cin.bad();
  }
  std::ifstream in(name, std::ios::binary);
  if (!in) {
    return false;
  }
  bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return !in.bad();
}

}  // namespace

int main(int argc, char** argv) {
  std::string input;
  std::filesystem::path outDir = ".";
  bool pictures = true;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--out" && i + 1 < argc) {
      outDir = argv[++i];
    } else if (arg == "--no-pictures") {
      pictures = false;
    } else if (input.empty() && (arg == "-" || arg.rfind("--", 0) != 0)) {
      input = arg;
    } else {
      return usage();
    }
  }
  if (input.empty()) {
    return usage();
  }

  std::vector<uint8_t> bytes;
  if (!read_all(input, bytes)) {
    std::fprintf(stderr, "zerna-decode: cannot read %s\n", input.c_str());
    return 1;
  }
  printer_stream::Stream stream;
  try {
    stream = printer_stream::parse(bytes);
  } catch (const printer_stream::Stream_Error& e) {
    std::fprintf(stderr, "zerna-decode: %s: malformed printer stream %s\n", input.c_str(), e.what());
    return 1;
  }

  std::fputs(printer_stream::records_text(stream).c_str(), stdout);
  if (!pictures) {
    return 0;
  }
  for (std::size_t j = 0; j < stream.jobs.size(); ++j) {
    for (const printer_stream::Page& page : stream.jobs[j].pages) {
      const std::string prefix = "job" + std::to_string(j + 1) + ".page" + std::to_string(page.number);
      if (page.height == 0) {
        std::printf("%s.picture = none\n", prefix.c_str());
        continue;
      }
      const std::filesystem::path file =
          outDir / ("job" + std::to_string(j + 1) + "-page" + std::to_string(page.number) + ".png");
      printer_stream::Row_Decoder rows(bytes, page);
      const std::string error =
          printer_stream::write_png(file.string(), page.width, page.height, [&rows] { return rows.next(); });
      if (!error.empty()) {
        std::fprintf(stderr, "zerna-decode: %s\n", error.c_str());
        return 1;
      }
      std::printf("%s.picture = %s\n", prefix.c_str(), file.string().c_str());
    }
  }
  return 0;
}
