// Output-module records at the byte level, the print-mode and media size tables against their
// documented examples, the media size identifiers and the result code texts.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include <zerna_output/output_records.h>

#include "device/media_size_tables.h"
#include "device/output_result.h"
#include "device/print_mode_table.h"

namespace {

template <typename Record>
std::vector<uint8_t> bytes_of(const Record& r, std::size_t offset, std::size_t n) {
  const auto* p = reinterpret_cast<const uint8_t*>(&r);
  return std::vector<uint8_t>(p + offset, p + offset + n);
}

// ---- Records ----------------------------------------------------------------------------------
// Every offset is a static assertion in output_records.h; these check values land little-endian.

TEST(Output_Records, ValuesLandLittleEndianAtTheirOffsets) {
  Raster_Job_Info job{};
  job.leadCode = 8;
  job.feedFlags = 0x80000020u;
  job.reserved92 = 0xFFFF;
  Raster_Adjustment adjustment{};
  adjustment.feedOffset = -70;
  const Raster_Borderless_Record borderless{kBorderlessRecordValue, 0};

  EXPECT_EQ(bytes_of(job, 0, 2), (std::vector<uint8_t>{8, 0}));
  EXPECT_EQ(bytes_of(job, 76, 4), (std::vector<uint8_t>{0x20, 0, 0, 0x80}));
  EXPECT_EQ(bytes_of(job, 92, 2), (std::vector<uint8_t>{0xFF, 0xFF}));
  EXPECT_EQ(bytes_of(adjustment, 12, 2), (std::vector<uint8_t>{0xBA, 0xFF})) << "-70 as 0xFFBA";
  EXPECT_EQ(bytes_of(borderless, 0, 12), (std::vector<uint8_t>{1, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
}

TEST(Output_Records, AddressesAreSixtyFourBitsWide) {
  Raster_Job_Info job{};
  const char* path = "x";
  job.modulePath = path;
  uint64_t stored;
  std::memcpy(&stored, bytes_of(job, 184, 8).data(), 8);
  EXPECT_EQ(stored, reinterpret_cast<uint64_t>(path));
}

// ---- Print modes --------------------------------------------------------------------------------

TEST(Print_Mode_Table, RowsOfTheDocumentedExamples) {
  // Matte black paper 1 in colour with bidirectional printing.
  const int32_t at360 = paper_table_index(1, 360);
  const Raster_Print_Mode* row = print_mode_row(0, true, at360);
  ASSERT_NE(row, nullptr);
  EXPECT_EQ(row - printModeTable.data(), 2);
  EXPECT_EQ(row->c[0], 305) << "media type";
  EXPECT_EQ(row->c[8] | 4, 7) << "print flags";
  EXPECT_EQ(row->c[4], 360);

  const Raster_Print_Mode* other = print_mode_row(0, true, paper_table_index(1, 720));
  ASSERT_NE(other, nullptr);
  EXPECT_EQ(other - printModeTable.data(), 3);
  EXPECT_EQ(other->c[8] | 4, 5);
  EXPECT_EQ(paper_table_index(1, 600), 3) << "every resolution but 360 takes the second row";
}

TEST(Print_Mode_Table, BlocksByCartridgeAndMode) {
  struct Case {
    const char* name;
    int32_t cartrige;
    bool colour;
    std::size_t first;
    std::size_t rows;
  };
  const Case cases[] = {
      {"matte black colour", 0, true, kPrintModeMkColor, 20},
      {"photo black colour", 1, true, kPrintModePkColor, 2},
      {"matte black monochrome", 0, false, kPrintModeMkMono, 12},
      {"photo black monochrome", 5, false, kPrintModePkMono, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto block = print_mode_block(c.cartrige, c.colour);
    EXPECT_EQ(block.data() - printModeTable.data(), static_cast<std::ptrdiff_t>(c.first));
    EXPECT_EQ(block.size(), c.rows);
    for (const Raster_Print_Mode& row : block) {
      EXPECT_EQ(row.c[2], c.colour ? 1 : 0) << "colour flag";
      if (!c.colour) {
        EXPECT_EQ(row.c[10], 4) << "monochrome page quality";
      }
    }
    EXPECT_EQ(print_mode_row(c.cartrige, c.colour, static_cast<int32_t>(c.rows)), nullptr) << "past the block";
  }
  EXPECT_EQ(print_mode_row(0, true, -1), nullptr);
  EXPECT_EQ(paper_table_index(0x40000000, 360), -1) << "too large to double";
}

// ---- Media sizes --------------------------------------------------------------------------------

std::wstring name_of(const Raster_Media_Size& m) { return m.name; }

const Raster_Media_Size* find(std::span<const Raster_Media_Size> list, const std::wstring& name) {
  const auto it = std::find_if(list.begin(), list.end(), [&](const auto& m) { return name_of(m) == name; });
  return it == list.end() ? nullptr : &*it;
}

TEST(Media_Size_Tables, ListLengthsAndTheUserDefinedRow) {
  const std::size_t lengths[8] = {20, 12, 7, 12, 27, 15, 10, 15};
  for (std::size_t i = 0; i < 8; ++i) {
    SCOPED_TRACE("list " + std::to_string(i));
    const auto list = mediaSizeTables[i];
    ASSERT_EQ(list.size(), lengths[i]);
    const Raster_Media_Size& last = list.back();
    EXPECT_EQ(name_of(last), L"UserDefined");
    EXPECT_EQ(last.paperCode, 256);
    EXPECT_EQ(last.width | last.height | last.printableWidth | last.printableHeight, 0);
  }
}

TEST(Media_Size_Tables, RowsOfTheDocumentedExamples) {
  struct Case {
    int32_t deviceId;
    int32_t source;
    const wchar_t* name;
    int32_t code, width, height, printableWidth, printableHeight;
  };
  const Case cases[] = {
      {2, kSourceRollPaper, L"A4 Roll Paper Portrait", 9, 2976, 4209, 2892, 4125},
      {0, kSourceRollPaper, L"A4 Roll Paper Landscape", 256, 4209, 2976, 4125, 2892},
      {3, kSourceBorderless, L"A1 Roll Borderless Portrait", 256, 8419, 11948, 8503, 11948},
      {1, kSourceBorderless, L"A2 Roll Borderless Landscape", 256, 8419, 5953 + 28, 8503, 5953 + 28},
      {2, kSourceSaveRollPaper, L"ARCH D Save Roll Paper", 627, 8640, 12960, 8556, 12960},
      {2, kSourceManualFeed, L"A0 Manual Feed", 605, 11920, 16852, 11836, 16612},
      {2, kSourceRollPaper, L"ARCH E Roll Paper Portrait", 628, 12960, 17280, 12876, 17196},
      {0, kSourceManualFeed, L"ANSI B Manual Feed", 262, 3960, 6120, 3876, 5880},
  };
  for (const Case& c : cases) {
    const std::string name(c.name, c.name + std::wcslen(c.name));
    SCOPED_TRACE(name);
    const Raster_Media_Size* m = find(media_size_list(c.deviceId, c.source), c.name);
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->paperCode, c.code);
    EXPECT_EQ(m->width, c.width);
    EXPECT_EQ(m->height, c.height);
    EXPECT_EQ(m->printableWidth, c.printableWidth);
    EXPECT_EQ(m->printableHeight, c.printableHeight);
  }
  // At 720 dpi the device doubles a row: A4 roll paper portrait gives 5952, 8418, 5784, 8250.
  const Raster_Media_Size& a4 = media_size_list(0, kSourceRollPaper)[0];
  EXPECT_EQ(2 * a4.width, 5952);
  EXPECT_EQ(2 * a4.height, 8418);
  EXPECT_EQ(2 * a4.printableWidth, 5784);
  EXPECT_EQ(2 * a4.printableHeight, 8250);
}

TEST(Media_Size_Tables, ModelSetsAndSourcesOutsideTheTablesSelectNothing) {
  EXPECT_EQ(media_size_list(1, kSourceRollPaper).data(), mediaSizeTables[0].data());
  EXPECT_EQ(media_size_list(3, kSourceManualFeed).data(), mediaSizeTables[7].data());
  EXPECT_TRUE(media_size_list(4, 0).empty());
  EXPECT_TRUE(media_size_list(-1, 0).empty());
  EXPECT_TRUE(media_size_list(0, 4).empty());
  EXPECT_TRUE(media_size_identifier_list(2, -1).empty());
}

// The wide model's identifier lists as documented; the narrow ones leave some entries out.
const std::vector<std::wstring> kWideIds[4] = {
    {L"A4_Roll_Paper_Portrait", L"A4_Roll_Paper_Landscape", L"A3_Roll_Paper_Portrait", L"A3_Roll_Paper_Landscape",
     L"A2_Roll_Paper_Portrait", L"A2_Roll_Paper_Landscape", L"A1_Roll_Paper_Portrait", L"A1_Roll_Paper_Landscape",
     L"A0_Roll_Paper_Portrait", L"ANSI_B_Roll_Paper_Portrait", L"ANSI_B_Roll_Paper_Landscape",
     L"ANSI_C_Roll_Paper_Portrait", L"ANSI_C_Roll_Paper_Landscape", L"ANSI_D_Roll_Paper_Portrait",
     L"ANSI_D_Roll_Paper_Landscape", L"ANSI_E_Roll_Paper_Portrait", L"ANSI_E_Roll_Paper_Landscape",
     L"ARCH_A_Roll_Paper_Portrait", L"ARCH_A_Roll_Paper_Landscape", L"ARCH_B_Roll_Paper_Portrait",
     L"ARCH_B_Roll_Paper_Landscape", L"ARCH_C_Roll_Paper_Portrait", L"ARCH_C_Roll_Paper_Landscape",
     L"ARCH_D_Roll_Paper_Portrait", L"ARCH_D_Roll_Paper_Landscape", L"ARCH_E_Roll_Paper_Portrait"},
    {L"A4_Save_Roll_Paper", L"A3_Save_Roll_Paper", L"A2_Save_Roll_Paper", L"A1_Save_Roll_Paper",
     L"A0_Save_Roll_Paper", L"ANSI_B_Save_Roll_Paper", L"ANSI_C_Save_Roll_Paper", L"ANSI_D_Save_Roll_Paper",
     L"ANSI_E_Save_Roll_Paper", L"ARCH_A_Save_Roll_Paper", L"ARCH_B_Save_Roll_Paper", L"ARCH_C_Save_Roll_Paper",
     L"ARCH_D_Save_Roll_Paper", L"ARCH_E_Save_Roll_Paper"},
    {L"A2_Roll_Borderless_Landscape", L"A1_Roll_Borderless_Portrait", L"ANSI_B_Roll_Borderless_Landscape",
     L"ANSI_C_Roll_Borderless_Portrait", L"ANSI_E_Roll_Borderless_Landscape", L"ARCH_C_Roll_Borderless_Landscape",
     L"ARCH_D_Roll_Borderless_Portrait", L"ARCH_D_Roll_Borderless_Landscape", L"ARCH_E_Roll_Borderless_Portrait"},
    {L"A4_Manual_Feed", L"A3_Manual_Feed", L"A2_Manual_Feed", L"A1_Manual_Feed", L"A0_Manual_Feed",
     L"ANSI_B_Manual_Feed", L"ANSI_C_Manual_Feed", L"ANSI_D_Manual_Feed", L"ANSI_E_Manual_Feed",
     L"ARCH_A_Manual_Feed", L"ARCH_B_Manual_Feed", L"ARCH_C_Manual_Feed", L"ARCH_D_Manual_Feed",
     L"ARCH_E_Manual_Feed"},
};
const std::set<std::wstring> kNotInNarrow = {
    L"A1_Roll_Paper_Landscape", L"A0_Roll_Paper_Portrait", L"ANSI_D_Roll_Paper_Landscape",
    L"ANSI_E_Roll_Paper_Portrait", L"ANSI_E_Roll_Paper_Landscape", L"ARCH_D_Roll_Paper_Landscape",
    L"ARCH_E_Roll_Paper_Portrait", L"A0_Save_Roll_Paper", L"ANSI_E_Save_Roll_Paper", L"ARCH_E_Save_Roll_Paper",
    L"A0_Manual_Feed", L"ANSI_E_Manual_Feed", L"ARCH_E_Manual_Feed", L"ANSI_E_Roll_Borderless_Landscape",
    L"ARCH_D_Roll_Borderless_Landscape", L"ARCH_E_Roll_Borderless_Portrait"};

std::vector<std::wstring> identifiers(int32_t deviceId, int32_t source) {
  std::vector<std::wstring> ids;
  for (const Raster_Media_Size_Id& id : media_size_identifier_list(deviceId, source)) ids.emplace_back(id.text);
  return ids;
}

TEST(Media_Size_Identifiers, AreTheDocumentedListsInOrder) {
  std::set<std::wstring> distinct;
  for (int32_t source = 0; source < 4; ++source) {
    SCOPED_TRACE("source " + std::to_string(source));
    std::vector<std::wstring> narrow;
    std::copy_if(kWideIds[source].begin(), kWideIds[source].end(), std::back_inserter(narrow),
                 [](const std::wstring& id) { return kNotInNarrow.count(id) == 0; });
    EXPECT_EQ(identifiers(2, source), kWideIds[source]);
    EXPECT_EQ(identifiers(0, source), narrow);
    EXPECT_EQ(media_size_list(0, source).size(), narrow.size() + 1) << "index of UserDefined = list length";
    for (const auto& id : identifiers(2, source)) distinct.insert(id);
    for (const auto& id : identifiers(1, source)) distinct.insert(id);
  }
  EXPECT_EQ(distinct.size(), 63u);
  EXPECT_EQ(identifiers(3, kSourceRollPaper)[25], L"ARCH_E_Roll_Paper_Portrait");
}

TEST(Media_Size_Identifiers, MatchTheirRowEntryForEntry) {
  for (std::size_t i = 0; i < 8; ++i) {
    const auto ids = mediaSizeIdentifiers[i];
    const auto rows = mediaSizeTables[i];
    ASSERT_EQ(ids.size() + 1, rows.size());
    for (std::size_t k = 0; k < ids.size(); ++k) {
      std::wstring name = name_of(rows[k]);
      std::replace(name.begin(), name.end(), L' ', L'_');
      EXPECT_EQ(std::wstring(ids[k].text), name);
    }
  }
}

// ---- Result texts --------------------------------------------------------------------------------

TEST(Output_Result_Text, KnownCodesHaveTheirTextOthersTheOtherErrorText) {
  const std::pair<int32_t, std::wstring> cases[] = {
      {-2, L"API Call Procedure Violation"},
      {-4, L"Failed to write to memory."},
      {-5, L"Incorrect handle used."},
      {-10, L"An error has occurred. The cause cannot be identified."},
      {-15, L"Spooler Error"},
      {-3, L"Other Error"},
      {1, L"Other Error"},
  };
  for (const auto& [code, text] : cases) {
    EXPECT_EQ(std::wstring(output_result_text(code)), text) << code;
  }
  std::wstring into = L"previous";
  output_result_text(-15, into);
  EXPECT_EQ(into, L"Spooler Error");
}

}  // namespace
