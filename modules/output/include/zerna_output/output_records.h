// The records that cross the boundary to the printer output module, byte for byte: little-endian,
// two's complement integers, 64-bit addresses. The device fills them and the output module (and
// its stand-in in modules/output) reads them, so this header is the only description of the layout.
// Fields named reservedNN lie at offset NN and carry zero; padN bytes are set by no one.
#pragma once

#include <cstddef>
#include <cstdint>

static_assert(sizeof(void*) == 8, "the output module interface uses 64-bit addresses");
static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__, "the output module interface is little-endian");

struct Raster_Adjustment;
struct Raster_Job_Header;
struct Raster_Borderless_Record;
struct Raster_Mono_Gamma;

// Second argument of InitJob. cN is column N of the selected printModeTable row.
struct Raster_Job_Info {
  int16_t leadCode;           //   0: 8
  uint8_t pad2[2];
  int32_t modeC1;             //   4
  int32_t colorFlag;          //   8: c2, 1 colour, 0 monochrome
  int32_t modeC4;             //  12: resolution
  int32_t modeC5;             //  16: resolution
  int32_t modeC6;             //  20
  int32_t modeC7;             //  24
  int32_t paperWidth;         //  28: dots
  int32_t paperHeight;        //  32
  int32_t printableWidth;     //  36
  int32_t printableHeight;    //  40
  int32_t printableWidth2;    //  44: printable width again
  int32_t printableHeight2;   //  48
  int32_t reserved52;         //  52
  int32_t feedMargin;         //  56: roll paper and manual feed: 42 at 360 dpi, 84 at 720 dpi
  int32_t mediaType;          //  60: c0
  int32_t modeC9;             //  64
  int32_t reserved68;         //  68
  int32_t printFlags;         //  72: c8, OR 4 for bidirectional printing
  uint32_t feedFlags;         //  76
  int32_t reserved80;         //  80
  int32_t sourceCode;         //  84: 530 roll, 256 save roll, 531 borderless roll, 4 manual feed
  int32_t paperCode;          //  88
  uint16_t reserved92;        //  92: 0xFFFF
  uint8_t pad94[2];
  int64_t reserved96;         //  96
  int32_t modeC3;             // 104
  uint8_t pad108[4];
  const Raster_Borderless_Record* borderless;  // 112: null unless borderless paper
  int32_t borderlessMargin;   // 120: borderless: 42 at 360 dpi, 84 at 720 dpi
  uint8_t pad124[4];
  int64_t reserved128;        // 128
  const Raster_Adjustment* adjustment;  // 136
  const Raster_Job_Header* header;      // 144
  int64_t reserved152;        // 152
  int32_t reserved160;        // 160
  uint8_t pad164[4];
  int64_t reserved168;        // 168
  int32_t reserved176;        // 176
  uint8_t pad180[4];
  const char* modulePath;     // 184: code page 1252, the output module's own path
};

// Job info offset 112 points here for borderless paper.
struct __attribute__((packed, aligned(4))) Raster_Borderless_Record {
  uint64_t value;     // 0: 0x20001
  int32_t reserved8;  // 8
};
inline constexpr uint64_t kBorderlessRecordValue = 0x20001;

// Job info offset 136 points here: the per-paper adjustment of the job.
struct Raster_Adjustment {
  int16_t leadCode;        //  0: 3
  uint8_t pad2[2];
  int32_t version;         //  4: 1759
  int32_t inkDensity;      //  8: (density / 100 + 1) x 1024
  int16_t feedOffset;      // 12
  int16_t pathDelayTime;   // 14
  int16_t paperThick;      // 16
  int16_t suction;         // 18: percent
  uint8_t pad20[4];
  int16_t pageDryingTime;  // 24
  int16_t platenGap;       // 26: platenGapList value
  uint8_t pad28[2];
  int16_t reserved30;      // 30
  int16_t rollTension;     // 32: rollTensionList value
  uint8_t pad34[2];
};

// Job info offset 144 points here. Texts are code page 1252, zero-terminated; lengths exclude the zero.
struct Raster_Job_Header {
  int16_t leadCode;                //   0: 3
  uint8_t pad2[6];
  int64_t color4Reserved;          //   8: 0 when Color4Mode is on, else not set
  int32_t reserved16;              //  16
  uint8_t pad20[4];
  const char* userName;            //  24: at most 62 bytes
  int32_t userNameLength;          //  32
  uint8_t pad36[4];
  const char* documentName;        //  40: at most 126 bytes
  int32_t documentNameLength;      //  48
  uint8_t pad52[4];
  const char* computerName;        //  56: at most 32 bytes
  int32_t computerNameLength;      //  64
  uint8_t reserved68[8];           //  68
  uint8_t pad76[4];
  const char* driverName;          //  80: "ZERNA VDI 1.00"
  int32_t driverNameLength;        //  88: 14
  uint8_t pad92[4];
  const char* systemVersion;       //  96: e.g. "WinNT.6.1"
  int32_t systemVersionLength;     // 104
  uint8_t pad108[4];
};

// The data-write callback: the module hands over its output through it. The first argument is
// pointer-sized and ignored by the device; the result is 1.
extern "C" typedef int32_t (*Raster_Write_Callback)(void* context, const void* data, uint32_t length);

// Third argument of InitJob.
struct Raster_Module_Paths {
  const char* qvbModule;                 //  0: folder + "Z_KQVB20.DLL"
  const char* lpnModule;                 //  8: folder + "Z_KLPN64.DLL"
  const char* const* colorModules;       // 16: two pointers: folder (+ "Z_KWDX15.DLL"), null
  int32_t reserved24;                    // 24: 1
  uint8_t pad28[4];
  Raster_Write_Callback writeData;       // 32
  int64_t reserved40;                    // 40
};

// Argument of InitPage.
struct Raster_Page_Info {
  int16_t leadCode;            //  0: 3
  uint8_t pad2[2];
  int32_t quality;             //  4: colorCorrectList value, or c10 on a monochrome page
  int32_t reserved8;           //  8
  int32_t reserved12;          // 12: 3
  int32_t reserved16;          // 16
  int32_t reserved20[5];       // 20 to 39
  int32_t gamma;               // 40: gammaList value, 0 when the page uses Raster_Mono_Gamma
  int32_t reserved44;          // 44
  int32_t reserved48[10];      // 48 to 87
  const Raster_Mono_Gamma* monoGamma;  // 88
};

// Page info offset 88 points here on a monochrome page whose paper has wideGamma 1.
struct Raster_Mono_Gamma {
  int32_t leadValue;       //  0: 1
  int32_t reserved4;       //  4
  int32_t reserved8;       //  8
  int32_t gamma;           // 12: monoGammaList value
  int32_t reserved16[6];   // 16 to 39
};

// Second argument of BandOut.
struct Raster_Band_Info {
  uint8_t reserved0[8];    //  0
  int32_t width;           //  8: pixels per row
  int32_t rows;            // 12: 2, or 1 for a last odd row
};

// Third argument of BandOut: rows of `width` pixels of 4 bytes (red, green, blue, 0).
struct Raster_Band_Data {
  int32_t bytesPerRow;     // 0: width x 4; also the distance between rows
  uint8_t pad4[4];
  const uint8_t* rows;     // 8: the first row
};

// Fifth argument of BandOut, in page pixels.
struct Raster_Band_Rect {
  int32_t left;    // 0
  int32_t top;     // first row of the band
  int32_t right;   // width
  int32_t bottom;  // top + rows
};

// The last BandOut argument: a block of this many zero bytes.
inline constexpr std::size_t kBandTrailerSize = 12;

// Entry points of the output module, looked up by these names.
extern "C" {
typedef int32_t (*Raster_InitJob_Proc)(void** job, const Raster_Job_Info* info, const Raster_Module_Paths* paths);
typedef int32_t (*Raster_InitPage_Proc)(void* job, const Raster_Page_Info* page);
typedef int32_t (*Raster_BandOut_Proc)(void* job, const Raster_Band_Info* info, const Raster_Band_Data* data,
                                       void* reserved, const Raster_Band_Rect* rect, const void* trailer);
typedef int32_t (*Raster_TerminatePage_Proc)(void* job);
typedef int32_t (*Raster_DestroyJob_Proc)(void* job);
typedef int32_t (*Raster_ResetJob_Proc)(void* job);
typedef int32_t (*Raster_TerminatePageEx_Proc)(void* job);
}

inline constexpr char kOutputModuleFile[] = "Z_KQRT31.DLL";

// Result codes of the module's entry points.
inline constexpr int32_t kOutputOk = 0;
inline constexpr int32_t kOutputProcedureViolation = -2;
inline constexpr int32_t kOutputMemoryWriteFailed = -4;
inline constexpr int32_t kOutputBadHandle = -5;
inline constexpr int32_t kOutputUnidentified = -10;
inline constexpr int32_t kOutputSpoolerError = -15;

// ---- The layout, offset by offset ------------------------------------------------------------

#define ZERNA_AT(record, field, offset) static_assert(offsetof(record, field) == (offset), #record "." #field)

ZERNA_AT(Raster_Job_Info, leadCode, 0);
ZERNA_AT(Raster_Job_Info, modeC1, 4);
ZERNA_AT(Raster_Job_Info, colorFlag, 8);
ZERNA_AT(Raster_Job_Info, modeC4, 12);
ZERNA_AT(Raster_Job_Info, modeC5, 16);
ZERNA_AT(Raster_Job_Info, modeC6, 20);
ZERNA_AT(Raster_Job_Info, modeC7, 24);
ZERNA_AT(Raster_Job_Info, paperWidth, 28);
ZERNA_AT(Raster_Job_Info, paperHeight, 32);
ZERNA_AT(Raster_Job_Info, printableWidth, 36);
ZERNA_AT(Raster_Job_Info, printableHeight, 40);
ZERNA_AT(Raster_Job_Info, printableWidth2, 44);
ZERNA_AT(Raster_Job_Info, printableHeight2, 48);
ZERNA_AT(Raster_Job_Info, reserved52, 52);
ZERNA_AT(Raster_Job_Info, feedMargin, 56);
ZERNA_AT(Raster_Job_Info, mediaType, 60);
ZERNA_AT(Raster_Job_Info, modeC9, 64);
ZERNA_AT(Raster_Job_Info, reserved68, 68);
ZERNA_AT(Raster_Job_Info, printFlags, 72);
ZERNA_AT(Raster_Job_Info, feedFlags, 76);
ZERNA_AT(Raster_Job_Info, reserved80, 80);
ZERNA_AT(Raster_Job_Info, sourceCode, 84);
ZERNA_AT(Raster_Job_Info, paperCode, 88);
ZERNA_AT(Raster_Job_Info, reserved92, 92);
ZERNA_AT(Raster_Job_Info, reserved96, 96);
ZERNA_AT(Raster_Job_Info, modeC3, 104);
ZERNA_AT(Raster_Job_Info, borderless, 112);
ZERNA_AT(Raster_Job_Info, borderlessMargin, 120);
ZERNA_AT(Raster_Job_Info, reserved128, 128);
ZERNA_AT(Raster_Job_Info, adjustment, 136);
ZERNA_AT(Raster_Job_Info, header, 144);
ZERNA_AT(Raster_Job_Info, reserved152, 152);
ZERNA_AT(Raster_Job_Info, reserved160, 160);
ZERNA_AT(Raster_Job_Info, reserved168, 168);
ZERNA_AT(Raster_Job_Info, reserved176, 176);
ZERNA_AT(Raster_Job_Info, modulePath, 184);
static_assert(sizeof(Raster_Job_Info) == 192);

ZERNA_AT(Raster_Borderless_Record, value, 0);
ZERNA_AT(Raster_Borderless_Record, reserved8, 8);
static_assert(sizeof(Raster_Borderless_Record) == 12);

ZERNA_AT(Raster_Adjustment, leadCode, 0);
ZERNA_AT(Raster_Adjustment, version, 4);
ZERNA_AT(Raster_Adjustment, inkDensity, 8);
ZERNA_AT(Raster_Adjustment, feedOffset, 12);
ZERNA_AT(Raster_Adjustment, pathDelayTime, 14);
ZERNA_AT(Raster_Adjustment, paperThick, 16);
ZERNA_AT(Raster_Adjustment, suction, 18);
ZERNA_AT(Raster_Adjustment, pageDryingTime, 24);
ZERNA_AT(Raster_Adjustment, platenGap, 26);
ZERNA_AT(Raster_Adjustment, reserved30, 30);
ZERNA_AT(Raster_Adjustment, rollTension, 32);
static_assert(sizeof(Raster_Adjustment) == 36);

ZERNA_AT(Raster_Job_Header, leadCode, 0);
ZERNA_AT(Raster_Job_Header, color4Reserved, 8);
ZERNA_AT(Raster_Job_Header, reserved16, 16);
ZERNA_AT(Raster_Job_Header, userName, 24);
ZERNA_AT(Raster_Job_Header, userNameLength, 32);
ZERNA_AT(Raster_Job_Header, documentName, 40);
ZERNA_AT(Raster_Job_Header, documentNameLength, 48);
ZERNA_AT(Raster_Job_Header, computerName, 56);
ZERNA_AT(Raster_Job_Header, computerNameLength, 64);
ZERNA_AT(Raster_Job_Header, reserved68, 68);
ZERNA_AT(Raster_Job_Header, driverName, 80);
ZERNA_AT(Raster_Job_Header, driverNameLength, 88);
ZERNA_AT(Raster_Job_Header, systemVersion, 96);
ZERNA_AT(Raster_Job_Header, systemVersionLength, 104);
static_assert(sizeof(Raster_Job_Header) == 112);

ZERNA_AT(Raster_Module_Paths, qvbModule, 0);
ZERNA_AT(Raster_Module_Paths, lpnModule, 8);
ZERNA_AT(Raster_Module_Paths, colorModules, 16);
ZERNA_AT(Raster_Module_Paths, reserved24, 24);
ZERNA_AT(Raster_Module_Paths, writeData, 32);
ZERNA_AT(Raster_Module_Paths, reserved40, 40);
static_assert(sizeof(Raster_Module_Paths) == 48);

ZERNA_AT(Raster_Page_Info, leadCode, 0);
ZERNA_AT(Raster_Page_Info, quality, 4);
ZERNA_AT(Raster_Page_Info, reserved8, 8);
ZERNA_AT(Raster_Page_Info, reserved12, 12);
ZERNA_AT(Raster_Page_Info, reserved16, 16);
ZERNA_AT(Raster_Page_Info, reserved20, 20);
ZERNA_AT(Raster_Page_Info, gamma, 40);
ZERNA_AT(Raster_Page_Info, reserved44, 44);
ZERNA_AT(Raster_Page_Info, reserved48, 48);
ZERNA_AT(Raster_Page_Info, monoGamma, 88);
static_assert(sizeof(Raster_Page_Info) == 96);

ZERNA_AT(Raster_Mono_Gamma, leadValue, 0);
ZERNA_AT(Raster_Mono_Gamma, reserved4, 4);
ZERNA_AT(Raster_Mono_Gamma, reserved8, 8);
ZERNA_AT(Raster_Mono_Gamma, gamma, 12);
ZERNA_AT(Raster_Mono_Gamma, reserved16, 16);
static_assert(sizeof(Raster_Mono_Gamma) == 40);

ZERNA_AT(Raster_Band_Info, reserved0, 0);
ZERNA_AT(Raster_Band_Info, width, 8);
ZERNA_AT(Raster_Band_Info, rows, 12);
static_assert(sizeof(Raster_Band_Info) == 16);

ZERNA_AT(Raster_Band_Data, bytesPerRow, 0);
ZERNA_AT(Raster_Band_Data, rows, 8);
static_assert(sizeof(Raster_Band_Data) == 16);

ZERNA_AT(Raster_Band_Rect, left, 0);
ZERNA_AT(Raster_Band_Rect, top, 4);
ZERNA_AT(Raster_Band_Rect, right, 8);
ZERNA_AT(Raster_Band_Rect, bottom, 12);
static_assert(sizeof(Raster_Band_Rect) == 16);

#undef ZERNA_AT
