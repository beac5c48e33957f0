/*
 * Pins VT_Plotter_Device_Data and its bases to the layout the host expects: the order of virtual
 * slots, whose count depends on ZERNA_HOST_VERSION, and the byte offsets of the action records.
 * The other tests check the bases' default answers and that set_standard_actions fills or keeps
 * records. They also check that vt_call_action skips inactive or ownerless records, that establish
 * and optimize derive the current options from the device's, and that a replaced error handler is
 * released.
 */
#include <gtest/gtest.h>

#include <cstddef>
#include <string>
#include <vector>

#include <plotcfg/vt_error_handler.h>
#include <plotcfg/vt_smart_pointer.h>
#include <vorla/vorla.h>
#include <zerna_build_config.h>
#include <zerna_test/vtable_slot.h>

#include "recording_device.h"

namespace {

using zerna_test::table_entry;

using D = VT_Plotter_Device_Data;

// A device with one operation of its own, which must come right after the host's table.
class Own_Device : public Recording_Device {
 public:
  // own_first is the first virtual this class adds, so its slot must come right after the host's
  // last operation.
  Own_Device() : Recording_Device(10, 10, 1) {}
  virtual void own_first() {}
  // Returns 7, not the base's 0, so a test can tell that the override ran.
  int32_t establish_configuration() override {
    ++established;
    return 7;
  }
  void begin_picture(VT_Document_Info* info) override { begun = info; }
  int established = 0;
  VT_Document_Info* begun = nullptr;
};

// The slot that table_entry reports for each operation must be the one after the previous
// operation's slot. The non-const overload of renderer_options comes before the const one.
TEST(DeviceBaseTest, VirtualOperationsComeInTheHostsOrder) {
  struct Op {
    const char* name;
    std::ptrdiff_t slot;
  };
  const std::vector<Op> ops = {
    {"reserved_query", table_entry(&D::reserved_query)},
    {"renderer_options", table_entry(static_cast<VT_Renderer_Options& (D::*)()>(&D::renderer_options))},
    {"renderer_options const",
     table_entry(static_cast<const VT_Renderer_Options& (D::*)() const>(&D::renderer_options))},
    {"optimize_current_options", table_entry(&D::optimize_current_options)},
    {"optimize_current_renderer_options", table_entry(&D::optimize_current_renderer_options)},
    {"option_table", table_entry(&D::option_table)},
    {"establish_configuration", table_entry(&D::establish_configuration)},
    {"establish_all", table_entry(&D::establish_all)},
    {"begin_picture", table_entry(&D::begin_picture)},
    {"begin_picture_all", table_entry(&D::begin_picture_all)},
    {"end_picture", table_entry(&D::end_picture)},
    {"end_picture_all", table_entry(&D::end_picture_all)},
    {"update", table_entry(&D::update)},
    {"update_all", table_entry(&D::update_all)},
    {"reserved_notify", table_entry(&D::reserved_notify)},
    {"set_plotter_definition", table_entry(&D::set_plotter_definition)},
    {"set_error_handler", table_entry(&D::set_error_handler)},
    {"get_plotter_definition", table_entry(&D::get_plotter_definition)},
    {"get_banding_requirements", table_entry(&D::get_banding_requirements)},
    {"get_banding_rectangle", table_entry(&D::get_banding_rectangle)},
    {"is_preplot_pass", table_entry(&D::is_preplot_pass)},
#if ZERNA_HOST_VERSION >= 11
    {"can_alpha_blend", table_entry(&D::can_alpha_blend)},
#endif
    {"truetype_text_info", table_entry(&D::truetype_text_info)},
    {"set_true_bounds", table_entry(&D::set_true_bounds)},
    {"set_current_viewport_bounds", table_entry(&D::set_current_viewport_bounds)},
    {"get_tessellate_text_to_triangles", table_entry(&D::get_tessellate_text_to_triangles)},
#if ZERNA_HOST_VERSION >= 11
    {"set_plot_transparency", table_entry(&D::set_plot_transparency)},
    {"get_plot_transparency", table_entry(&D::get_plot_transparency)},
#endif
    {"a device's first own operation", table_entry(&Own_Device::own_first)},
  };
  // The destructor takes the first place (two entries in this ABI: complete and deleting).
  const std::ptrdiff_t first = 2;
  for (size_t i = 0; i < ops.size(); ++i) {
    EXPECT_EQ(ops[i].slot, first + static_cast<std::ptrdiff_t>(i))
        << ops[i].name << " is operation " << i + 1 << " after the destructor";
  }
  // 25 host operations plus the device's own one make 26. Version 11 adds can_alpha_blend and the
  // two transparency operations, for 29.
  EXPECT_EQ(ops.size(), zerna::kHostVersion == 10 ? 26u : 29u);
}

TEST(DeviceBaseTest, ActionRecordsComeInTheHostsOrder) {
  using A = VT_Renderer_Actions;
  using R = VT_Action_Record<VT_Dot_Action>;
  // A record is owner, routine, next and active in 8-byte steps. The eight records sit back to
  // back in the host's order, with nothing between or after them.
  const size_t record = sizeof(R);
  EXPECT_EQ(offsetof(R, owner), 0u);
  EXPECT_EQ(offsetof(R, routine), 8u);
  EXPECT_EQ(offsetof(R, next), 16u);
  EXPECT_EQ(offsetof(R, active), 24u);
  const size_t offsets[] = {offsetof(A, draw_dci_dot),         offsetof(A, draw_dci_polytriangle),
                            offsetof(A, draw_dci_image),       offsetof(A, draw_dc_image),
                            offsetof(A, clear_drawing_buffer), offsetof(A, draw_index8_image),
                            offsetof(A, draw_rgb32_image),     offsetof(A, draw_bitonal_image)};
  for (size_t i = 0; i < std::size(offsets); ++i) EXPECT_EQ(offsets[i], i * record) << "record " << i;
  EXPECT_EQ(sizeof(A), std::size(offsets) * record);
}

// A standard record names the renderer as owner and the standard routine, with no next record and
// active 1.
template <class R>
void expect_standard(const VT_Action_Record<R>& rec, const VT_Renderer_Data* owner, R routine,
                     const char* name) {
  EXPECT_EQ(rec.owner, owner) << name;
  EXPECT_EQ(rec.routine, routine) << name;
  EXPECT_EQ(rec.next, nullptr) << name;
  EXPECT_EQ(rec.active, 1) << name;
}

// Routines with the dot and clear signatures, used to tell a device's own records from the
// standard ones.
void own_dot(VT_Renderer_Data*, const VT_Rendition&, const VT_DCI_Point&, const uint32_t*) {}
void own_clear(VT_Renderer_Data*, const uint32_t*) {}

TEST(DeviceBaseTest, SetStandardActions) {
  Recording_Device d(10, 10, 1, false);
  VT_Renderer_Actions& a = d.actions();
  // A new renderer holds the host's standard routines everywhere.
  d.set_standard_actions(true);
  expect_standard<VT_Dot_Action>(a.draw_dci_dot, &d, &VD_Standard_Draw_DCI_Dot, "dot");
  expect_standard<VT_Polytriangle_Action>(a.draw_dci_polytriangle, &d, &VD_Standard_Draw_DCI_Polytriangle,
                                          "polytriangle");
  expect_standard<VT_DCI_Image_Action>(a.draw_dci_image, &d, &VD_Standard_Draw_DCI_Image, "dci image");
  expect_standard<VT_DC_Image_Action>(a.draw_dc_image, &d, &VD_Standard_Draw_DC_Image, "dc image");
  expect_standard<VT_Clear_Action>(a.clear_drawing_buffer, &d, &VD_Standard_Clear_Drawing_Buffer, "clear");
  expect_standard<VT_Index8_Image_Action>(a.draw_index8_image, &d, &VD_Standard_Draw_DCI_Index8_Image, "index8");
  expect_standard<VT_RGB32_Image_Action>(a.draw_rgb32_image, &d, &VD_Standard_Draw_DCI_RGB32_Image, "rgb32");
  expect_standard<VT_Bitonal_Image_Action>(a.draw_bitonal_image, &d, &VD_Standard_Draw_DCI_Bitonal_Image, "bitonal");

  // Without replace_all the device's own records stay; empty records are filled.
  a.draw_dci_dot = vt_action_record<VT_Dot_Action>(&d, &own_dot);
  a.clear_drawing_buffer = {};
  d.set_standard_actions(false);
  EXPECT_EQ(a.draw_dci_dot.routine, &own_dot);
  expect_standard<VT_Clear_Action>(a.clear_drawing_buffer, &d, &VD_Standard_Clear_Drawing_Buffer, "clear refilled");
  // With replace_all set, even the device's own routines are replaced by the standard ones.
  a.clear_drawing_buffer = vt_action_record<VT_Clear_Action>(&d, &own_clear);
  d.set_standard_actions(true);
  EXPECT_EQ(a.draw_dci_dot.routine, &VD_Standard_Draw_DCI_Dot);
  EXPECT_EQ(a.clear_drawing_buffer.routine, &VD_Standard_Clear_Drawing_Buffer);
}

TEST(DeviceBaseTest, InactiveOrIncompleteRecordsAreNotCalled) {
  Recording_Device d(10, 10, 1);
  VT_Rendition r;
  const VT_DCI_Point p{1, 1, 0};
  VT_Action_Record<VT_Dot_Action> rec = d.actions().draw_dci_dot;
  // vt_call_action reports whether it called the routine. An inactive record, or one with no
  // owner, is skipped, so only the first call is recorded as a dot.
  EXPECT_TRUE(vt_call_action(rec, r, p, nullptr));
  rec.active = 0;
  EXPECT_FALSE(vt_call_action(rec, r, p, nullptr));
  rec = d.actions().draw_dci_dot;
  rec.owner = nullptr;
  EXPECT_FALSE(vt_call_action(rec, r, p, nullptr));
  EXPECT_EQ(d.dots.size(), 1u);
}

TEST(DeviceBaseTest, HostOperationsOfTheBases) {
  Own_Device d;
  EXPECT_EQ(d.reserved_query(), 0);
  int32_t band = 99;
  EXPECT_FALSE(d.get_banding_requirements(band));
  EXPECT_EQ(band, 0);
  // Origin 5, 6 with size 100 by 200 gives the band 5, 6 to 105, 206.
  d.current_renderer_options().set_window_origin(5, 6);
  d.current_renderer_options().set_window_size(100, 200);
  VT_Int_Rect rect;
  EXPECT_TRUE(d.get_banding_rectangle(rect));
  EXPECT_EQ(rect.x0, 5);
  EXPECT_EQ(rect.y0, 6);
  EXPECT_EQ(rect.x1, 105);
  EXPECT_EQ(rect.y1, 206);
  EXPECT_FALSE(d.is_preplot_pass());
  int32_t flags = 3;
  EXPECT_FALSE(d.truetype_text_info(flags));
  EXPECT_EQ(flags, 0);
  EXPECT_FALSE(d.get_tessellate_text_to_triangles());
  d.set_true_bounds({1, 2, 3, 4});
  d.set_current_viewport_bounds({5, 6, 7, 8});
  EXPECT_EQ(d.true_bounds().y1, 4);
  EXPECT_EQ(d.viewport_bounds().x0, 5);
#if ZERNA_HOST_VERSION >= 11
  EXPECT_FALSE(d.can_alpha_blend());
  EXPECT_FALSE(d.get_plot_transparency());
  d.set_plot_transparency(true);
  EXPECT_TRUE(d.get_plot_transparency());
#endif

  // The "_all" operations reach the device's own overrides.
  EXPECT_EQ(d.establish_all(), 7);
  EXPECT_EQ(d.established, 1);
  // begin_picture_all hands this same info pointer to the override.
  VT_Document_Info info(L"C:\\drawings\\plan.dwg");
  d.begin_picture_all(&info);
  EXPECT_EQ(d.begun, &info);
  EXPECT_STREQ(info.document_path(), L"C:\\drawings\\plan.dwg");
  d.end_picture_all();
  d.update_all();
  d.reserved_notify();

  // The option table is the same object whether reached through the device or through its
  // VT_Device_Data base.
  EXPECT_EQ(&d.option_table(), &static_cast<VT_Device_Data&>(d).option_table());
  d.option_table().set(L"Raster", 3);
  // Setting a name twice keeps one entry with the last value, and lookups match the name's case
  // exactly.
  d.option_table().set(L"Raster", 4);
  int32_t v = 0;
  EXPECT_TRUE(d.option_table().find(L"Raster", v));
  EXPECT_EQ(v, 4);
  EXPECT_FALSE(d.option_table().find(L"raster", v));
  EXPECT_EQ(d.option_table().size(), 1);
  EXPECT_TRUE(d.plotter_options().fat_dots_as_squares());
}

TEST(DeviceBaseTest, HostEstablishMakesTheCurrentOptionsTheDevices) {
  Recording_Device d(10, 10, 1);
  d.renderer_options().set_buffer_depth(8);
  d.renderer_options().set_window_size(32767, 32767);
  // establish_configuration copies the device's options, here depth 8 and a 32767 by 32767 window,
  // into the current ones.
  EXPECT_EQ(d.establish_configuration(), 0);
  EXPECT_EQ(d.current_renderer_options().buffer_depth(), 8);
  EXPECT_EQ(d.current_renderer_options().window_width(), 32767);
}

TEST(DeviceBaseTest, OptimizeBringsTheCurrentOptionsWithinTheDevices) {
  // Only current window sides larger than the device's are cut. Options already set, such as the
  // colour system, stay as they are.
  Recording_Device d(50000, 100, 1);
  d.renderer_options().set_buffer_depth(8);
  d.renderer_options().set_pixel_aspect(1.0f);
  d.renderer_options().set_window_size(32767, 32767);
  d.set_palette({0xFF000000, 0xFFFFFFFF});
  d.optimize_current_options();
  const VT_Renderer_Options& c = d.current_renderer_options();
  EXPECT_EQ(c.buffer_depth(), 8);
  EXPECT_EQ(c.pixel_aspect(), 1.0f);
  EXPECT_EQ(c.window_width(), 32767) << "cut to the device's window";
  EXPECT_EQ(c.window_height(), 100) << "within the device's window: kept";
  EXPECT_EQ(c.palette().size(), 2);
  EXPECT_EQ(c.color_system(), 1) << "what is set stays";
}

TEST(DeviceBaseTest, SetErrorHandlerReplacesTheHandler) {
  VT_Smart_Pointer<VT_Error_Handler> first(new VT_Error_Handler);
  VT_Smart_Pointer<VT_Error_Handler> second(new VT_Error_Handler);
  {
    Recording_Device d(10, 10, 1);
    d.set_error_handler(first);
    EXPECT_EQ(d.error_handler().get(), first.get());
    // A use count of 2 means the test's pointer plus the copy the device holds.
    EXPECT_EQ(first.use_count(), 2);
    d.set_error_handler(second);
    EXPECT_EQ(first.use_count(), 1) << "the previous handler is dropped";
    EXPECT_EQ(second.use_count(), 2);
  }
  EXPECT_EQ(second.use_count(), 1) << "destroying the device drops its handler";
}

}  // namespace
