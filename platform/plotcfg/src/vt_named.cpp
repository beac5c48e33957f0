// The name-and-value host objects: their destructors and copies.
#include "plotcfg/vt_named.h"

// Defaulted out of line, so the destructor has one definition here that every derived class
// shares.
VT_Named_Object::~VT_Named_Object() = default;

VT_Caps_Name_List_Object::~VT_Caps_Name_List_Object() = default;
// Each clone in this file copy-constructs a new object of its own class and returns that exact
// type, so callers need no cast.
VT_Caps_Name_List_Object* VT_Caps_Name_List_Object::clone() const { return new VT_Caps_Name_List_Object(*this); }

VT_Baud_Rate::~VT_Baud_Rate() = default;
VT_Baud_Rate* VT_Baud_Rate::clone() const { return new VT_Baud_Rate(*this); }

VT_Protocol::~VT_Protocol() = default;
VT_Protocol* VT_Protocol::clone() const { return new VT_Protocol(*this); }

VT_IO_Method::~VT_IO_Method() = default;
VT_IO_Method* VT_IO_Method::clone() const { return new VT_IO_Method(*this); }

VT_IO_Port::~VT_IO_Port() = default;
VT_IO_Port* VT_IO_Port::clone() const { return new VT_IO_Port(*this); }

VT_Media_Destination::~VT_Media_Destination() = default;
VT_Media_Destination* VT_Media_Destination::clone() const { return new VT_Media_Destination(*this); }

VT_Media_Collating::~VT_Media_Collating() = default;
VT_Media_Collating* VT_Media_Collating::clone() const { return new VT_Media_Collating(*this); }

VT_Media_Stapling::~VT_Media_Stapling() = default;
VT_Media_Stapling* VT_Media_Stapling::clone() const { return new VT_Media_Stapling(*this); }

VT_Media_Cutting::~VT_Media_Cutting() = default;
VT_Media_Cutting* VT_Media_Cutting::clone() const { return new VT_Media_Cutting(*this); }

VT_Media_Folding::~VT_Media_Folding() = default;
VT_Media_Folding* VT_Media_Folding::clone() const { return new VT_Media_Folding(*this); }

VT_Media_Type::~VT_Media_Type() = default;
VT_Media_Type* VT_Media_Type::clone() const { return new VT_Media_Type(*this); }

VT_Media_Source::~VT_Media_Source() = default;
VT_Media_Source* VT_Media_Source::clone() const { return new VT_Media_Source(*this); }

VT_Mem_Area::~VT_Mem_Area() = default;
VT_Mem_Area* VT_Mem_Area::clone() const { return new VT_Mem_Area(*this); }

VT_Dither_Matrix::~VT_Dither_Matrix() = default;
VT_Dither_Matrix* VT_Dither_Matrix::clone() const { return new VT_Dither_Matrix(*this); }

VT_Dithering_Method::~VT_Dithering_Method() = default;
VT_Dithering_Method* VT_Dithering_Method::clone() const { return new VT_Dithering_Method(*this); }

