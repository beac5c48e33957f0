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

namespace pm_test {

class TempFolder {
 public:
  TempFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "pm_test_XXXXXX").string();
    if (!mkdtemp(pattern.data())) ADD_FAILURE() << "cannot make a temporary folder";
    m_dir = pattern;
  }
  ~TempFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(m_dir, ignored);
  }
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;

  const std::filesystem::path& dir() const { return m_dir; }

  // Writes `bytes` to `name` (subfolders are made) and answers the file's Windows path.
  std::wstring write(const std::string& name, std::string_view bytes) const {
    const std::filesystem::path path = m_dir / name;
    std::filesystem::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return zwin::windows_path(path.string());
  }

  std::wstring windows(const std::string& name) const { return zwin::windows_path((m_dir / name).string()); }

 private:
  std::filesystem::path m_dir;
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
