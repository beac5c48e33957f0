// The plotter class factory: one creator per host class a plotter definition is built from. A
// driver derives from the standard factory and replaces the creators of its own classes.
// Every creator answers a new object that the caller owns (and deletes through its virtual
// destructor), or null when nothing could be allocated; creators raise nothing.
#pragma once

#include "vt_custom.h"
#include "vt_error_handler.h"
#include "vt_forward.h"
#include "vt_media.h"
#include "vt_meta.h"
#include "vt_named.h"
#include "vt_object.h"
#include "vt_pens.h"
#include "vt_plotter_caps.h"
#include "vt_plotter_definition.h"
#include "vt_plotter_io.h"
#include "vt_rescolormem.h"
#include "vt_shoebox.h"
#include "vt_smart_pointer.h"

// A capabilities loader fills a definition's capabilities from a description source. The standard
// loader has no source of its own: drivers and the property-model library derive from it.
class PLOTCFG_API VT_Caps_Loader : public VT_Object {
 public:
  enum Load_Policy {
    Load_Capabilities = 0,               // capabilities only; the configuration stays as it is
    Load_Capabilities_And_Defaults = 1,  // also the default configuration the source describes
  };

  VT_Caps_Loader();
  explicit VT_Caps_Loader(VT_Smart_Pointer<VT_Error_Handler> error_handler);
  ~VT_Caps_Loader() override;

  // Fills the definition's capabilities; true when it did. The standard loader has no source and
  // answers false, changing nothing.
  virtual bool Load(VT_Smart_Pointer<VT_Plotter_Definition> definition, Load_Policy policy);

  VT_Smart_Pointer<VT_Error_Handler> get_error_handler() const { return m_error_handler; }

 private:
  VT_Smart_Pointer<VT_Error_Handler> m_error_handler;
};

// The interface: the creators in the order of the factory's table of virtual operations
// (VT_Creator_Slot gives each its slot).
class PLOTCFG_API VT_Plotter_Class_Factory : public VT_Object {
 public:
  ~VT_Plotter_Class_Factory() override;

  virtual VT_Caps_Loader* VD_Create_Caps_Loader(VT_Smart_Pointer<VT_Error_Handler> error_handler) const = 0;
  virtual VT_Std_Long_Custom_Data* VD_Create_Long_Custom_Data() const = 0;
  virtual VT_Std_Double_Custom_Data* VD_Create_Double_Custom_Data() const = 0;
  virtual VT_Std_Boolean_Custom_Data* VD_Create_Boolean_Custom_Data() const = 0;
  virtual VT_Std_String_Custom_Data* VD_Create_String_Custom_Data() const = 0;
  virtual VT_Std_Raw_Custom_Data* VD_Create_Raw_Custom_Data() const = 0;
  virtual VT_Custom_Capability_Value* VD_Create_Custom_Capability_Value() const = 0;
  virtual VT_Custom_Capability_Value_List* VD_Create_Custom_Capability_Value_List() const = 0;
  virtual VT_Custom_Capability* VD_Create_Custom_Capability() const = 0;
  virtual VT_Custom_Capability_List* VD_Create_Custom_Capability_List() const = 0;
  virtual VT_Custom_Capabilities* VD_Create_Custom_Capabilities() const = 0;
  virtual VT_Custom_Config_Item* VD_Create_Custom_Config_Item() const = 0;
  virtual VT_Custom_Config_Item_List* VD_Create_Custom_Config_Item_List() const = 0;
  virtual VT_Custom_Configurations* VD_Create_Custom_Configurations() const = 0;
  virtual VT_Custom_Validator* VD_Create_Custom_Validator() const = 0;
  virtual VT_InitTerm_Capabilities* VD_Create_InitTerm_Capabilities() const = 0;
  virtual VT_InitTerm_Configuration* VD_Create_InitTerm_Configuration() const = 0;
  virtual VT_InitTerm_Validator* VD_Create_InitTerm_Validator() const = 0;
  virtual VT_Baud_Rate* VD_Create_Baud_Rate() const = 0;
  virtual VT_Baud_Rate_List* VD_Create_Baud_Rate_List() const = 0;
  virtual VT_Caps_Name_List* VD_Create_Parity_List() const = 0;
  virtual VT_Caps_Name_List* VD_Create_Handshake_List() const = 0;
  virtual VT_Protocol* VD_Create_Protocol() const = 0;
  virtual VT_Protocol_List* VD_Create_Protocol_List() const = 0;
  virtual VT_IO_Method* VD_Create_IO_Method() const = 0;
  virtual VT_IO_Method_List* VD_Create_IO_Method_List() const = 0;
  virtual VT_IO_Port* VD_Create_IO_Port() const = 0;
  virtual VT_IO_Port_List* VD_Create_IO_Port_List() const = 0;
  virtual VT_Plotter_IO_Configuration* VD_Create_Plotter_IO_Configuration() const = 0;
  virtual VT_Plotter_IO_Capabilities* VD_Create_Plotter_IO_Capabilities() const = 0;
  virtual VT_Plotter_IO_Validator* VD_Create_Plotter_IO_Validator() const = 0;
  virtual VT_Plotter_IO* VD_Create_Plotter_IO(VT_Smart_Pointer<VT_Error_Handler> error_handler) const = 0;
  virtual VT_Linetype_Capabilities* VD_Create_Linetype_Capabilities() const = 0;
  virtual VT_Media_Capabilities* VD_Create_Media_Capabilities() const = 0;
  virtual VT_Media_Configuration* VD_Create_Media_Configuration() const = 0;
  virtual VT_Media_Description* VD_Create_Media_Description() const = 0;
  virtual VT_Media_Description_List* VD_Create_Media_Description_List() const = 0;
  virtual VT_Media_Destination* VD_Create_Media_Destination() const = 0;
  virtual VT_Media_Collating* VD_Create_Media_Collating() const = 0;
  virtual VT_Media_Stapling* VD_Create_Media_Stapling() const = 0;
  virtual VT_Media_Cutting* VD_Create_Media_Cutting() const = 0;
  virtual VT_Media_Folding* VD_Create_Media_Folding() const = 0;
  virtual VT_Media_Settings* VD_Create_Media_Settings() const = 0;
  virtual VT_Media_Collating_List* VD_Create_Media_Collating_List() const = 0;
  virtual VT_Media_Stapling_List* VD_Create_Media_Stapling_List() const = 0;
  virtual VT_Media_Cutting_List* VD_Create_Media_Cutting_List() const = 0;
  virtual VT_Media_Folding_List* VD_Create_Media_Folding_List() const = 0;
  virtual VT_Media_Destination_List* VD_Create_Media_Destination_List() const = 0;
  virtual VT_Media_Size* VD_Create_Media_Size() const = 0;
  virtual VT_Media_Size_List* VD_Create_Media_Size_List() const = 0;
  virtual VT_Media_Size_In_Source* VD_Create_Media_Size_In_Source() const = 0;
  virtual VT_Media_Size_Name_List* VD_Create_Media_Size_Name_List() const = 0;
  virtual VT_Media_Source* VD_Create_Media_Source() const = 0;
  virtual VT_Media_Source_Entry* VD_Create_Media_Source_Entry() const = 0;
  virtual VT_Media_Source_Entry_List* VD_Create_Media_Source_Entry_List() const = 0;
  virtual VT_Media_Source_List* VD_Create_Media_Source_List() const = 0;
  virtual VT_Media_Validator* VD_Create_Media_Validator() const = 0;
  virtual VT_Media_Type* VD_Create_Media_Type() const = 0;
  virtual VT_Media_Type_List* VD_Create_Media_Type_List() const = 0;
  virtual VT_Model* VD_Create_Model() const = 0;
  virtual VT_Model_List* VD_Create_Model_List() const = 0;
  virtual VT_Family* VD_Create_Family() const = 0;
  virtual VT_Family_List* VD_Create_Family_List() const = 0;
  virtual VT_Meta_Capabilities* VD_Create_Meta_Capabilities() const = 0;
  virtual VT_Pen_Capabilities* VD_Create_Pen_Capabilities() const = 0;
  virtual VT_Pen_Configuration* VD_Create_Pen_Configuration() const = 0;
  virtual VT_Pen* VD_Create_Pen() const = 0;
  virtual VT_Pen_List* VD_Create_Pen_List() const = 0;
  virtual VT_Pen_Validator* VD_Create_Pen_Validator() const = 0;
  virtual VT_Raster_Capabilities* VD_Create_Raster_Capabilities() const = 0;
  virtual VT_Mem_Area* VD_Create_Mem_Area() const = 0;
  virtual VT_Mem_Area_List* VD_Create_Mem_Area_List() const = 0;
  virtual VT_Dither_Matrix* VD_Create_Dither_Matrix() const = 0;
  virtual VT_Dither_Matrix_List* VD_Create_Dither_Matrix_List() const = 0;
  virtual VT_Dithering_Method* VD_Create_Dithering_Method() const = 0;
  virtual VT_Dithering_List* VD_Create_Dithering_List() const = 0;
  virtual VT_Resolution* VD_Create_Resolution() const = 0;
  virtual VT_Resolution_List* VD_Create_Resolution_List() const = 0;
  virtual VT_ResColorMem* VD_Create_ResColorMem() const = 0;
  virtual VT_ResColorMem_List* VD_Create_ResColorMem_List() const = 0;
  virtual VT_ResColorMem_Settings* VD_Create_ResColorMem_Settings() const = 0;
  virtual VT_ResColorMem_Capabilities* VD_Create_ResColorMem_Capabilities() const = 0;
  virtual VT_ResColorMem_Configuration* VD_Create_ResColorMem_Configuration() const = 0;
  virtual VT_ResColorMem_Validator* VD_Create_ResColorMem_Validator() const = 0;
  virtual VT_Plotter_Validator* VD_Create_Plotter_Validator() const = 0;
  virtual VT_Plotter_Capabilities* VD_Create_Plotter_Capabilities(const wchar_t* family, const wchar_t* model,
                                                                  const wchar_t* driver) const = 0;
  virtual VT_Caps_Name_List_Object* VD_Create_Caps_Name_List_Object() const = 0;
  virtual VT_Caps_Name_List* VD_Create_Caps_Name_List() const = 0;
  virtual VT_Plotter_Configuration* VD_Create_Plotter_Configuration(const wchar_t* family,
                                                                    const wchar_t* model,
                                                                    const wchar_t* driver) const = 0;
  virtual VT_Plotter_Definition* VD_Create_Plotter_Definition(
      VT_Smart_Pointer<VT_Error_Handler> error_handler) const = 0;
  virtual VT_Shoebox* VD_Create_Shoebox() const = 0;
  virtual VT_Tessarc_Shoebox* VD_Create_Tessarc_Shoebox() const = 0;
};

// The host's standard factory: each creator makes the host's standard class (the texts given to
// the plotter capabilities and configuration creators are not used). A creator answers null when
// the allocation gives nothing or when a fault injected through vt_fault names its call.
class PLOTCFG_API VT_Std_Plotter_Class_Factory : public VT_Plotter_Class_Factory {
 public:
  VT_Std_Plotter_Class_Factory();
  ~VT_Std_Plotter_Class_Factory() override;

  VT_Caps_Loader* VD_Create_Caps_Loader(VT_Smart_Pointer<VT_Error_Handler> error_handler) const override;
  VT_Std_Long_Custom_Data* VD_Create_Long_Custom_Data() const override;
  VT_Std_Double_Custom_Data* VD_Create_Double_Custom_Data() const override;
  VT_Std_Boolean_Custom_Data* VD_Create_Boolean_Custom_Data() const override;
  VT_Std_String_Custom_Data* VD_Create_String_Custom_Data() const override;
  VT_Std_Raw_Custom_Data* VD_Create_Raw_Custom_Data() const override;
  VT_Custom_Capability_Value* VD_Create_Custom_Capability_Value() const override;
  VT_Custom_Capability_Value_List* VD_Create_Custom_Capability_Value_List() const override;
  VT_Custom_Capability* VD_Create_Custom_Capability() const override;
  VT_Custom_Capability_List* VD_Create_Custom_Capability_List() const override;
  VT_Custom_Capabilities* VD_Create_Custom_Capabilities() const override;
  VT_Custom_Config_Item* VD_Create_Custom_Config_Item() const override;
  VT_Custom_Config_Item_List* VD_Create_Custom_Config_Item_List() const override;
  VT_Custom_Configurations* VD_Create_Custom_Configurations() const override;
  VT_Custom_Validator* VD_Create_Custom_Validator() const override;
  VT_InitTerm_Capabilities* VD_Create_InitTerm_Capabilities() const override;
  VT_InitTerm_Configuration* VD_Create_InitTerm_Configuration() const override;
  VT_InitTerm_Validator* VD_Create_InitTerm_Validator() const override;
  VT_Baud_Rate* VD_Create_Baud_Rate() const override;
  VT_Baud_Rate_List* VD_Create_Baud_Rate_List() const override;
  VT_Caps_Name_List* VD_Create_Parity_List() const override;
  VT_Caps_Name_List* VD_Create_Handshake_List() const override;
  VT_Protocol* VD_Create_Protocol() const override;
  VT_Protocol_List* VD_Create_Protocol_List() const override;
  VT_IO_Method* VD_Create_IO_Method() const override;
  VT_IO_Method_List* VD_Create_IO_Method_List() const override;
  VT_IO_Port* VD_Create_IO_Port() const override;
  VT_IO_Port_List* VD_Create_IO_Port_List() const override;
  VT_Plotter_IO_Configuration* VD_Create_Plotter_IO_Configuration() const override;
  VT_Plotter_IO_Capabilities* VD_Create_Plotter_IO_Capabilities() const override;
  VT_Plotter_IO_Validator* VD_Create_Plotter_IO_Validator() const override;
  VT_Plotter_IO* VD_Create_Plotter_IO(VT_Smart_Pointer<VT_Error_Handler> error_handler) const override;
  VT_Linetype_Capabilities* VD_Create_Linetype_Capabilities() const override;
  VT_Media_Capabilities* VD_Create_Media_Capabilities() const override;
  VT_Media_Configuration* VD_Create_Media_Configuration() const override;
  VT_Media_Description* VD_Create_Media_Description() const override;
  VT_Media_Description_List* VD_Create_Media_Description_List() const override;
  VT_Media_Destination* VD_Create_Media_Destination() const override;
  VT_Media_Collating* VD_Create_Media_Collating() const override;
  VT_Media_Stapling* VD_Create_Media_Stapling() const override;
  VT_Media_Cutting* VD_Create_Media_Cutting() const override;
  VT_Media_Folding* VD_Create_Media_Folding() const override;
  VT_Media_Settings* VD_Create_Media_Settings() const override;
  VT_Media_Collating_List* VD_Create_Media_Collating_List() const override;
  VT_Media_Stapling_List* VD_Create_Media_Stapling_List() const override;
  VT_Media_Cutting_List* VD_Create_Media_Cutting_List() const override;
  VT_Media_Folding_List* VD_Create_Media_Folding_List() const override;
  VT_Media_Destination_List* VD_Create_Media_Destination_List() const override;
  VT_Media_Size* VD_Create_Media_Size() const override;
  VT_Media_Size_List* VD_Create_Media_Size_List() const override;
  VT_Media_Size_In_Source* VD_Create_Media_Size_In_Source() const override;
  VT_Media_Size_Name_List* VD_Create_Media_Size_Name_List() const override;
  VT_Media_Source* VD_Create_Media_Source() const override;
  VT_Media_Source_Entry* VD_Create_Media_Source_Entry() const override;
  VT_Media_Source_Entry_List* VD_Create_Media_Source_Entry_List() const override;
  VT_Media_Source_List* VD_Create_Media_Source_List() const override;
  VT_Media_Validator* VD_Create_Media_Validator() const override;
  VT_Media_Type* VD_Create_Media_Type() const override;
  VT_Media_Type_List* VD_Create_Media_Type_List() const override;
  VT_Model* VD_Create_Model() const override;
  VT_Model_List* VD_Create_Model_List() const override;
  VT_Family* VD_Create_Family() const override;
  VT_Family_List* VD_Create_Family_List() const override;
  VT_Meta_Capabilities* VD_Create_Meta_Capabilities() const override;
  VT_Pen_Capabilities* VD_Create_Pen_Capabilities() const override;
  VT_Pen_Configuration* VD_Create_Pen_Configuration() const override;
  VT_Pen* VD_Create_Pen() const override;
  VT_Pen_List* VD_Create_Pen_List() const override;
  VT_Pen_Validator* VD_Create_Pen_Validator() const override;
  VT_Raster_Capabilities* VD_Create_Raster_Capabilities() const override;
  VT_Mem_Area* VD_Create_Mem_Area() const override;
  VT_Mem_Area_List* VD_Create_Mem_Area_List() const override;
  VT_Dither_Matrix* VD_Create_Dither_Matrix() const override;
  VT_Dither_Matrix_List* VD_Create_Dither_Matrix_List() const override;
  VT_Dithering_Method* VD_Create_Dithering_Method() const override;
  VT_Dithering_List* VD_Create_Dithering_List() const override;
  VT_Resolution* VD_Create_Resolution() const override;
  VT_Resolution_List* VD_Create_Resolution_List() const override;
  VT_ResColorMem* VD_Create_ResColorMem() const override;
  VT_ResColorMem_List* VD_Create_ResColorMem_List() const override;
  VT_ResColorMem_Settings* VD_Create_ResColorMem_Settings() const override;
  VT_ResColorMem_Capabilities* VD_Create_ResColorMem_Capabilities() const override;
  VT_ResColorMem_Configuration* VD_Create_ResColorMem_Configuration() const override;
  VT_ResColorMem_Validator* VD_Create_ResColorMem_Validator() const override;
  VT_Plotter_Validator* VD_Create_Plotter_Validator() const override;
  VT_Plotter_Capabilities* VD_Create_Plotter_Capabilities(const wchar_t* family, const wchar_t* model,
                                                          const wchar_t* driver) const override;
  VT_Caps_Name_List_Object* VD_Create_Caps_Name_List_Object() const override;
  VT_Caps_Name_List* VD_Create_Caps_Name_List() const override;
  VT_Plotter_Configuration* VD_Create_Plotter_Configuration(const wchar_t* family, const wchar_t* model,
                                                            const wchar_t* driver) const override;
  VT_Plotter_Definition* VD_Create_Plotter_Definition(
      VT_Smart_Pointer<VT_Error_Handler> error_handler) const override;
  VT_Shoebox* VD_Create_Shoebox() const override;
  VT_Tessarc_Shoebox* VD_Create_Tessarc_Shoebox() const override;
};
