// Helpers shared by the library's tests.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include <plotcfg/vt_fault.h>
#include <plotcfg/vt_smart_pointer.h>
#include <zerna_test/temp_folder.h>
#include <zerna_test/vtable_slot.h>

// Resets injected faults around every test and checks that the test left no reference in the pool.
class PlotcfgTest : public ::testing::Test {
 protected:
  void SetUp() override {
    vt_fault::reset();
    m_pool_objects = SPMP().object_count();
  }
  void TearDown() override {
    vt_fault::reset();
    EXPECT_EQ(SPMP().object_count(), m_pool_objects) << "references left in the pool";
  }

 private:
  std::size_t m_pool_objects = 0;
};

// A fresh folder under the system's temporary folder, removed with its content at the end.
class TempFolder {
 public:
  const std::string& path() const { return m_path; }

 private:
  zerna_test::Temp_Folder m_folder{"plotcfg_test"};
  std::string m_path = m_folder.path().string();
};

// The bytes of a file ("" when it cannot be read).
std::string read_file(const std::string& path);

// A wide text as narrow ASCII for failure messages.
std::string narrow(const wchar_t* text);

// Slot number as the host counts it: the deleting destructor is slot 0.
template <class M>
long slot_of(M member) {
  return static_cast<long>(zerna_test::table_entry(member)) - 1;
}
