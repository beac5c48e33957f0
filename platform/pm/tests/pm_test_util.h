// Helpers of the property library's tests: a fresh temporary folder per test, files written into
// it, and their Windows paths.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

#include <gtest/gtest.h>
#include <windows.h>
#include <zerna_test/temp_folder.h>

namespace pm_test {

class TempFolder {
 public:
  TempFolder() {
    if (m_folder.path().empty()) ADD_FAILURE() << "cannot make a temporary folder";
  }

  const std::filesystem::path& dir() const { return m_folder.path(); }

  // Writes `bytes` to `name` (subfolders are made) and answers the file's Windows path.
  std::wstring write(const std::string& name, std::string_view bytes) const {
    const std::filesystem::path path = m_folder.path() / name;
    std::filesystem::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return zwin::windows_path(path.string());
  }

  std::wstring windows(const std::string& name) const { return zwin::windows_path((m_folder.path() / name).string()); }

 private:
  zerna_test::Temp_Folder m_folder{"pm_test"};
};

// The Windows path of a shipped description file in data/.
inline std::wstring shipped_file(const std::string& name) {
  return zwin::windows_path(std::string(ZERNA_DATA_DIR) + "/" + name);
}

inline std::string read_bytes(const std::string& unix_path) {
  std::ifstream in(unix_path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline std::string narrow(const std::wstring& w) {
  std::string s;
  for (wchar_t c : w) s.push_back(c >= 0 && c < 0x80 ? static_cast<char>(c) : '?');
  return s;
}

}  // namespace pm_test
