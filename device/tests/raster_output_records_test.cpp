// The output module's job records as the six fill operations and the page output's assembly give
// them: every documented example, and what an index outside its table leaves unwritten.
#include <gtest/gtest.h>

#include <afxwin.h>
#include <windows.h>

#include <cstring>
#include <limits>
#include <string>

#include "device/output_result.h"
#include "device/raster.h"
#include "device/raster_output.h"

namespace {

// Every byte of a poisoned record that the device does not set keeps this value.
constexpr uint8_t kPoison = 0xAB;
// The poison byte repeated over a 32-bit field. An int32 field that still equals this after a fill
// call was not written by that call.
constexpr int32_t kPoison32 = static_cast<int32_t>(0xABABABABu);
// The same pattern for the 16-bit fields of Raster_Adjustment. The rows expect it wherever an
// index has no list entry.
constexpr int16_t kPoison16 = static_cast<int16_t>(0xABABu);

// Returns a record whose every byte is kPoison, so each check can tell a field the device wrote
// from one it left alone. A pointer field left alone reads 0xABABABABABABABAB on a 64-bit build.
template <typename Record>
Record poisoned() {
  Record record;
  // The cast to void* lets memset take the record's address whatever the record type is.
  std::memset(static_cast<void*>(&record), kPoison, sizeof record);
  return record;
}

// A driver that is never bound: the records read only its fields and the platform's answers.
class OutputRecords : public ::testing::Test {
 protected:
  // Each test starts from the default platform answers and a fixed module folder that every path
  // expectation is built on. The document name is set to "site.dwg", 8 characters. Both grey flags
  // start clear, since raster_fill_job_records reads them to decide the colour flag.
  void SetUp() override {
    zwin::reset_platform_settings();
    std::wcscpy(g_module_folder, L"C:\\Program Files\\Host\\drv\\");
    std::strcpy(g_job_document_name, "site.dwg");
    g_grey_rgb32 = 0;
    g_grey_index8 = 0;
  }
  // The platform answers and grey flags are globals, so they are put back after every test. A
  // changed user name, a failing version query or a set grey flag then cannot reach the next test.
  void TearDown() override {
    zwin::reset_platform_settings();
    g_grey_rgb32 = 0;
    g_grey_index8 = 0;
  }
  // Default-constructed and never bound. Each test sets only the members that the call it checks
  // reads.
  RASTER_Driver driver_;
};

// ---- Raster_Job_Info: the print-mode part ------------------------------------------------------------

TEST_F(OutputRecords, PrintModeRowsOfTheJob) {
  // table_index is what fill_job_info leaves in m_paper_table_index. In these rows it is twice the
  // paper index, plus one at any resolution other than 360 dpi: paper 1 gives 2 at 360 and 3 at
  // 720 or 600, and paper 5 at 720 gives 11. The photo black rows take the paper from
  // m_paper_kind_pk, so row 20 has paper_mk 9 yet index 0.
  struct Row {
    const char* name;
    int32_t dpi, cartridge, paper_mk, paper_pk, color_mode, both_sides;
    int32_t table_index, media_type, print_flags, c4, c6, c7, c9, color_flag;
  } const rows[] = {
      {"row 2: 360 dpi, matte black paper 1, colour, bidirectional", 360, 0, 1, 0, 1, 1, 2, 305, 7, 360, 720, 720, 2,
       1},
      {"row 3: the same at 720 dpi", 720, 0, 1, 0, 1, 1, 3, 305, 5, 720, 720, 1440, 2, 1},
      {"600 dpi takes the second row of the paper too", 600, 0, 1, 0, 1, 0, 3, 305, 1, 720, 720, 1440, 2, 1},
      {"row 20: photo black colour at 360 dpi", 360, 1, 9, 0, 1, 0, 0, 365, 2049, 360, 720, 1440, 2, 1},
      {"row 33: matte black monochrome paper 5 at 720 dpi", 720, 0, 5, 0, 0, 0, 11, 334, 1, 720, 1440, 1440, 1, 0},
      {"row 35: photo black monochrome, bidirectional", 720, 2, 0, 0, 0, 1, 1, 281, 7, 720, 720, 1440, 2, 0},
  };
  // The row names fit one table in blocks: matte black colour from row 0, photo black colour from
  // 20, matte black monochrome from 22, and photo black monochrome from 34. So row 33 is 22 + 11
  // and row 35 is 34 + 1.
  for (const Row& row : rows) {
    driver_.m_dpi = row.dpi;
    driver_.m_cartridge_opt = row.cartridge;
    driver_.m_paper_kind_mk = row.paper_mk;
    driver_.m_paper_kind_pk = row.paper_pk;
    driver_.m_color_mode = row.color_mode;
    driver_.m_cur_both_side_process = row.both_sides;
    // A fresh poisoned record for each row, so a field the call skips cannot pass by still holding
    // the previous row's value.
    auto info = poisoned<Raster_Job_Info>();
    driver_.fill_job_info(info);
    EXPECT_EQ(driver_.m_paper_table_index, row.table_index) << row.name;
    EXPECT_EQ(info.leadCode, 8) << row.name;
    EXPECT_EQ(info.mediaType, row.media_type) << row.name << ": offset 60";
    EXPECT_EQ(info.printFlags, row.print_flags) << row.name << ": offset 72";
    EXPECT_EQ(info.modeC4, row.c4) << row.name << ": offset 12";
    // modeC5 is expected to equal modeC4 in every row; both offsets take the same table value.
    EXPECT_EQ(info.modeC5, row.c4) << row.name << ": offset 16";
    EXPECT_EQ(info.modeC6, row.c6) << row.name;
    EXPECT_EQ(info.modeC7, row.c7) << row.name;
    EXPECT_EQ(info.modeC9, row.c9) << row.name;
    EXPECT_EQ(info.colorFlag, row.color_flag) << row.name;
    // modeC1 is 7 in every row here, yet it belongs to the table row: the out-of-block rows below
    // expect it unwritten.
    EXPECT_EQ(info.modeC1, 7) << row.name;
  }
}

// These fields do not depend on the print mode. The reserved words take 0 or 0xFFFF, borderless is
// null, and the module path is the module folder with one module name appended.
TEST_F(OutputRecords, FixedFieldsAndTheModulePath) {
  auto info = poisoned<Raster_Job_Info>();
  driver_.m_dpi = 360;
  driver_.fill_job_info(info);
  EXPECT_EQ(info.reserved68, 0);
  EXPECT_EQ(info.reserved92, 0xFFFF);
  EXPECT_EQ(info.reserved96, 0);
  EXPECT_EQ(info.borderless, nullptr);
  EXPECT_EQ(info.reserved128, 0);
  EXPECT_EQ(info.reserved152, 0);
  EXPECT_EQ(info.reserved160, 0);
  EXPECT_EQ(info.reserved168, 0);
  EXPECT_EQ(info.reserved176, 0);
  EXPECT_STREQ(info.modulePath, "C:\\Program Files\\Host\\drv\\Z_KQRT31.DLL");
  // The adjustment and header addresses are end_picture's to set.
  EXPECT_EQ(reinterpret_cast<uintptr_t>(info.adjustment), 0xABABABABABABABABu);
  // Both are compared against the eight-byte poison, so these checks expect 64-bit pointers.
  EXPECT_EQ(reinterpret_cast<uintptr_t>(info.header), 0xABABABABABABABABu);
}

// These paper indexes land outside their block. Matte colour paper 10 gives row 20 of a 20-row
// block, monochrome paper 6 gives 12 of 12, and photo black paper 1 gives 2 of a 2-row block. The
// call then writes none of the row's fields but still fills the rest of the record.
TEST_F(OutputRecords, PaperIndexOutsideItsBlockLeavesThePrintModePartUnset) {
  struct Row {
    const char* name;
    // -1 doubles to -2, and 0x7FFFFFFF cannot be doubled in 32 bits. Both rows expect the same
    // result as any other index outside the block.
    int32_t cartridge, paper_mk, paper_pk, color_mode;
  } const rows[] = {
      {"matte black colour paper 10", 0, 10, 0, 1},
      {"matte black monochrome paper 6", 0, 6, 0, 0},
      {"photo black paper 1", 1, 0, 1, 1},
      {"negative paper index", 0, -1, 0, 1},
      {"paper index too large to double", 0, 0x7FFFFFFF, 0, 1},
  };
  for (const Row& row : rows) {
    driver_.m_dpi = 360;
    driver_.m_cartridge_opt = row.cartridge;
    driver_.m_paper_kind_mk = row.paper_mk;
    driver_.m_paper_kind_pk = row.paper_pk;
    driver_.m_color_mode = row.color_mode;
    auto info = poisoned<Raster_Job_Info>();
    driver_.fill_job_info(info);
    EXPECT_EQ(info.leadCode, 8) << row.name;
    // The ten fields taken from the table row, modeC3 among them. Each must still hold the poison.
    for (const int32_t value : {info.modeC1, info.colorFlag, info.modeC4, info.modeC5, info.modeC6, info.modeC7,
                                info.mediaType, info.modeC9, info.printFlags, info.modeC3}) {
      EXPECT_EQ(value, kPoison32) << row.name << ": a field of a row that does not exist was written";
    }
    EXPECT_EQ(info.reserved92, 0xFFFF) << row.name << ": the rest of the record is still filled";
  }
}

// ---- Raster_Job_Info: the paper part --------------------------------------------------------------

struct Geometry {
  // The printable width and height are written twice, at offsets 36 and 44 and at 40 and 48, so
  // one Geometry checks both copies.
  int32_t w, h, pw, ph;  // offsets 28, 32, 36 (and 44), 40 (and 48)
};

// UserDefined rows take the printable size from millimetres at the resolution, truncated: 100 mm
// at 360 dpi is 1417.3, so 1417, and 200 mm is 2834. The paper size then adds to it by source.
// Manual feed adds 84 across (1501) and 240 down (3074), both doubled at 720 dpi. Roll paper adds
// 84 both ways at 360. Save roll adds 168 across at 720 and nothing down. Borderless takes 168 off
// the width (2666).
TEST_F(OutputRecords, PaperGeometryBySourceAndResolution) {
  struct Row {
    const char* name;
    int32_t device, source, size_index, dpi;
    float width_mm, height_mm;
    bool option;
    Geometry geometry;
    int32_t feed_margin, borderless_margin, source_code, paper_code;
    // Bit 31 is set in every row. In the save roll and borderless rows the option adds 0x20. The
    // manual-feed row with the option on has the same flags as the one without.
    uint32_t feed_flags;
  } const rows[] = {
      {"A4 Roll Paper Portrait at 720 dpi", 0, 0, 0, 720, 0, 0, false, {5952, 8418, 5784, 8250}, 84, 0, 530, 9,
       0x80000000u},
      {"UserDefined manual feed at 360 dpi, 100 by 200 mm", 0, 3, 11, 360, 100, 200, false, {1501, 3074, 1417, 2834},
       42, 0, 4, 256, 0x80000010u},
      {"UserDefined manual feed at 720 dpi", 2, 3, 14, 720, 100, 200, true, {3002, 6149, 2834, 5669}, 84, 0, 4, 256,
       0x80000010u},
      {"UserDefined roll paper at 360 dpi", 0, 0, 19, 360, 100, 200, true, {1501, 2918, 1417, 2834}, 42, 0, 530, 256,
       0x80000020u},
      {"UserDefined save roll paper at 720 dpi", 1, 1, 11, 720, 100, 200, false, {3002, 5669, 2834, 5669}, 0, 0, 256,
       256, 0x80000801u},
      {"UserDefined borderless at 720 dpi", 3, 2, 9, 720, 100, 200, true, {2666, 5669, 2834, 5669}, 0, 84, 531, 256,
       0x80000431u},
      {"A1 Roll Borderless Portrait at 360 dpi", 2, 2, 1, 360, 0, 0, false, {8419, 11948, 8503, 11948}, 0, 42, 531,
       256, 0x80000411u},
      {"ARCH D Save Roll Paper at 360 dpi, option on", 0, 1, 10, 360, 0, 0, true, {8640, 12960, 8556, 12960}, 0, 0,
       256, 627, 0x80000821u},
  };
  // Named sizes come from the size table: A4 at 720 dpi is 5952 by 8418, and its roll-paper
  // printable area is 168 smaller each way, 5784 by 8250. The feed margin is 42 at 360 dpi and 84
  // at 720, and 0 for save roll and borderless. Only borderless gets a borderlessMargin.
  for (const Row& row : rows) {
    driver_.m_device_id = row.device;
    driver_.m_media_source = row.source;
    driver_.m_paper_size_index = row.size_index;
    driver_.m_dpi = row.dpi;
    auto info = poisoned<Raster_Job_Info>();
    driver_.fill_job_paper_geometry(row.width_mm, row.height_mm, row.option, info);
    EXPECT_EQ(info.paperWidth, row.geometry.w) << row.name << ": offset 28";
    EXPECT_EQ(info.paperHeight, row.geometry.h) << row.name << ": offset 32";
    EXPECT_EQ(info.printableWidth, row.geometry.pw) << row.name << ": offset 36";
    EXPECT_EQ(info.printableHeight, row.geometry.ph) << row.name << ": offset 40";
    EXPECT_EQ(info.printableWidth2, row.geometry.pw) << row.name << ": offset 44";
    EXPECT_EQ(info.printableHeight2, row.geometry.ph) << row.name << ": offset 48";
    EXPECT_EQ(info.reserved52, 0) << row.name;
    EXPECT_EQ(info.feedMargin, row.feed_margin) << row.name << ": offset 56";
    EXPECT_EQ(info.borderlessMargin, row.borderless_margin) << row.name << ": offset 120";
    EXPECT_EQ(info.feedFlags, row.feed_flags) << row.name << ": offset 76";
    EXPECT_EQ(info.reserved80, 0) << row.name;
    EXPECT_EQ(info.sourceCode, row.source_code) << row.name << ": offset 84";
    EXPECT_EQ(info.paperCode, row.paper_code) << row.name << ": offset 88";
    // mediaType stands for the print-mode fields, which this call must leave alone.
    EXPECT_EQ(info.mediaType, kPoison32) << row.name << ": the paper part writes nothing else";
  }
}

// Each flag names a group the call must write; a group left out must keep the poison. 600 dpi has
// no size or margin values, so only the source fields and paper code are written. Device id 4 or
// media source 4 writes nothing. A size index past the source's UserDefined entry, or a negative
// one, skips the sizes and paper code but keeps the margins and source fields.
TEST_F(OutputRecords, PaperPartLeftUnsetWhereItsValuesDoNotExist) {
  struct Row {
    const char* name;
    int32_t device, source, size_index, dpi;
    bool sizes, margins, source_fields, paper_code;
  } const rows[] = {
      {"600 dpi: no sizes and no margins", 0, 0, 0, 600, false, false, true, true},
      {"Device_ID 4: nothing", 4, 0, 0, 360, false, false, false, false},
      {"media source 4: nothing", 0, 4, 0, 360, false, false, false, false},
      {"size index past UserDefined", 0, 0, 20, 360, false, true, true, false},
      {"negative size index", 2, 1, -1, 720, false, true, true, false},
  };
  for (const Row& row : rows) {
    driver_.m_device_id = row.device;
    driver_.m_media_source = row.source;
    driver_.m_paper_size_index = row.size_index;
    driver_.m_dpi = row.dpi;
    auto info = poisoned<Raster_Job_Info>();
    driver_.fill_job_paper_geometry(100.0f, 100.0f, false, info);
    // paperWidth and printableHeight2 stand for the first and last size fields. reserved52 is
    // written together with the margins.
    EXPECT_EQ(info.paperWidth == kPoison32, !row.sizes) << row.name;
    EXPECT_EQ(info.printableHeight2 == kPoison32, !row.sizes) << row.name;
    EXPECT_EQ(info.feedMargin == kPoison32, !row.margins) << row.name;
    EXPECT_EQ(info.borderlessMargin == kPoison32, !row.margins) << row.name;
    EXPECT_EQ(info.reserved52 == kPoison32, !row.margins) << row.name;
    EXPECT_EQ(info.sourceCode == kPoison32, !row.source_fields) << row.name;
    // feedFlags is unsigned, so it is compared with the unsigned form of the poison.
    EXPECT_EQ(info.feedFlags == 0xABABABABu, !row.source_fields) << row.name;
    EXPECT_EQ(info.paperCode == kPoison32, !row.paper_code) << row.name;
  }
}

// Source 3 with size index 11 on device 0 is the UserDefined manual-feed entry, as in the geometry
// rows. 1e30 mm gives a width past INT32_MAX, which is held there. Adding the margin for the paper
// width holds there too rather than wrapping. The NaN height gives paper height 480, the amount
// manual feed adds at 720 dpi.
TEST_F(OutputRecords, UserDefinedSizesOutOfRangeAreHeldToThirtyTwoBits) {
  driver_.m_device_id = 0;
  driver_.m_media_source = 3;
  driver_.m_paper_size_index = 11;
  driver_.m_dpi = 720;
  auto info = poisoned<Raster_Job_Info>();
  driver_.fill_job_paper_geometry(1e30f, std::numeric_limits<float>::quiet_NaN(), false, info);
  EXPECT_EQ(info.printableWidth, INT32_MAX);
  EXPECT_EQ(info.paperWidth, INT32_MAX);
  EXPECT_EQ(info.printableHeight, 0) << "not a number counts as 0";
  EXPECT_EQ(info.paperHeight, 480);
}

// ---- Raster_Adjustment ------------------------------------------------------------------------------

TEST_F(OutputRecords, AdjustmentValues) {
  // vacuum, gap and tension are indexes into the suction, gap and tension lists. density_factor
  // and feed_bits are what the record should hold.
  struct Row {
    const char* name;
    int32_t ink_density, feed_offset, vacuum, gap, tension;
    int32_t density_factor;
    uint16_t feed_bits;
    int16_t suction, platen_gap, roll_tension;
  } const rows[] = {
      {"ink density 7, feed offset -70", 7, -70, 0, 0, 0, 1095, 0xFFBA, 100, 0, 0},
      {"ink density -50", -50, 70, 1, 1, 1, 512, 70, 84, 1, 1},
      {"ink density 50", 50, 0, 2, 2, 2, 1536, 0, 66, 2, 2},
      {"suction step 3, gap Standard", 0, 0, 3, 3, 3, 1024, 0, 50, 3, 3},
      {"suction step 4, gap Narrow", 0, 0, 4, 4, 0, 1024, 0, 34, 4, 0},
      {"indexes outside their lists", 0, 0, 5, 5, 4, 1024, 0, kPoison16, kPoison16, kPoison16},
      {"negative indexes", 0, 0, -1, -1, -1, 1024, 0, kPoison16, kPoison16, kPoison16},
      {"ink density far out of range", INT32_MAX, 0x12345, 0, 0, 0, INT32_MAX, 0x2345, 100, 0, 0},
  };
  // In these rows the density factor is 1024 at density 0 and moves by 1024 per 100 steps,
  // truncated: 7 gives 1024 + 71.68, so 1095, while -50 gives 512 and 50 gives 1536. A density
  // that would overflow is held at INT32_MAX. Suction maps steps 0 to 4 to 100, 84, 66, 50 and 34.
  // Gap 0 to 4 and tension 0 to 3 come back as the same number. Any other index, negative
  // included, leaves the field unwritten.
  for (const Row& row : rows) {
    driver_.m_cur_ink_density = row.ink_density;
    driver_.m_cur_feed_offset = row.feed_offset;
    driver_.m_cur_vacuum_index = row.vacuum;
    driver_.m_cur_platen_gap_mode = row.gap;
    driver_.m_cur_roll_tension_mode = row.tension;
    // These three values are copied into the record unchanged in every row.
    driver_.m_cur_path_delay_time = 25;
    driver_.m_cur_paper_thick = 3;
    driver_.m_cur_page_drying_time = 60;
    auto adjustment = poisoned<Raster_Adjustment>();
    driver_.fill_adjustment_record(adjustment);
    EXPECT_EQ(adjustment.leadCode, 3) << row.name;
    EXPECT_EQ(adjustment.version, 1759) << row.name;
    EXPECT_EQ(adjustment.inkDensity, row.density_factor) << row.name;
    // Only the low 16 bits are compared: -70 shows as 0xFFBA in two's complement, and 0x12345
    // keeps 0x2345.
    EXPECT_EQ(static_cast<uint16_t>(adjustment.feedOffset), row.feed_bits) << row.name;
    EXPECT_EQ(adjustment.pathDelayTime, 25) << row.name;
    EXPECT_EQ(adjustment.paperThick, 3) << row.name;
    EXPECT_EQ(adjustment.suction, row.suction) << row.name;
    EXPECT_EQ(adjustment.pageDryingTime, 60) << row.name;
    EXPECT_EQ(adjustment.platenGap, row.platen_gap) << row.name;
    EXPECT_EQ(adjustment.reserved30, 0) << row.name;
    EXPECT_EQ(adjustment.rollTension, row.roll_tension) << row.name;
  }
}

// ---- Raster_Job_Header ------------------------------------------------------------------------------

TEST_F(OutputRecords, UserAndComputerNames) {
  // A user name of up to 62 characters converts whole, and one of 63 is sent empty rather than
  // cut. A computer name of 15 characters arrives whole, while 16, which the system does not
  // deliver, gives an empty text. The conversion keeps ë as the single byte 0xEB and turns Ω into
  // '?'. Each length field is the byte count of its text.
  struct Row {
    const char* name;
    std::wstring user, computer;
    std::string user_text, computer_text;
  } const rows[] = {
      {"ordinary names", L"ada", L"DRAFTING-07", "ada", "DRAFTING-07"},
      {"a user name of 62 characters fits", std::wstring(62, L'u'), L"PC", std::string(62, 'u'), "PC"},
      {"a user name of 63 characters does not: empty", std::wstring(63, L'u'), L"PC", "", "PC"},
      {"a computer name of 15 characters arrives whole", L"zo\u00eb \u03a9", L"ABCDEFGHIJKLMNO", "zo\xeb ?",
       "ABCDEFGHIJKLMNO"},
      {"a computer name the system does not deliver: empty", L"x", std::wstring(16, L'C'), "x", ""},
  };
  for (const Row& row : rows) {
    zwin::set_user_name(row.user);
    zwin::set_computer_name(row.computer);
    auto header = poisoned<Raster_Job_Header>();
    driver_.fill_job_header(header);
    EXPECT_EQ(std::string(header.userName), row.user_text) << row.name;
    EXPECT_EQ(header.userNameLength, static_cast<int32_t>(row.user_text.size())) << row.name;
    EXPECT_EQ(std::string(header.computerName), row.computer_text) << row.name;
    EXPECT_EQ(header.computerNameLength, static_cast<int32_t>(row.computer_text.size())) << row.name;
  }
}

// The text is "WinNT." followed by major and minor for the NT versions 4, 5 and 6 tested. Major 10
// and a non-NT platform give "WinNT." alone. The minor prints as an unsigned number, so 4294967295
// appears in full and the text grows to 18 bytes.
TEST_F(OutputRecords, SystemVersionTexts) {
  struct Row {
    const char* name;
    DWORD platform, major, minor;
    const char* text;
  } const rows[] = {
      {"NT 6.1", VER_PLATFORM_WIN32_NT, 6, 1, "WinNT.6.1"},
      {"NT 5.2", VER_PLATFORM_WIN32_NT, 5, 2, "WinNT.5.2"},
      {"NT 4.0", VER_PLATFORM_WIN32_NT, 4, 0, "WinNT.4.0"},
      {"NT 6.4294967295", VER_PLATFORM_WIN32_NT, 6, 4294967295u, "WinNT.6.4294967295"},
      {"NT 10.0", VER_PLATFORM_WIN32_NT, 10, 0, "WinNT."},
      {"not NT, major 5", VER_PLATFORM_WIN32_WINDOWS, 5, 1, "WinNT."},
  };
  for (const Row& row : rows) {
    zwin::set_windows_version({row.platform, row.major, row.minor, 1, L""});
    auto header = poisoned<Raster_Job_Header>();
    driver_.fill_job_header(header);
    EXPECT_STREQ(header.systemVersion, row.text) << row.name;
    EXPECT_EQ(header.systemVersionLength, static_cast<int32_t>(std::strlen(row.text))) << row.name;
  }
  // A query that fails leaves the text of the last job.
  zwin::set_windows_version({VER_PLATFORM_WIN32_NT, 5, 2, 1, L""});
  auto header = poisoned<Raster_Job_Header>();
  driver_.fill_job_header(header);
  zwin::set_version_query_fails(true);
  // The same header goes back in with the query failing, so both systemVersion and its length of 9
  // must come through that call as they were.
  driver_.fill_job_header(header);
  EXPECT_STREQ(header.systemVersion, "WinNT.5.2");
  EXPECT_EQ(header.systemVersionLength, 9);
}

TEST_F(OutputRecords, HeaderFixedFieldsDocumentAndDriverName) {
  for (const int32_t color4 : {0, 1}) {
    driver_.m_color4_mode = color4;
    auto header = poisoned<Raster_Job_Header>();
    driver_.fill_job_header(header);
    EXPECT_EQ(header.leadCode, 3);
    EXPECT_EQ(header.color4Reserved, color4 ? 0 : static_cast<int64_t>(0xABABABABABABABABu))
        << "offset 8 is written only with Color4Mode";
    EXPECT_EQ(header.reserved16, 0);
    // documentName is compared with g_job_document_name itself, and its length 8 is that of
    // "site.dwg".
    EXPECT_EQ(header.documentName, g_job_document_name);
    EXPECT_EQ(header.documentNameLength, 8);
    for (const uint8_t b : header.reserved68) EXPECT_EQ(b, 0);
    EXPECT_STREQ(header.driverName, "ZERNA VDI 1.00");
    EXPECT_EQ(header.driverNameLength, 14);
  }
  // A document text that ran past its 126 bytes is ended there.
  std::memset(g_job_document_name, 'd', kJobDocumentNameSize);
  // The global is filled with 'd' over all kJobDocumentNameSize bytes with no terminator of its
  // own. Both the length field and strlen must stop at 126.
  auto header = poisoned<Raster_Job_Header>();
  driver_.fill_job_header(header);
  EXPECT_EQ(header.documentNameLength, 126);
  EXPECT_EQ(std::strlen(header.documentName), 126u);
}

// ---- Raster_Module_Paths ----------------------------------------------------------------------------

TEST_F(OutputRecords, ModulePaths) {
  // The first colour module entry is the folder plus a module name only when Color4Mode is
  // nonzero, and the folder alone when it is 0. The second entry is null and ends the list.
  for (const int32_t color4 : {0, 3}) {
    driver_.m_color4_mode = color4;
    auto paths = poisoned<Raster_Module_Paths>();
    driver_.fill_module_paths(paths);
    EXPECT_STREQ(paths.qvbModule, "C:\\Program Files\\Host\\drv\\Z_KQVB20.DLL");
    EXPECT_STREQ(paths.lpnModule, "C:\\Program Files\\Host\\drv\\Z_KLPN64.DLL");
    ASSERT_NE(paths.colorModules, nullptr);
    EXPECT_STREQ(paths.colorModules[0],
                 color4 ? "C:\\Program Files\\Host\\drv\\Z_KWDX15.DLL" : "C:\\Program Files\\Host\\drv\\");
    EXPECT_EQ(paths.colorModules[1], nullptr);
    EXPECT_EQ(paths.reserved24, 1);
    EXPECT_EQ(paths.writeData, &write_output_data);
    EXPECT_EQ(paths.reserved40, 0);
  }
}

// Each path that would not fit is sent as an empty text rather than cut, and the job record's
// module path follows the same rule.
TEST_F(OutputRecords, PathTextsThatDoNotFitAreSentEmptyNotCut) {
  // 1014 characters: the folder fits 1023 bytes, the folder and a module name do not.
  std::wstring folder = L"C:\\" + std::wstring(1010, L'f') + L"\\";
  std::wcscpy(g_module_folder, folder.c_str());
  auto paths = poisoned<Raster_Module_Paths>();
  driver_.fill_module_paths(paths);
  EXPECT_STREQ(paths.qvbModule, "");
  EXPECT_STREQ(paths.lpnModule, "");
  EXPECT_EQ(std::strlen(paths.colorModules[0]), folder.size()) << "the folder alone fits";
  auto info = poisoned<Raster_Job_Info>();
  driver_.fill_job_info(info);
  EXPECT_STREQ(info.modulePath, "");

  // A character outside code page 1252 keeps its place as the default character.
  std::wcscpy(g_module_folder, L"C:\\\u0416\\");
  // paths is filled again without fresh poison. Only qvbModule is checked, where Ж becomes one '?'
  // and the rest of the path keeps its place.
  driver_.fill_module_paths(paths);
  EXPECT_STREQ(paths.qvbModule, "C:\\?\\Z_KQVB20.DLL");
}

// ---- Raster_Page_Info and the records of a job ------------------------------------------------------

TEST_F(OutputRecords, PageRecordOfColourAndMonochromePages) {
  // A colour page's quality comes from the colour correct mode: 0 for standard, 12 for charts and
  // graphs. A monochrome page takes its quality from its paper's monochrome table row, 4 for paper
  // 3 at 720 dpi. Gamma mode 0 gives 180 and 1 gives 220. A correct mode or gamma mode of 2 leaves
  // its field unwritten.
  struct Row {
    const char* name;
    int32_t color_mode, correct_mode, gamma_mode, paper_mk;
    uint8_t wide_gamma;
    int32_t quality, gamma;
    bool mono_gamma_record;
  } const rows[] = {
      {"colour, standard quality, gamma 1.8", 1, 0, 0, 0, 0, 0, 180, false},
      {"colour, charts and graphs, gamma 2.2", 1, 1, 1, 0, 0, 12, 220, false},
      {"colour page on a wideGamma paper keeps its gamma", 1, 0, 1, 0, 1, 0, 220, false},
      {"monochrome page: c10 of the monochrome row", 0, 1, 1, 3, 0, 4, 220, false},
      {"monochrome wideGamma page: gamma 0 and a monochrome gamma record", 0, 0, 1, 3, 1, 4, 0, true},
      {"quality and gamma outside their lists", 1, 2, 2, 0, 0, kPoison32, kPoison32, false},
      {"monochrome paper outside its block", 0, 0, 0, 6, 0, kPoison32, 180, false},
  };
  // A monochrome paper outside its block leaves quality unwritten while gamma still comes from the
  // gamma mode, so the two lookups stand apart. m_cur_mono_gamma_mode 3 picks the monochrome gamma
  // 220 used by the wideGamma row.
  for (const Row& row : rows) {
    driver_.m_dpi = 720;
    driver_.m_color_mode = row.color_mode;
    driver_.m_color_correct_mode = row.correct_mode;
    driver_.m_cur_gamma_mode = row.gamma_mode;
    driver_.m_cur_mono_gamma_mode = 3;
    driver_.m_paper_kind_mk = row.paper_mk;
    Raster_Job_Records records;
    records.page = poisoned<Raster_Page_Info>();
    raster_fill_job_records(driver_, 24, row.wide_gamma, records);
    raster_fill_page_records(driver_, row.wide_gamma, records);
    const Raster_Page_Info& page = records.page;
    EXPECT_EQ(page.leadCode, 3) << row.name;
    EXPECT_EQ(page.quality, row.quality) << row.name << ": offset 4";
    EXPECT_EQ(page.reserved8, 0) << row.name;
    EXPECT_EQ(page.reserved12, 3) << row.name;
    EXPECT_EQ(page.reserved16, 0) << row.name;
    for (const int32_t v : page.reserved20) EXPECT_EQ(v, 0) << row.name;
    EXPECT_EQ(page.gamma, row.gamma) << row.name << ": offset 40";
    EXPECT_EQ(page.reserved44, 0) << row.name;
    for (const int32_t v : page.reserved48) EXPECT_EQ(v, 0) << row.name;
    if (row.mono_gamma_record) {
      // monoGamma points into the same Raster_Job_Records. The page record therefore refers to it
      // only while that object lives where it was filled.
      ASSERT_EQ(page.monoGamma, &records.mono_gamma) << row.name;
      EXPECT_EQ(page.monoGamma->leadValue, 1);
      EXPECT_EQ(page.monoGamma->reserved4, 0);
      EXPECT_EQ(page.monoGamma->reserved8, 0);
      EXPECT_EQ(page.monoGamma->gamma, 220) << "monoGammaList entry 3";
      for (const int32_t v : page.monoGamma->reserved16) EXPECT_EQ(v, 0);
    } else {
      EXPECT_EQ(page.monoGamma, nullptr) << row.name;
    }
  }
}

// A 32-bit grey page, a grey palette or a 1-bit page clears colorFlag even with m_color_mode 1,
// but the bitonal row with wideGamma 1 keeps it. The record pointers lead into the same
// Raster_Job_Records, so a copy of that object would still point at the original's members.
TEST_F(OutputRecords, JobRecordsAreLinkedAndGreyPagesLoseTheColourFlag) {
  struct Row {
    const char* name;
    int32_t grey_rgb32, grey_index8, depth, media_source;
    uint8_t wide_gamma;
    int32_t color_flag;
  } const rows[] = {
      {"colour page", 0, 0, 24, 0, 0, 1},
      {"grey 32-bit page", 1, 0, 24, 0, 0, 0},
      {"grey palette", 0, 1, 8, 0, 0, 0},
      {"bitonal page", 0, 0, 1, 0, 0, 0},
      {"bitonal page on a wideGamma paper keeps the flag", 0, 0, 1, 2, 1, 1},
      {"borderless colour page", 0, 0, 24, 2, 0, 1},
  };
  for (const Row& row : rows) {
    g_grey_rgb32 = row.grey_rgb32;
    g_grey_index8 = row.grey_index8;
    driver_.m_media_source = row.media_source;
    driver_.m_color_mode = 1;
    Raster_Job_Records records;
    raster_fill_job_records(driver_, row.depth, row.wide_gamma, records);
    EXPECT_EQ(records.info.colorFlag, row.color_flag) << row.name;
    EXPECT_EQ(records.info.adjustment, &records.adjustment) << row.name;
    EXPECT_EQ(records.info.header, &records.header) << row.name;
    EXPECT_EQ(records.adjustment.leadCode, 3) << row.name;
    EXPECT_EQ(records.header.leadCode, 3) << row.name;
    EXPECT_EQ(records.paths.writeData, &write_output_data) << row.name;
    // Among these rows, only media source 2, the borderless source of the geometry rows, links a
    // borderless record. Its first 12 bytes are compared raw, whatever its type.
    if (row.media_source == 2) {
      ASSERT_EQ(records.info.borderless, &records.borderless) << row.name;
      uint8_t bytes[12];
      std::memcpy(bytes, records.info.borderless, 12);
      const uint8_t expected[12] = {1, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0};
      EXPECT_EQ(std::memcmp(bytes, expected, 12), 0) << row.name;
    } else {
      EXPECT_EQ(records.info.borderless, nullptr) << row.name;
    }
  }
}

// Each code replaces the earlier text in the CString. The unlisted code 1 gets the same text as
// -3.
TEST(OutputResultText, CodesIntoTheClassLibraryString) {
  struct Row {
    int32_t code;
    const wchar_t* text;
  } const rows[] = {
      {-2, L"API Call Procedure Violation"},
      {-3, L"Other Error"},
      {-4, L"Failed to write to memory."},
      {-15, L"Spooler Error"},
      {1, L"Other Error"},
  };
  for (const Row& row : rows) {
    CString text(L"previous");
    output_result_text(row.code, text);
    EXPECT_EQ(std::wstring(text.GetString()), row.text) << "code " << row.code;
  }
}

// Colour systems 0, 1 and 2 give depths 8, 24 and 1. An unlisted system, 7 here, gives 24 as 1
// does.
TEST(PageDepth, ByColourSystem) {
  EXPECT_EQ(raster_page_depth(0), 8);
  EXPECT_EQ(raster_page_depth(1), 24);
  EXPECT_EQ(raster_page_depth(2), 1);
  EXPECT_EQ(raster_page_depth(7), 24);
}

}  // namespace
