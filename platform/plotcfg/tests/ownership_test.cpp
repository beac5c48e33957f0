// Ownership rules: const installs keep a copy, the definition's three non-const installs take the
// object, set_shoebox copies, clone is deep; a copy that cannot be made raises and keeps the part.
#include <plotcfg/plotcfg.h>

#include "test_support.h"

namespace {

class OwnershipTest : public PlotcfgTest {};

VT_Media_Capabilities* media_with_size(const wchar_t* name) {
  auto* media = new VT_Media_Capabilities;
  media->get_media_sizes().append(new VT_Media_Size(name, 210.0f, 297.0f));
  return media;
}

TEST_F(OwnershipTest, ConstInstallKeepsACopyAndTheCallerKeepsItsPart) {
  VT_Std_Plotter_Capabilities caps;
  VT_Smart_Pointer<VT_Media_Capabilities> mine(media_with_size(L"A4"));
  caps.set_media_capabilities(mine.get());
  auto installed = caps.get_media_capabilities();
  ASSERT_TRUE(installed);
  EXPECT_NE(installed.get(), mine.get());
  EXPECT_EQ(mine.use_count(), 1) << "the caller's part is not held by the capabilities";
  mine->get_media_sizes().append(new VT_Media_Size(L"A3", 297.0f, 420.0f));
  EXPECT_EQ(installed->get_media_sizes().count(), 1) << "later changes of the caller's part do not reach the copy";
  mine.reset();
  EXPECT_EQ(installed->get_media_sizes().get(0)->get_name(), L"A4");
}

TEST_F(OwnershipTest, EveryConstInstallCopiesAndNullRemoves) {
  VT_Std_Plotter_Configuration config;
  VT_Media_Configuration media;
  media.set_media_size_name(L"A0");
  config.set_media_configuration(&media);
  VT_Custom_Configurations custom;
  config.set_custom_configuration(&custom);
  VT_ResColorMem_Configuration rcm;
  config.set_res_color_mem_configuration(&rcm);
  EXPECT_NE(config.get_media_configuration().get(), &media);
  EXPECT_NE(config.get_custom_configuration().get(), &custom);
  EXPECT_NE(config.get_res_color_mem_configuration().get(), &rcm);
  EXPECT_EQ(config.get_media_configuration()->get_media_size_name(), L"A0");
  config.set_media_configuration(nullptr);
  EXPECT_FALSE(config.get_media_configuration());
  EXPECT_FALSE(config.get_io_configuration()) << "a part never installed is empty";
}

TEST_F(OwnershipTest, DefinitionTakesOwnershipOfMetaCapabilitiesAndConfiguration) {
  auto* definition = new VT_Std_Plotter_Definition;
  auto* caps = new VT_Std_Plotter_Capabilities;
  auto* config = new VT_Std_Plotter_Configuration;
  auto* meta = new VT_Meta_Capabilities;
  definition->set_plotter_capabilities(caps);
  definition->set_plotter_configuration(config);
  definition->set_meta_capabilities(meta);
  EXPECT_EQ(definition->get_plotter_capabilities().get(), caps);
  EXPECT_EQ(definition->get_plotter_configuration().get(), config);
  EXPECT_EQ(definition->get_meta_capabilities().get(), meta);
  EXPECT_EQ(SPMP().reference_count(caps), 1);
  const void* caps_key = vt_pool_key(caps);

  // A holder kept by a caller outlives the definition; nothing else does.
  VT_Smart_Pointer<VT_Plotter_Configuration> kept = definition->get_plotter_configuration();
  delete definition;
  EXPECT_EQ(kept.use_count(), 1);
  EXPECT_EQ(SPMP().count_key(caps_key), 0);
}

TEST_F(OwnershipTest, ReplacingAnOwnedPartDropsThePreviousOne) {
  VT_Std_Plotter_Definition definition;
  definition.set_plotter_capabilities(new VT_Std_Plotter_Capabilities);
  auto first = definition.get_plotter_capabilities();
  definition.set_plotter_capabilities(new VT_Std_Plotter_Capabilities);
  EXPECT_EQ(first.use_count(), 1) << "only the test still holds the first capabilities";
  definition.set_plotter_capabilities(definition.get_plotter_capabilities().get());  // the same again
  EXPECT_TRUE(definition.get_plotter_capabilities());
}

TEST_F(OwnershipTest, SetShoeboxKeepsACopy) {
  VT_Std_Plotter_Definition definition;
  VT_Shoebox shoebox;
  shoebox.set_output_name(L"C:\\plots\\a.prn");
  definition.set_shoebox(&shoebox);
  auto kept = definition.get_shoebox();
  ASSERT_TRUE(kept);
  EXPECT_NE(kept.get(), &shoebox);
  shoebox.set_output_name(L"other");
  EXPECT_EQ(kept->get_output_name(), L"C:\\plots\\a.prn");
}

TEST_F(OwnershipTest, CloneIsDeepAndIndependent) {
  VT_Std_Plotter_Capabilities caps;
  VT_Smart_Pointer<VT_Media_Capabilities> media(media_with_size(L"A4"));
  caps.set_media_capabilities(media.get());
  VT_Smart_Pointer<VT_Plotter_Capabilities> copy(caps.clone());
  ASSERT_TRUE(copy);
  ASSERT_TRUE(copy->get_media_capabilities());
  EXPECT_NE(copy->get_media_capabilities().get(), caps.get_media_capabilities().get());
  caps.get_media_capabilities()->get_media_sizes().clear();
  EXPECT_EQ(copy->get_media_capabilities()->get_media_sizes().count(), 1);
  EXPECT_FALSE(copy->get_custom_capabilities()) << "an empty part stays empty in the clone";

  VT_Std_Plotter_Configuration config;
  VT_Custom_Configurations custom;
  VT_Custom_Config_Item item(L"Device_ID");
  VT_Std_Long_Custom_Data two(2);
  item.set_custom_data(&two);
  custom.add_item(item);
  config.set_custom_configuration(&custom);
  VT_Smart_Pointer<VT_Plotter_Configuration> config_copy(config.clone());
  ASSERT_TRUE(config_copy);
  auto copied_item = config_copy->get_custom_configuration()->find_by_name(L"Device_ID");
  ASSERT_TRUE(copied_item);
  EXPECT_NE(copied_item.get(), config.get_custom_configuration()->find_by_name(L"Device_ID").get());
  EXPECT_EQ(copied_item->get_custom_data()->get_long_value(), 2);
}

TEST_F(OwnershipTest, CloneGivesNullWhenAnyAllocationFails) {
  VT_Std_Plotter_Capabilities caps;
  VT_Smart_Pointer<VT_Media_Capabilities> media(media_with_size(L"A4"));
  caps.set_media_capabilities(media.get());
  VT_Custom_Capabilities custom;
  caps.set_custom_capabilities(&custom);
  // Every allocation of the clone in turn: the clone is null and nothing leaks (checked by ASan
  // and by the pool count of the fixture).
  const long before = vt_fault::allocation_count();
  VT_Smart_Pointer<VT_Plotter_Capabilities> probe(caps.clone());
  const long needed = vt_fault::allocation_count() - before;
  ASSERT_GE(needed, 3);
  for (int n = 1; n <= needed; ++n) {
    vt_fault::fail_allocation(n);
    VT_Plotter_Capabilities* copy = caps.clone();
    EXPECT_EQ(copy, nullptr) << "allocation " << n << " of " << needed << " failed, yet a clone came back";
    delete copy;
  }
}

TEST_F(OwnershipTest, InstallWhoseCopyFailsRaisesAndKeepsThePreviousPart) {
  VT_Std_Plotter_Capabilities caps;
  VT_Smart_Pointer<VT_Media_Capabilities> first(media_with_size(L"A4"));
  caps.set_media_capabilities(first.get());
  VT_Smart_Pointer<VT_Media_Capabilities> second(media_with_size(L"A3"));
  vt_fault::fail_allocation(1);
  try {
    caps.set_media_capabilities(second.get());
    FAIL() << "no exception";
  } catch (const VT_Error& e) {
    EXPECT_EQ(e.message_id(), VT_Host_Message_No_Memory);
    EXPECT_STREQ(e.location(), L"VT_Std_Plotter_Capabilities::set_media_capabilities");
    EXPECT_EQ(e.kind(), 2);
  }
  EXPECT_EQ(caps.get_media_capabilities()->get_media_sizes().get(0)->get_name(), L"A4");

  VT_Std_Plotter_Definition definition;
  VT_Shoebox shoebox;
  vt_fault::fail_allocation(1);
  EXPECT_THROW(definition.set_shoebox(&shoebox), VT_Error);
  EXPECT_FALSE(definition.get_shoebox());
}

TEST_F(OwnershipTest, ConfigurationMarksAndValidator) {
  VT_Smart_Pointer<VT_Std_Plotter_Definition> definition(new VT_Std_Plotter_Definition);
  auto* caps = new VT_Std_Plotter_Capabilities;
  auto* config = new VT_Std_Plotter_Configuration;
  definition->set_plotter_capabilities(caps);
  definition->set_plotter_configuration(config);
  VT_Smart_Pointer<VT_Media_Capabilities> media(media_with_size(L"A4"));
  caps->set_media_capabilities(media.get());
  VT_Media_Configuration chosen;
  chosen.set_media_size_name(L"A3");
  config->set_media_configuration(&chosen);
  EXPECT_TRUE(config->get_default());
  auto validator = definition->get_plotter_validator();
  ASSERT_TRUE(validator);
  EXPECT_FALSE(validator->validate(definition.get())) << "A3 is not offered";
  chosen.set_media_size_name(L"A4");
  config->set_media_configuration(&chosen);
  EXPECT_TRUE(validator->validate(definition.get()));
  EXPECT_TRUE(config->get_validated());
  config->set_media_configuration(&chosen);
  EXPECT_FALSE(config->get_validated()) << "an install makes the configuration unvalidated";
}

}  // namespace
