// The definition's services to the host's configuration editor: the dialog entry, the help file
// and the true device colours.
#include <gtest/gtest.h>

#include <plotcfg/vt_rescolormem.h>
#include <vorla/vt_palette.h>

#include <memory>
#include <string>
#include <zerna_build_config.h>

#include "model/rastercapsloader.h"
#include "model/rasterpldef.h"
#include "plotter_test_support.h"

namespace {

class ServicesTest : public plotter_test::PlotterEnvironment {
 protected:
  void SetUp() override {
    PlotterEnvironment::SetUp();
    place_plugin();
    definition_ = std::make_unique<VT_RASTER_Plotter_Definition>(VT_Smart_Pointer<VT_Error_Handler>());
  }
  void TearDown() override {
    definition_.reset();
    PlotterEnvironment::TearDown();
  }

  // Fills the definition from the shipped description file through the plug-in's loader.
  void load_capabilities() {
    RASTER_DRC_Caps_Loader loader;
    VT_Smart_Pointer<VT_Plotter_Definition> held(definition_.get());
    ASSERT_TRUE(loader.Load(held, VT_Caps_Loader::Load_Capabilities_And_Defaults));
    held.detach();  // the test owns the definition
  }
  // Index of the first capabilities entry with the colour system; -1 when there is none.
  int entry_of_system(LONG color_system) const {
    const auto rcm = definition_->get_plotter_capabilities()->get_res_color_mem_capabilities();
    for (int i = 0; i < static_cast<int>(rcm->get_entries().count()); ++i) {
      if (rcm->get_entry(i)->get_color_system() == color_system) return i;
    }
    return -1;
  }
  bool select(int index) {
    const auto rcm = definition_->get_plotter_capabilities()->get_res_color_mem_capabilities();
    return definition_->get_plotter_configuration()->get_res_color_mem_configuration()->select(rcm.get(), index);
  }

  std::unique_ptr<VT_RASTER_Plotter_Definition> definition_;
};

// A palette of three entries with distinct colours.
VT_Smart_Pointer<VT_Palette> three_entry_palette() {
  VT_Smart_Pointer<VT_Palette> palette(new VT_Palette);
  palette->entry_helper(2);
  for (int i = 0; i < 3; ++i) {
    VT_Palette_Entry* e = palette->writable_entry(i);
    e->color = vt_color_word(10 * i + 1, 20, 30);
    e->count = 5;
  }
  return palette;
}

TEST_F(ServicesTest, CustomConfigurationUIIsAlwaysAvailable) {
  EXPECT_TRUE(definition_->Custom_Config_UI_Available());
  VT_String file, topic;
  definition_->get_driver_hints_helpfile(file, topic);
  EXPECT_TRUE(definition_->Custom_Config_UI_Available()) << "after another call";
}

// This program carries no dialog template: the dialog cannot be made, which reads as not OK.
TEST_F(ServicesTest, CustomConfigureWithoutItsTemplateAnswersFalseAndChangesNothing) {
  EXPECT_FALSE(definition_->CustomConfigure(nullptr));
  EXPECT_TRUE(definition_->get_plotter_configuration()->get_default()) << "the configuration is untouched";
}

TEST_F(ServicesTest, DriverHintsHelpFile) {
  VT_String file(L"old"), topic(L"old");
  EXPECT_TRUE(definition_->get_driver_hints_helpfile(file, topic));
  const std::wstring expected_file = ZERNA_HOST_VERSION >= 14
                                         ? std::wstring(L"drv_zerna_QZ46X86X_") + ZERNA_TEST_LANGUAGE + L".chm"
                                         : std::wstring(L"drv_zerna_qz46x86x_") + ZERNA_TEST_LANGUAGE + L".chm";
  EXPECT_EQ(std::wstring(file.c_str()), expected_file);
  EXPECT_EQ(topic, L"html/menu01");
}

TEST_F(ServicesTest, TrueDeviceColorsOfABitonalDevice) {
  load_capabilities();
  const int bitonal = entry_of_system(VT_Color_System_Bitonal);
  ASSERT_GE(bitonal, 0) << "the description file offers a bitonal entry";
  ASSERT_TRUE(select(bitonal));

  const auto palette = three_entry_palette();
  const VT_Palette shared_copy(*palette);  // shares the entry data until the palette is written
  EXPECT_TRUE(definition_->get_true_device_colors(palette));
  ASSERT_EQ(palette->size(), 3);
  EXPECT_EQ(palette->entry(0)->color, 0xFF000000u) << "opaque black";
  EXPECT_EQ(palette->entry(0)->count, 6);
  EXPECT_EQ(palette->entry(1)->color, vt_color_word(11, 20, 30)) << "other entries keep their colours";
  EXPECT_EQ(shared_copy.entry(0)->color, vt_color_word(1, 20, 30)) << "a copy sharing the data keeps its entry";
  EXPECT_EQ(shared_copy.entry(0)->count, 5);

  EXPECT_TRUE(definition_->get_true_device_colors(palette));
  EXPECT_EQ(palette->entry(0)->count, 7) << "each call raises the count";
  EXPECT_EQ(palette.use_count(), 1) << "the palette argument is released";

  const VT_Smart_Pointer<VT_Palette> empty(new VT_Palette);
  EXPECT_TRUE(definition_->get_true_device_colors(empty));
  ASSERT_EQ(empty->size(), 1) << "entry 0 is made";
  EXPECT_EQ(empty->entry(0)->color, 0xFF000000u);
  EXPECT_EQ(empty->entry(0)->count, 1);
}

TEST_F(ServicesTest, NoTrueDeviceColorsOtherwise) {
  load_capabilities();
  const struct {
    const char* name;
    int index;  // entry to select; -1 leaves the selection as the case sets it
  } colour_systems[] = {
      {"indexed 8-bit", entry_of_system(VT_Color_System_Indexed8)},
      {"RGB 32-bit", entry_of_system(VT_Color_System_RGB32)},
  };
  for (const auto& c : colour_systems) {
    ASSERT_GE(c.index, 0) << c.name << ": the description file offers such an entry";
    ASSERT_TRUE(select(c.index)) << c.name;
    const auto palette = three_entry_palette();
    EXPECT_FALSE(definition_->get_true_device_colors(palette)) << c.name;
    ASSERT_EQ(palette->size(), 3) << c.name;
    for (int i = 0; i < 3; ++i) {
      EXPECT_EQ(palette->entry(i)->color, vt_color_word(10 * i + 1, 20, 30)) << c.name << ", entry " << i;
      EXPECT_EQ(palette->entry(i)->count, 5) << c.name << ", entry " << i;
    }
  }

  // A bitonal entry that the selection names past the capabilities' list, or no selection at all.
  const auto rcm_config = definition_->get_plotter_configuration()->get_res_color_mem_configuration();
  const VT_ResColorMem bitonal(L"bitonal", VT_Color_System_Bitonal, -2, 360, 360);
  ASSERT_TRUE(rcm_config->set_selection(9999, &bitonal));
  auto palette = three_entry_palette();
  EXPECT_FALSE(definition_->get_true_device_colors(palette)) << "selection past the list";
  EXPECT_EQ(palette->entry(0)->count, 5);
  ASSERT_TRUE(rcm_config->set_selection(-1, nullptr));
  EXPECT_FALSE(definition_->get_true_device_colors(palette)) << "no selection";
  EXPECT_EQ(palette->entry(0)->count, 5);

  EXPECT_FALSE(definition_->get_true_device_colors(VT_Smart_Pointer<VT_Palette>())) << "no palette";
}

TEST_F(ServicesTest, NoTrueDeviceColorsWithoutCapabilities) {
  // The definition's default capabilities have no entries at all.
  const auto palette = three_entry_palette();
  EXPECT_FALSE(definition_->get_true_device_colors(palette)) << "no entries";
  definition_->set_plotter_capabilities(nullptr);
  EXPECT_FALSE(definition_->get_true_device_colors(palette)) << "no capabilities";
  definition_->set_plotter_configuration(nullptr);
  EXPECT_FALSE(definition_->get_true_device_colors(palette)) << "no configuration";
  EXPECT_EQ(palette->entry(0)->count, 5);
}

}  // namespace
