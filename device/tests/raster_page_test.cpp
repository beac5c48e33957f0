// Page configuration (palette, page size, current settings) and page start (document name, output
// colour table, page image, output-module presence, job settings, substitution indexes).
#include <cstring>

#include "device/media_size_tables.h"
#include "device/raster_tables.h"
#include "device/rasterdraw.h"
#include "device/tests/raster_test_support.h"

namespace {

using namespace raster_test;

Item flag(const wchar_t* key, bool value) { return Item{key, value}; }
Item number(const wchar_t* key, LONG value) { return Item{key, value}; }

std::array<int32_t, 3> rgb(const Raster_Palette_Rgb& c) { return {c.red, c.green, c.blue}; }

// ---- spd_initialize_palette ------------------------------------------------------------------------

using RasterPalette = RasterEnvironment;

TEST_F(RasterPalette, IndexedSystemBuildsBackgroundCubeAndGreys) {
  Driver_Ptr driver = new_driver();
  Host host;
  host.entries = {Entry{VT_Color_System_Indexed8, 256, 360, 360}};
  host.items = {number(L"RASTER_RGB_Back_Color", 0x00332211)};
  bind(*driver, host);
  const RASTER_Driver& d = *driver;
  EXPECT_EQ(d.m_color_system, 0);
  ASSERT_EQ(d.m_palette.size(), 256);
  EXPECT_EQ(d.m_palette.entry(0)->color, 0xFF112233u) << "background: red from bits 0-7";
  EXPECT_EQ(d.m_palette.entry(1)->color, 0xFF000000u) << "the cube starts with black";
  EXPECT_EQ(d.m_palette.entry(2)->color, 0xFF000033u);
  EXPECT_EQ(d.m_palette.entry(216)->color, 0xFFFFFFFFu) << "and ends with white";
  for (int k = 0; k <= 38; ++k) {
    const uint32_t level = static_cast<uint32_t>(std::min(7 * k, 255));
    EXPECT_EQ(d.m_palette.entry(217 + k)->color, vt_color_word(level, level, level)) << "grey " << k;
  }
  EXPECT_EQ(rgb(g_palette_rgb[253]), (std::array<int32_t, 3>{252, 252, 252}));
  EXPECT_EQ(rgb(g_palette_rgb[254]), (std::array<int32_t, 3>{255, 255, 255}));
  EXPECT_EQ(rgb(g_palette_rgb[255]), (std::array<int32_t, 3>{255, 255, 255}));
  EXPECT_EQ(rgb(g_palette_rgb[0]), (std::array<int32_t, 3>{0x11, 0x22, 0x33}));
  EXPECT_EQ(d.renderer_options().palette().entry(0), d.m_palette.entry(0)) << "the options share the palette";
  EXPECT_EQ(d.actions().draw_index8_image.routine, &raster_plotter_draw_index8_image);
  EXPECT_EQ(d.actions().draw_index8_image.owner, &d);
  EXPECT_EQ(d.current_renderer_options().color_system(), 0);
}

TEST_F(RasterPalette, RgbSystemLeavesTheColourTableAlone) {
  Driver_Ptr driver = new_driver();
  g_palette_rgb[5] = Raster_Palette_Rgb{1, 2, 3};
  bind(*driver, Host{});
  EXPECT_EQ(driver->m_color_system, 1);
  EXPECT_EQ(rgb(g_palette_rgb[5]), (std::array<int32_t, 3>{1, 2, 3}));
  EXPECT_EQ(driver->m_palette.size(), 0);
  EXPECT_EQ(driver->actions().draw_rgb32_image.routine, &raster_plotter_draw_rgb32_image);
}

TEST_F(RasterPalette, BitonalSystemSetsBackgroundAndGreysOnly) {
  Driver_Ptr driver = new_driver();
  Host host;
  host.entries = {Entry{VT_Color_System_Bitonal, 2, 720, 720}};
  g_palette_rgb[0] = Raster_Palette_Rgb{9, 9, 9};
  bind(*driver, host);
  const RASTER_Driver& d = *driver;
  EXPECT_EQ(d.m_palette.entry(0)->color, 0xFF000000u);
  EXPECT_EQ(d.m_palette.entry(100)->color, 0u) << "no cube";
  EXPECT_EQ(d.m_palette.entry(255)->color, 0xFFFFFFFFu);
  EXPECT_EQ(rgb(g_palette_rgb[0]), (std::array<int32_t, 3>{9, 9, 9}));
  EXPECT_EQ(d.actions().draw_bitonal_image.routine, &draw_bitonal_image);
}

TEST_F(RasterPalette, FailureRows) {
  struct Row {
    const char* name;
    std::function<void(Host&)> change;
    bool inject_memory_fault;
    int kind, id;
    const wchar_t* detail;
  } const rows[] = {
      {"colour system 7", [](Host& h) { h.entries = {Entry{7, 256, 360, 360}}; }, false, 4, 102,
       L"Invalid color system or palette depth"},
      {"palette install", [](Host& h) { h.entries = {Entry{VT_Color_System_Indexed8, 256, 360, 360}}; }, true, 4, 102,
       L"Vorla palette install failure"},
      {"no resolution/colour/memory capabilities", [](Host& h) { h.with_rcm_capabilities = false; }, false, 2, 101,
       L"raster"},
      {"no resolution/colour/memory configuration", [](Host& h) { h.with_rcm_configuration = false; }, false, 2, 101,
       L"raster"},
      {"nothing selected", [](Host& h) { h.selected = 5; }, false, 2, 101, L"raster"},
  };
  for (const Row& row : rows) {
    Driver_Ptr driver = new_driver();
    Host host;
    row.change(host);
    std::optional<Caught> caught;
    if (row.inject_memory_fault) {
      bind(*driver, host);
      // A palette of its own: its first write needs the palette's own data.
      driver->m_palette = VT_Palette();
      vt_fault::fail_allocation(1);
      caught = catch_host_exception([&] { driver->spd_initialize_palette(); });
      vt_fault::reset();
    } else {
      caught = catch_host_exception([&] { bind(*driver, host); });
    }
    ASSERT_TRUE(caught) << row.name;
    EXPECT_EQ(caught->kind, row.kind) << row.name << ": " << describe(caught);
    EXPECT_EQ(caught->message_id, row.id) << row.name;
    EXPECT_EQ(caught->location, L"RASTER_Driver::spd_initialize_palette") << row.name;
    EXPECT_EQ(caught->detail, row.detail) << row.name;
  }
}

// ---- establish_configuration ------------------------------------------------------------------------

using RasterConfiguration = RasterEnvironment;

std::vector<Item> per_resolution_items() {
  return {number(L"GammaMode_360", 10),       number(L"GammaMode_720", 20),       number(L"BothSideProcess_360", 11),
          number(L"BothSideProcess_720", 21), number(L"VacuumIndex_360", 12),     number(L"VacuumIndex_720", 22),
          number(L"FeedOffset_360", 13),      number(L"FeedOffset_720", 23),      number(L"PathDelayTime_360", 14),
          number(L"PathDelayTime_720", 24),   number(L"PaperThick_360", 15),      number(L"PaperThick_720", 25),
          number(L"InkDensity_360", 16),      number(L"InkDensity_720", 26),      number(L"PlatenGapMode_360", 17),
          number(L"PlatenGapMode_720", 27),   number(L"RollTensionMode_360", 18), number(L"RollTensionMode_720", 28),
          number(L"MonoGammaMode_360", 19),   number(L"MonoGammaMode_720", 29),   number(L"PageDryingTime_360", 30),
          number(L"PageDryingTime_720", 31)};
}

std::vector<int32_t> current_set(const RASTER_Driver& d) {
  return {d.m_cur_gamma_mode,      d.m_cur_both_side_process, d.m_cur_vacuum_index,  d.m_cur_feed_offset,
          d.m_cur_path_delay_time, d.m_cur_paper_thick,       d.m_cur_ink_density,   d.m_cur_platen_gap_mode,
          d.m_cur_roll_tension_mode, d.m_cur_mono_gamma_mode, d.m_cur_page_drying_time};
}
const std::vector<int32_t> kSet360 = {10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 30};
const std::vector<int32_t> kSet720 = {20, 21, 22, 23, 24, 25, 26, 27, 28, 29, 31};

TEST_F(RasterConfiguration, PageSizesAndSettingsByResolution) {
  struct Row {
    const char* name;
    float dpi;
    BYTE units;
    VT_Media_Bounds bounds;
    int32_t dpi_expected, window_width, window_height, band_width;
    bool over400;
    const std::vector<int32_t>* set;
  } const rows[] = {
      {"360 dpi, 3 to 597 by 3 to 838 mm", 360, 1, {3, 597, 3, 838}, 360, 8427, 11834, 8418, false, &kSet360},
      {"720 dpi, the same bounds", 720, 1, {3, 597, 3, 838}, 720, 16847, 23669, 16838, true, &kSet720},
      {"210 by 297 mm from 0 at 360 dpi", 360, 1, {0, 210, 0, 297}, 360, 2985, 4209, 2976, false, &kSet360},
      {"400 dpi takes the plain dot", 400, 1, {0, 25.4f, 0, 25.4f}, 400, 409, 400, 400, false, &kSet720},
      {"401 dpi takes the block dot", 401, 1, {0, 25.4f, 0, 25.4f}, 401, 410, 401, 401, true, &kSet720},
      {"359.9 dpi is 359 and takes the 720 settings", 359.9f, 1, {0, 25.4f, 0, 25.4f}, 359, 369, 360, 360, false,
       &kSet720},
      // Not millimetres: 100 dpi, the bounds as they are, no pixel lost; x.5 rounds away from zero
      // when positive and toward zero when negative (-2.5 gives -2, 2.5 gives 3).
      {"inches, halves", 360, 0, {-2.5f, 2.5f, -2.5f, 7.5f}, 100, 15, 11, 6, false, &kSet720},
      {"inches, not halves", 720, 0, {-2.6f, 2.4f, 0.49f, 1.5f}, 100, 15, 3, 6, false, &kSet720},
  };
  for (const Row& row : rows) {
    Driver_Ptr driver = new_driver();
    Host host;
    host.entries = {Entry{VT_Color_System_RGB32, 256, row.dpi, row.dpi}};
    host.units = row.units;
    host.bounds = row.bounds;
    host.items = per_resolution_items();
    bind(*driver, host);
    ASSERT_EQ(driver->establish_configuration(), 0) << row.name;
    const RASTER_Driver& d = *driver;
    EXPECT_EQ(d.m_media_units, row.units) << row.name;
    EXPECT_EQ(d.m_dpi, row.dpi_expected) << row.name;
    EXPECT_EQ(d.m_window_width, row.window_width) << row.name;
    EXPECT_EQ(d.m_window_height, row.window_height) << row.name;
    EXPECT_EQ(d.m_band_width, row.band_width) << row.name;
    EXPECT_EQ(d.m_offset_x, 0) << row.name;
    EXPECT_EQ(d.m_offset_y, 0) << row.name;
    EXPECT_EQ(d.actions().draw_dci_dot.routine,
              row.over400 ? &raster_plotter_draw_over400dpi_dci_dot : &raster_plotter_draw_dci_dot)
        << row.name;
    EXPECT_EQ(current_set(d), *row.set) << row.name;
    const VT_Renderer_Options& current = d.current_renderer_options();
    EXPECT_EQ(current.pattern_scale(), static_cast<float>(row.dpi_expected) * 0.5f) << row.name;
    EXPECT_EQ(current.window_width(), row.window_width) << row.name;
    EXPECT_EQ(current.window_height(), row.window_height) << row.name;
    EXPECT_EQ(current.color_system(), 1) << row.name;
    EXPECT_FALSE(driver->plotter_options().fat_dots_as_squares()) << row.name;
  }
}

TEST_F(RasterConfiguration, ExtentsAreDividedBeforeTheyAreMultiplied) {
  Driver_Ptr driver = new_driver();
  bind(*driver, Host{});
  driver->establish_configuration();
  EXPECT_EQ(driver->m_extent_x0, 3.0f / 25.4f * 360.0f);
  EXPECT_EQ(driver->m_extent_y1, 838.0f / 25.4f * 360.0f);
  EXPECT_NEAR(driver->m_extent_x1, 8461.42f, 0.01f);
}

TEST_F(RasterConfiguration, BitonalFormatFollowsTheBackground) {
  struct Row {
    const char* name;
    std::vector<Item> items;
    VT_Bitonal_Format expected;
  } const rows[] = {
      {"no background item", {}, VT_Bitonal_Set_Not_Black},
      {"white background", {number(L"RASTER_RGB_Back_Color", 0xFFFFFF)}, VT_Bitonal_Set_Black},
      {"one blue bit", {number(L"RASTER_RGB_Back_Color", 0x010000)}, VT_Bitonal_Set_Black},
      {"only bits above 23", {number(L"RASTER_RGB_Back_Color", static_cast<LONG>(0x7F000000))},
       VT_Bitonal_Set_Not_Black},
  };
  for (const Row& row : rows) {
    Driver_Ptr driver = new_driver();
    Host host;
    host.entries = {Entry{VT_Color_System_Bitonal, 2, 360, 360}};
    host.items = row.items;
    bind(*driver, host);
    driver->establish_configuration();
    EXPECT_EQ(driver->current_renderer_options().bitonal_format(), row.expected) << row.name;
  }
}

TEST_F(RasterConfiguration, FailureRows) {
  struct Row {
    const char* name;
    std::function<void(RASTER_Driver&)> prepare;
  } const rows[] = {
      {"no media size", [this](RASTER_Driver& d) {
         Host h;
         h.with_media_size = false;
         bind(d, h);
       }},
      {"no media description", [this](RASTER_Driver& d) {
         Host h;
         h.with_media_description = false;
         bind(d, h);
       }},
      {"no resolution/colour/memory capabilities", [this](RASTER_Driver& d) {
         bind(d, Host{});
         d.definition_copy()->get_plotter_capabilities()->set_res_color_mem_capabilities(nullptr);
       }},
      {"no resolution/colour/memory configuration", [this](RASTER_Driver& d) {
         bind(d, Host{});
         d.definition_copy()->get_plotter_configuration()->set_res_color_mem_configuration(nullptr);
       }},
      {"no definition bound", [](RASTER_Driver&) {}},
      {"a page wider than 2^30 pixels", [this](RASTER_Driver& d) {
         Host h;
         h.units = VT_Media_Units_Inches;
         h.bounds = {0, 2.0e9f, 0, 10};
         bind(d, h);
       }},
  };
  for (const Row& row : rows) {
    Driver_Ptr driver = new_driver();
    row.prepare(*driver);
    const auto caught = catch_host_exception([&] { driver->establish_configuration(); });
    ASSERT_TRUE(caught) << row.name;
    EXPECT_EQ(caught->kind, 2) << row.name << ": " << describe(caught);
    EXPECT_EQ(caught->message_id, 101) << row.name;
    EXPECT_EQ(caught->location, L"RASTER_Driver::establish_configuration") << row.name;
    EXPECT_EQ(caught->detail, L"raster") << row.name;
    EXPECT_EQ(caught->revision, L"$Workfile: raster $ $Revision: 37 $") << row.name;
  }
}

TEST(RasterMediaDescription, FirstOfTheNameOrNone) {
  VT_Media_Description_List list;
  list.append(new VT_Media_Description(L"A4", 1));
  list.append(new VT_Media_Description(L"A3", 1));
  list.append(new VT_Media_Description(L"A3", 0));
  EXPECT_FALSE(find_media_description(list, L"A2"));
  EXPECT_FALSE(find_media_description(list, L"A"));
  EXPECT_FALSE(find_media_description(list, L"a4"));
  EXPECT_FALSE(find_media_description(list, nullptr));
  const auto found = find_media_description(list, L"A3");
  ASSERT_TRUE(found);
  EXPECT_EQ(found.get(), list.get(1).get());
  EXPECT_EQ(found.use_count(), 2) << "the list's reference and the caller's";
}

// ---- begin_picture -------------------------------------------------------------------------------------

class RasterPage : public RasterEnvironment {
 protected:
  // A bound, configured driver with the output module at hand.
  Driver_Ptr configured(const Host& host) {
    Driver_Ptr driver = new_driver();
    bind(*driver, host);
    driver->establish_configuration();
    use_module_folder(true);
    return driver;
  }
  void start(RASTER_Driver& driver, const wchar_t* path = L"C:\\plans\\site.dwg") {
    VT_Document_Info info(path);
    driver.begin_picture(&info);
  }
};

TEST_F(RasterPage, DocumentNames) {
  const std::wstring long_name(130, L'n');
  struct Row {
    const char* name;
    std::wstring path;
    std::string expected;
  } const rows[] = {
      {"file with extension", L"C:\\plans\\Site A.dwg", "Site A.dwg"},
      {"file without extension", L"C:\\plans\\Site A", "Site A.dwg"},
      {"130 characters", L"C:\\plans\\" + long_name + L".dwg", std::string(126, 'n')},
      {"123 characters lose part of .dwg", L"C:\\" + std::wstring(123, L'm'), std::string(123, 'm') + ".dw"},
      {"outside code page 1252", L"C:\\plans\\Plan \u4E2D.dwg", "Plan ?.dwg"},
      {"code page 1252 letters", L"C:\\plans\\Pl\u00E4n \u20AC.dwg", "Pl\xE4n \x80.dwg"},
      {"folder too long for the split", L"C:\\" + std::wstring(300, L'f') + L"\\x.dwg", ".dwg"},
      {"empty path", L"", ".dwg"},
  };
  Driver_Ptr driver = configured(Host{});
  for (const Row& row : rows) {
    start(*driver, row.path.c_str());
    EXPECT_EQ(std::string(g_job_document_name), row.expected) << row.name;
  }
  driver->begin_picture(nullptr);
  EXPECT_STREQ(g_job_document_name, ".dwg") << "no document info";
}

TEST_F(RasterPage, MediaSourceNames) {
  struct Row {
    const wchar_t* source;
    int32_t expected;
  } const rows[] = {{L"P0", 0}, {L"P1", 1}, {L"P2", 2}, {L"P3", 3}, {L"p2", 0}, {L"P4", 0}, {L"", 0}, {L"P2 ", 0}};
  for (const Row& row : rows) {
    Host host;
    host.source = row.source;
    Driver_Ptr driver = configured(host);
    driver->m_media_source = 3;
    start(*driver);
    EXPECT_EQ(driver->m_media_source, row.expected) << narrow(row.source);
  }
}

TEST_F(RasterPage, PaperSizeIndexByIdentifier) {
  struct Row {
    const char* name;
    LONG device_id;
    const wchar_t* source;
    std::wstring size_name;
    int32_t expected;  // the start value 99 means "unchanged"
  } const rows[] = {
      {"wide roll, ARCH E portrait", 2, L"P0", L"ARCH_E_Roll_Paper_Portrait", 25},
      {"narrow roll, ARCH E portrait is not in its list", 0, L"P0", L"ARCH_E_Roll_Paper_Portrait", 99},
      {"name continuing after an identifier", 2, L"P0", L"A3_Roll_Paper_Landscape (297 x 420 mm)", 3},
      {"User- on the narrow roll", 0, L"P0", L"User-1234", 19},
      {"User- on the wide manual feed", 3, L"P3", L"User-", 14},
      {"UserDefined itself", 1, L"P2", L"UserDefined", 6},
      {"user- is case-sensitive", 0, L"P0", L"user-1", 99},
      {"Device_ID 4", 4, L"P0", L"A4_Roll_Paper_Portrait", 99},
      {"Device_ID -1", -1, L"P0", L"User-", 99},
      {"unknown name", 2, L"P1", L"Letter", 99},
      {"first identifier", 1, L"P1", L"A4_Save_Roll_Paper", 0},
      {"last identifier of the wide borderless list", 2, L"P2", L"ARCH_E_Roll_Borderless_Portrait", 8},
  };
  for (const Row& row : rows) {
    Host host;
    host.size_name = row.size_name;
    host.source = row.source;
    host.items = {number(L"Device_ID", row.device_id)};
    Driver_Ptr driver = configured(host);
    driver->m_paper_size_index = 99;
    start(*driver);
    EXPECT_EQ(driver->m_paper_size_index, row.expected) << row.name;
  }
}

TEST_F(RasterPage, ColourCountsAndColourMode) {
  struct Row {
    LONG count;
    int32_t mode;
  } const rows[] = {{256, 1}, {4, 1}, {-256, 0}, {-4, 0}, {2, 0}, {0, 0}, {16, 0}};
  for (const Row& row : rows) {
    Host host;
    host.entries = {Entry{VT_Color_System_RGB32, row.count, 360, 360}};
    host.items = {number(L"PaperKindMode_mk_color", 1), number(L"PaperKindMode_mk_mono", 2),
                  number(L"PaperKindMode_pk_color", 3), number(L"PaperKindMode_pk_mono", 4)};
    Driver_Ptr driver = configured(host);
    start(*driver);
    EXPECT_EQ(driver->m_color_mode, row.mode) << "count " << row.count;
    EXPECT_EQ(driver->m_paper_kind_mk, row.mode ? 1 : 2) << "count " << row.count;
    EXPECT_EQ(driver->m_paper_kind_pk, row.mode ? 3 : 4) << "count " << row.count;
    EXPECT_EQ(g_grey_rgb32, row.count < 0 ? 1 : 0) << "count " << row.count;
    EXPECT_EQ(g_grey_index8, 0);
  }
}

TEST_F(RasterPage, PageImageKindsSizesAndSerial) {
  struct Row {
    LONG system;
    int32_t kind;
    Ovaq::PixelType pixel;
  } const rows[] = {{VT_Color_System_RGB32, 3, Ovaq::PixelType::Rgbx32},
                    {VT_Color_System_Indexed8, 1, Ovaq::PixelType::Byte8},
                    {VT_Color_System_Bitonal, 0, Ovaq::PixelType::Bit1}};
  for (const Row& row : rows) {
    Host host;
    host.entries = {Entry{row.system, 256, 360, 360}};
    host.copies = 3;
    Driver_Ptr driver = configured(host);
    driver->m_io_failed = 1;
    start(*driver);
    const RASTER_Driver& d = *driver;
    EXPECT_EQ(d.m_image_kind, row.kind);
    EXPECT_EQ(d.m_image_data_type, 3);
    EXPECT_EQ(d.m_image_serial, 2);
    ASSERT_TRUE(d.m_raster.m_image && d.m_raster.m_context);
    EXPECT_EQ(d.m_raster.m_image->pixelType(), row.pixel);
    EXPECT_EQ(d.m_raster.m_width, 8427 + 1);
    EXPECT_EQ(d.m_raster.m_height, 11834 + 1);
    EXPECT_EQ(d.m_io_failed, 0);
    EXPECT_EQ(d.m_copies, 3);
    EXPECT_EQ(d.m_plot_status, status_.get());
    EXPECT_EQ(d.m_plotter_io->document_count(), 1);
    EXPECT_EQ(g_current_driver, nullptr);
  }
}

TEST_F(RasterPage, ImageSerialSkipsZero) {
  Driver_Ptr driver = configured(Host{});
  driver->m_image_serial = -1;
  start(*driver);
  EXPECT_EQ(driver->m_image_serial, 1);
  driver->m_image_serial = INT32_MAX;
  start(*driver);
  EXPECT_EQ(driver->m_image_serial, INT32_MIN);
}

TEST_F(RasterPage, IndexedPageTablesInColourAndMonochrome) {
  Host host;
  host.entries = {Entry{VT_Color_System_Indexed8, -256, 360, 360}};
  Driver_Ptr mono = configured(host);
  start(*mono);
  // The cube's pure red, green and blue (indexes 181, 31 and 6) as grey levels.
  EXPECT_EQ(rgb(g_palette_rgb[181]), (std::array<int32_t, 3>{76, 76, 76}));
  EXPECT_EQ(rgb(g_palette_rgb[31]), (std::array<int32_t, 3>{150, 150, 150}));
  EXPECT_EQ(rgb(g_palette_rgb[6]), (std::array<int32_t, 3>{28, 28, 28}));
  EXPECT_EQ(rgb(g_palette_rgb[250]), (std::array<int32_t, 3>{231, 231, 231})) << "greys stay";
  EXPECT_EQ(g_grey_index8, 1);
  EXPECT_EQ(g_grey_rgb32, 0);
  // The page image's own palette keeps the colours.
  EXPECT_EQ(mono->m_raster.m_image->paletteColor(181).red, 255);
  EXPECT_EQ(mono->m_raster.m_image->paletteColor(181).green, 0);
  EXPECT_EQ(mono->m_raster.m_image->paletteColor(181).alpha, 255);

  host.entries = {Entry{VT_Color_System_Indexed8, 256, 360, 360}};
  Driver_Ptr colour = configured(host);
  start(*colour);
  EXPECT_EQ(rgb(g_palette_rgb[181]), (std::array<int32_t, 3>{255, 0, 0}));
  EXPECT_EQ(g_grey_index8, 0);
}

// ---- Colour substitution indexes ------------------------------------------------------------------------

class RasterSubstitution : public RasterPage {
 protected:
  Driver_Ptr indexed(std::vector<Item> items) {
    Host host;
    host.entries = {Entry{VT_Color_System_Indexed8, 256, 360, 360}};
    items.insert(items.begin(), flag(L"RASTER_ChangeColor", true));
    host.items = std::move(items);
    return configured(host);
  }
};

TEST_F(RasterSubstitution, ConvertAllToBlack) {
  Driver_Ptr driver = indexed({flag(L"RASTER_Draw2Black", true)});
  driver->m_swap_index = {5, 6, 7};
  start(*driver);
  EXPECT_EQ(driver->m_black_index, 0) << "the background entry is black";
  EXPECT_EQ(driver->m_swap_index, (std::array<int32_t, 3>{5, 6, 7})) << "not touched";
  EXPECT_EQ(driver->m_compare_index, (std::array<int32_t, 3>{-1, -1, -1}));
  // Without any black entry the index stays 1; with one further on, that one is taken.
  for (auto& entry : g_palette_rgb) entry = Raster_Palette_Rgb{1, 1, 1};
  driver->set_substitution_indexes();
  EXPECT_EQ(driver->m_black_index, 1);
  g_palette_rgb[40] = Raster_Palette_Rgb{0, 0, 0};
  driver->set_substitution_indexes();
  EXPECT_EQ(driver->m_black_index, 40);
}

TEST_F(RasterSubstitution, RowIndexesAndReplacementColours) {
  // Row 1: red (cube 181) to green (cube 31), found in the table. Row 2: blue (cube 6) to a colour
  // the table lacks, written into the compared entry. Row 3: a compare colour not in the palette.
  Driver_Ptr driver = indexed({flag(L"RASTER_ConvertColor1", true), number(L"RASTER_RGB_Compare1_IndexColor", 0x0000FF),
                               number(L"RASTER_RGB_Swap1_IndexColor", 0x00FF00), flag(L"RASTER_ConvertColor2", true),
                               number(L"RASTER_RGB_Compare2_IndexColor", 0xFF0000),
                               number(L"RASTER_RGB_Swap2_IndexColor", 0x030201), flag(L"RASTER_ConvertColor3", true),
                               number(L"RASTER_RGB_Compare3_IndexColor", 0x010203),
                               number(L"RASTER_RGB_Swap3_IndexColor", 0x00FF00)});
  start(*driver);
  EXPECT_EQ(driver->m_compare_index, (std::array<int32_t, 3>{181, 6, -1}));
  EXPECT_EQ(driver->m_swap_index, (std::array<int32_t, 3>{31, 6, -1}));
  EXPECT_EQ(rgb(g_palette_rgb[181]), (std::array<int32_t, 3>{255, 0, 0})) << "row 1 leaves the table";
  EXPECT_EQ(rgb(g_palette_rgb[6]), (std::array<int32_t, 3>{1, 2, 3})) << "row 2 wrote its replacement";
  const auto table = g_palette_rgb;
  // A second page with the same settings gives the same indexes and the same table.
  driver->m_raster.release();
  start(*driver);
  EXPECT_EQ(driver->m_compare_index, (std::array<int32_t, 3>{181, 6, -1}));
  EXPECT_EQ(driver->m_swap_index, (std::array<int32_t, 3>{31, 6, -1}));
  for (std::size_t i = 0; i < g_palette_rgb.size(); ++i) {
    EXPECT_EQ(rgb(g_palette_rgb[i]), rgb(table[i])) << "entry " << i;
  }
}

TEST_F(RasterSubstitution, ReplacementAlreadyInTheTable) {
  Driver_Ptr driver = indexed({flag(L"RASTER_ConvertColor1", true), number(L"RASTER_RGB_Compare1_IndexColor", 0x0000FF),
                               number(L"RASTER_RGB_Swap1_IndexColor", 0x0A0B0C)});
  g_palette_rgb[7] = Raster_Palette_Rgb{0x0C, 0x0B, 0x0A};
  const auto table = g_palette_rgb;
  // The page start refills the table from the palette, so put the colour in after it.
  driver->set_substitution_indexes();
  EXPECT_EQ(driver->m_swap_index[0], 7);
  EXPECT_EQ(driver->m_compare_index[0], 181);
  for (std::size_t i = 0; i < g_palette_rgb.size(); ++i) {
    EXPECT_EQ(rgb(g_palette_rgb[i]), rgb(table[i])) << "entry " << i;
  }
}

TEST_F(RasterSubstitution, OnlyTheIndexedSystemGetsIndexes) {
  Host host;
  host.items = {flag(L"RASTER_ChangeColor", true), flag(L"RASTER_ConvertColor1", true),
                number(L"RASTER_RGB_Compare1_IndexColor", 0x0000FF), number(L"RASTER_RGB_Swap1_IndexColor", 0x00FF00)};
  Driver_Ptr driver = configured(host);  // RGB
  driver->m_compare_index = {3, 3, 3};
  driver->m_swap_index = {4, 4, 4};
  start(*driver);
  EXPECT_EQ(driver->m_compare_index, (std::array<int32_t, 3>{-1, -1, -1}));
  EXPECT_EQ(driver->m_swap_index, (std::array<int32_t, 3>{4, 4, 4}));
}

// ---- begin_picture failures -------------------------------------------------------------------------------

TEST_F(RasterPage, MissingOutputModuleIsShownOncePerPageStart) {
  Driver_Ptr driver = configured(Host{});
  use_module_folder(false);
  for (int page = 1; page <= 2; ++page) {
    driver->m_raster.release();
    const auto caught = catch_host_exception([&] { start(*driver); });
    ASSERT_TRUE(caught) << "page " << page;
    EXPECT_EQ(caught->kind, 4) << describe(caught);
    EXPECT_EQ(caught->message_id, 102);
    EXPECT_EQ(caught->location, L"RASTER_Driver::begin_picture");
    EXPECT_EQ(caught->detail, L"");
    EXPECT_EQ(caught->revision, L"$Workfile: raster $ $Revision: 37 $");
    ASSERT_EQ(zwin::message_box_log().size(), static_cast<std::size_t>(page));
    const zwin::MessageBoxRecord& box = zwin::message_box_log().back();
    EXPECT_EQ(box.owner, nullptr);
    EXPECT_EQ(box.text, L"Z_KQRT31.DLL has not been installed.");
    EXPECT_EQ(box.caption, L"Serious Tessarc error");
    EXPECT_EQ(box.type, MB_OK | MB_ICONSTOP);
    EXPECT_TRUE(driver->m_raster.m_image) << "the page image stays";
    EXPECT_EQ(driver->m_plotter_io->document_count(), 0) << "the io is not started";
    EXPECT_EQ(driver->m_image_serial, 1 + page);
  }
}

TEST_F(RasterPage, AnUnknownModuleFolderMeansAMissingModuleNotABareName) {
  // A module of that name in the current folder must not stand in for the one in the folder the
  // binding could not work out.
  Driver_Ptr driver = configured(Host{});
  const fs::path saved_cwd = fs::current_path();
  fs::copy_file(ZERNA_TEST_OUTPUT_MODULE, temp_.path() / "Z_KQRT31.DLL");
  fs::current_path(temp_.path());
  g_module_folder[0] = L'\0';
  EXPECT_EQ(raster_output_module_path(), L"");
  const auto caught = catch_host_exception([&] { start(*driver); });
  fs::current_path(saved_cwd);
  ASSERT_TRUE(caught) << "the module was looked for by its bare name";
  EXPECT_EQ(caught->kind, 4) << describe(caught);
  EXPECT_EQ(caught->message_id, 102);
  EXPECT_EQ(caught->detail, L"");
  EXPECT_EQ(zwin::message_box_log().size(), 1u);
  EXPECT_EQ(driver->m_plotter_io->document_count(), 0);
}

TEST_F(RasterPage, ColourSystemAndImageFailures) {
  struct Row {
    const char* name;
    std::function<void(RASTER_Driver&)> break_it;
    const wchar_t* detail;
    bool serial_advanced;
  } const rows[] = {
      {"colour system 5", [](RASTER_Driver& d) { d.m_color_system = 5; }, L"Invalid color system or palette depth",
       false},
      {"image too wide to be valid", [](RASTER_Driver& d) { d.m_window_width = 1 << 25; },
       L"Image Engine: Image is invalid", true},
      {"negative window", [](RASTER_Driver& d) { d.m_window_height = -5; }, L"Image Engine: Image is invalid", true},
  };
  for (const Row& row : rows) {
    Host host;
    host.items = {number(L"Device_ID", 2)};
    host.size_name = L"ARCH_E_Roll_Paper_Portrait";
    Driver_Ptr driver = configured(host);
    row.break_it(*driver);
    g_current_driver = driver.get();
    g_grey_rgb32 = 1;
    const auto caught = catch_host_exception([&] { start(*driver, L"C:\\x\\broken.dwg"); });
    ASSERT_TRUE(caught) << row.name;
    EXPECT_EQ(caught->kind, 4) << row.name << ": " << describe(caught);
    EXPECT_EQ(caught->message_id, 102) << row.name;
    EXPECT_EQ(caught->location, L"RASTER_Driver::begin_picture") << row.name;
    EXPECT_EQ(caught->detail, row.detail) << row.name;
    // What was done before the error stays done; the io and the job settings are untouched.
    EXPECT_EQ(driver->m_plot_status, status_.get()) << row.name;
    EXPECT_EQ(g_current_driver, nullptr) << row.name;
    EXPECT_STREQ(g_job_document_name, "broken.dwg") << row.name;
    EXPECT_EQ(g_grey_rgb32, 0) << row.name;
    EXPECT_EQ(driver->m_image_serial, row.serial_advanced ? 2 : 1) << row.name;
    EXPECT_FALSE(driver->m_raster.m_image) << row.name;
    EXPECT_EQ(driver->m_plotter_io->document_count(), 0) << row.name;
    EXPECT_EQ(driver->m_paper_size_index, 0) << row.name << ": job settings not read";
  }
}

TEST_F(RasterPage, UnboundDeviceIsRefused) {
  Driver_Ptr driver = new_driver();
  const auto caught = catch_host_exception([&] { start(*driver); });
  ASSERT_TRUE(caught);
  EXPECT_EQ(caught->kind, 4);
  EXPECT_EQ(caught->message_id, 102);
  EXPECT_EQ(caught->detail, L"raster");
  EXPECT_EQ(driver->m_image_serial, 1);
}

// ---- Checked table look-ups ---------------------------------------------------------------------------------

TEST(RasterTables, IndexesOutsideTheirListsFindNothing) {
  EXPECT_NE(raster_media_size_row(2, 0, 25), nullptr);
  EXPECT_NE(raster_media_size_row(2, 0, 26), nullptr) << "UserDefined";
  EXPECT_STREQ(raster_media_size_row(2, 0, 26)->name, L"UserDefined");
  EXPECT_EQ(raster_media_size_row(2, 0, 27), nullptr);
  EXPECT_EQ(raster_media_size_row(0, 0, 25), nullptr) << "a wide index on the narrow list";
  EXPECT_EQ(raster_media_size_row(0, 0, -1), nullptr);
  EXPECT_EQ(raster_media_size_row(4, 0, 0), nullptr);
  EXPECT_EQ(raster_media_size_row(0, 4, 0), nullptr);
  EXPECT_EQ(raster_media_size_row(0, -1, 0), nullptr);
  EXPECT_EQ(raster_paper_index(0, 3, 9), 3);
  EXPECT_EQ(raster_paper_index(2, 3, 9), 9);
  EXPECT_EQ(raster_print_mode_row(0, true, 20), nullptr);
  EXPECT_NE(raster_print_mode_row(0, true, 19), nullptr);
  EXPECT_FALSE(raster_choice_value(gammaList, 2));
  EXPECT_EQ(raster_choice_value(gammaList, 1), 220);
  EXPECT_EQ(raster_mono_wide_gamma(1, 0, 5), 0);
  EXPECT_FALSE(raster_color_system_valid(3));
  EXPECT_TRUE(raster_color_system_valid(2));
  EXPECT_FALSE(raster_media_source_valid(-1));
}

}  // namespace
