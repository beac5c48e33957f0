// The plug-in exports only what the host looks up: VD_Create_Plotter_Device, the listed members of
// the class factory, the capabilities loader and the plotter definition, and the class library's
// DLL entry. Read from the module file's dynamic symbol table.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "zerna_test/elf_exports.h"

namespace {

using zerna_test::exported_symbols;
using zerna_test::Symbol;

bool is_listed_export(const Symbol& s) {
  static const char* const kPlain[] = {"DllMain", "VD_Create_Plotter_Device"};
  static const char* const kMembers[] = {
      "VT_RASTER_Plotter_Class_Factory::VT_RASTER_Plotter_Class_Factory(",
      "VT_RASTER_Plotter_Class_Factory::~VT_RASTER_Plotter_Class_Factory(",
      "VT_RASTER_Plotter_Class_Factory::VD_Create_Caps_Loader(",
      "VT_RASTER_Plotter_Class_Factory::VD_Create_Plotter_Capabilities(",
      "VT_RASTER_Plotter_Class_Factory::VD_Create_Plotter_Configuration(",
      "VT_RASTER_Plotter_Class_Factory::VD_Create_Plotter_Definition(",
      "RASTER_DRC_Caps_Loader::RASTER_DRC_Caps_Loader(",
      "RASTER_DRC_Caps_Loader::Load(",
      "VT_RASTER_Plotter_Definition::CustomConfigure(",
      "VT_RASTER_Plotter_Definition::Custom_Config_UI_Available(",
      "VT_RASTER_Plotter_Definition::get_driver_hints_helpfile(",
      "VT_RASTER_Plotter_Definition::get_true_device_colors(",
  };
  for (const char* plain : kPlain) {
    if (s.name == plain) return true;
  }
  for (const char* member : kMembers) {
    if (s.demangled.rfind(member, 0) == 0) return true;
  }
  return false;
}

TEST(ExportsTest, PluginExportsNothingButItsListedEntries) {
  std::string error;
  const std::vector<Symbol> symbols = exported_symbols(ZERNA_TEST_PLUGIN, &error);
  ASSERT_TRUE(error.empty()) << error;
  bool has_entry = false;
  std::string unexpected;
  for (const Symbol& s : symbols) {
    if (s.name == "DllMain") has_entry = true;
    if (!is_listed_export(s)) unexpected += "\n  " + s.demangled + "  [" + s.name + "]";
  }
  EXPECT_TRUE(has_entry) << "the class library's DLL entry is exported";
  EXPECT_TRUE(unexpected.empty()) << "exported beyond the listed entries:" << unexpected;
}

}  // namespace
