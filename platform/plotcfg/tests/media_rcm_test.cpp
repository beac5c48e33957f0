// Media and resolution/colour/memory look-ups: the size the configuration selected, the
// capabilities' own entry for the configuration's selection.
#include <plotcfg/plotcfg.h>

#include "test_support.h"

namespace {

class MediaRcmTest : public PlotcfgTest {};

TEST_F(MediaRcmTest, MediaSizeIsFoundByTheConfigurationsSelectedName) {
  VT_Media_Capabilities caps;
  caps.get_media_sizes().append(new VT_Media_Size(L"A1_Roll_Paper_Portrait", 594.0f, 841.0f));
  caps.get_media_sizes().append(new VT_Media_Size(L"A0_Roll_Paper_Portrait", 841.0f, 1189.0f));
  auto* desc = new VT_Media_Description(L"A0_Roll_Paper_Portrait", VT_Media_Units_Millimeters);
  desc->set_printable_bounds({3.0f, 838.0f, 3.0f, 1186.0f});
  caps.get_media_descriptions().append(desc);
  caps.get_media_sources().append(new VT_Media_Source(L"P2", 2));

  VT_Media_Configuration config;
  config.set_media_size_name(L"A0_Roll_Paper_Portrait");
  config.set_media_source_name(L"P2");
  config.set_copies(3);
  config.set_printable_bounds({3.0f, 597.0f, 3.0f, 838.0f});

  struct Row {
    const char* name;
    const wchar_t* selected;
    const wchar_t* expected;  // null: no size
  };
  for (const Row& row : {Row{"second of two", L"A0_Roll_Paper_Portrait", L"A0_Roll_Paper_Portrait"},
                         Row{"first of two", L"A1_Roll_Paper_Portrait", L"A1_Roll_Paper_Portrait"},
                         Row{"unknown", L"A2_Roll_Paper_Portrait", nullptr},
                         Row{"longer name", L"A0_Roll_Paper_Portrait2", nullptr},
                         Row{"empty", L"", nullptr}}) {
    config.set_media_size_name(row.selected);
    auto size = caps.find_media_size(&config);
    if (row.expected) {
      ASSERT_TRUE(size) << row.name;
      EXPECT_EQ(size->get_name(), row.expected) << row.name;
    } else {
      EXPECT_FALSE(size) << row.name;
    }
  }
  EXPECT_FALSE(caps.find_media_size(static_cast<const VT_Media_Configuration*>(nullptr)));

  auto found = caps.get_media_descriptions().find_by_name(L"A0_Roll_Paper_Portrait");
  ASSERT_TRUE(found);
  EXPECT_EQ(found->get_units(), VT_Media_Units_Millimeters);
  EXPECT_FLOAT_EQ(found->get_printable_bounds().x_max, 838.0f);

  VT_Media_Cutting cut(L"Cut", 1);
  ASSERT_TRUE(config.get_media_settings().set_cutting(&cut));
  VT_Smart_Pointer<VT_Media_Configuration> copy(config.clone());
  ASSERT_TRUE(copy);
  EXPECT_EQ(copy->get_copies(), 3);
  EXPECT_EQ(copy->get_media_source_name(), L"P2");
  EXPECT_FLOAT_EQ(copy->get_printable_bounds().x_max, 597.0f);
  ASSERT_TRUE(copy->get_media_settings().get_cutting());
  EXPECT_EQ(copy->get_media_settings().get_cutting()->get_value(), 1);
  EXPECT_NE(copy->get_media_settings().get_cutting().get(), config.get_media_settings().get_cutting().get());
}

TEST_F(MediaRcmTest, ResColorMemSelectionGivesTheCapabilitiesOwnEntry) {
  VT_ResColorMem_Capabilities caps;
  caps.get_entries().append(new VT_ResColorMem(L"360 colour", VT_Color_System_RGB32, 256, 360.0f, 360.0f));
  caps.get_entries().append(new VT_ResColorMem(L"720 mono", VT_Color_System_Indexed8, -256, 720.0f, 720.0f));
  caps.get_entries().append(new VT_ResColorMem(L"720 bitonal", VT_Color_System_Bitonal, -4, 720.0f, 720.0f));

  VT_ResColorMem_Configuration config;
  EXPECT_EQ(config.get_selected_index(), -1);
  EXPECT_FALSE(caps.get_selected_entry(&config)) << "nothing selected yet";
  ASSERT_TRUE(config.select(&caps, 1));
  auto own = caps.get_selected_entry(&config);
  ASSERT_TRUE(own);
  EXPECT_EQ(own.get(), caps.get_entry(1).get());
  auto chosen = config.get_selected_entry();
  ASSERT_TRUE(chosen);
  EXPECT_NE(chosen.get(), own.get()) << "the configuration keeps its own copy";
  EXPECT_EQ(chosen->get_color_count(), -256);
  EXPECT_EQ(chosen->get_color_system(), VT_Color_System_Indexed8);
  float h = 0, v = 0;
  chosen->get_resolution(h, v);
  EXPECT_FLOAT_EQ(h, 720.0f);
  EXPECT_FLOAT_EQ(v, 720.0f);

  EXPECT_FALSE(config.select(&caps, 3)) << "past the list";
  EXPECT_FALSE(config.select(&caps, -1));
  EXPECT_EQ(config.get_selected_index(), 1) << "a refused selection changes nothing";

  // A configuration that selects past the capabilities' list finds no entry there.
  VT_ResColorMem stray(L"stray", VT_Color_System_RGB32, 4, 300.0f, 300.0f);
  ASSERT_TRUE(config.set_selection(7, &stray));
  EXPECT_FALSE(caps.get_selected_entry(&config));
  EXPECT_EQ(config.get_selected_entry()->get_color_count(), 4);
  EXPECT_FALSE(VT_ResColorMem_Validator().validate(&caps, &config));

  VT_Smart_Pointer<VT_ResColorMem_Configuration> copy(config.clone());
  ASSERT_TRUE(copy);
  EXPECT_EQ(copy->get_selected_index(), 7);
  EXPECT_NE(copy->get_selected_entry().get(), config.get_selected_entry().get());
}

}  // namespace
