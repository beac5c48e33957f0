// PM_DRC_Caps_Loader: what it fills from the shipped description files (checked against the
// device's media size tables and the settings vocabulary), which file it reads, and how it refuses.
#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <hcreg/hcreg.h>
#include <plotcfg/plotcfg.h>
#include <pm/pm_drc_caps_loader.h>
#include <pm/pm_object.h>
#include <zerna_build_config.h>

#include "device/media_size_tables.h"
#include "pm_test_util.h"
#include "properties/per_paper_values.h"
#include "properties/vocabulary_build.h"

using pm_test::narrow;
using pm_test::TempFolder;

namespace {

// ---- The device's page arithmetic (printable bounds in millimetres to pixels) ---------------------

int32_t device_round(float e) {
  return e >= 0.0f ? static_cast<int32_t>(e + 0.5f) : static_cast<int32_t>(e - 0.499999f);
}

struct Page {
  int32_t window_width;
  int32_t window_height;
  int32_t band_width;
};

Page device_page(const VT_Media_Bounds& b, float dpi) {
  const int32_t x0 = device_round(b.x_min / 25.4f * dpi), x1 = device_round(b.x_max / 25.4f * dpi);
  const int32_t y0 = device_round(b.y_min / 25.4f * dpi), y1 = device_round(b.y_max / 25.4f * dpi);
  const int32_t w = x1 - x0 - 1, h = y1 - y0 - 1;  // millimetre media lose one pixel each way
  return Page{w + 10, h + 1, w + 1};
}

TEST(DevicePageArithmetic, ReproducesTheWorkedExamples) {
  const Page p360 = device_page({3, 597, 3, 838}, 360.0f);
  EXPECT_EQ(p360.window_width, 8427);
  EXPECT_EQ(p360.window_height, 11834);
  EXPECT_EQ(p360.band_width, 8418);
  const Page p720 = device_page({3, 597, 3, 838}, 720.0f);
  EXPECT_EQ(p720.window_width, 16847);
  EXPECT_EQ(p720.window_height, 23669);
  EXPECT_EQ(p720.band_width, 16838);
  const Page a4 = device_page({0, 210, 0, 297}, 360.0f);
  EXPECT_EQ(a4.window_width, 2985);
  EXPECT_EQ(a4.window_height, 4209);
  EXPECT_EQ(a4.band_width, 2976);
}

// ---- Fixture: a definition and its error handler ----------------------------------------------------

class LoaderTest : public testing::Test {
 protected:
  LoaderTest()
      : handler(new VT_Error_Handler),
        definition(new VT_Std_Plotter_Definition(handler)) {
    definition->set_plotter_capabilities(new VT_Std_Plotter_Capabilities);
    definition->set_plotter_configuration(new VT_Std_Plotter_Configuration);
  }

  bool load(const std::wstring& file,
            VT_Caps_Loader::Load_Policy policy = VT_Caps_Loader::Load_Capabilities_And_Defaults) {
    PM_DRC_Caps_Loader loader;  // reports to the definition's handler
    loader.set_description_file(file.c_str());
    return loader.Load(definition, policy);
  }

  VT_Smart_Pointer<VT_Std_Plotter_Capabilities> caps() const {
    return vt_dynamic_pointer_cast<VT_Std_Plotter_Capabilities>(definition->get_plotter_capabilities());
  }
  VT_Smart_Pointer<VT_Std_Plotter_Configuration> config() const {
    return vt_dynamic_pointer_cast<VT_Std_Plotter_Configuration>(definition->get_plotter_configuration());
  }

  // The one record the failed load left: its message id and detail.
  void expect_one_report(int message_id, const std::wstring& detail) {
    ASSERT_EQ(handler->record_count(), 1u);
    const VT_Error_Handler::Record r = handler->record(0);
    EXPECT_EQ(r.message_id, message_id);
    EXPECT_EQ(std::wstring(r.detail.c_str()), detail);
  }

  VT_Smart_Pointer<VT_Error_Handler> handler;
  VT_Smart_Pointer<VT_Plotter_Definition> definition;
};

// ---- Both shipped files -------------------------------------------------------------------------

struct Model {
  const char* file;
  LONG device_id;
  int sizes[4];  // identifiers per source P0..P3
};

class ShippedFile : public LoaderTest, public testing::WithParamInterface<Model> {
 protected:
  void SetUp() override {
    ASSERT_TRUE(load(pm_test::shipped_file(GetParam().file))) << "reports: " << handler->record_count();
  }
};

TEST_P(ShippedFile, OffersTheDeviceIdentifiersPerSourceInTableOrderThenUserSizes) {
  const Model& m = GetParam();
  auto media = caps()->get_media_capabilities();
  ASSERT_TRUE(media);
  const auto& entries = media->get_media_source_entries();
  ASSERT_EQ(entries.count(), 4);
  for (int source = 0; source < 4; ++source) {
    auto entry = entries.get(source);
    EXPECT_EQ(entry->get_name(), (L"P" + std::to_wstring(source)).c_str());
    const auto ids = media_size_identifier_list(m.device_id, source);
    ASSERT_EQ(static_cast<int>(ids.size()), m.sizes[source]) << "the device's list";
    const auto& names = entry->get_size_names();
    ASSERT_GT(names.count(), m.sizes[source]) << "P" << source << ": identifiers and at least one User size";
    for (int i = 0; i < names.count(); ++i) {
      const std::wstring name = names.get(i)->get_name().c_str();
      if (i < m.sizes[source]) {
        EXPECT_EQ(name, ids[static_cast<std::size_t>(i)].text) << "P" << source << " row " << i;
      } else {
        EXPECT_EQ(name.rfind(L"User-", 0), 0u) << "P" << source << " extra size " << narrow(name);
      }
    }
  }
  // Every size is offered exactly once and is described under its own name, in millimetres.
  int offered = 0;
  for (const auto& entry : entries) offered += entry->get_size_names().count();
  EXPECT_EQ(media->get_media_sizes().count(), offered);
  EXPECT_EQ(media->get_media_descriptions().count(), offered);
  for (const auto& size : media->get_media_sizes()) {
    auto description = media->get_media_descriptions().find_by_name(size->get_name().c_str());
    ASSERT_TRUE(description) << narrow(size->get_name().c_str());
    EXPECT_EQ(description->get_units(), VT_Media_Units_Millimeters);
    EXPECT_EQ(size->get_units(), VT_Media_Units_Millimeters);
  }
  const auto& sources = media->get_media_sources();
  ASSERT_EQ(sources.count(), 4);
  for (int source = 0; source < 4; ++source) EXPECT_EQ(sources.get(source)->get_value(), source);
}

TEST_P(ShippedFile, PrintableBoundsGiveTheTablesPrintableSizesAt360And720Dpi) {
  const Model& m = GetParam();
  auto media = caps()->get_media_capabilities();
  for (int source = 0; source < 4; ++source) {
    const auto rows = media_size_list(m.device_id, source);
    const auto ids = media_size_identifier_list(m.device_id, source);
    for (std::size_t i = 0; i < ids.size(); ++i) {
      SCOPED_TRACE(narrow(ids[i].text));
      auto description = media->get_media_descriptions().find_by_name(ids[i].text);
      ASSERT_TRUE(description);
      const VT_Media_Bounds b = description->get_printable_bounds();
      for (int scale : {1, 2}) {
        const Page page = device_page(b, 360.0f * scale);
        EXPECT_EQ(page.band_width, rows[i].printableWidth * scale) << "page width at " << 360 * scale << " dpi";
        EXPECT_EQ(page.window_height, rows[i].printableHeight * scale) << "page height at " << 360 * scale << " dpi";
      }
      // The sheet is the nominal size the table converts.
      auto size = media->get_media_sizes().find_by_name(ids[i].text);
      EXPECT_NEAR(size->get_width() * 360.0 / 25.4, rows[i].width, 0.5);
    }
  }
}

TEST_P(ShippedFile, OffersResolutionsColourAndMonochromeIndexedAndBitonalEntries) {
  auto rcm = caps()->get_res_color_mem_capabilities();
  ASSERT_TRUE(rcm);
  bool seen[2][3] = {};  // [dpi 360, 720][colour, monochrome, both other systems]
  bool indexed = false, bitonal = false, count4 = false;
  for (const auto& e : rcm->get_entries()) {
    float h = 0, v = 0;
    e->get_resolution(h, v);
    ASSERT_TRUE((h == 360.0f || h == 720.0f) && v == h) << narrow(e->get_name().c_str());
    const int d = h == 360.0f ? 0 : 1;
    if (e->get_color_system() == 1) seen[d][e->get_color_count() > 0 ? 0 : 1] = true;
    indexed = indexed || e->get_color_system() == 0;
    bitonal = bitonal || e->get_color_system() == 2;
    count4 = count4 || e->get_color_count() == 4;
  }
  EXPECT_TRUE(seen[0][0] && seen[0][1] && seen[1][0] && seen[1][1]) << "colour and monochrome RGB at both resolutions";
  EXPECT_TRUE(indexed && bitonal && count4);
  const auto& resolutions = caps()->get_raster_capabilities()->get_resolutions();
  ASSERT_EQ(resolutions.count(), 2);
  EXPECT_EQ(resolutions.get(0)->get_horizontal(), 360.0f);
  EXPECT_EQ(resolutions.get(1)->get_horizontal(), 720.0f);
  EXPECT_TRUE(caps()->get_io_capabilities()->get_ports().find_by_name(L"FILE:"));
}

TEST_P(ShippedFile, OffersTheThirtyKeysFromDeviceIdOnAsCapabilities) {
  auto custom = caps()->get_custom_capabilities();
  ASSERT_TRUE(custom);
  const auto& list = custom->get_capabilities();
  ASSERT_EQ(list.count(), 30);
  for (int i = 0; i < 30; ++i) {
    const wchar_t* key = vocabulary_build::kCustomKeys[kKeyDeviceId + static_cast<std::size_t>(i)];
    EXPECT_EQ(list.get(i)->get_name(), key);
    EXPECT_EQ(list.get(i)->get_kind(), VT_Custom_Data::Long_Data) << narrow(key);
  }
  EXPECT_EQ(custom->find_by_name(L"Device_ID")->get_default_data()->get_long_value(), GetParam().device_id);
  EXPECT_FALSE(custom->find_by_name(L"RASTER_ChangeColor")) << "the colour keys are items only";
}

TEST_P(ShippedFile, GivesEveryKeyAnItemWithItsKindAndTheFirstPapersFactoryDefaults) {
  auto items = config()->get_custom_configuration();
  ASSERT_TRUE(items);
  const auto& list = items->get_items();
  ASSERT_EQ(list.count(), static_cast<int>(kCustomKeyCount));
  for (std::size_t i = 0; i < kCustomKeyCount; ++i) {
    const wchar_t* key = vocabulary_build::kCustomKeys[i];
    auto item = list.get(static_cast<int>(i));
    EXPECT_EQ(item->get_name(), key);
    ASSERT_TRUE(item->get_custom_data()) << narrow(key);
    const auto expected_kind =
        custom_key_kind(i) == Custom_Key_Kind::Boolean ? VT_Custom_Data::Boolean_Data : VT_Custom_Data::Long_Data;
    EXPECT_EQ(item->get_custom_data()->kind(), expected_kind) << narrow(key);
  }
  auto value = [&](const wchar_t* key) { return items->find_by_name(key)->get_custom_data()->get_long_value(); };
  EXPECT_EQ(value(L"Device_ID"), GetParam().device_id);
  for (const wchar_t* key : {L"RASTER_ChangeColor", L"PaperKindMode_mk_color", L"PaperKindMode_mk_mono",
                             L"PaperKindMode_pk_color", L"PaperKindMode_pk_mono", L"ColorCorrectMode",
                             L"CartrigeOpt", L"Color4Mode"}) {
    EXPECT_EQ(value(key), 0) << narrow(key);
  }
  // Paper type 0 of the matte-black lists, the same at 360 and 720 dpi.
  const auto& paper = vocabulary_build::kMatteBlackPaperRows[0];
  const Raster_Paper_Params defaults{.gamma = 1, .bothway = 1, .inkdensity = 0, .delaytime = 0, .feedoffset = 0,
                                     .vacuum = 0, .rolltension = 0, .paperthick = paper.thicknessClass, .gap = 0,
                                     .mono = 3, .pagedrying = paper.pageDrying};
  for (std::size_t first : {std::size_t{kKeyFirst360}, std::size_t{kKeyFirst720}}) {
    for (std::size_t k = 0; k < kPerResolutionKeyCount; ++k) {
      const wchar_t* key = vocabulary_build::kCustomKeys[first + k];
      EXPECT_EQ(value(key), defaults.*perResolutionKeyFields[k]) << narrow(key);
    }
  }
}

TEST_P(ShippedFile, SelectsADefaultSizeSourceEntryCopiesAndPort) {
  auto media = config()->get_media_configuration();
  ASSERT_TRUE(media);
  EXPECT_EQ(media->get_media_size_name(), L"A4_Roll_Paper_Portrait");
  EXPECT_EQ(media->get_media_source_name(), L"P0");
  EXPECT_EQ(media->get_copies(), 1);
  const VT_Media_Bounds b = media->get_printable_bounds();
  const VT_Media_Bounds d = caps()->get_media_capabilities()->get_media_descriptions()
                                .find_by_name(L"A4_Roll_Paper_Portrait")->get_printable_bounds();
  EXPECT_TRUE(b.x_min == d.x_min && b.x_max == d.x_max && b.y_min == d.y_min && b.y_max == d.y_max);
  EXPECT_TRUE(caps()->get_media_capabilities()->find_media_size(media.get())) << "the host finds the selected size";

  auto rcm = config()->get_res_color_mem_configuration();
  auto entry = caps()->get_res_color_mem_capabilities()->get_selected_entry(rcm.get());
  ASSERT_TRUE(entry);
  EXPECT_EQ(entry->get_name(), L"360 x 360 dpi, Colour (256)");
  EXPECT_EQ(config()->get_io_configuration()->get_port_name(), L"FILE:");
  EXPECT_EQ(handler->record_count(), 0u);
}

INSTANTIATE_TEST_SUITE_P(Models, ShippedFile,
                         testing::Values(Model{"QZ46X86X-24.DRC", 0, {19, 11, 6, 11}},
                                         Model{"QZ46X86X-44.DRC", 2, {26, 14, 9, 14}}),
                         [](const testing::TestParamInfo<Model>& info) {
                           return info.param.device_id == 0 ? std::string("Narrow24") : std::string("Wide44");
                         });

// ---- Policy and parts ---------------------------------------------------------------------------

TEST_F(LoaderTest, CapabilitiesOnlyLeavesTheConfigurationAlone) {
  auto before = config()->get_media_configuration();
  ASSERT_TRUE(load(pm_test::shipped_file("QZ46X86X-44.DRC"), VT_Caps_Loader::Load_Capabilities));
  EXPECT_EQ(config()->get_media_configuration(), before);
  EXPECT_FALSE(config()->get_custom_configuration());
  EXPECT_TRUE(caps()->get_media_capabilities());
}

TEST_F(LoaderTest, ADefinitionWithoutPartsGetsThemFromItsFactory) {
  definition = VT_Smart_Pointer<VT_Plotter_Definition>(new VT_Std_Plotter_Definition(handler));
  ASSERT_TRUE(load(pm_test::shipped_file("QZ46X86X-24.DRC")));
  ASSERT_TRUE(caps());
  ASSERT_TRUE(config());
  EXPECT_EQ(config()->get_media_configuration()->get_media_size_name(), L"A4_Roll_Paper_Portrait");
}

TEST_F(LoaderTest, AnEmptyDefinitionIsRefused) {
  PM_DRC_Caps_Loader loader(handler);
  loader.set_description_file(pm_test::shipped_file("QZ46X86X-24.DRC").c_str());
  EXPECT_FALSE(loader.Load(VT_Smart_Pointer<VT_Plotter_Definition>(), VT_Caps_Loader::Load_Capabilities));
  ASSERT_EQ(handler->record_count(), 1u);
  EXPECT_EQ(handler->record(0).message_id, PM_Message_Bad_Argument);
  EXPECT_EQ(std::wstring(handler->record(0).detail.c_str()), L"no plotter definition to fill");
}

// ---- Refusals leave the definition as it was ---------------------------------------------------------

TEST_F(LoaderTest, AMissingFileAnswersFalseAndFillsNothing) {
  TempFolder temp;
  const std::wstring missing = temp.windows("missing.DRC");
  EXPECT_FALSE(load(missing));
  expect_one_report(PM_Message_Cannot_Open, L"cannot open the file (" + missing + L")");
  EXPECT_EQ(handler->record(0).kind, 2);
  EXPECT_FALSE(caps()->get_media_capabilities());
  EXPECT_FALSE(caps()->get_custom_capabilities());
  EXPECT_FALSE(config()->get_custom_configuration());
}

TEST_F(LoaderTest, AMalformedFileAnswersFalseWithLineAndReason) {
  TempFolder temp;
  const std::wstring path = temp.write("bad.DRC", "media {\n  P0 {\n");
  EXPECT_FALSE(load(path));
  expect_one_report(PM_Message_Malformed, L"line 3: the '{' of 'P0' on line 2 is never closed (" + path + L")");
  EXPECT_FALSE(caps()->get_media_capabilities());
}

struct Bad_Description {
  const char* name;
  const char* find;     // text of the minimal file to replace...
  const char* replace;  // ...by this (find "" appends)
  int line;             // 0: no line
  const wchar_t* reason;
};

const char kMinimal[] =
    "media {\n"
    "  P0 {\n"
    "    A4 { width = 210; height = 297; x_min = 0; x_max = 210; y_min = 0; y_max = 297 }\n"
    "  }\n"
    "}\n"
    "res_color_mem {\n"
    "  \"e\" { color_system = 1; colors = 256; dpi_x = 360; dpi_y = 360 }\n"
    "}\n"
    "defaults { media_source = \"P0\"; media_size = \"A4\"; res_color_mem = \"e\"; copies = 1 }\n";

class BadDescription : public LoaderTest, public testing::WithParamInterface<Bad_Description> {};

TEST_F(LoaderTest, TheMinimalDescriptionLoads) {
  TempFolder temp;
  ASSERT_TRUE(load(temp.write("ok.DRC", kMinimal)));
  EXPECT_EQ(caps()->get_media_capabilities()->get_media_sizes().count(), 1);
  EXPECT_FALSE(caps()->get_custom_capabilities()->get_capabilities().count());
  EXPECT_EQ(config()->get_io_configuration()->get_port_name(), L"");
}

TEST_P(BadDescription, IsRefusedWithItsLineAndReasonAndFillsNothing) {
  const Bad_Description& c = GetParam();
  std::string text = kMinimal;
  if (c.find[0] == '\0') {
    text += c.replace;
  } else {
    const std::size_t at = text.find(c.find);
    ASSERT_NE(at, std::string::npos) << c.find;
    text.replace(at, std::string(c.find).size(), c.replace);
  }
  TempFolder temp;
  const std::wstring path = temp.write("bad.DRC", text);
  EXPECT_FALSE(load(path));
  const std::wstring where = c.line > 0 ? L"line " + std::to_wstring(c.line) + L": " : L"";
  expect_one_report(PM_Message_Bad_Description, where + c.reason + L" (" + path + L")");
  EXPECT_FALSE(caps()->get_media_capabilities());
  EXPECT_FALSE(config()->get_media_configuration());
}

INSTANTIATE_TEST_SUITE_P(
    Table, BadDescription,
    testing::Values(
        Bad_Description{"UnknownProperty", "y_max = 297 }", "y_max = 297; depth = 1 }", 3,
                        L"unknown property 'depth' in size 'A4'"},
        Bad_Description{"MissingProperty", "; y_max = 297", "", 3, L"size 'A4' has no 'y_max'"},
        Bad_Description{"EmptyArea", "x_max = 210", "x_max = 0", 3, L"size 'A4': x_max must be greater than x_min"},
        Bad_Description{"TextForNumber", "width = 210", "width = \"210\"", 3, L"'width' of size 'A4' must be a number"},
        Bad_Description{"NoWidth", "width = 210", "width = -1", 3, L"'width' = -1 is out of range (above 0 to 10000)"},
        Bad_Description{"UnknownSource", "P0 {", "P4 {", 2, L"unknown media source 'P4' (expected P0, P1, P2 or P3)"},
        Bad_Description{"SourceWithoutSizes", "  }\n}\nres", "  }\n  P1 { }\n}\nres", 5,
                        L"media source 'P1' offers no size"},
        Bad_Description{"FractionalColors", "colors = 256", "colors = 25.6", 7, L"'colors' must be a whole number"},
        Bad_Description{"HugeColors", "colors = 256", "colors = 3000000000", 7,
                        L"'colors' = 3000000000 does not fit a 32-bit integer"},
        Bad_Description{"ColorSystem", "color_system = 1", "color_system = 3", 7,
                        L"'color_system' = 3 is out of range (0 to 2)"},
        Bad_Description{"DefaultSizeNotOffered", "media_size = \"A4\"", "media_size = \"A3\"", 9,
                        L"default media size \"A3\" is not offered by source P0"},
        Bad_Description{"DefaultEntryUnknown", "res_color_mem = \"e\"", "res_color_mem = \"f\"", 9,
                        L"default entry \"f\" is not described"},
        Bad_Description{"NoCopies", "copies = 1", "copies = 0", 9, L"'copies' = 0 is out of range (1 to 9999)"},
        Bad_Description{"UnknownPort", "copies = 1", "copies = 1; port = \"LPT9:\"", 9,
                        L"default port \"LPT9:\" is not described"},
        Bad_Description{"UnknownTopLevelNode", "media {\n  P0 {\n", "old {\n  P0 {\n", 1,
                        L"unknown node 'old' (expected DPIA_directory, media, res_color_mem, io, custom or defaults)"},
        Bad_Description{"UnknownKind", "", "custom {\n  K { kind = \"Integer\"; default = 0; capability = 1 }\n}\n", 11,
                        L"key 'K': kind \"Integer\" is neither \"Boolean\" nor \"Long\""},
        Bad_Description{"BooleanDefault", "", "custom {\n  K { kind = \"Boolean\"; default = 2; capability = 0 }\n}\n",
                        11, L"'default' = 2 is out of range (0 to 1)"},
        Bad_Description{"SizeInTwoSources", "  }\n}\nres",
                        "  }\n  P1 { A4 { width = 1; height = 1; x_min = 0; x_max = 1; "
                        "y_min = 0; y_max = 1 } }\n}\nres",
                        5, L"size 'A4' is already described on line 3"}),
    [](const testing::TestParamInfo<Bad_Description>& info) { return std::string(info.param.name); });

TEST_F(LoaderTest, AFileWithoutAMediaNodeIsRefusedWithoutALine) {
  TempFolder temp;
  std::string text = kMinimal;
  text.erase(0, text.find("res_color_mem"));
  const std::wstring path = temp.write("bad.DRC", text);
  EXPECT_FALSE(load(path));
  expect_one_report(PM_Message_Bad_Description, L"the file has no 'media' node (" + path + L")");
}

// ---- Which file ---------------------------------------------------------------------------------

class LanguageFolder : public LoaderTest {
 protected:
  ~LanguageFolder() override { hcreg::set_language(L"en"); }
};

TEST_F(LanguageFolder, ThePlugInsOwnFileLiesInTheLanguageFolderUnderThePlugInsName) {
  hcreg::set_language(L"en");
#if ZERNA_HOST_VERSION == 10
  EXPECT_EQ(PM_DRC_Caps_Loader::default_description_file(L"C:\\Host\\plugins\\ZERNA_X.vdi"),
            L"C:\\Host\\plugins\\ZERNA_X.DRC");
#else
  EXPECT_EQ(PM_DRC_Caps_Loader::default_description_file(L"C:\\Host\\plugins\\ZERNA_X.vdi"),
            L"C:\\Host\\plugins\\en\\ZERNA_X.DRC");
  hcreg::set_language(L"");
  EXPECT_EQ(PM_DRC_Caps_Loader::default_description_file(L"C:\\Host\\plugins\\ZERNA_X.vdi"),
            L"C:\\Host\\plugins\\ZERNA_X.DRC")
      << "no language folder: the plug-in's folder";
#endif
  EXPECT_EQ(PM_DRC_Caps_Loader::default_description_file(L""), L"");
  EXPECT_EQ(PM_DRC_Caps_Loader::default_description_file(nullptr), L"");
}

TEST_F(LanguageFolder, WithoutANamedFileTheLoaderReadsThePlugInsOwn) {
  hcreg::set_language(L"ge");
  TempFolder temp;
  const std::string sub = zerna::kHostVersion == 10 ? "plugins/" : "plugins/ge/";
  temp.write(sub + "ZERNA_X.DRC", pm_test::read_bytes(std::string(ZERNA_DATA_DIR) + "/QZ46X86X-24.DRC"));
  auto* meta = new VT_Meta_Capabilities;
  meta->set_driver_path(temp.windows("plugins/ZERNA_X.vdi").c_str());
  definition->set_meta_capabilities(meta);

  PM_DRC_Caps_Loader loader(handler);
  ASSERT_TRUE(loader.Load(definition, VT_Caps_Loader::Load_Capabilities_And_Defaults));
  EXPECT_EQ(config()->get_custom_configuration()->find_by_name(L"Device_ID")->get_custom_data()->get_long_value(), 0);

  // No file named and no driver path: refused.
  definition->set_meta_capabilities(nullptr);
  EXPECT_FALSE(loader.Load(definition, VT_Caps_Loader::Load_Capabilities));
  ASSERT_EQ(handler->record_count(), 1u);
  EXPECT_EQ(handler->record(0).message_id, PM_Message_Bad_Argument);
}

// ---- Out of memory ------------------------------------------------------------------------------

TEST_F(LoaderTest, EveryFailingHostAllocationIsReportedAndNeverCrashes) {
  // Small, but with every kind of part: two sources, two entries, a port, an item and a capability.
  TempFolder temp;
  const std::wstring file =
      temp.write("small.DRC",
                 "media {\n"
                 "  P0 { A { width = 2; height = 3; x_min = 0; x_max = 2; y_min = 0; y_max = 3 } }\n"
                 "  P3 { B { width = 1; height = 2; x_min = 0; x_max = 1; y_min = 0; y_max = 2 } }\n"
                 "}\n"
                 "res_color_mem {\n"
                 "  \"e\" { color_system = 1; colors = 256; dpi_x = 360; dpi_y = 360 }\n"
                 "  \"f\" { color_system = 2; colors = -2; dpi_x = 720; dpi_y = 720 }\n"
                 "}\n"
                 "io { ports { \"FILE:\" = 0 } }\n"
                 "custom {\n"
                 "  K1 { kind = \"Boolean\"; default = 1; capability = 0 }\n"
                 "  K2 { kind = \"Long\"; default = 7; capability = 1 }\n"
                 "}\n"
                 "defaults { media_source = \"P3\"; media_size = \"B\"; res_color_mem = \"f\"; "
                 "copies = 2; port = \"FILE:\" }\n");
  vt_fault::reset();
  ASSERT_TRUE(load(file));
  const long allocations = vt_fault::allocation_count();
  ASSERT_GT(allocations, 0);
  int refused = 0;
  for (int n = 1; n <= allocations; ++n) {
    SCOPED_TRACE(n);
    handler->clear_records();
    definition = VT_Smart_Pointer<VT_Plotter_Definition>(new VT_Std_Plotter_Definition(handler));
    definition->set_plotter_capabilities(new VT_Std_Plotter_Capabilities);
    definition->set_plotter_configuration(new VT_Std_Plotter_Configuration);
    vt_fault::reset();
    vt_fault::fail_allocation(n);
    const bool loaded = load(file);
    vt_fault::reset();
    if (!loaded) {
      ++refused;
      EXPECT_EQ(handler->record_count(), 1u) << "a refusal is reported once";
    }
  }
  EXPECT_GT(refused, allocations / 2) << "of " << allocations << " allocations";
  // And the loader still works.
  handler->clear_records();
  EXPECT_TRUE(load(file));
}

}  // namespace
