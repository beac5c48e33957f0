// The standard class factory: every creator makes a real object, in the slot order of the
// factory's table; injected faults make the n-th call, or a slot's call, or an allocation give null.
#include <plotcfg/plotcfg.h>

#include <typeinfo>

#include "test_support.h"

namespace {

class FactoryTest : public PlotcfgTest {};

#define CREATOR_SLOT(name) {#name, VT_Creator_Slot::name, slot_of(&VT_Plotter_Class_Factory::VD_Create_##name)}

struct SlotRow {
  const char* name;
  VT_Creator_Slot slot;
  long table_slot;
};

TEST_F(FactoryTest, CreatorsSitInTheirSlots) {
  const SlotRow rows[] = {
      CREATOR_SLOT(Caps_Loader),
      CREATOR_SLOT(Long_Custom_Data),
      CREATOR_SLOT(Double_Custom_Data),
      CREATOR_SLOT(Boolean_Custom_Data),
      CREATOR_SLOT(String_Custom_Data),
      CREATOR_SLOT(Raw_Custom_Data),
      CREATOR_SLOT(Custom_Capability_Value),
      CREATOR_SLOT(Custom_Capability_Value_List),
      CREATOR_SLOT(Custom_Capability),
      CREATOR_SLOT(Custom_Capability_List),
      CREATOR_SLOT(Custom_Capabilities),
      CREATOR_SLOT(Custom_Config_Item),
      CREATOR_SLOT(Custom_Config_Item_List),
      CREATOR_SLOT(Custom_Configurations),
      CREATOR_SLOT(Custom_Validator),
      CREATOR_SLOT(InitTerm_Capabilities),
      CREATOR_SLOT(InitTerm_Configuration),
      CREATOR_SLOT(InitTerm_Validator),
      CREATOR_SLOT(Baud_Rate),
      CREATOR_SLOT(Baud_Rate_List),
      CREATOR_SLOT(Parity_List),
      CREATOR_SLOT(Handshake_List),
      CREATOR_SLOT(Protocol),
      CREATOR_SLOT(Protocol_List),
      CREATOR_SLOT(IO_Method),
      CREATOR_SLOT(IO_Method_List),
      CREATOR_SLOT(IO_Port),
      CREATOR_SLOT(IO_Port_List),
      CREATOR_SLOT(Plotter_IO_Configuration),
      CREATOR_SLOT(Plotter_IO_Capabilities),
      CREATOR_SLOT(Plotter_IO_Validator),
      CREATOR_SLOT(Plotter_IO),
      CREATOR_SLOT(Linetype_Capabilities),
      CREATOR_SLOT(Media_Capabilities),
      CREATOR_SLOT(Media_Configuration),
      CREATOR_SLOT(Media_Description),
      CREATOR_SLOT(Media_Description_List),
      CREATOR_SLOT(Media_Destination),
      CREATOR_SLOT(Media_Collating),
      CREATOR_SLOT(Media_Stapling),
      CREATOR_SLOT(Media_Cutting),
      CREATOR_SLOT(Media_Folding),
      CREATOR_SLOT(Media_Settings),
      CREATOR_SLOT(Media_Collating_List),
      CREATOR_SLOT(Media_Stapling_List),
      CREATOR_SLOT(Media_Cutting_List),
      CREATOR_SLOT(Media_Folding_List),
      CREATOR_SLOT(Media_Destination_List),
      CREATOR_SLOT(Media_Size),
      CREATOR_SLOT(Media_Size_List),
      CREATOR_SLOT(Media_Size_In_Source),
      CREATOR_SLOT(Media_Size_Name_List),
      CREATOR_SLOT(Media_Source),
      CREATOR_SLOT(Media_Source_Entry),
      CREATOR_SLOT(Media_Source_Entry_List),
      CREATOR_SLOT(Media_Source_List),
      CREATOR_SLOT(Media_Validator),
      CREATOR_SLOT(Media_Type),
      CREATOR_SLOT(Media_Type_List),
      CREATOR_SLOT(Model),
      CREATOR_SLOT(Model_List),
      CREATOR_SLOT(Family),
      CREATOR_SLOT(Family_List),
      CREATOR_SLOT(Meta_Capabilities),
      CREATOR_SLOT(Pen_Capabilities),
      CREATOR_SLOT(Pen_Configuration),
      CREATOR_SLOT(Pen),
      CREATOR_SLOT(Pen_List),
      CREATOR_SLOT(Pen_Validator),
      CREATOR_SLOT(Raster_Capabilities),
      CREATOR_SLOT(Mem_Area),
      CREATOR_SLOT(Mem_Area_List),
      CREATOR_SLOT(Dither_Matrix),
      CREATOR_SLOT(Dither_Matrix_List),
      CREATOR_SLOT(Dithering_Method),
      CREATOR_SLOT(Dithering_List),
      CREATOR_SLOT(Resolution),
      CREATOR_SLOT(Resolution_List),
      CREATOR_SLOT(ResColorMem),
      CREATOR_SLOT(ResColorMem_List),
      CREATOR_SLOT(ResColorMem_Settings),
      CREATOR_SLOT(ResColorMem_Capabilities),
      CREATOR_SLOT(ResColorMem_Configuration),
      CREATOR_SLOT(ResColorMem_Validator),
      CREATOR_SLOT(Plotter_Validator),
      CREATOR_SLOT(Plotter_Capabilities),
      CREATOR_SLOT(Caps_Name_List_Object),
      CREATOR_SLOT(Caps_Name_List),
      CREATOR_SLOT(Plotter_Configuration),
      CREATOR_SLOT(Plotter_Definition),
      CREATOR_SLOT(Shoebox),
      CREATOR_SLOT(Tessarc_Shoebox),
  };
  ASSERT_EQ(sizeof rows / sizeof rows[0], 92u);
  for (const SlotRow& row : rows) {
    EXPECT_EQ(row.table_slot, static_cast<long>(row.slot))
        << "VD_Create_" << row.name << ": expected slot " << static_cast<int>(row.slot) << ", got " << row.table_slot;
  }
}

TEST_F(FactoryTest, EveryCreatorMakesARealObjectOfItsClass) {
  VT_Std_Plotter_Class_Factory factory;
  VT_Smart_Pointer<VT_Error_Handler> handler(new VT_Error_Handler);
  // Each creator is called once; the objects are deleted through their virtual destructors.
  int made = 0;
  auto check = [&](VT_Object* object, const std::type_info& expected, const char* name) {
    ASSERT_NE(object, nullptr) << name;
    EXPECT_EQ(typeid(*object), expected) << name << ": made a " << typeid(*object).name();
    delete object;
    ++made;
  };
#define CHECK_CREATOR(name, type, ...) check(factory.VD_Create_##name(__VA_ARGS__), typeid(type), #name)
  CHECK_CREATOR(Caps_Loader, VT_Caps_Loader, handler);
  CHECK_CREATOR(Long_Custom_Data, VT_Std_Long_Custom_Data);
  CHECK_CREATOR(Double_Custom_Data, VT_Std_Double_Custom_Data);
  CHECK_CREATOR(Boolean_Custom_Data, VT_Std_Boolean_Custom_Data);
  CHECK_CREATOR(String_Custom_Data, VT_Std_String_Custom_Data);
  CHECK_CREATOR(Raw_Custom_Data, VT_Std_Raw_Custom_Data);
  CHECK_CREATOR(Custom_Capability_Value, VT_Custom_Capability_Value);
  CHECK_CREATOR(Custom_Capability_Value_List, VT_Custom_Capability_Value_List);
  CHECK_CREATOR(Custom_Capability, VT_Custom_Capability);
  CHECK_CREATOR(Custom_Capability_List, VT_Custom_Capability_List);
  CHECK_CREATOR(Custom_Capabilities, VT_Custom_Capabilities);
  CHECK_CREATOR(Custom_Config_Item, VT_Custom_Config_Item);
  CHECK_CREATOR(Custom_Config_Item_List, VT_Custom_Config_Item_List);
  CHECK_CREATOR(Custom_Configurations, VT_Custom_Configurations);
  CHECK_CREATOR(Custom_Validator, VT_Custom_Validator);
  CHECK_CREATOR(InitTerm_Capabilities, VT_InitTerm_Capabilities);
  CHECK_CREATOR(InitTerm_Configuration, VT_InitTerm_Configuration);
  CHECK_CREATOR(InitTerm_Validator, VT_InitTerm_Validator);
  CHECK_CREATOR(Baud_Rate, VT_Baud_Rate);
  CHECK_CREATOR(Baud_Rate_List, VT_Baud_Rate_List);
  CHECK_CREATOR(Parity_List, VT_Caps_Name_List);
  CHECK_CREATOR(Handshake_List, VT_Caps_Name_List);
  CHECK_CREATOR(Protocol, VT_Protocol);
  CHECK_CREATOR(Protocol_List, VT_Protocol_List);
  CHECK_CREATOR(IO_Method, VT_IO_Method);
  CHECK_CREATOR(IO_Method_List, VT_IO_Method_List);
  CHECK_CREATOR(IO_Port, VT_IO_Port);
  CHECK_CREATOR(IO_Port_List, VT_IO_Port_List);
  CHECK_CREATOR(Plotter_IO_Configuration, VT_Plotter_IO_Configuration);
  CHECK_CREATOR(Plotter_IO_Capabilities, VT_Plotter_IO_Capabilities);
  CHECK_CREATOR(Plotter_IO_Validator, VT_Plotter_IO_Validator);
  CHECK_CREATOR(Plotter_IO, VT_Plotter_IO, handler);
  CHECK_CREATOR(Linetype_Capabilities, VT_Linetype_Capabilities);
  CHECK_CREATOR(Media_Capabilities, VT_Media_Capabilities);
  CHECK_CREATOR(Media_Configuration, VT_Media_Configuration);
  CHECK_CREATOR(Media_Description, VT_Media_Description);
  CHECK_CREATOR(Media_Description_List, VT_Media_Description_List);
  CHECK_CREATOR(Media_Destination, VT_Media_Destination);
  CHECK_CREATOR(Media_Collating, VT_Media_Collating);
  CHECK_CREATOR(Media_Stapling, VT_Media_Stapling);
  CHECK_CREATOR(Media_Cutting, VT_Media_Cutting);
  CHECK_CREATOR(Media_Folding, VT_Media_Folding);
  CHECK_CREATOR(Media_Settings, VT_Media_Settings);
  CHECK_CREATOR(Media_Collating_List, VT_Media_Collating_List);
  CHECK_CREATOR(Media_Stapling_List, VT_Media_Stapling_List);
  CHECK_CREATOR(Media_Cutting_List, VT_Media_Cutting_List);
  CHECK_CREATOR(Media_Folding_List, VT_Media_Folding_List);
  CHECK_CREATOR(Media_Destination_List, VT_Media_Destination_List);
  CHECK_CREATOR(Media_Size, VT_Media_Size);
  CHECK_CREATOR(Media_Size_List, VT_Media_Size_List);
  CHECK_CREATOR(Media_Size_In_Source, VT_Media_Size_In_Source);
  CHECK_CREATOR(Media_Size_Name_List, VT_Media_Size_Name_List);
  CHECK_CREATOR(Media_Source, VT_Media_Source);
  CHECK_CREATOR(Media_Source_Entry, VT_Media_Source_Entry);
  CHECK_CREATOR(Media_Source_Entry_List, VT_Media_Source_Entry_List);
  CHECK_CREATOR(Media_Source_List, VT_Media_Source_List);
  CHECK_CREATOR(Media_Validator, VT_Media_Validator);
  CHECK_CREATOR(Media_Type, VT_Media_Type);
  CHECK_CREATOR(Media_Type_List, VT_Media_Type_List);
  CHECK_CREATOR(Model, VT_Model);
  CHECK_CREATOR(Model_List, VT_Model_List);
  CHECK_CREATOR(Family, VT_Family);
  CHECK_CREATOR(Family_List, VT_Family_List);
  CHECK_CREATOR(Meta_Capabilities, VT_Meta_Capabilities);
  CHECK_CREATOR(Pen_Capabilities, VT_Pen_Capabilities);
  CHECK_CREATOR(Pen_Configuration, VT_Pen_Configuration);
  CHECK_CREATOR(Pen, VT_Pen);
  CHECK_CREATOR(Pen_List, VT_Pen_List);
  CHECK_CREATOR(Pen_Validator, VT_Pen_Validator);
  CHECK_CREATOR(Raster_Capabilities, VT_Raster_Capabilities);
  CHECK_CREATOR(Mem_Area, VT_Mem_Area);
  CHECK_CREATOR(Mem_Area_List, VT_Mem_Area_List);
  CHECK_CREATOR(Dither_Matrix, VT_Dither_Matrix);
  CHECK_CREATOR(Dither_Matrix_List, VT_Dither_Matrix_List);
  CHECK_CREATOR(Dithering_Method, VT_Dithering_Method);
  CHECK_CREATOR(Dithering_List, VT_Dithering_List);
  CHECK_CREATOR(Resolution, VT_Resolution);
  CHECK_CREATOR(Resolution_List, VT_Resolution_List);
  CHECK_CREATOR(ResColorMem, VT_ResColorMem);
  CHECK_CREATOR(ResColorMem_List, VT_ResColorMem_List);
  CHECK_CREATOR(ResColorMem_Settings, VT_ResColorMem_Settings);
  CHECK_CREATOR(ResColorMem_Capabilities, VT_ResColorMem_Capabilities);
  CHECK_CREATOR(ResColorMem_Configuration, VT_ResColorMem_Configuration);
  CHECK_CREATOR(ResColorMem_Validator, VT_ResColorMem_Validator);
  CHECK_CREATOR(Plotter_Validator, VT_Plotter_Validator);
  CHECK_CREATOR(Plotter_Capabilities, VT_Std_Plotter_Capabilities, nullptr, nullptr, nullptr);
  CHECK_CREATOR(Caps_Name_List_Object, VT_Caps_Name_List_Object);
  CHECK_CREATOR(Caps_Name_List, VT_Caps_Name_List);
  CHECK_CREATOR(Plotter_Configuration, VT_Std_Plotter_Configuration, L"a", L"b", L"c");
  CHECK_CREATOR(Plotter_Definition, VT_Std_Plotter_Definition, handler);
  CHECK_CREATOR(Shoebox, VT_Shoebox);
  CHECK_CREATOR(Tessarc_Shoebox, VT_Tessarc_Shoebox);
#undef CHECK_CREATOR
  EXPECT_EQ(made, 92);
  EXPECT_EQ(vt_fault::creator_calls(), 92);
  EXPECT_EQ(handler.use_count(), 1) << "the handler arguments were released";
}

TEST_F(FactoryTest, CreatorsKeepTheErrorHandlerTheyAreGiven) {
  VT_Std_Plotter_Class_Factory factory;
  VT_Smart_Pointer<VT_Error_Handler> handler(new VT_Error_Handler);
  VT_Smart_Pointer<VT_Plotter_Definition> definition(factory.VD_Create_Plotter_Definition(handler));
  VT_Smart_Pointer<VT_Plotter_IO> io(factory.VD_Create_Plotter_IO(handler));
  VT_Smart_Pointer<VT_Caps_Loader> loader(factory.VD_Create_Caps_Loader(handler));
  EXPECT_EQ(definition->get_error_handler().get(), handler.get());
  EXPECT_EQ(io->get_error_handler().get(), handler.get());
  EXPECT_EQ(loader->get_error_handler().get(), handler.get());
  EXPECT_FALSE(loader->Load(definition, VT_Caps_Loader::Load_Capabilities)) << "the standard loader has no source";
  EXPECT_EQ(handler.use_count(), 4);
}

TEST_F(FactoryTest, NthCreatorCallGivesNull) {
  VT_Std_Plotter_Class_Factory factory;
  vt_fault::fail_creator(3);
  VT_Smart_Pointer<VT_Media_Capabilities> a(factory.VD_Create_Media_Capabilities());
  VT_Smart_Pointer<VT_Plotter_IO_Capabilities> b(factory.VD_Create_Plotter_IO_Capabilities());
  VT_Smart_Pointer<VT_Pen_Capabilities> c(factory.VD_Create_Pen_Capabilities());
  VT_Smart_Pointer<VT_Raster_Capabilities> d(factory.VD_Create_Raster_Capabilities());
  EXPECT_TRUE(a);
  EXPECT_TRUE(b);
  EXPECT_FALSE(c) << "the third call";
  EXPECT_TRUE(d) << "a fault fires once";
}

TEST_F(FactoryTest, CreatorOfASlotGivesNull) {
  VT_Std_Plotter_Class_Factory factory;
  vt_fault::fail_creator_slot(VT_Creator_Slot::Tessarc_Shoebox, 2);
  VT_Smart_Pointer<VT_Shoebox> shoebox(factory.VD_Create_Shoebox());
  VT_Smart_Pointer<VT_Tessarc_Shoebox> first(factory.VD_Create_Tessarc_Shoebox());
  VT_Smart_Pointer<VT_Tessarc_Shoebox> second(factory.VD_Create_Tessarc_Shoebox());
  VT_Smart_Pointer<VT_Tessarc_Shoebox> third(factory.VD_Create_Tessarc_Shoebox());
  EXPECT_TRUE(shoebox);
  EXPECT_TRUE(first);
  EXPECT_FALSE(second) << "the slot's second call";
  EXPECT_TRUE(third);
  EXPECT_EQ(vt_fault::creator_calls(VT_Creator_Slot::Tessarc_Shoebox), 3);
  EXPECT_EQ(vt_fault::creator_calls(VT_Creator_Slot::Shoebox), 1);
}

TEST_F(FactoryTest, AllocationFaultGivesNullWithoutThrowing) {
  VT_Std_Plotter_Class_Factory factory;
  vt_fault::fail_allocation(1);
  EXPECT_EQ(factory.VD_Create_Plotter_Capabilities(L"x", L"y", L"z"), nullptr);
  VT_Smart_Pointer<VT_Plotter_Capabilities> next(factory.VD_Create_Plotter_Capabilities(L"x", L"y", L"z"));
  EXPECT_TRUE(next);
  vt_fault::fail_allocation(1);
  auto* plain = new VT_Media_Size(L"A4", 1.0f, 2.0f);
  EXPECT_EQ(plain, nullptr) << "a plain new-expression of a host object gives null too";
}

// The tables of the definition, capabilities and configuration keep the order drivers override.
TEST_F(FactoryTest, DefinitionCapabilitiesAndConfigurationTables) {
  struct Row {
    const char* name;
    long expected;
    long got;
  };
  using D = VT_Plotter_Definition;
  using C = VT_Plotter_Capabilities;
  using G = VT_Plotter_Configuration;
  const Row rows[] = {
      {"get_meta_capabilities", 1, slot_of(&D::get_meta_capabilities)},
      {"get_error_handler", 9, slot_of(&D::get_error_handler)},
      {"set_meta_capabilities", 10, slot_of(&D::set_meta_capabilities)},
      {"set_shoebox", 13, slot_of(&D::set_shoebox)},
      {"DevmodeConfigure", 14, slot_of(&D::DevmodeConfigure)},
      {"Custom_Config_UI_Available", 15, slot_of(&D::Custom_Config_UI_Available)},
      {"CustomConfigure", 16, slot_of(&D::CustomConfigure)},
      {"LongplotUI", 18, slot_of(&D::LongplotUI)},
      {"get_driver_hints_helpfile", 19, slot_of(&D::get_driver_hints_helpfile)},
      {"get_true_device_colors", 20, slot_of(&D::get_true_device_colors)},
      {"get_media_capabilities", 1, slot_of(&C::get_media_capabilities)},
      {"get_custom_capabilities", 8, slot_of(&C::get_custom_capabilities)},
      {"set_media_capabilities", 9, slot_of(&C::set_media_capabilities)},
      {"set_custom_capabilities", 16, slot_of(&C::set_custom_capabilities)},
      {"capabilities clone", 17, slot_of(&C::clone)},
      {"get_media_configuration", 1, slot_of(&G::get_media_configuration)},
      {"get_default", 8, slot_of(&G::get_default)},
      {"set_media_configuration", 9, slot_of(&G::set_media_configuration)},
      {"set_custom_configuration", 14, slot_of(&G::set_custom_configuration)},
      {"configuration clone", 15, slot_of(&G::clone)},
  };
  for (const Row& row : rows) EXPECT_EQ(row.got, row.expected) << row.name;
}

}  // namespace
