// VT_Std_Plotter_Class_Factory: the standard creators, each one a fault-injection point.
#include "plotcfg/vt_class_factory.h"

#include <utility>

#include "plotcfg/vt_fault.h"

namespace {

// Makes a T unless a fault injected for this creator's slot says otherwise; null when the
// allocation gives nothing.
template <class T, class... Args>
T* create(VT_Creator_Slot slot, Args&&... args) {
  if (vt_fault::creator_should_fail(slot)) return nullptr;
  return new T(std::forward<Args>(args)...);
}

}  // namespace

VT_Caps_Loader::VT_Caps_Loader() = default;

VT_Caps_Loader::VT_Caps_Loader(VT_Smart_Pointer<VT_Error_Handler> error_handler)
    : m_error_handler(std::move(error_handler)) {}

VT_Caps_Loader::~VT_Caps_Loader() = default;

bool VT_Caps_Loader::Load(VT_Smart_Pointer<VT_Plotter_Definition>, Load_Policy) { return false; }

VT_Plotter_Class_Factory::~VT_Plotter_Class_Factory() = default;

VT_Std_Plotter_Class_Factory::VT_Std_Plotter_Class_Factory() = default;
VT_Std_Plotter_Class_Factory::~VT_Std_Plotter_Class_Factory() = default;

VT_Caps_Loader* VT_Std_Plotter_Class_Factory::VD_Create_Caps_Loader(
    VT_Smart_Pointer<VT_Error_Handler> error_handler) const {
  return create<VT_Caps_Loader>(VT_Creator_Slot::Caps_Loader, error_handler);
}

VT_Std_Long_Custom_Data* VT_Std_Plotter_Class_Factory::VD_Create_Long_Custom_Data() const {
  return create<VT_Std_Long_Custom_Data>(VT_Creator_Slot::Long_Custom_Data);
}

VT_Std_Double_Custom_Data* VT_Std_Plotter_Class_Factory::VD_Create_Double_Custom_Data() const {
  return create<VT_Std_Double_Custom_Data>(VT_Creator_Slot::Double_Custom_Data);
}

VT_Std_Boolean_Custom_Data* VT_Std_Plotter_Class_Factory::VD_Create_Boolean_Custom_Data() const {
  return create<VT_Std_Boolean_Custom_Data>(VT_Creator_Slot::Boolean_Custom_Data);
}

VT_Std_String_Custom_Data* VT_Std_Plotter_Class_Factory::VD_Create_String_Custom_Data() const {
  return create<VT_Std_String_Custom_Data>(VT_Creator_Slot::String_Custom_Data);
}

VT_Std_Raw_Custom_Data* VT_Std_Plotter_Class_Factory::VD_Create_Raw_Custom_Data() const {
  return create<VT_Std_Raw_Custom_Data>(VT_Creator_Slot::Raw_Custom_Data);
}

VT_Custom_Capability_Value* VT_Std_Plotter_Class_Factory::VD_Create_Custom_Capability_Value() const {
  return create<VT_Custom_Capability_Value>(VT_Creator_Slot::Custom_Capability_Value);
}

VT_Custom_Capability_Value_List* VT_Std_Plotter_Class_Factory::VD_Create_Custom_Capability_Value_List()
    const {
  return create<VT_Custom_Capability_Value_List>(VT_Creator_Slot::Custom_Capability_Value_List);
}

VT_Custom_Capability* VT_Std_Plotter_Class_Factory::VD_Create_Custom_Capability() const {
  return create<VT_Custom_Capability>(VT_Creator_Slot::Custom_Capability);
}

VT_Custom_Capability_List* VT_Std_Plotter_Class_Factory::VD_Create_Custom_Capability_List() const {
  return create<VT_Custom_Capability_List>(VT_Creator_Slot::Custom_Capability_List);
}

VT_Custom_Capabilities* VT_Std_Plotter_Class_Factory::VD_Create_Custom_Capabilities() const {
  return create<VT_Custom_Capabilities>(VT_Creator_Slot::Custom_Capabilities);
}

VT_Custom_Config_Item* VT_Std_Plotter_Class_Factory::VD_Create_Custom_Config_Item() const {
  return create<VT_Custom_Config_Item>(VT_Creator_Slot::Custom_Config_Item);
}

VT_Custom_Config_Item_List* VT_Std_Plotter_Class_Factory::VD_Create_Custom_Config_Item_List() const {
  return create<VT_Custom_Config_Item_List>(VT_Creator_Slot::Custom_Config_Item_List);
}

VT_Custom_Configurations* VT_Std_Plotter_Class_Factory::VD_Create_Custom_Configurations() const {
  return create<VT_Custom_Configurations>(VT_Creator_Slot::Custom_Configurations);
}

VT_Custom_Validator* VT_Std_Plotter_Class_Factory::VD_Create_Custom_Validator() const {
  return create<VT_Custom_Validator>(VT_Creator_Slot::Custom_Validator);
}

VT_InitTerm_Capabilities* VT_Std_Plotter_Class_Factory::VD_Create_InitTerm_Capabilities() const {
  return create<VT_InitTerm_Capabilities>(VT_Creator_Slot::InitTerm_Capabilities);
}

VT_InitTerm_Configuration* VT_Std_Plotter_Class_Factory::VD_Create_InitTerm_Configuration() const {
  return create<VT_InitTerm_Configuration>(VT_Creator_Slot::InitTerm_Configuration);
}

VT_InitTerm_Validator* VT_Std_Plotter_Class_Factory::VD_Create_InitTerm_Validator() const {
  return create<VT_InitTerm_Validator>(VT_Creator_Slot::InitTerm_Validator);
}

VT_Baud_Rate* VT_Std_Plotter_Class_Factory::VD_Create_Baud_Rate() const {
  return create<VT_Baud_Rate>(VT_Creator_Slot::Baud_Rate);
}

VT_Baud_Rate_List* VT_Std_Plotter_Class_Factory::VD_Create_Baud_Rate_List() const {
  return create<VT_Baud_Rate_List>(VT_Creator_Slot::Baud_Rate_List);
}

VT_Caps_Name_List* VT_Std_Plotter_Class_Factory::VD_Create_Parity_List() const {
  return create<VT_Caps_Name_List>(VT_Creator_Slot::Parity_List);
}

VT_Caps_Name_List* VT_Std_Plotter_Class_Factory::VD_Create_Handshake_List() const {
  return create<VT_Caps_Name_List>(VT_Creator_Slot::Handshake_List);
}

VT_Protocol* VT_Std_Plotter_Class_Factory::VD_Create_Protocol() const {
  return create<VT_Protocol>(VT_Creator_Slot::Protocol);
}

VT_Protocol_List* VT_Std_Plotter_Class_Factory::VD_Create_Protocol_List() const {
  return create<VT_Protocol_List>(VT_Creator_Slot::Protocol_List);
}

VT_IO_Method* VT_Std_Plotter_Class_Factory::VD_Create_IO_Method() const {
  return create<VT_IO_Method>(VT_Creator_Slot::IO_Method);
}

VT_IO_Method_List* VT_Std_Plotter_Class_Factory::VD_Create_IO_Method_List() const {
  return create<VT_IO_Method_List>(VT_Creator_Slot::IO_Method_List);
}

VT_IO_Port* VT_Std_Plotter_Class_Factory::VD_Create_IO_Port() const {
  return create<VT_IO_Port>(VT_Creator_Slot::IO_Port);
}

VT_IO_Port_List* VT_Std_Plotter_Class_Factory::VD_Create_IO_Port_List() const {
  return create<VT_IO_Port_List>(VT_Creator_Slot::IO_Port_List);
}

VT_Plotter_IO_Configuration* VT_Std_Plotter_Class_Factory::VD_Create_Plotter_IO_Configuration() const {
  return create<VT_Plotter_IO_Configuration>(VT_Creator_Slot::Plotter_IO_Configuration);
}

VT_Plotter_IO_Capabilities* VT_Std_Plotter_Class_Factory::VD_Create_Plotter_IO_Capabilities() const {
  return create<VT_Plotter_IO_Capabilities>(VT_Creator_Slot::Plotter_IO_Capabilities);
}

VT_Plotter_IO_Validator* VT_Std_Plotter_Class_Factory::VD_Create_Plotter_IO_Validator() const {
  return create<VT_Plotter_IO_Validator>(VT_Creator_Slot::Plotter_IO_Validator);
}

VT_Plotter_IO* VT_Std_Plotter_Class_Factory::VD_Create_Plotter_IO(
    VT_Smart_Pointer<VT_Error_Handler> error_handler) const {
  return create<VT_Plotter_IO>(VT_Creator_Slot::Plotter_IO, error_handler);
}

VT_Linetype_Capabilities* VT_Std_Plotter_Class_Factory::VD_Create_Linetype_Capabilities() const {
  return create<VT_Linetype_Capabilities>(VT_Creator_Slot::Linetype_Capabilities);
}

VT_Media_Capabilities* VT_Std_Plotter_Class_Factory::VD_Create_Media_Capabilities() const {
  return create<VT_Media_Capabilities>(VT_Creator_Slot::Media_Capabilities);
}

VT_Media_Configuration* VT_Std_Plotter_Class_Factory::VD_Create_Media_Configuration() const {
  return create<VT_Media_Configuration>(VT_Creator_Slot::Media_Configuration);
}

VT_Media_Description* VT_Std_Plotter_Class_Factory::VD_Create_Media_Description() const {
  return create<VT_Media_Description>(VT_Creator_Slot::Media_Description);
}

VT_Media_Description_List* VT_Std_Plotter_Class_Factory::VD_Create_Media_Description_List() const {
  return create<VT_Media_Description_List>(VT_Creator_Slot::Media_Description_List);
}

VT_Media_Destination* VT_Std_Plotter_Class_Factory::VD_Create_Media_Destination() const {
  return create<VT_Media_Destination>(VT_Creator_Slot::Media_Destination);
}

VT_Media_Collating* VT_Std_Plotter_Class_Factory::VD_Create_Media_Collating() const {
  return create<VT_Media_Collating>(VT_Creator_Slot::Media_Collating);
}

VT_Media_Stapling* VT_Std_Plotter_Class_Factory::VD_Create_Media_Stapling() const {
  return create<VT_Media_Stapling>(VT_Creator_Slot::Media_Stapling);
}

VT_Media_Cutting* VT_Std_Plotter_Class_Factory::VD_Create_Media_Cutting() const {
  return create<VT_Media_Cutting>(VT_Creator_Slot::Media_Cutting);
}

VT_Media_Folding* VT_Std_Plotter_Class_Factory::VD_Create_Media_Folding() const {
  return create<VT_Media_Folding>(VT_Creator_Slot::Media_Folding);
}

VT_Media_Settings* VT_Std_Plotter_Class_Factory::VD_Create_Media_Settings() const {
  return create<VT_Media_Settings>(VT_Creator_Slot::Media_Settings);
}

VT_Media_Collating_List* VT_Std_Plotter_Class_Factory::VD_Create_Media_Collating_List() const {
  return create<VT_Media_Collating_List>(VT_Creator_Slot::Media_Collating_List);
}

VT_Media_Stapling_List* VT_Std_Plotter_Class_Factory::VD_Create_Media_Stapling_List() const {
  return create<VT_Media_Stapling_List>(VT_Creator_Slot::Media_Stapling_List);
}

VT_Media_Cutting_List* VT_Std_Plotter_Class_Factory::VD_Create_Media_Cutting_List() const {
  return create<VT_Media_Cutting_List>(VT_Creator_Slot::Media_Cutting_List);
}

VT_Media_Folding_List* VT_Std_Plotter_Class_Factory::VD_Create_Media_Folding_List() const {
  return create<VT_Media_Folding_List>(VT_Creator_Slot::Media_Folding_List);
}

VT_Media_Destination_List* VT_Std_Plotter_Class_Factory::VD_Create_Media_Destination_List() const {
  return create<VT_Media_Destination_List>(VT_Creator_Slot::Media_Destination_List);
}

VT_Media_Size* VT_Std_Plotter_Class_Factory::VD_Create_Media_Size() const {
  return create<VT_Media_Size>(VT_Creator_Slot::Media_Size);
}

VT_Media_Size_List* VT_Std_Plotter_Class_Factory::VD_Create_Media_Size_List() const {
  return create<VT_Media_Size_List>(VT_Creator_Slot::Media_Size_List);
}

VT_Media_Size_In_Source* VT_Std_Plotter_Class_Factory::VD_Create_Media_Size_In_Source() const {
  return create<VT_Media_Size_In_Source>(VT_Creator_Slot::Media_Size_In_Source);
}

VT_Media_Size_Name_List* VT_Std_Plotter_Class_Factory::VD_Create_Media_Size_Name_List() const {
  return create<VT_Media_Size_Name_List>(VT_Creator_Slot::Media_Size_Name_List);
}

VT_Media_Source* VT_Std_Plotter_Class_Factory::VD_Create_Media_Source() const {
  return create<VT_Media_Source>(VT_Creator_Slot::Media_Source);
}

VT_Media_Source_Entry* VT_Std_Plotter_Class_Factory::VD_Create_Media_Source_Entry() const {
  return create<VT_Media_Source_Entry>(VT_Creator_Slot::Media_Source_Entry);
}

VT_Media_Source_Entry_List* VT_Std_Plotter_Class_Factory::VD_Create_Media_Source_Entry_List() const {
  return create<VT_Media_Source_Entry_List>(VT_Creator_Slot::Media_Source_Entry_List);
}

VT_Media_Source_List* VT_Std_Plotter_Class_Factory::VD_Create_Media_Source_List() const {
  return create<VT_Media_Source_List>(VT_Creator_Slot::Media_Source_List);
}

VT_Media_Validator* VT_Std_Plotter_Class_Factory::VD_Create_Media_Validator() const {
  return create<VT_Media_Validator>(VT_Creator_Slot::Media_Validator);
}

VT_Media_Type* VT_Std_Plotter_Class_Factory::VD_Create_Media_Type() const {
  return create<VT_Media_Type>(VT_Creator_Slot::Media_Type);
}

VT_Media_Type_List* VT_Std_Plotter_Class_Factory::VD_Create_Media_Type_List() const {
  return create<VT_Media_Type_List>(VT_Creator_Slot::Media_Type_List);
}

VT_Model* VT_Std_Plotter_Class_Factory::VD_Create_Model() const {
  return create<VT_Model>(VT_Creator_Slot::Model);
}

VT_Model_List* VT_Std_Plotter_Class_Factory::VD_Create_Model_List() const {
  return create<VT_Model_List>(VT_Creator_Slot::Model_List);
}

VT_Family* VT_Std_Plotter_Class_Factory::VD_Create_Family() const {
  return create<VT_Family>(VT_Creator_Slot::Family);
}

VT_Family_List* VT_Std_Plotter_Class_Factory::VD_Create_Family_List() const {
  return create<VT_Family_List>(VT_Creator_Slot::Family_List);
}

VT_Meta_Capabilities* VT_Std_Plotter_Class_Factory::VD_Create_Meta_Capabilities() const {
  return create<VT_Meta_Capabilities>(VT_Creator_Slot::Meta_Capabilities);
}

VT_Pen_Capabilities* VT_Std_Plotter_Class_Factory::VD_Create_Pen_Capabilities() const {
  return create<VT_Pen_Capabilities>(VT_Creator_Slot::Pen_Capabilities);
}

VT_Pen_Configuration* VT_Std_Plotter_Class_Factory::VD_Create_Pen_Configuration() const {
  return create<VT_Pen_Configuration>(VT_Creator_Slot::Pen_Configuration);
}

VT_Pen* VT_Std_Plotter_Class_Factory::VD_Create_Pen() const { return create<VT_Pen>(VT_Creator_Slot::Pen); }

VT_Pen_List* VT_Std_Plotter_Class_Factory::VD_Create_Pen_List() const {
  return create<VT_Pen_List>(VT_Creator_Slot::Pen_List);
}

VT_Pen_Validator* VT_Std_Plotter_Class_Factory::VD_Create_Pen_Validator() const {
  return create<VT_Pen_Validator>(VT_Creator_Slot::Pen_Validator);
}

VT_Raster_Capabilities* VT_Std_Plotter_Class_Factory::VD_Create_Raster_Capabilities() const {
  return create<VT_Raster_Capabilities>(VT_Creator_Slot::Raster_Capabilities);
}

VT_Mem_Area* VT_Std_Plotter_Class_Factory::VD_Create_Mem_Area() const {
  return create<VT_Mem_Area>(VT_Creator_Slot::Mem_Area);
}

VT_Mem_Area_List* VT_Std_Plotter_Class_Factory::VD_Create_Mem_Area_List() const {
  return create<VT_Mem_Area_List>(VT_Creator_Slot::Mem_Area_List);
}

VT_Dither_Matrix* VT_Std_Plotter_Class_Factory::VD_Create_Dither_Matrix() const {
  return create<VT_Dither_Matrix>(VT_Creator_Slot::Dither_Matrix);
}

VT_Dither_Matrix_List* VT_Std_Plotter_Class_Factory::VD_Create_Dither_Matrix_List() const {
  return create<VT_Dither_Matrix_List>(VT_Creator_Slot::Dither_Matrix_List);
}

VT_Dithering_Method* VT_Std_Plotter_Class_Factory::VD_Create_Dithering_Method() const {
  return create<VT_Dithering_Method>(VT_Creator_Slot::Dithering_Method);
}

VT_Dithering_List* VT_Std_Plotter_Class_Factory::VD_Create_Dithering_List() const {
  return create<VT_Dithering_List>(VT_Creator_Slot::Dithering_List);
}

VT_Resolution* VT_Std_Plotter_Class_Factory::VD_Create_Resolution() const {
  return create<VT_Resolution>(VT_Creator_Slot::Resolution);
}

VT_Resolution_List* VT_Std_Plotter_Class_Factory::VD_Create_Resolution_List() const {
  return create<VT_Resolution_List>(VT_Creator_Slot::Resolution_List);
}

VT_ResColorMem* VT_Std_Plotter_Class_Factory::VD_Create_ResColorMem() const {
  return create<VT_ResColorMem>(VT_Creator_Slot::ResColorMem);
}

VT_ResColorMem_List* VT_Std_Plotter_Class_Factory::VD_Create_ResColorMem_List() const {
  return create<VT_ResColorMem_List>(VT_Creator_Slot::ResColorMem_List);
}

VT_ResColorMem_Settings* VT_Std_Plotter_Class_Factory::VD_Create_ResColorMem_Settings() const {
  return create<VT_ResColorMem_Settings>(VT_Creator_Slot::ResColorMem_Settings);
}

VT_ResColorMem_Capabilities* VT_Std_Plotter_Class_Factory::VD_Create_ResColorMem_Capabilities() const {
  return create<VT_ResColorMem_Capabilities>(VT_Creator_Slot::ResColorMem_Capabilities);
}

VT_ResColorMem_Configuration* VT_Std_Plotter_Class_Factory::VD_Create_ResColorMem_Configuration() const {
  return create<VT_ResColorMem_Configuration>(VT_Creator_Slot::ResColorMem_Configuration);
}

VT_ResColorMem_Validator* VT_Std_Plotter_Class_Factory::VD_Create_ResColorMem_Validator() const {
  return create<VT_ResColorMem_Validator>(VT_Creator_Slot::ResColorMem_Validator);
}

VT_Plotter_Validator* VT_Std_Plotter_Class_Factory::VD_Create_Plotter_Validator() const {
  return create<VT_Plotter_Validator>(VT_Creator_Slot::Plotter_Validator);
}

VT_Plotter_Capabilities* VT_Std_Plotter_Class_Factory::VD_Create_Plotter_Capabilities(
    const wchar_t* family, const wchar_t* model, const wchar_t* driver) const {
  (void)family;
  (void)model;
  (void)driver;
  return create<VT_Std_Plotter_Capabilities>(VT_Creator_Slot::Plotter_Capabilities);
}

VT_Caps_Name_List_Object* VT_Std_Plotter_Class_Factory::VD_Create_Caps_Name_List_Object() const {
  return create<VT_Caps_Name_List_Object>(VT_Creator_Slot::Caps_Name_List_Object);
}

VT_Caps_Name_List* VT_Std_Plotter_Class_Factory::VD_Create_Caps_Name_List() const {
  return create<VT_Caps_Name_List>(VT_Creator_Slot::Caps_Name_List);
}

VT_Plotter_Configuration* VT_Std_Plotter_Class_Factory::VD_Create_Plotter_Configuration(
    const wchar_t* family, const wchar_t* model, const wchar_t* driver) const {
  (void)family;
  (void)model;
  (void)driver;
  return create<VT_Std_Plotter_Configuration>(VT_Creator_Slot::Plotter_Configuration);
}

VT_Plotter_Definition* VT_Std_Plotter_Class_Factory::VD_Create_Plotter_Definition(
    VT_Smart_Pointer<VT_Error_Handler> error_handler) const {
  return create<VT_Std_Plotter_Definition>(VT_Creator_Slot::Plotter_Definition, error_handler);
}

VT_Shoebox* VT_Std_Plotter_Class_Factory::VD_Create_Shoebox() const {
  return create<VT_Shoebox>(VT_Creator_Slot::Shoebox);
}

VT_Tessarc_Shoebox* VT_Std_Plotter_Class_Factory::VD_Create_Tessarc_Shoebox() const {
  return create<VT_Tessarc_Shoebox>(VT_Creator_Slot::Tessarc_Shoebox);
}
