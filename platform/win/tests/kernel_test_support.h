// Helpers of the kernel tests: a fresh temporary folder per test and small file utilities.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include <windows.h>
#include <zerna_test/temp_folder.h>

namespace zwin_test {

// A fresh folder under the system's temporary folder, removed with everything in it at the end.
class TempDir {
 public:
  const std::string& unix() const { return path_; }
  std::string unix(const std::string& name) const { return path_ + "/" + name; }
  // The Windows form of a file in the folder.
  std::wstring win(const std::string& name = "") const {
    return zwin::windows_path(name.empty() ? path_ : unix(name));
  }

 private:
  zerna_test::Temp_Folder folder_{"zwin-test"};
  std::string path_ = folder_.path().string();
};

inline void write_file(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary);
  out << bytes;
}

inline std::string read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Every test starts and ends with the platform's default settings.
class KernelTest : public ::testing::Test {
 protected:
  void SetUp() override { zwin::reset_platform_settings(); }
  void TearDown() override { zwin::reset_platform_settings(); }
  TempDir dir_;
};

}  // namespace zwin_test
