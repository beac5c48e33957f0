// Declarations of the host's plotter configuration classes, and the list types, for headers that
// only pass them around.
#pragma once

#include "vt_object_list.h"

class VT_Exception;
class VT_Error;
class VT_Severe_Error;
class VT_String;
class VT_Error_Handler;

// Custom data, capabilities and configurations.
class VT_Custom_Data;
class VT_Std_Long_Custom_Data;
class VT_Std_Double_Custom_Data;
class VT_Std_Boolean_Custom_Data;
class VT_Std_String_Custom_Data;
class VT_Std_Raw_Custom_Data;
class VT_Custom_Capability_Value;
class VT_Custom_Capability;
class VT_Custom_Capabilities;
class VT_Custom_Config_Item;
class VT_Custom_Configurations;
class VT_Custom_Validator;
using VT_Custom_Capability_Value_List = VT_Object_List<VT_Custom_Capability_Value>;
using VT_Custom_Capability_List = VT_Object_List<VT_Custom_Capability>;
using VT_Custom_Config_Item_List = VT_Object_List<VT_Custom_Config_Item>;

// Initialisation and termination strings.
class VT_InitTerm_Capabilities;
class VT_InitTerm_Configuration;
class VT_InitTerm_Validator;

// Names (generic lists of names: parity, handshake, media size names, capability names).
class VT_Caps_Name_List_Object;
using VT_Caps_Name_List = VT_Object_List<VT_Caps_Name_List_Object>;

// Plotter input/output.
class VT_Baud_Rate;
class VT_Protocol;
class VT_IO_Method;
class VT_IO_Port;
using VT_Baud_Rate_List = VT_Object_List<VT_Baud_Rate>;
using VT_Protocol_List = VT_Object_List<VT_Protocol>;
using VT_IO_Method_List = VT_Object_List<VT_IO_Method>;
using VT_IO_Port_List = VT_Object_List<VT_IO_Port>;
class VT_Plotter_IO_Capabilities;
class VT_Plotter_IO_Configuration;
class VT_Plotter_IO_Validator;
class VT_Plotter_IO;
class VT_Plotter_IO_Sink;

// Line types and pens.
class VT_Linetype_Capabilities;
class VT_Pen;
using VT_Pen_List = VT_Object_List<VT_Pen>;
class VT_Pen_Capabilities;
class VT_Pen_Configuration;
class VT_Pen_Validator;

// Media.
class VT_Media_Size;
class VT_Media_Description;
class VT_Media_Destination;
class VT_Media_Collating;
class VT_Media_Stapling;
class VT_Media_Cutting;
class VT_Media_Folding;
class VT_Media_Settings;
class VT_Media_Size_In_Source;
class VT_Media_Source;
class VT_Media_Source_Entry;
class VT_Media_Type;
using VT_Media_Size_List = VT_Object_List<VT_Media_Size>;
using VT_Media_Description_List = VT_Object_List<VT_Media_Description>;
using VT_Media_Destination_List = VT_Object_List<VT_Media_Destination>;
using VT_Media_Collating_List = VT_Object_List<VT_Media_Collating>;
using VT_Media_Stapling_List = VT_Object_List<VT_Media_Stapling>;
using VT_Media_Cutting_List = VT_Object_List<VT_Media_Cutting>;
using VT_Media_Folding_List = VT_Object_List<VT_Media_Folding>;
using VT_Media_Source_List = VT_Object_List<VT_Media_Source>;
using VT_Media_Source_Entry_List = VT_Object_List<VT_Media_Source_Entry>;
using VT_Media_Type_List = VT_Object_List<VT_Media_Type>;
using VT_Media_Size_Name_List = VT_Caps_Name_List;
class VT_Media_Capabilities;
class VT_Media_Configuration;
class VT_Media_Validator;

// Driver description.
class VT_Model;
class VT_Family;
using VT_Model_List = VT_Object_List<VT_Model>;
using VT_Family_List = VT_Object_List<VT_Family>;
class VT_Meta_Capabilities;

// Raster, resolution, colour and memory.
class VT_Raster_Capabilities;
class VT_Mem_Area;
class VT_Dither_Matrix;
class VT_Dithering_Method;
class VT_Resolution;
class VT_ResColorMem;
using VT_Mem_Area_List = VT_Object_List<VT_Mem_Area>;
using VT_Dither_Matrix_List = VT_Object_List<VT_Dither_Matrix>;
using VT_Dithering_List = VT_Object_List<VT_Dithering_Method>;
using VT_Resolution_List = VT_Object_List<VT_Resolution>;
using VT_ResColorMem_List = VT_Object_List<VT_ResColorMem>;
class VT_ResColorMem_Settings;
class VT_ResColorMem_Capabilities;
class VT_ResColorMem_Configuration;
class VT_ResColorMem_Validator;

// The plotter as a whole.
class VT_Plotter_Validator;
class VT_Plotter_Capabilities;
class VT_Std_Plotter_Capabilities;
class VT_Plotter_Configuration;
class VT_Std_Plotter_Configuration;
class VT_Plotter_Definition;
class VT_Std_Plotter_Definition;
class VT_Shoebox;
class VT_Tessarc_Shoebox;
class VT_Plot_Status;
class VT_Caps_Loader;
class VT_Plotter_Class_Factory;
class VT_Std_Plotter_Class_Factory;

// Classes of the host graphics system that the configuration interface passes through.
class VT_Palette;
class VT_Document_Info;
