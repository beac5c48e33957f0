// The raster device's life cycle, its error handler with the plotter io, and the binding of a
// plotter definition with its custom settings.
#include <cstddef>
#include <cstdint>
#include <zerna_build_config.h>
#include <zerna_test/vtable_slot.h>

#include "device/tests/raster_test_support.h"
#include "device/rasterdraw.h"
#include "model/rasterpldef.h"
#include "properties/vocabulary.h"

namespace {

using namespace raster_test;

// ---- Construction and destruction ------------------------------------------------------------------

using RasterLifeCycle = RasterEnvironment;

TEST_F(RasterLifeCycle, ConstructionSetsItsValuesOptionsAndActions) {
  Driver_Ptr driver(static_cast<RASTER_Driver*>(VD_Create_Plotter_Device()));
  ASSERT_TRUE(driver);
  RASTER_Driver& d = *driver;
  EXPECT_FALSE(d.m_plotter_io);
  EXPECT_EQ(d.m_plot_status, nullptr);
  EXPECT_EQ(d.m_image_serial, 1);
  EXPECT_EQ(d.m_media_units, 0);
  EXPECT_EQ(d.m_dpi, 0);
  EXPECT_EQ(d.m_back_color, 0u);
  EXPECT_EQ(d.m_image_kind, 3);
  EXPECT_EQ(d.m_image_data_type, 3);
  EXPECT_EQ(d.m_color_system, 0);
  EXPECT_EQ(d.m_palette.size(), 0);
  EXPECT_FALSE(d.m_raster.m_image);
  EXPECT_EQ(d.definition_copy(), nullptr);
  // The start values of settings no binding has set: the first paper's factory defaults.
  EXPECT_EQ(d.m_gamma_mode, (Raster_Resolution_Pair{paperDefaults[0].gamma, paperDefaults[20].gamma}));
  EXPECT_EQ(d.m_paper_thick, (Raster_Resolution_Pair{paperDefaults[0].paperthick, paperDefaults[20].paperthick}));
  EXPECT_EQ(d.m_mono_gamma_mode, (Raster_Resolution_Pair{paperDefaults[0].mono, paperDefaults[20].mono}));
  EXPECT_EQ(d.m_paper_size_index, 0);

  const VT_Renderer_Options& options = d.renderer_options();
  EXPECT_EQ(&options, &static_cast<const RASTER_Driver&>(d).renderer_options());
  EXPECT_EQ(options.buffer_depth(), 8);
  EXPECT_EQ(options.pixel_aspect(), 1.0f);
  EXPECT_EQ(options.window_x(), 0);
  EXPECT_EQ(options.window_y(), 0);
  EXPECT_EQ(options.window_width(), 32767);
  EXPECT_EQ(options.window_height(), 32767);
  EXPECT_EQ(&d.option_table(), &static_cast<VT_Device_Data&>(d).VT_Device_Data::option_table());
  EXPECT_EQ(d.reserved_query(), 0);

  const VT_Renderer_Actions& a = d.actions();
  auto installed = [&](const auto& record, auto routine) {
    return record.owner == &d && record.routine == routine && record.next == nullptr && record.active == 1;
  };
  EXPECT_TRUE(installed(a.draw_dci_dot, &raster_plotter_draw_dci_dot));
  EXPECT_TRUE(installed(a.draw_dci_polytriangle, &draw_polytriangle));
  EXPECT_TRUE(installed(a.draw_dc_image, &draw_dc_image));
  EXPECT_TRUE(installed(a.draw_dci_image, &draw_dci_image));
  EXPECT_TRUE(installed(a.clear_drawing_buffer, &raster_plotter_clear_drawing_buffer));
  // The image-row actions stay the host's until a binding chooses the colour system.
  EXPECT_EQ(a.draw_rgb32_image.routine, &VD_Standard_Draw_DCI_RGB32_Image);
}

TEST_F(RasterLifeCycle, CreationWithoutMemoryAnswersNull) {
  vt_fault::fail_allocation(1);
  EXPECT_EQ(VD_Create_Plotter_Device(), nullptr);
}

TEST_F(RasterLifeCycle, DestroyingAnUnboundDriverFreesWhatExists) {
  // Nothing given: no io, no definition. Under ASan any leak or double free shows.
  Driver_Ptr bare(static_cast<RASTER_Driver*>(VD_Create_Plotter_Device()));
  ASSERT_TRUE(bare);
  bare.reset();
  Driver_Ptr with_io = new_driver();
  ASSERT_TRUE(with_io && with_io->m_plotter_io);
  with_io.reset();
}

TEST_F(RasterLifeCycle, DriverCreatedBoundConfiguredAndDestroyed) {
  Driver_Ptr driver = new_driver();
  bind(*driver, Host{});
  EXPECT_EQ(driver->establish_configuration(), 0);
  // The pool check of the fixture shows that destruction released the copy and the io.
}

using zerna_test::table_entry;

TEST(RasterOperationTable, OwnOperationsFollowTheHostsInOrder) {
  using D = RASTER_Driver;
  // The host's operations keep their places: operation n (counted from 1 after the destructor,
  // which takes two entries in this ABI) is in slot n + 1.
  EXPECT_EQ(table_entry(&D::reserved_query), 1 + 1);
  EXPECT_EQ(table_entry(&D::establish_configuration), 1 + 7);
  EXPECT_EQ(table_entry(&D::begin_picture), 1 + 9);
  EXPECT_EQ(table_entry(&D::end_picture), 1 + 11);
  EXPECT_EQ(table_entry(&D::set_plotter_definition), 1 + 16);
  EXPECT_EQ(table_entry(&D::get_plotter_definition), 1 + 18);
  const std::ptrdiff_t own[] = {
      table_entry(&D::spd_initialize_palette), table_entry(&D::is_plot_cancelled),
      table_entry(&D::set_current_driver),     table_entry(&D::write_to_plotter_io),
      table_entry(&D::read_color_mode),        table_entry(&D::read_media_source),
      table_entry(&D::read_paper_size_index),  table_entry(&D::read_copies),
      table_entry(&D::fill_job_info),          table_entry(&D::fill_job_paper_geometry),
      table_entry(&D::fill_adjustment_record), table_entry(&D::fill_job_header),
      table_entry(&D::fill_module_paths),      table_entry(&D::fill_page_record),
  };
  // With the destructor: 40 operations with host interface version 10 (no alpha blending or
  // transparency), else 43.
  const std::ptrdiff_t host_operations = zerna::kHostVersion == 10 ? 25 : 28;
  for (std::size_t i = 0; i < std::size(own); ++i) {
    EXPECT_EQ(own[i], 2 + host_operations + static_cast<std::ptrdiff_t>(i)) << "own operation " << i;
  }
  EXPECT_EQ(1 + host_operations + static_cast<std::ptrdiff_t>(std::size(own)), zerna::kHostVersion == 10 ? 40 : 43);
}

// ---- Error handler and plotter io --------------------------------------------------------------------

using RasterErrorHandler = RasterEnvironment;

TEST_F(RasterErrorHandler, FailureRows) {
  struct Row {
    const char* name;
    std::function<void()> arm;
    const wchar_t* detail;
  } const rows[] = {
      {"factory not allocated", [] { vt_fault::fail_allocation(1); }, L"pCF"},
      {"no plotter io", [] { vt_fault::fail_creator_slot(VT_Creator_Slot::Plotter_IO); }, L"m_plotter_io"},
  };
  for (const Row& row : rows) {
    Driver_Ptr driver(static_cast<RASTER_Driver*>(VD_Create_Plotter_Device()));
    ASSERT_TRUE(driver);
    row.arm();
    const auto caught = catch_host_exception([&] { driver->set_error_handler(handler_); });
    vt_fault::reset();
    ASSERT_TRUE(caught) << row.name;
    EXPECT_EQ(caught->kind, 2) << row.name << ": " << describe(caught);
    EXPECT_EQ(caught->message_id, 100) << row.name;
    EXPECT_EQ(caught->location, L"raster") << row.name;
    EXPECT_EQ(caught->detail, row.detail) << row.name;
    EXPECT_EQ(caught->revision, L"$Workfile: raster $ $Revision: 37 $") << row.name;
  }
}

TEST_F(RasterErrorHandler, SecondHandlerReplacesTheIoAndBindsItToTheCopy) {
  Driver_Ptr driver = new_driver();
  bind(*driver, Host{});
  VT_Plotter_IO* first = driver->m_plotter_io.get();
  EXPECT_EQ(driver->m_plotter_io.use_count(), 1);
  VT_Smart_Pointer<VT_Error_Handler> second_handler(new VT_Error_Handler);
  driver->set_error_handler(second_handler);
  EXPECT_NE(driver->m_plotter_io.get(), first);
  EXPECT_EQ(driver->m_plotter_io->get_error_handler().get(), second_handler.get());
  EXPECT_EQ(driver->error_handler().get(), second_handler.get());
  // The new io writes to the bound plot at once.
  EXPECT_TRUE(driver->m_plotter_io->open());
  driver->m_plotter_io->close();
}

TEST_F(RasterErrorHandler, ShortWriteIsSignalledOnceAndLatched) {
  Driver_Ptr driver = new_driver();
  bind(*driver, Host{});
  use_module_folder(true);
  VT_Document_Info info(L"C:\\plans\\site.dwg");
  driver->begin_picture(&info);
  ASSERT_EQ(driver->m_plot_status, status_.get());
  ASSERT_TRUE(driver->m_plotter_io->open());
  const char block[8] = "abcdefg";
  EXPECT_EQ(driver->write_to_plotter_io(block, 8), 0);
  vt_fault::short_plotter_io_write(1, 3);
  EXPECT_EQ(driver->write_to_plotter_io(block, 8), 1) << "the first short write";
  EXPECT_EQ(driver->write_to_plotter_io(block, 8), 0) << "later blocks are dropped";
  EXPECT_EQ(sink().data().size(), 8u + 3u);
  EXPECT_EQ(status_->write_failures(), 1);
  driver->m_plotter_io->close();
  // The next page clears the latch.
  driver->m_raster.release();
  driver->begin_picture(&info);
  ASSERT_TRUE(driver->m_plotter_io->open());
  EXPECT_EQ(driver->write_to_plotter_io(block, 8), 0);
  EXPECT_EQ(sink().data().size(), 8u + 3u + 8u);
  driver->m_plotter_io->close();
}

TEST_F(RasterErrorHandler, WritingWithoutAnIoIsAFailedWrite) {
  Driver_Ptr driver(static_cast<RASTER_Driver*>(VD_Create_Plotter_Device()));
  ASSERT_TRUE(driver);
  VT_Plot_Status status;
  driver->m_plot_status = &status;
  const char block[4] = "abc";
  EXPECT_EQ(driver->write_to_plotter_io(block, 4), 1) << "no io: the block is lost";
  EXPECT_EQ(driver->write_to_plotter_io(block, 4), 0) << "later blocks are dropped";
  EXPECT_EQ(status.calls(), (std::vector<LONG>{VT_Plot_Status::Write_Failed}));
  EXPECT_EQ(driver->m_io_failed, 1);
  driver->m_plot_status = nullptr;
}

TEST_F(RasterErrorHandler, CancelQueryNeedsAPlotStatus) {
  Driver_Ptr driver = new_driver();
  EXPECT_FALSE(driver->is_plot_cancelled());
  VT_Plot_Status status;
  driver->m_plot_status = &status;
  EXPECT_FALSE(driver->is_plot_cancelled());
  status.set_cancelled(true);
  EXPECT_TRUE(driver->is_plot_cancelled());
  EXPECT_EQ(status.calls(), (std::vector<LONG>{0, 0}));
  driver->m_plot_status = nullptr;
}

TEST_F(RasterErrorHandler, SetCurrentDriverNamesTheGivenDriver) {
  Driver_Ptr a = new_driver();
  Driver_Ptr b = new_driver();
  a->set_current_driver(b.get());
  EXPECT_EQ(g_current_driver, b.get());
  b.reset();
  EXPECT_EQ(g_current_driver, nullptr) << "a destroyed driver is never the current one";
}

TEST_F(RasterErrorHandler, GetPlotterDefinitionMakesANewObjectEachCall) {
  Driver_Ptr driver = new_driver();
  std::unique_ptr<VT_Plotter_Definition> first(driver->get_plotter_definition());
  VT_Smart_Pointer<VT_Error_Handler> second_handler(new VT_Error_Handler);
  driver->set_error_handler(second_handler);
  std::unique_ptr<VT_Plotter_Definition> second(driver->get_plotter_definition());
  ASSERT_TRUE(first && second);
  EXPECT_NE(first.get(), second.get());
  EXPECT_NE(dynamic_cast<VT_RASTER_Plotter_Definition*>(first.get()), nullptr);
  EXPECT_EQ(first->get_error_handler().get(), handler_.get());
  EXPECT_EQ(second->get_error_handler().get(), second_handler.get());

  vt_fault::fail_allocation(1);
  const auto caught = catch_host_exception([&] { delete driver->get_plotter_definition(); });
  ASSERT_TRUE(caught);
  EXPECT_EQ(caught->kind, 2);
  EXPECT_EQ(caught->message_id, 101);
  EXPECT_EQ(caught->location, L"RASTER_Driver::get_plotter_definition");
  EXPECT_EQ(caught->detail, L"raster");
}

// ---- Binding: custom settings ---------------------------------------------------------------------

using RasterBinding = RasterEnvironment;

Item flag(const wchar_t* key, bool value) { return Item{key, value}; }
Item number(const wchar_t* key, LONG value) { return Item{key, value}; }

struct Substitution {
  int32_t change, draw_to_black;
  std::array<int32_t, 3> convert;
};

TEST_F(RasterBinding, ColourSubstitutionRows) {
  const Raster_Rgb_Bytes kRed{255, 0, 0};
  struct Row {
    const char* name;
    std::vector<Item> items;
    Substitution expected;
  } const rows[] = {
      {"worked example",
       {flag(L"RASTER_ChangeColor", true), flag(L"RASTER_Draw2Black", false), flag(L"RASTER_ConvertColor1", true),
        number(L"RASTER_RGB_Compare1_IndexColor", 0x0000FF), number(L"RASTER_RGB_Swap1_IndexColor", 0xFFFFFF),
        flag(L"RASTER_ConvertColor2", false), flag(L"RASTER_ConvertColor3", false)},
       {1, 0, {1, 0, 0}}},
      {"worked example without Compare1",
       {flag(L"RASTER_ChangeColor", true), flag(L"RASTER_Draw2Black", false), flag(L"RASTER_ConvertColor1", true),
        number(L"RASTER_RGB_Swap1_IndexColor", 0xFFFFFF), flag(L"RASTER_ConvertColor2", false),
        flag(L"RASTER_ConvertColor3", false)},
       {0, 0, {0, 0, 0}}},
      {"row without Swap", {flag(L"RASTER_ChangeColor", true), flag(L"RASTER_ConvertColor2", true),
                            number(L"RASTER_RGB_Compare2_IndexColor", 0x00FF00)},
       {0, 0, {0, 0, 0}}},
      {"no custom items", {}, {0, 0, {0, 0, 0}}},
      {"convert all to black", {flag(L"RASTER_ChangeColor", true), flag(L"RASTER_Draw2Black", true),
                                flag(L"RASTER_ConvertColor1", true), number(L"RASTER_RGB_Compare1_IndexColor", 1),
                                number(L"RASTER_RGB_Swap1_IndexColor", 2)},
       {1, 1, {0, 0, 0}}},
      {"every row off", {flag(L"RASTER_ChangeColor", true), flag(L"RASTER_ConvertColor1", false),
                         flag(L"RASTER_ConvertColor2", false), flag(L"RASTER_ConvertColor3", false)},
       {0, 0, {0, 0, 0}}},
      {"substitution off ignores the rows", {flag(L"RASTER_ChangeColor", false), flag(L"RASTER_Draw2Black", true),
                                             flag(L"RASTER_ConvertColor3", true)},
       {0, 0, {0, 0, 0}}},
      {"row 3 alone", {flag(L"RASTER_ChangeColor", true), flag(L"RASTER_ConvertColor3", true),
                       number(L"RASTER_RGB_Compare3_IndexColor", 0x0000FF),
                       number(L"RASTER_RGB_Swap3_IndexColor", 0x00FF00)},
       {1, 0, {0, 0, 1}}},
  };
  for (const Row& row : rows) {
    Driver_Ptr driver = new_driver();
    Host host;
    host.items = row.items;
    bind(*driver, host);
    const RASTER_Driver& d = *driver;
    EXPECT_EQ(d.m_change_color, row.expected.change) << row.name;
    EXPECT_EQ(d.m_draw_to_black, row.expected.draw_to_black) << row.name;
    EXPECT_EQ(d.m_convert_color, row.expected.convert) << row.name;
    EXPECT_EQ(d.m_back_color, 0xFF000000u) << row.name;
    if (std::string(row.name) == "worked example") {
      EXPECT_EQ(d.m_compare_rgb[0].red, kRed.red);
      EXPECT_EQ(d.m_compare_rgb[0].green, kRed.green);
      EXPECT_EQ(d.m_compare_rgb[0].blue, kRed.blue);
      EXPECT_EQ(d.m_swap_rgb[0].red + d.m_swap_rgb[0].green + d.m_swap_rgb[0].blue, 0) << "Black is 0, 0, 0";
    }
  }
}

TEST_F(RasterBinding, ColourValuesByteByByte) {
  struct Row {
    const char* name;
    LONG compare, swap;
    Raster_Rgb_Bytes expected_compare, expected_swap;
  } const rows[] = {
      {"swap Black, compare Black", 0xFFFFFF, 0xFFFFFF, {255, 255, 255}, {0, 0, 0}},
      {"swap White is held as white", 0x000000, 0x000000, {0, 0, 0}, {255, 255, 255}},
      {"red in the low byte", 0x0000FF, 0x0000FF, {255, 0, 0}, {255, 0, 0}},
      {"bits above 23 dropped", static_cast<LONG>(0x7F123456), static_cast<LONG>(0x7F123456), {0x56, 0x34, 0x12},
       {0x56, 0x34, 0x12}},
      {"Black with high bits", static_cast<LONG>(0x01FFFFFF), static_cast<LONG>(0x01FFFFFF), {255, 255, 255},
       {0, 0, 0}},
  };
  for (const Row& row : rows) {
    Driver_Ptr driver = new_driver();
    Host host;
    host.items = {flag(L"RASTER_ChangeColor", true), flag(L"RASTER_ConvertColor1", true),
                  number(L"RASTER_RGB_Compare1_IndexColor", row.compare),
                  number(L"RASTER_RGB_Swap1_IndexColor", row.swap)};
    bind(*driver, host);
    const Raster_Rgb_Bytes& c = driver->m_compare_rgb[0];
    const Raster_Rgb_Bytes& s = driver->m_swap_rgb[0];
    EXPECT_EQ((std::array<int, 3>{c.red, c.green, c.blue}),
              (std::array<int, 3>{row.expected_compare.red, row.expected_compare.green, row.expected_compare.blue}))
        << row.name << ": compare";
    EXPECT_EQ((std::array<int, 3>{s.red, s.green, s.blue}),
              (std::array<int, 3>{row.expected_swap.red, row.expected_swap.green, row.expected_swap.blue}))
        << row.name << ": swap";
  }
}

TEST_F(RasterBinding, BackgroundColourGetsAnOpaqueTopByte) {
  Driver_Ptr driver = new_driver();
  Host host;
  host.items = {number(L"RASTER_RGB_Back_Color", 0x00FFFFFF)};
  bind(*driver, host);
  EXPECT_EQ(driver->m_back_color, 0xFFFFFFFFu);
  bind(*driver, Host{});
  EXPECT_EQ(driver->m_back_color, 0xFF000000u) << "an absent item gives 0 again";
}

TEST_F(RasterBinding, LongSettingsAreStoredAndKeptWhenAbsentLater) {
  Driver_Ptr driver = new_driver();
  Host first;
  first.items = {number(L"Device_ID", 3),          number(L"PaperKindMode_mk_color", 4),
                 number(L"PaperKindMode_mk_mono", 5), number(L"PaperKindMode_pk_color", 6),
                 number(L"PaperKindMode_pk_mono", 7), number(L"ColorCorrectMode", 1),
                 number(L"CartrigeOpt", 1),        number(L"Color4Mode", 1),
                 number(L"GammaMode_360", 0),      number(L"GammaMode_720", 1),
                 number(L"MonoGammaMode_360", 2),  number(L"MonoGammaMode_720", 4),
                 number(L"BothSideProcess_360", 0), number(L"BothSideProcess_720", 1),
                 number(L"RollTensionMode_360", 3), number(L"RollTensionMode_720", 2),
                 number(L"FeedOffset_360", -70),   number(L"FeedOffset_720", 70),
                 number(L"InkDensity_360", 7),     number(L"InkDensity_720", -7),
                 number(L"PathDelayTime_360", 11), number(L"PathDelayTime_720", 12),
                 number(L"PageDryingTime_360", 21), number(L"PageDryingTime_720", 22),
                 number(L"PaperThick_360", 3),     number(L"PaperThick_720", 5),
                 number(L"VacuumIndex_360", 4),    number(L"VacuumIndex_720", 9),
                 number(L"PlatenGapMode_360", 1),  number(L"PlatenGapMode_720", 2)};
  bind(*driver, first);
  const RASTER_Driver& d = *driver;
  EXPECT_EQ(d.m_device_id, 3);
  EXPECT_EQ(d.m_paper_kind_mode, (std::array<int32_t, 4>{4, 5, 6, 7}));
  EXPECT_EQ(d.m_color_correct_mode, 1);
  EXPECT_EQ(d.m_cartridge_opt, 1);
  EXPECT_EQ(d.m_color4_mode, 1);
  EXPECT_EQ(d.m_gamma_mode, (Raster_Resolution_Pair{0, 1}));
  EXPECT_EQ(d.m_mono_gamma_mode, (Raster_Resolution_Pair{2, 4}));
  EXPECT_EQ(d.m_both_side_process, (Raster_Resolution_Pair{0, 1}));
  EXPECT_EQ(d.m_roll_tension_mode, (Raster_Resolution_Pair{3, 2}));
  EXPECT_EQ(d.m_feed_offset, (Raster_Resolution_Pair{-70, 70}));
  EXPECT_EQ(d.m_ink_density, (Raster_Resolution_Pair{7, -7}));
  EXPECT_EQ(d.m_path_delay_time, (Raster_Resolution_Pair{11, 12}));
  EXPECT_EQ(d.m_page_drying_time, (Raster_Resolution_Pair{21, 22}));
  EXPECT_EQ(d.m_paper_thick, (Raster_Resolution_Pair{3, 5}));
  EXPECT_EQ(d.m_vacuum_index, (Raster_Resolution_Pair{4, 9}));
  EXPECT_EQ(d.m_platen_gap_mode, (Raster_Resolution_Pair{1, 2}));

  Host second;
  second.items = {number(L"PaperThick_360", 1)};
  bind(*driver, second);
  EXPECT_EQ(d.m_paper_thick, (Raster_Resolution_Pair{1, 5})) << "PaperThick_720 keeps the first binding's 5";
  EXPECT_EQ(d.m_device_id, 3);
  EXPECT_EQ(d.m_feed_offset, (Raster_Resolution_Pair{-70, 70}));
}

TEST_F(RasterBinding, AnItemWithoutAValueCountsAsAbsent) {
  Driver_Ptr driver = new_driver();
  Host first;
  first.items = {number(L"PaperThick_720", 5)};
  bind(*driver, first);
  Host second;
  second.items = {number(L"RASTER_RGB_Back_Color", 0x123456), flag(L"RASTER_ChangeColor", true),
                  flag(L"RASTER_ConvertColor1", true), number(L"RASTER_RGB_Compare1_IndexColor", 0x0000FF),
                  number(L"RASTER_RGB_Swap1_IndexColor", 0x00FF00)};
  auto host_definition = definition(second);
  // The same keys (and PaperThick_720) again, each without a value.
  const VT_Smart_Pointer<VT_Custom_Configurations> items =
      host_definition->get_plotter_configuration()->get_custom_configuration();
  for (const wchar_t* key : {L"RASTER_RGB_Back_Color", L"RASTER_RGB_Compare1_IndexColor", L"PaperThick_720"}) {
    ASSERT_TRUE(items->add_item(VT_Custom_Config_Item(key)));
  }
  driver->set_plotter_definition(*host_definition);
  EXPECT_EQ(driver->m_back_color, 0xFF000000u) << "background without a value: 0";
  EXPECT_EQ(driver->m_convert_color[0], 0) << "row 1 without its compare colour does not apply";
  EXPECT_EQ(driver->m_change_color, 0);
  EXPECT_EQ(driver->m_paper_thick[1], 5) << "a Long setting without a value keeps its earlier value";
}

TEST_F(RasterBinding, TheCopyIsTheDriversOwnWithTheHostsParts) {
  Driver_Ptr driver = new_driver();
  auto host = definition(Host{});
  driver->set_plotter_definition(*host);
  VT_Plotter_Definition* copy = driver->definition_copy();
  ASSERT_NE(dynamic_cast<VT_RASTER_Plotter_Definition*>(copy), nullptr);
  EXPECT_NE(copy->get_plotter_capabilities().get(), host->get_plotter_capabilities().get()) << "a clone";
  EXPECT_NE(copy->get_plotter_configuration().get(), host->get_plotter_configuration().get());
  EXPECT_STREQ(copy->get_plotter_configuration()->get_media_configuration()->get_media_size_name().c_str(),
               L"A1_Roll_Paper_Portrait");
  EXPECT_EQ(copy->get_shoebox()->get_tessarc_shoebox()->get_plot_status().get(), status_.get());
  host.reset();
  // A second binding replaces the first copy.
  bind(*driver, Host{});
  EXPECT_NE(driver->definition_copy(), nullptr);
}

TEST_F(RasterBinding, RebindingForgetsThePlotStatusOfTheOldCopy) {
  Driver_Ptr driver = new_driver();
  VT_Smart_Pointer<VT_Plot_Status> own_status(new VT_Plot_Status);
  auto first = make_definition(Host{}, own_status, sink_);
  driver->set_plotter_definition(*first);
  first.reset();
  use_module_folder(true);
  VT_Document_Info info(L"C:\\a.dwg");
  driver->begin_picture(&info);
  EXPECT_EQ(driver->m_plot_status, own_status.get());
  own_status.reset();  // now only the copy's shoebox holds it
  bind(*driver, Host{});
  EXPECT_EQ(driver->m_plot_status, nullptr);
  EXPECT_FALSE(driver->is_plot_cancelled());
}

TEST_F(RasterBinding, FailureRowsLeaveTheNewCopyWithoutTheHostsParts) {
  struct Row {
    const char* name;
    std::function<void(Host&)> change;
    std::function<void()> arm;
    bool copy_expected;
  } const rows[] = {
      {"definition not allocated", [](Host&) {}, [] { vt_fault::fail_allocation(1); }, false},
      {"no meta capabilities clone", [](Host& h) { h.with_meta = false; }, [] {}, true},
      {"no capabilities clone", [](Host& h) { h.with_capabilities = false; }, [] {}, true},
      {"no configuration clone", [](Host& h) { h.with_configuration = false; }, [] {}, true},
  };
  for (const Row& row : rows) {
    Driver_Ptr driver = new_driver();
    Host host;
    host.items = {number(L"Device_ID", 2)};
    row.change(host);
    auto host_definition = definition(host);
    row.arm();
    const auto caught = catch_host_exception([&] { driver->set_plotter_definition(*host_definition); });
    vt_fault::reset();
    ASSERT_TRUE(caught) << row.name;
    EXPECT_EQ(caught->kind, 2) << row.name << ": " << describe(caught);
    EXPECT_EQ(caught->message_id, 101) << row.name;
    EXPECT_EQ(caught->location, L"RASTER_Driver::set_error_handler") << row.name;
    EXPECT_EQ(caught->detail, L"raster") << row.name;
    EXPECT_EQ(driver->definition_copy() != nullptr, row.copy_expected) << row.name;
    EXPECT_EQ(driver->m_device_id, 0) << row.name << ": no setting was read";
  }
}

TEST_F(RasterBinding, AnErrorOfTheDefinitionItselfPassesThrough) {
  Driver_Ptr driver = new_driver();
  auto host_definition = definition(Host{});
  vt_fault::fail_creator(1);  // the definition's first part
  const auto caught = catch_host_exception([&] { driver->set_plotter_definition(*host_definition); });
  vt_fault::reset();
  ASSERT_TRUE(caught);
  EXPECT_NE(caught->location, L"RASTER_Driver::set_error_handler") << describe(caught);
  EXPECT_EQ(driver->definition_copy(), nullptr);
}

TEST_F(RasterBinding, ModuleFolderOfAnExecutableInADrivesRoot) {
  // C: is the executable's own folder, so the executable sits in C:'s root folder.
  const fs::path exe = fs::read_symlink("/proc/self/exe");
  ASSERT_TRUE(zwin::map_drive(L'C', exe.parent_path().string()));
  Driver_Ptr driver = new_driver();
  bind(*driver, Host{});
  EXPECT_STREQ(g_module_folder, L"C:\\drv\\");
  zwin::unmap_drive(L'C');
  bind(*driver, Host{});
  const std::wstring expected = zwin::windows_path(exe.parent_path().string()) + L"\\drv\\";
  EXPECT_EQ(std::wstring(g_module_folder), expected);
}

TEST_F(RasterBinding, BindingBeforeTheErrorHandlerIsCompletedByIt) {
  Driver_Ptr driver(static_cast<RASTER_Driver*>(VD_Create_Plotter_Device()));
  bind(*driver, Host{});
  ASSERT_NE(driver->definition_copy(), nullptr);
  EXPECT_EQ(driver->establish_configuration(), 0);
  VT_Document_Info info(L"C:\\a.dwg");
  const auto caught = catch_host_exception([&] { driver->begin_picture(&info); });
  ASSERT_TRUE(caught) << "no plotter io: no page";
  EXPECT_EQ(caught->kind, 4);
  EXPECT_EQ(caught->message_id, 102);
  EXPECT_EQ(caught->location, L"RASTER_Driver::begin_picture");
  EXPECT_EQ(caught->detail, L"m_plotter_io");
  EXPECT_FALSE(driver->m_raster.m_image);

  driver->set_error_handler(handler_);
  EXPECT_TRUE(driver->m_plotter_io->open()) << "the io is bound to the copy";
  driver->m_plotter_io->close();
}

}  // namespace
