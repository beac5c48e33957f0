// Custom data: an item keeps its own copy of a value, values read across kinds, items and
// capabilities are found by name.
#include <plotcfg/plotcfg.h>

#include <cmath>
#include <limits>

#include "test_support.h"

namespace {

class CustomTest : public PlotcfgTest {};

TEST_F(CustomTest, ItemTakesACopyOfTheValueItIsHanded) {
  VT_Custom_Config_Item item(L"GammaMode_720");
  auto* value = new VT_Std_Long_Custom_Data;
  value->set_value(7);
  EXPECT_TRUE(item.set_custom_data(value));
  value->set_value(9);
  delete value;  // the caller releases its value after the hand-over
  auto data = item.get_custom_data();
  ASSERT_TRUE(data);
  EXPECT_EQ(data->kind(), VT_Custom_Data::Long_Data);
  EXPECT_EQ(data->get_long_value(), 7);

  VT_Std_Boolean_Custom_Data yes(true);
  EXPECT_TRUE(item.set_custom_data(&yes));
  EXPECT_EQ(item.get_custom_data()->kind(), VT_Custom_Data::Boolean_Data);
  EXPECT_EQ(data->get_long_value(), 7) << "an old holder keeps the replaced value alive, unchanged";
  EXPECT_TRUE(item.set_custom_data(nullptr));
  EXPECT_FALSE(item.get_custom_data());
}

TEST_F(CustomTest, ItemKeepsItsValueWhenTheCopyCannotBeMade) {
  VT_Custom_Config_Item item(L"Device_ID");
  VT_Std_Long_Custom_Data two(2), three(3);
  ASSERT_TRUE(item.set_custom_data(&two));
  vt_fault::fail_allocation(1);
  EXPECT_FALSE(item.set_custom_data(&three));
  EXPECT_EQ(item.get_custom_data()->get_long_value(), 2);
}

struct ReadCase {
  const char* name;
  VT_Custom_Data* (*make)();
  LONG as_long;
  bool as_bool;
};

const ReadCase kReadCases[] = {
    {"long -5", [] () -> VT_Custom_Data* { return new VT_Std_Long_Custom_Data(-5); }, -5, true},
    {"long 0", [] () -> VT_Custom_Data* { return new VT_Std_Long_Custom_Data(0); }, 0, false},
    {"boolean true", [] () -> VT_Custom_Data* { return new VT_Std_Boolean_Custom_Data(true); }, 1, true},
    {"boolean false", [] () -> VT_Custom_Data* { return new VT_Std_Boolean_Custom_Data(false); }, 0, false},
    {"double -2.9 truncates", [] () -> VT_Custom_Data* { return new VT_Std_Double_Custom_Data(-2.9); }, -2, true},
    {"double too large holds",
     [] () -> VT_Custom_Data* { return new VT_Std_Double_Custom_Data(1e12); }, 2147483647, true},
    {"double NaN",
     [] () -> VT_Custom_Data* { return new VT_Std_Double_Custom_Data(std::numeric_limits<double>::quiet_NaN()); },
     0, true},
    {"string number", [] () -> VT_Custom_Data* { return new VT_Std_String_Custom_Data(L"42 dpi"); }, 42, true},
    {"string empty", [] () -> VT_Custom_Data* { return new VT_Std_String_Custom_Data(L""); }, 0, false},
    {"raw", [] () -> VT_Custom_Data* {
       auto* raw = new VT_Std_Raw_Custom_Data;
       const unsigned char bytes[] = {1, 2};
       raw->set_value(bytes, sizeof bytes);
       return raw;
     }, 0, true},
};

TEST_F(CustomTest, ValuesReadAcrossKinds) {
  for (const ReadCase& c : kReadCases) {
    VT_Smart_Pointer<VT_Custom_Data> data(c.make());
    EXPECT_EQ(data->get_long_value(), c.as_long) << c.name << ": long";
    EXPECT_EQ(data->get_boolean_value(), c.as_bool) << c.name << ": boolean";
    VT_Smart_Pointer<VT_Custom_Data> copy(data->clone());
    ASSERT_TRUE(copy) << c.name;
    EXPECT_EQ(copy->kind(), data->kind()) << c.name;
    EXPECT_EQ(copy->get_string_value(), data->get_string_value()) << c.name;
  }
  VT_Std_Raw_Custom_Data raw;
  const unsigned char bytes[] = {0xAB, 0x01};
  raw.set_value(bytes, 2);
  EXPECT_EQ(raw.get_string_value(), L"AB01");
}

TEST_F(CustomTest, ConfigurationsAndCapabilitiesFindByName) {
  VT_Custom_Configurations config;
  VT_Custom_Config_Item item(L"RASTER_ChangeColor");
  VT_Std_Boolean_Custom_Data on(true);
  item.set_custom_data(&on);
  ASSERT_TRUE(config.add_item(item));
  EXPECT_TRUE(config.find_by_name(L"RASTER_ChangeColor"));
  EXPECT_FALSE(config.find_by_name(L"raster_changecolor")) << "names are case-sensitive";
  EXPECT_FALSE(config.find_by_name(L"RASTER_ChangeColo"));
  EXPECT_FALSE(config.find_by_name(nullptr));

  // Adding an item of a name that exists replaces it in place.
  VT_Std_Boolean_Custom_Data off(false);
  item.set_custom_data(&off);
  config.add_item(VT_Custom_Config_Item(L"Device_ID"));
  config.add_item(item);
  EXPECT_EQ(config.get_items().count(), 2);
  EXPECT_EQ(config.get_items().get(0)->get_name(), L"RASTER_ChangeColor");
  EXPECT_FALSE(config.find_by_name(L"RASTER_ChangeColor")->get_custom_data()->get_boolean_value());
  EXPECT_TRUE(config.remove_item(L"Device_ID"));
  EXPECT_FALSE(config.remove_item(L"Device_ID"));

  VT_Custom_Capabilities caps;
  VT_Custom_Capability cap(L"RASTER_ChangeColor");
  cap.set_kind(VT_Custom_Data::Boolean_Data);
  caps.add_capability(cap);
  EXPECT_TRUE(caps.find_by_name(L"RASTER_ChangeColor"));
  EXPECT_FALSE(caps.find_by_name(L"Device_ID"));
  EXPECT_TRUE(VT_Custom_Validator().validate(&caps, &config));
  config.add_item(VT_Custom_Config_Item(L"Device_ID"));
  EXPECT_FALSE(VT_Custom_Validator().validate(&caps, &config)) << "an item without capability or value";
}

TEST_F(CustomTest, CapabilityCopyIsDeep) {
  VT_Custom_Capability cap(L"GammaMode_720");
  VT_Std_Long_Custom_Data def(1);
  cap.set_default_data(&def);
  VT_Custom_Capability_Value value(L"Normal");
  value.set_custom_data(&def);
  cap.get_values().append_copy(value);
  VT_Smart_Pointer<VT_Custom_Capability> copy(cap.clone());
  ASSERT_TRUE(copy);
  EXPECT_NE(copy->get_default_data().get(), cap.get_default_data().get());
  ASSERT_EQ(copy->get_values().count(), 1);
  EXPECT_NE(copy->get_values().get(0).get(), cap.get_values().get(0).get());
  EXPECT_EQ(copy->get_values().get(0)->get_name(), L"Normal");
}

}  // namespace
