// zrc: compiles a resource script into a C++ source that a module links to carry its resources.
//
//   zrc [-I dir]... [-D NAME[=VALUE]]... [--depfile file] [--blob file]
//       [--reference english.rc] [--dialog-size ID=CXxCY]... -o out.cpp script.rc
//
// --reference and --dialog-size check a translated script: it must keep the reference's dialogs,
// controls and strings, and the named dialogs must have the given size (zrc::check_translation).
// Exit status 0 on success; 1 with "file:line: error: reason" on standard error for a faulty script
// (or "file: error: ..." for each failed check); 2 for bad arguments.
#include <cstdio>
#include <fstream>
#include <iostream>
#include <map>
#include <optional>
#include <string>

#include "zrc.h"

namespace {

int usage(const std::string& why) {
  std::cerr << "zrc: " << why << "\n"
            << "usage: zrc [-I dir]... [-D NAME[=VALUE]]... [--depfile file] [--blob file]\n"
               "           [--reference english.rc] [--dialog-size ID=CXxCY]... -o out.cpp script.rc\n";
  return 2;
}

// A make-style dependency line; blanks in names are escaped.
std::string escape_dep(const std::string& s) {
  std::string r;
  for (char c : s) {
    if (c == ' ' || c == '#') r += '\\';
    if (c == '$') r += '$';
    r += c;
  }
  return r;
}

bool write_file(const std::string& path, const std::string& data) {
  // Write beside the target and rename, so an interrupted build never leaves half a file.
  const std::string tmp = path + ".tmp";
  {
    std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
    if (!out) return false;
    out.write(data.data(), static_cast<std::streamsize>(data.size()));
    if (!out) return false;
  }
  return std::rename(tmp.c_str(), path.c_str()) == 0;
}

}  // namespace

int main(int argc, char** argv) {
  zrc::Options options;
  std::string output, depfile, blobfile, script, reference;
  std::map<int, zrc::DialogSize> sizes;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    auto value = [&](const std::string& flag) -> std::string {
      if (a.size() > flag.size()) return a.substr(flag.size());
      if (i + 1 >= argc) return {};
      return argv[++i];
    };
    if (a.rfind("-I", 0) == 0) {
      const std::string v = value("-I");
      if (v.empty()) return usage("-I needs a folder");
      options.include_dirs.push_back(v);
    } else if (a.rfind("-D", 0) == 0) {
      const std::string v = value("-D");
      if (v.empty()) return usage("-D needs a name");
      const size_t eq = v.find('=');
      options.defines.emplace_back(v.substr(0, eq), eq == std::string::npos ? "1" : v.substr(eq + 1));
    } else if (a == "-o") {
      output = value("-o");
    } else if (a == "--depfile") {
      depfile = value("--depfile");
    } else if (a == "--blob") {
      blobfile = value("--blob");
    } else if (a == "--reference") {
      reference = value("--reference");
      if (reference.empty()) return usage("--reference needs a script");
    } else if (a == "--dialog-size") {
      const std::string v = value("--dialog-size");
      int id = 0, cx = 0, cy = 0;
      char tail = 0;
      if (std::sscanf(v.c_str(), "%d=%dx%d%c", &id, &cx, &cy, &tail) != 3) return usage("--dialog-size needs ID=CXxCY");
      sizes[id] = {cx, cy};
    } else if (!a.empty() && a[0] == '-') {
      return usage("unknown option " + a);
    } else if (script.empty()) {
      script = a;
    } else {
      return usage("more than one script given");
    }
  }
  if (script.empty() || output.empty()) return usage("a script and -o are required");

  try {
    zrc::Resources res = zrc::compile_file(script, options);
    if (!reference.empty() || !sizes.empty()) {
      std::optional<zrc::Resources> ref;
      if (!reference.empty()) ref = zrc::compile_file(reference, options);
      const std::vector<std::string> problems = zrc::check_translation(res, ref ? &*ref : nullptr, sizes);
      for (const std::string& p : problems) std::cerr << script << ": error: " << p << "\n";
      if (!problems.empty()) return 1;
      if (ref) res.files_read.insert(res.files_read.end(), ref->files_read.begin(), ref->files_read.end());
    }
    const std::vector<uint8_t> blob = zrc::write_blob(res);
    if (!write_file(output, zrc::generate_source(blob, script))) {
      std::cerr << "zrc: cannot write " << output << "\n";
      return 1;
    }
    if (!blobfile.empty() && !write_file(blobfile, std::string(blob.begin(), blob.end()))) {
      std::cerr << "zrc: cannot write " << blobfile << "\n";
      return 1;
    }
    if (!depfile.empty()) {
      std::string deps = escape_dep(output) + ":";
      for (const auto& f : res.files_read) deps += " \\\n  " + escape_dep(f);
      deps += "\n";
      if (!write_file(depfile, deps)) {
        std::cerr << "zrc: cannot write " << depfile << "\n";
        return 1;
      }
    }
  } catch (const zrc::Error& e) {
    std::cerr << e.where().file << ":" << e.where().line << ": error: " << e.reason() << "\n";
    return 1;
  }
  return 0;
}
