// The plotter definition built from a stand-in module file and a printer description file: what it
// describes, every failure of its construction, the module path reader and the locale text.
#include <gtest/gtest.h>

#include <plotcfg/vt_creator_slot.h>
#include <plotcfg/vt_fault.h>
#include <plotcfg/vt_meta.h>
#include <plotcfg/vt_shoebox.h>
#include <win/zres.h>

#include <memory>
#include <set>
#include <string>
#include <vector>
#include <zerna_build_config.h>

#include "model/errors.h"
#include "model/rasterplcaps.h"
#include "model/rasterplcfg.h"
#include "model/rasterpldef.h"
#include "model/rasterplfactory.h"
#include "plotter_test_support.h"

namespace {

namespace fs = std::filesystem;
using plotter_test::Caught;
using plotter_test::catch_host_exception;
using plotter_test::describe;
using plotter_test::narrow;

constexpr wchar_t kInitMetaCaps[] = L"VT_RASTER_Plotter_Definition::initMetaCaps";

std::vector<std::wstring> log_of(const VT_Described_Object& object) {
  std::vector<std::wstring> log;
  for (const VT_String& entry : object.get_call_log()) log.emplace_back(entry.c_str());
  return log;
}

class DefinitionTest : public plotter_test::PlotterEnvironment {
 protected:
  // Builds a definition with a fresh error handler, the n-th allocation of the construction failing
  // when fail_allocation is above 0; the exception it raises, or none.
  std::optional<Caught> build(int fail_allocation = 0) {
    const VT_Smart_Pointer<VT_Error_Handler> handler(new VT_Error_Handler);
    if (fail_allocation > 0) vt_fault::fail_allocation(fail_allocation);
    auto caught = catch_host_exception([&] { VT_RASTER_Plotter_Definition definition(handler); });
    vt_fault::fail_allocation(0);
    return caught;
  }
  std::unique_ptr<VT_RASTER_Plotter_Definition> build_definition() {
    handler_ = VT_Smart_Pointer<VT_Error_Handler>(new VT_Error_Handler);
    return std::make_unique<VT_RASTER_Plotter_Definition>(handler_);
  }
  void TearDown() override {
    handler_.reset();
    PlotterEnvironment::TearDown();
  }
  VT_Smart_Pointer<VT_Error_Handler> handler_;
};

void expect_error(const std::optional<Caught>& caught, int id, const wchar_t* location, const wchar_t* detail,
                  const char* name) {
  ASSERT_TRUE(caught) << name << ": expected VT_Error " << id << " \"" << narrow(detail) << "\", got no exception";
  EXPECT_EQ(caught->kind, 2) << name << ": " << describe(caught);
  EXPECT_EQ(caught->message_id, id) << name << ": " << describe(caught);
  EXPECT_EQ(caught->location, location) << name << ": " << describe(caught);
  EXPECT_EQ(caught->detail, detail) << name << ": " << describe(caught);
  EXPECT_EQ(caught->revision, kRevisionRasterPlDef) << name;
  EXPECT_TRUE(caught->trace.empty()) << name << ": " << describe(caught);
}

// ---- What a definition describes ------------------------------------------------------------------

struct ShippedFile {
  const char* file;
  const wchar_t* family_descriptor;
  const wchar_t* model_descriptor;
  const wchar_t* family_info;
  const wchar_t* model_info;
};

TEST_F(DefinitionTest, DescribesTheDriverFromEachShippedDescriptionFile) {
  const ShippedFile files[] = {
      {"QZ46X86X-24.DRC", L"ZERNA QZ46X86X", L"ZERNA QZ46X86X-24", L"ZERNA QZ46X86X wide-format ink-jet printers",
       L"24-inch model, media up to 24 inches (610 mm) wide"},
      {"QZ46X86X-44.DRC", L"ZERNA QZ46X86X", L"ZERNA QZ46X86X-44", L"ZERNA QZ46X86X wide-format ink-jet printers",
       L"44-inch model, media up to 44 inches (1118 mm) wide"},
  };
  for (const ShippedFile& f : files) {
    SCOPED_TRACE(f.file);
    // Each file under the plug-in's name, in a folder of its own.
    plotter_test::TempDir folder;
    const fs::path module = folder.path() / plotter_test::plugin_file_name();
    fs::copy_file(ZERNA_TEST_VERSION_MODULE1, module);
#if ZERNA_HOST_VERSION == 10
    const fs::path drc_folder = folder.path();
#else
    const fs::path drc_folder = folder.path() / "en";
#endif
    fs::create_directories(drc_folder);
    fs::copy_file(fs::path(ZERNA_TEST_DATA_DIR) / f.file, drc_folder / plotter_test::description_file_name());
    const std::wstring module_path = zwin::windows_path(module.string());
    HMODULE handle = LoadLibraryW(module_path.c_str());
    ASSERT_NE(handle, nullptr);
    AfxGetStaticModuleState()->m_hCurrentInstanceHandle = handle;

    {
      auto definition = build_definition();
      const auto meta = definition->get_meta_capabilities();
      ASSERT_TRUE(meta);
      EXPECT_EQ(meta->get_version(), L"1.00");
      EXPECT_EQ(meta->get_driver_flags(), 0);
      EXPECT_EQ(meta->get_driver_path(), module_path.c_str());
      EXPECT_EQ(meta->get_description(), L" - by ZERNA");
      const std::vector<std::wstring> meta_log = {
          L"set_version=1.00", L"set_driver_flags=0", L"set_driver_path=" + module_path,
          L"set_description= - by ZERNA", L"set_family=" + std::wstring(f.family_descriptor),
          L"set_model=" + std::wstring(f.model_descriptor)};
      EXPECT_EQ(log_of(*meta), meta_log);

      const auto family = meta->get_family();
      ASSERT_TRUE(family);
      const std::vector<std::wstring> family_log = {L"set_family_id=0",
                                                    L"set_descriptor=" + std::wstring(f.family_descriptor),
                                                    L"set_info=" + std::wstring(f.family_info)};
      EXPECT_EQ(log_of(*family), family_log);

      const auto model = meta->get_model();
      ASSERT_TRUE(model);
      const std::vector<std::wstring> model_log = {
          L"set_model_id=0", L"set_model_options=0", L"set_manufacturer=", L"set_product_name=",
          L"set_emulation=", L"set_port_name=", L"set_firmware=", L"set_comment=", L"set_os_version=2,6,1",
          L"set_locale=4B00409", L"set_raster_device=1", L"set_port_type=0", L"add_supported_feature=5,3",
          L"add_supported_feature=5,4", L"add_supported_feature=5,7", L"add_supported_feature=5,8",
          L"set_descriptor=" + std::wstring(f.model_descriptor), L"set_info=" + std::wstring(f.model_info)};
      EXPECT_EQ(log_of(*model), model_log);

      const auto caps = definition->get_plotter_capabilities();
      ASSERT_NE(dynamic_cast<VT_RASTER_Plotter_Capabilities*>(caps.get()), nullptr);
      EXPECT_EQ(caps->get_res_color_mem_capabilities()->get_entries().count(), 0) << "default capabilities";
      const auto config = definition->get_plotter_configuration();
      ASSERT_NE(dynamic_cast<VT_RASTER_Plotter_Configuration*>(config.get()), nullptr);
      EXPECT_TRUE(config->get_default());

      const auto shoebox = definition->get_shoebox();
      ASSERT_TRUE(shoebox);
      ASSERT_TRUE(shoebox->get_tessarc_shoebox());
      EXPECT_EQ(shoebox->get_tessarc_shoebox()->get_root_path(), L"c:\\");
      EXPECT_EQ(definition->get_error_handler(), handler_);
      EXPECT_TRUE(handler_->record_count() == 0) << "nothing reported";
    }
    AfxGetStaticModuleState()->m_hCurrentInstanceHandle = nullptr;
    FreeLibrary(handle);
  }
}

TEST_F(DefinitionTest, ClassFactoryCreatesTheDefinition) {
  place_plugin();
  VT_RASTER_Plotter_Class_Factory factory;
  const VT_Smart_Pointer<VT_Error_Handler> handler(new VT_Error_Handler);
  std::unique_ptr<VT_Plotter_Definition> definition(factory.VD_Create_Plotter_Definition(handler));
  ASSERT_NE(dynamic_cast<VT_RASTER_Plotter_Definition*>(definition.get()), nullptr);
  EXPECT_EQ(definition->get_meta_capabilities()->get_model()->get_descriptor(), L"ZERNA QZ46X86X-44");
  EXPECT_EQ(handler.use_count(), 2) << "the definition keeps one reference; the argument was released";
}

// Each construction reads the module path, version block and description file anew.
TEST_F(DefinitionTest, EveryDefinitionReadsItsSourcesAnew) {
  place_plugin();
  const auto first = build_definition();
  fs::copy_file(fs::path(ZERNA_TEST_DATA_DIR) / "QZ46X86X-24.DRC",
                description_folder() / plotter_test::description_file_name(), fs::copy_options::overwrite_existing);
  zwin::set_windows_version({VER_PLATFORM_WIN32_WINDOWS, 4, 10, 0, L""});
  const auto second = build_definition();
  EXPECT_EQ(first->get_meta_capabilities()->get_model()->get_descriptor(), L"ZERNA QZ46X86X-44");
  EXPECT_EQ(second->get_meta_capabilities()->get_model()->get_descriptor(), L"ZERNA QZ46X86X-24");
  EXPECT_EQ(second->get_meta_capabilities()->get_model()->get_os_version(), L"1,4,10");
}

TEST_F(DefinitionTest, DescriptionTextComesFromStringTwo) {
  place_plugin();
  const struct {
    const char* name;
    std::vector<std::pair<int, std::wstring>> strings;
    const wchar_t* expected;
  } cases[] = {
      {"no string 2", {{100, L"INTERNAL ERROR - Memory allocation"}}, L""},
      {"another language", {{2, L" - von %s"}}, L" - von ZERNA"},
      {"no conversion", {{2, L"by the maker"}}, L"by the maker"},
      {"escaped percent", {{2, L"100%% %s"}}, L"100% ZERNA"},
      {"a conversion that takes no text", {{2, L" - by %d"}}, L""},
      {"two texts", {{2, L"%s and %s"}}, L""},
  };
  for (const auto& c : cases) {
    zres::ResourceSet set;
    set.strings = c.strings;
    HINSTANCE library = zres::register_memory_module(set);
    ASSERT_NE(library, nullptr) << c.name;
    HINSTANCE saved = std::exchange(theApp.m_hResourceLibrary, library);
    {
      const auto definition = build_definition();
      EXPECT_EQ(definition->get_meta_capabilities()->get_description(), c.expected) << c.name;
    }
    theApp.m_hResourceLibrary = saved;
    zres::unregister_memory_module(library);
  }
}

TEST_F(DefinitionTest, OperatingSystemTextWhenTheVersionCannotBeAsked) {
  place_plugin();
  zwin::set_version_query_fails(true);
  const auto definition = build_definition();
  EXPECT_EQ(definition->get_meta_capabilities()->get_model()->get_os_version(), L"0,0,0");
}

// Builds for version 10 read the description file beside the plug-in; the others read it from the
// host's language folder (the plug-in's own folder when the host names none).
TEST_F(DefinitionTest, DescriptionFileLocation) {
  place_plugin(ZERNA_TEST_VERSION_MODULE1, fs::path());
  const fs::path source = fs::path(ZERNA_TEST_DATA_DIR) / "QZ46X86X-24.DRC";
  const fs::path beside = temp().path() / plotter_test::description_file_name();
  const fs::path in_language = temp().path() / "en" / plotter_test::description_file_name();

  fs::create_directories(in_language.parent_path());
  fs::copy_file(source, in_language);
  const auto language_only = build();
  fs::remove(in_language);
  fs::copy_file(source, beside);
  const auto beside_only = build();

#if ZERNA_HOST_VERSION == 10
  expect_error(language_only, 103, kInitMetaCaps, L"DRC File", "version 10, file only in the language folder");
  EXPECT_FALSE(beside_only) << "version 10 reads the file beside the plug-in: " << describe(beside_only);
#else
  EXPECT_FALSE(language_only) << describe(language_only);
  expect_error(beside_only, 103, kInitMetaCaps, L"DRC File", "file only beside the plug-in");
  hcreg::set_language(L"");
  EXPECT_FALSE(build()) << "no language folder: the plug-in's own folder";
#endif
}

// ---- Failure table --------------------------------------------------------------------------------

TEST_F(DefinitionTest, MissingDescriptionFileFailsBeforeThePropertyLibrary) {
  place_plugin(ZERNA_TEST_VERSION_MODULE1, fs::path());
  const auto caught = build();
  // The property library would have answered with an exception of its own, thrown as a pointer.
  expect_error(caught, 103, kInitMetaCaps, L"DRC File", "missing description file");
  EXPECT_FALSE(caught && caught->thrown_as_pointer);
}

TEST_F(DefinitionTest, DescriptionFileContentFailures) {
  const struct {
    const char* name;
    const char* text;
    int id;
    const wchar_t* location;
    const wchar_t* detail;
  } cases[] = {
      {"first node is a number", "DPIA_directory {\n  count = 3\n  M { descriptor = \"a|b\"\n info = \"c|d\" }\n}\n",
       103, kInitMetaCaps, L"node_name"},
      {"no node under the directory", "DPIA_directory {\n}\n", 103, kInitMetaCaps, L"node_name"},
      {"no directory node", "other { x = 1 }\n", 100, L"rasterpldef", L"pIter"},
      {"descriptor does not split", "DPIA_directory {\n M { descriptor = \"no bar\"\n info = \"c|d\" }\n}\n", 103,
       kInitMetaCaps, L"descriptor"},
      {"info does not split", "DPIA_directory {\n M { descriptor = \"a|b\"\n info = \"cd\" }\n}\n", 103, kInitMetaCaps,
       L"descriptor"},
      {"no descriptor", "DPIA_directory {\n M { info = \"c|d\" }\n}\n", 103, kInitMetaCaps, L"descriptor"},
      {"first node is a text", "DPIA_directory {\n t = \"a|b\"\n}\n", 103, kInitMetaCaps, L"descriptor"},
  };
  place_plugin();
  for (const auto& c : cases) {
    set_description(c.text);
    expect_error(build(), c.id, c.location, c.detail, c.name);
  }
}

TEST_F(DefinitionTest, PropertyFileThatDoesNotLoadGetsATraceEntry) {
  place_plugin();
  set_description("DPIA_directory {\n  M {\n");
  const auto caught = build();
  ASSERT_TRUE(caught) << "no exception";
  EXPECT_TRUE(caught->thrown_as_pointer) << "the property library's exception object passes on as it came";
  EXPECT_EQ(caught->location, L"PM_Object::load") << describe(caught);
  ASSERT_EQ(caught->trace.size(), 1u) << describe(caught);
  EXPECT_EQ(caught->trace.back(), kInitMetaCaps);
}

TEST_F(DefinitionTest, ModuleAndVersionFailures) {
  // No module handle in the module state.
  AfxGetStaticModuleState()->m_hCurrentInstanceHandle = nullptr;
  expect_error(build(), 100, L"rasterpldef", L"procmodule", "no module handle");

  // The module path reads as nothing.
  place_plugin();
  zerna::pldef_testing::set_module_file_name_reader([](HMODULE, LPWSTR, DWORD) -> DWORD { return 0; });
  expect_error(build(), 103, kInitMetaCaps, L"driverPathName", "driver path not read");
  zerna::pldef_testing::set_module_file_name_reader(nullptr);
}

TEST_F(DefinitionTest, ModuleWithoutVersionBlock) {
  const fs::path no_version = temp().path() / "plain.bin";
  plotter_test::write_file(no_version, "not a module");
  // The module state names the stand-in; its path is that of a file without a version block.
  place_plugin();
  static std::wstring path;
  path = zwin::windows_path(no_version.string());
  zerna::pldef_testing::set_module_file_name_reader([](HMODULE, LPWSTR buffer, DWORD size) -> DWORD {
    if (path.size() + 1 > size) return 0;
    std::wmemcpy(buffer, path.c_str(), path.size() + 1);
    return static_cast<DWORD>(path.size());
  });
  expect_error(build(), 103, kInitMetaCaps, L"driverlocale", "translation list not read");
}

struct CreatorRow {
  const char* name;
  VT_Creator_Slot slot;
  const wchar_t* location;
  const wchar_t* detail;
};

TEST_F(DefinitionTest, HostCreatorGivesNothing) {
  place_plugin();
  const CreatorRow rows[] = {
      {"meta capabilities", VT_Creator_Slot::Meta_Capabilities, kInitMetaCaps, L"pmeta_pmodel_pfamily"},
      {"model", VT_Creator_Slot::Model, kInitMetaCaps, L"pmeta_pmodel_pfamily"},
      {"family", VT_Creator_Slot::Family, kInitMetaCaps, L"pmeta_pmodel_pfamily"},
      {"capabilities part", VT_Creator_Slot::Raster_Capabilities,
       L"VT_RASTER_Plotter_Capabilities::VT_RASTER_Plotter_Capabilities", L"pRasterCaps"},
      {"configuration part", VT_Creator_Slot::Media_Configuration,
       L"VT_RASTER_Plotter_Configuration::VT_RASTER_Plotter_Configuration", L"pMediaCfg"},
      {"Tessarc shoebox", VT_Creator_Slot::Tessarc_Shoebox, L"rasterpldef", L"pTessarcShoebox"},
      {"shoebox", VT_Creator_Slot::Shoebox, L"rasterpldef", L"pShoebox"},
  };
  for (const CreatorRow& row : rows) {
    vt_fault::reset();
    vt_fault::fail_creator_slot(row.slot);
    const auto caught = build();
    ASSERT_TRUE(caught) << row.name << ": no exception";
    EXPECT_EQ(caught->message_id, 100) << row.name << ": " << describe(caught);
    EXPECT_EQ(caught->location, row.location) << row.name << ": " << describe(caught);
    EXPECT_EQ(caught->detail, row.detail) << row.name << ": " << describe(caught);
  }
}

// Every allocation of a construction is made to fail in turn: each failure is one of the rows of
// the failure table (or a host copy that could not be made), and nothing is left behind (the pool
// is checked at the end of the test; AddressSanitizer checks the heap).
TEST_F(DefinitionTest, EveryAllocationFailureIsReportedAndLeavesNothing) {
  place_plugin();
  const std::set<std::wstring> own_details = {
      L"m_cf", L"pmeta_pmodel_pfamily", L"buffer", L"driverlocale", L"pIter", L"node_name", L"descriptor",
      L"plotter_caps", L"plotter_config", L"pTessarcShoebox", L"pShoebox",
      // capabilities and configuration parts
      L"pCF", L"pMediaCaps", L"pIOCaps", L"pPhysPenCaps", L"pRasterCaps", L"pLinetypeCaps", L"pRCMCaps",
      L"pInitTermCaps", L"pCustomCaps", L"pMediaCfg", L"pIOCfg", L"pPhysPenCfg", L"pRCMCfg", L"pInitTermCfg",
      L"pCustomCfg"};
  std::set<std::wstring> seen;
  int allocations = 0;
  for (int n = 1;; ++n) {
    ASSERT_LT(n, 10000) << "the construction never completed";
    vt_fault::reset();
    const auto caught = build(n);
    if (!caught) {
      allocations = n - 1;
      break;
    }
    const std::string row = "allocation " + std::to_string(n) + ": " + describe(caught);
    if (caught->message_id == 100 || caught->message_id == 103) {
      EXPECT_TRUE(own_details.count(caught->detail)) << row;
      seen.insert(caught->detail);
    } else {
      // A copy the host could not make; the property library's own failures come as pointers.
      EXPECT_TRUE(caught->message_id == VT_Host_Message_No_Memory || caught->thrown_as_pointer) << row;
    }
  }
  EXPECT_GT(allocations, 0);
  for (const wchar_t* row : {L"m_cf", L"pmeta_pmodel_pfamily", L"buffer", L"descriptor", L"plotter_caps",
                             L"plotter_config", L"pTessarcShoebox", L"pShoebox", L"pCF"}) {
    EXPECT_TRUE(seen.count(row)) << "no allocation failure gave \"" << narrow(row) << "\"";
  }
}

// ---- getDriverPathName ----------------------------------------------------------------------------

// A module file name reader that gives a path of a chosen length and records each capacity offered.
struct FakeModulePath {
  static inline std::wstring path;
  static inline std::vector<DWORD> capacities;
  static DWORD read(HMODULE, LPWSTR buffer, DWORD size) {
    capacities.push_back(size);
    if (size == 0) return 0;
    if (path.size() < size) {
      std::wmemcpy(buffer, path.c_str(), path.size() + 1);
      return static_cast<DWORD>(path.size());
    }
    std::wmemcpy(buffer, path.c_str(), size - 1);
    buffer[size - 1] = L'\0';
    return size;
  }
};

TEST_F(DefinitionTest, DriverPathBufferGrowsUntilThePathFits) {
  place_plugin();
  const auto definition = build_definition();
  const struct {
    const char* name;
    std::size_t length;
    std::vector<DWORD> capacities;
  } cases[] = {
      {"62 characters", 62, {64}},
      {"63 characters: read again", 63, {64, 128}},
      {"64 characters", 64, {64, 128}},
      {"127 characters", 127, {64, 128, 256}},
      {"200 characters", 200, {64, 128, 256}},
      {"300 characters", 300, {64, 128, 256, 512}},
  };
  zerna::pldef_testing::set_module_file_name_reader(&FakeModulePath::read);
  for (const auto& c : cases) {
    FakeModulePath::path = L"C:\\" + std::wstring(c.length - 7, L'p') + L".vdi";
    FakeModulePath::capacities.clear();
    VT_String path(L"previous");
    EXPECT_TRUE(definition->getDriverPathName(path)) << c.name;
    EXPECT_EQ(std::wstring(path.c_str()), FakeModulePath::path) << c.name;
    EXPECT_EQ(FakeModulePath::capacities, c.capacities) << c.name;
  }

  // Nothing read: false and the empty text.
  FakeModulePath::path.clear();
  FakeModulePath::capacities.clear();
  VT_String path(L"previous");
  EXPECT_FALSE(definition->getDriverPathName(path));
  EXPECT_EQ(path, L"");
  EXPECT_EQ(FakeModulePath::capacities, std::vector<DWORD>{64});

  // A name longer than any path stops growing the buffer instead of growing without end.
  FakeModulePath::path.assign(70000, L'x');
  FakeModulePath::capacities.clear();
  EXPECT_FALSE(definition->getDriverPathName(path));
  EXPECT_EQ(path, L"");
  ASSERT_FALSE(FakeModulePath::capacities.empty());
  EXPECT_EQ(FakeModulePath::capacities.back(), 65536u);
}

TEST_F(DefinitionTest, DriverPathBufferNotMade) {
  place_plugin();
  const auto definition = build_definition();
  VT_String path;
  vt_fault::fail_allocation(1);
  expect_error(catch_host_exception([&] { definition->getDriverPathName(path); }), 100, L"rasterpldef", L"buffer",
               "buffer not made");
}

TEST_F(DefinitionTest, DriverPathOfTheRealModule) {
  place_plugin();
  const auto definition = build_definition();
  VT_String path;
  ASSERT_TRUE(definition->getDriverPathName(path));
  EXPECT_EQ(std::wstring(path.c_str()), plugin_windows_path());
}

// ---- getDriverLocale ------------------------------------------------------------------------------

TEST_F(DefinitionTest, LocaleIsTheTranslationList) {
  place_plugin();
  const auto definition = build_definition();
  const struct {
    const char* name;
    const char* module;
    bool result;
    const wchar_t* locale;
  } cases[] = {
      {"no translation entry", ZERNA_TEST_VERSION_MODULE0, true, L""},
      {"one entry", ZERNA_TEST_VERSION_MODULE1, true, L"4B00409"},
      {"two entries", ZERNA_TEST_VERSION_MODULE2, true, L"4B00409,4E40407"},
      {"no such file", ZERNA_TEST_DATA_DIR "/no-such-module.vdi", false, L""},
      {"no version block", ZERNA_TEST_DATA_DIR "/QZ46X86X-44.DRC", false, L""},
  };
  for (const auto& c : cases) {
    VT_String locale(L"previous");
    EXPECT_EQ(definition->getDriverLocale(zwin::windows_path(c.module).c_str(), locale), c.result) << c.name;
    EXPECT_EQ(std::wstring(locale.c_str()), c.locale) << c.name;
  }
}

TEST_F(DefinitionTest, DefinitionWithoutTranslationEntryHasAnEmptyLocale) {
  place_plugin(ZERNA_TEST_VERSION_MODULE0);
  const auto definition = build_definition();
  EXPECT_EQ(definition->get_meta_capabilities()->get_model()->get_locale(), L"");
}

}  // namespace
