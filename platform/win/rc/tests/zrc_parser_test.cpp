// The resource compiler's reading of scripts: statements, styles, preprocessor, bitmaps, errors.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "win/styles.h"
#include "zrc.h"
#include <zerna_test/temp_folder.h>

namespace {

namespace fs = std::filesystem;

// A fresh folder per test, removed afterwards.
class TempDir {
 public:
  std::string write(const std::string& name, const std::string& text) const {
    const fs::path p = fs::path(dir_) / name;
    fs::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary) << text;
    return p.string();
  }
  const std::string& path() const { return dir_; }

 private:
  zerna_test::Temp_Folder folder_{"zrc_test"};
  std::string dir_ = folder_.path().string();
};

zrc::Resources compile(const std::string& text, const zrc::Options& options = {}) {
  return zrc::compile_text(text, "test.rc", options);
}

const std::string kStyles = "#include <win/styles.h>\n";

zrc::Options with_platform_headers() {
  zrc::Options o;
  o.include_dirs.push_back(ZRC_PLATFORM_INCLUDE);
  return o;
}

// A BMP file: 24 or 32 bits, rows given top first, stored bottom-up unless top_down.
std::string make_bmp(int bits, const std::vector<std::vector<uint32_t>>& rows, bool top_down = false,
                     uint32_t compression = 0) {
  const int h = static_cast<int>(rows.size()), w = static_cast<int>(rows[0].size());
  const size_t stride = (static_cast<size_t>(w) * bits + 31) / 32 * 4;
  std::string data;
  for (int i = 0; i < h; ++i) {
    const auto& row = rows[top_down ? i : h - 1 - i];
    std::string r;
    for (uint32_t p : row) {
      r += static_cast<char>(p & 0xFF);
      r += static_cast<char>((p >> 8) & 0xFF);
      r += static_cast<char>((p >> 16) & 0xFF);
      if (bits == 32) r += '\xAA';
    }
    r.resize(stride, '\0');
    data += r;
  }
  auto u32 = [](uint32_t v) { return std::string(reinterpret_cast<const char*>(&v), 4); };
  auto u16 = [](uint16_t v) { return std::string(reinterpret_cast<const char*>(&v), 2); };
  std::string f = "BM" + u32(static_cast<uint32_t>(54 + data.size())) + u32(0) + u32(54);
  f += u32(40) + u32(static_cast<uint32_t>(w)) + u32(static_cast<uint32_t>(top_down ? -h : h)) + u16(1) +
       u16(static_cast<uint16_t>(bits)) + u32(compression) + u32(static_cast<uint32_t>(data.size())) + u32(2835) +
       u32(2835) + u32(0) + u32(0);
  return f + data;
}

// ---- Strings ------------------------------------------------------------------------------------

TEST(ZrcStrings, TextsEscapesAndIds) {
  const auto r = compile(
      "#define IDS_A 5\n"
      "STRINGTABLE\n"
      "BEGIN\n"
      "  IDS_A, \"plain\"\n"
      "  6 \"say \"\"hi\"\"\\tnow\\n\"\n"
      "  7 L\"wide \" \"joined\"\n"
      "  8 \"caf\xC3\xA9 \xEC\x84\xA4\"\n"
      "  9 \"\"\n"
      "END\n");
  const std::map<int, std::wstring> expected = {
      {5, L"plain"}, {6, L"say \"hi\"\tnow\n"}, {7, L"wide joined"}, {8, L"caf\u00E9 \uC124"}, {9, L""}};
  EXPECT_EQ(r.strings, expected);
}

// ---- Dialogs ------------------------------------------------------------------------------------

struct ControlCase {
  const char* name;
  const char* statement;
  const wchar_t* window_class;
  uint32_t style;
};

void PrintTo(const ControlCase& c, std::ostream* os) { *os << c.name; }

class ZrcControls : public ::testing::TestWithParam<ControlCase> {};

TEST_P(ZrcControls, ImpliedClassAndStyle) {
  const ControlCase& c = GetParam();
  const auto r = compile(kStyles + "1 DIALOGEX 0, 0, 100, 100\nBEGIN\n  " + c.statement + "\nEND\n",
                         with_platform_headers());
  ASSERT_EQ(r.dialogs.size(), 1u);
  ASSERT_EQ(r.dialogs[0].items.size(), 1u);
  const auto& item = r.dialogs[0].items[0];
  EXPECT_EQ(item.window_class, c.window_class) << c.statement;
  EXPECT_EQ(item.style, c.style) << c.statement << ": expected 0x" << std::hex << c.style << ", got 0x" << item.style;
}

constexpr uint32_t kCV = WS_CHILD | WS_VISIBLE;

INSTANTIATE_TEST_SUITE_P(
    Statements, ZrcControls,
    ::testing::Values(
        ControlCase{"ltext", "LTEXT \"a\", 1, 1, 2, 3, 4", L"Static", kCV | SS_LEFT | WS_GROUP},
        ControlCase{"rtext", "RTEXT \"a\", 1, 1, 2, 3, 4", L"Static", kCV | SS_RIGHT | WS_GROUP},
        ControlCase{"ctext", "CTEXT \"a\", 1, 1, 2, 3, 4", L"Static", kCV | SS_CENTER | WS_GROUP},
        ControlCase{"ltext_not_group", "LTEXT \"a\", 1, 1, 2, 3, 4, SS_SUNKEN | NOT WS_GROUP", L"Static",
                    kCV | SS_SUNKEN},
        ControlCase{"pushbutton", "PUSHBUTTON \"a\", 1, 1, 2, 3, 4", L"Button", kCV | BS_PUSHBUTTON | WS_TABSTOP},
        ControlCase{"defpushbutton", "DEFPUSHBUTTON \"a\", 1, 1, 2, 3, 4", L"Button",
                    kCV | BS_DEFPUSHBUTTON | WS_TABSTOP},
        ControlCase{"groupbox", "GROUPBOX \"a\", 1, 1, 2, 3, 4", L"Button", kCV | BS_GROUPBOX},
        ControlCase{"checkbox", "CHECKBOX \"a\", 1, 1, 2, 3, 4", L"Button", kCV | BS_CHECKBOX | WS_TABSTOP},
        ControlCase{"autocheckbox_not_tabstop", "AUTOCHECKBOX \"a\", 1, 1, 2, 3, 4, NOT WS_TABSTOP", L"Button",
                    kCV | BS_AUTOCHECKBOX},
        ControlCase{"edittext", "EDITTEXT 1, 1, 2, 3, 4, ES_AUTOHSCROLL", L"Edit",
                    kCV | ES_LEFT | WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL},
        ControlCase{"combobox_default", "COMBOBOX 1, 1, 2, 3, 4", L"ComboBox", kCV | CBS_SIMPLE | WS_TABSTOP},
        ControlCase{"combobox_dropdown_replaces_simple", "COMBOBOX 1, 1, 2, 3, 4, CBS_DROPDOWN | WS_VSCROLL",
                    L"ComboBox", kCV | CBS_DROPDOWN | WS_VSCROLL | WS_TABSTOP},
        ControlCase{"control_trackbar",
                    "CONTROL \"\", 1, \"msctls_trackbar32\", TBS_AUTOTICKS | WS_TABSTOP, 1, 2, 3, 4",
                    L"msctls_trackbar32", kCV | TBS_AUTOTICKS | WS_TABSTOP},
        ControlCase{"control_class_keyword", "CONTROL \"a\", 1, BUTTON, BS_AUTOCHECKBOX, 1, 2, 3, 4", L"Button",
                    kCV | BS_AUTOCHECKBOX},
        ControlCase{"control_class_case", "CONTROL \"a\", 1, \"sTaTiC\", SS_BITMAP | NOT WS_VISIBLE, 1, 2, 3, 4",
                    L"Static", WS_CHILD | SS_BITMAP},
        ControlCase{"control_class_macro", "CONTROL \"\", 1, PROGRESS_CLASS, PBS_SMOOTH, 1, 2, 3, 4",
                    L"msctls_progress32", kCV | PBS_SMOOTH}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ZrcDialogs, TemplateFieldsAndControlGeometry) {
  const auto r = compile(kStyles +
                             "#define IDC_X 1001\n"
                             "#define W (20 + 5) * 2\n"
                             "101 DIALOGEX 1, 2, 323, 243\n"
                             "STYLE DS_MODALFRAME | WS_POPUP | WS_SYSMENU\n"
                             "EXSTYLE WS_EX_TOOLWINDOW\n"
                             "CAPTION \"Title \"\"quoted\"\"\"\n"
                             "FONT 9, \"MS Sans Serif\", 400, 0, 1\n"
                             "BEGIN\n"
                             "  CONTROL 138, -1, \"Static\", SS_BITMAP, -6, 70, W, 16, WS_EX_CLIENTEDGE\n"
                             "  LTEXT \"x\", IDC_X, 0x10, 010, 1, 1\n"
                             "END\n",
                         with_platform_headers());
  ASSERT_EQ(r.dialogs.size(), 1u);
  const auto& d = r.dialogs[0];
  EXPECT_EQ(d.id, 101);
  EXPECT_EQ(d.style, DS_MODALFRAME | WS_POPUP | WS_SYSMENU | WS_CAPTION | DS_SETFONT)
      << "CAPTION adds WS_CAPTION and FONT adds DS_SETFONT";
  EXPECT_EQ(d.ex_style, WS_EX_TOOLWINDOW);
  EXPECT_EQ(d.caption, L"Title \"quoted\"");
  EXPECT_EQ(d.font_face, L"MS Sans Serif");
  EXPECT_EQ(d.font_size, 9);
  EXPECT_EQ((std::vector<int>{d.x, d.y, d.cx, d.cy}), (std::vector<int>{1, 2, 323, 243}));
  ASSERT_EQ(d.items.size(), 2u);
  const auto& pic = d.items[0];
  EXPECT_EQ(pic.text_ordinal, 138);
  EXPECT_EQ(pic.text, L"");
  EXPECT_EQ(pic.id, -1);
  EXPECT_EQ(pic.ex_style, WS_EX_CLIENTEDGE);
  EXPECT_EQ((std::vector<int>{pic.x, pic.y, pic.cx, pic.cy}), (std::vector<int>{-6, 70, 50, 16}));
  const auto& label = d.items[1];
  EXPECT_EQ(label.id, 1001);
  EXPECT_EQ(label.text_ordinal, -1);
  EXPECT_EQ((std::vector<int>{label.x, label.y}), (std::vector<int>{16, 10})) << "leading zeros stay decimal";
}

TEST(ZrcDialogs, DefaultStyleWithoutStyleStatement) {
  const auto r = compile(kStyles + "5 DIALOGEX 0, 0, 10, 10\nBEGIN\nEND\n", with_platform_headers());
  ASSERT_EQ(r.dialogs.size(), 1u);
  EXPECT_EQ(r.dialogs[0].style, WS_POPUP | WS_BORDER | WS_SYSMENU);
  EXPECT_TRUE(r.dialogs[0].items.empty());
}

// ---- Preprocessor ---------------------------------------------------------------------------------

TEST(ZrcPreprocessor, ConditionsDefinesAndHeaders) {
  TempDir dir;
  dir.write("ids.h",
            "#pragma once\n"
            "// C++ declarations in a header are not read as statements:\n"
            "struct Foo { int x; }; static const char* s = \"@\";\n"
            "#define ID_ONE 1\n"
            "#define TWICE(x) ((x) * 2)\n"
            "#if 0\n"
            "this is @ not read\n"
            "#endif\n");
  dir.write("sub/more.rc", "#include \"../ids.h\"\nSTRINGTABLE BEGIN 30 \"from an included script\" END\n");
  const std::string main = dir.write("main.rc",
                                     "#include \"ids.h\"\n"
                                     "#include \"ids.h\"\n"
                                     "#include \"sub/more.rc\"\n"
                                     "#ifdef ID_ONE\n"
                                     "#define A 10\n"
                                     "#else\n"
                                     "#define A 20\n"
                                     "#endif\n"
                                     "#if defined(LEVEL) && LEVEL > 2\n"
                                     "#define B 31\n"
                                     "#elif LEVEL == 2\n"
                                     "#define B 32\n"
                                     "#else\n"
                                     "#define B 33\n"
                                     "#endif\n"
                                     "#ifndef UNSET\n"
                                     "#define C 40\n"
                                     "#endif\n"
                                     "#define D 50\n"
                                     "#undef D\n"
                                     "#ifdef D\n"
                                     "#error D should be gone\n"
                                     "#endif\n"
                                     "STRINGTABLE\n"
                                     "BEGIN\n"
                                     "  A \"a\"\n"
                                     "  B NAME\n"
                                     "  C \"c\"\n"
                                     "  ID_ONE \"one\"\n"
                                     "END\n");
  zrc::Options o;
  o.defines = {{"LEVEL", "2"}, {"NAME", "\"from -D\""}};
  const auto r = zrc::compile_file(main, o);
  const std::map<int, std::wstring> expected = {
      {1, L"one"}, {10, L"a"}, {30, L"from an included script"}, {32, L"from -D"}, {40, L"c"}};
  EXPECT_EQ(r.strings, expected);
  // Every file read is a dependency of the output.
  std::vector<std::string> names;
  for (const auto& f : r.files_read) names.push_back(fs::path(f).filename().string());
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"ids.h", "main.rc", "more.rc"}));
}

// ---- Version information --------------------------------------------------------------------------

TEST(ZrcVersion, FixedPartBlocksAndValues) {
  const auto r = compile(
      "1 VERSIONINFO\n"
      " FILEVERSION 14, 0, 2, 9\n"
      " PRODUCTVERSION 11, 1\n"
      " FILEFLAGSMASK 0x3fL\n"
      " FILEOS 0x40004L\n"
      " FILETYPE 0x2L\n"
      "BEGIN\n"
      "  BLOCK \"StringFileInfo\"\n"
      "  BEGIN\n"
      "    BLOCK \"040904B0\"\n"
      "    BEGIN\n"
      "      VALUE \"ModuleType\", \"00000001\"\n"
      "    END\n"
      "  END\n"
      "  BLOCK \"VarFileInfo\"\n"
      "  BEGIN\n"
      "    VALUE \"Translation\", 0x0409, 1200\n"
      "    VALUE \"Long\", 0x12345678L\n"
      "  END\n"
      "END\n");
  ASSERT_TRUE(r.version);
  const auto& v = *r.version;
  EXPECT_EQ(v.file_version_ms, 0x000E0000u);
  EXPECT_EQ(v.file_version_ls, 0x00020009u);
  EXPECT_EQ(v.product_version_ms, 0x000B0001u);
  EXPECT_EQ(v.product_version_ls, 0u) << "missing parts are 0";
  EXPECT_EQ(v.file_flags_mask, 0x3Fu);
  EXPECT_EQ(v.file_os, 0x40004u);
  EXPECT_EQ(v.file_type, 2u);
  ASSERT_EQ(v.blocks.size(), 2u);
  const auto& table = v.blocks[0].children.at(0);
  EXPECT_EQ(table.key, L"040904B0");
  EXPECT_TRUE(table.children.at(0).is_text);
  EXPECT_EQ(table.children.at(0).text, L"00000001");
  const auto& translation = v.blocks[1].children.at(0);
  EXPECT_EQ(translation.binary, (std::vector<uint8_t>{0x09, 0x04, 0xB0, 0x04})) << "16-bit words, little-endian";
  EXPECT_EQ(v.blocks[1].children.at(1).binary, (std::vector<uint8_t>{0x78, 0x56, 0x34, 0x12})) << "L: 32 bits";
}

// ---- Bitmaps ------------------------------------------------------------------------------------

TEST(ZrcBitmaps, TwentyFourAndThirtyTwoBitFiles) {
  TempDir dir;
  const std::vector<std::vector<uint32_t>> rows = {{0xFF0000, 0x00FF00, 0x0000FF}, {0xFFFFFF, 0x000000, 0x808080}};
  dir.write("a.bmp", make_bmp(24, rows));
  dir.write("b.bmp", make_bmp(32, rows, true));
  const std::string main = dir.write("m.rc", "10 BITMAP \"a.bmp\"\n11 BITMAP DISCARDABLE \"b.bmp\"\n");
  const auto r = zrc::compile_file(main, {});
  ASSERT_EQ(r.bitmaps.size(), 2u);
  for (const auto& b : r.bitmaps) {
    EXPECT_EQ(b.width, 3);
    EXPECT_EQ(b.height, 2);
    EXPECT_EQ(b.pixels, (std::vector<uint32_t>{0xFF0000, 0x00FF00, 0x0000FF, 0xFFFFFF, 0x000000, 0x808080}))
        << "bitmap " << b.id << ": top row first, 0x00RRGGBB";
  }
}

struct BadBitmap {
  const char* name;
  std::string bytes;
  const char* reason;
};

TEST(ZrcBitmaps, UnsupportedFilesAreErrors) {
  const std::vector<std::vector<uint32_t>> rows = {{1, 2}, {3, 4}};
  std::string eight = make_bmp(24, rows);
  eight[28] = 8;
  std::string rle = make_bmp(24, rows, false, 1);
  std::string cut = make_bmp(24, rows);
  cut.resize(cut.size() - 3);
  std::string huge = make_bmp(24, rows);
  huge[18] = '\xFF';
  huge[19] = '\xFF';
  const BadBitmap cases[] = {
      {"not_bmp", "GIF89a and more bytes to pass the size check............................", "not a BMP"},
      {"eight_bit", eight, "8-bit"},
      {"compressed", rle, "compressed"},
      {"cut_short", cut, "cut short"},
      {"too_wide", huge, "not supported"},
  };
  for (const auto& c : cases) {
    TempDir dir;
    dir.write("x.bmp", c.bytes);
    const std::string main = dir.write("m.rc", "\n10 BITMAP \"x.bmp\"\n");
    try {
      zrc::compile_file(main, {});
      ADD_FAILURE() << c.name << ": expected an error";
    } catch (const zrc::Error& e) {
      EXPECT_EQ(e.where().line, 2) << c.name;
      EXPECT_NE(e.reason().find(c.reason), std::string::npos) << c.name << ": expected '" << c.reason << "' in '"
                                                              << e.reason() << "'";
    }
  }
}

// ---- Errors -------------------------------------------------------------------------------------

struct ErrorCase {
  const char* name;
  const char* script;
  int line;
  const char* reason;
};

void PrintTo(const ErrorCase& c, std::ostream* os) { *os << c.name; }

class ZrcErrors : public ::testing::TestWithParam<ErrorCase> {};

TEST_P(ZrcErrors, ReportLineAndReason) {
  const ErrorCase& c = GetParam();
  try {
    compile(kStyles + c.script, with_platform_headers());
    FAIL() << "expected an error containing '" << c.reason << "'";
  } catch (const zrc::Error& e) {
    // Line numbers count the #include line put in front of every case.
    EXPECT_EQ(e.where().file, "test.rc");
    EXPECT_EQ(e.where().line, c.line + 1) << e.what();
    EXPECT_NE(e.reason().find(c.reason), std::string::npos)
        << "expected '" << c.reason << "' in '" << e.reason() << "'";
    EXPECT_EQ(std::string(e.what()).rfind("test.rc:" + std::to_string(c.line + 1) + ": ", 0), 0u) << e.what();
  }
}

INSTANTIATE_TEST_SUITE_P(
    Scripts, ZrcErrors,
    ::testing::Values(
        ErrorCase{"undefined_id", "IDD_X DIALOGEX 0, 0, 1, 1\nBEGIN\nEND\n", 1, "'IDD_X' is not defined"},
        ErrorCase{"undefined_style", "1 DIALOGEX 0, 0, 1, 1\nSTYLE WS_POPUP | WS_NOPE\nBEGIN\nEND\n", 2,
                  "'WS_NOPE' is not defined"},
        ErrorCase{"stringtable_without_end", "STRINGTABLE\nBEGIN\n1 \"a\"\n", 3, "no END"},
        ErrorCase{"duplicate_string", "STRINGTABLE\nBEGIN\n1 \"a\"\n1 \"b\"\nEND\n", 4, "string 1 is defined twice"},
        ErrorCase{"duplicate_dialog", "1 DIALOGEX 0,0,1,1\nBEGIN\nEND\n1 DIALOGEX 0,0,1,1\nBEGIN\nEND\n", 4,
                  "dialog 1 is defined twice"},
        ErrorCase{"string_not_closed", "STRINGTABLE\nBEGIN\n1 \"abc\nEND\n", 3, "not closed"},
        ErrorCase{"unknown_statement", "\nMENUITEM \"x\"\n", 2, "unsupported statement 'MENUITEM'"},
        ErrorCase{"unknown_resource_type", "1 ICON \"x.ico\"\n", 1, "unsupported resource type 'ICON'"},
        ErrorCase{"unknown_control", "1 DIALOGEX 0,0,1,1\nBEGIN\nLISTBOX 1, 1, 1, 1, 1\nEND\n", 3,
                  "unsupported control statement"},
        ErrorCase{"coordinate_range", "1 DIALOGEX 0, 0, 40000, 1\nBEGIN\nEND\n", 1, "width 40000 is outside"},
        ErrorCase{"resource_id_zero", "0 DIALOGEX 0, 0, 1, 1\nBEGIN\nEND\n", 1, "resource id 0 is outside"},
        ErrorCase{"missing_comma", "1 DIALOGEX 0, 0 1, 1\nBEGIN\nEND\n", 1, "expected ','"},
        ErrorCase{"if_without_endif", "#if 1\n", 1, "#if without #endif"},
        ErrorCase{"else_without_if", "\n#else\n", 2, "#else without #if"},
        ErrorCase{"include_missing", "#include \"nowhere.h\"\n", 1, "cannot find include file 'nowhere.h'"},
        ErrorCase{"function_macro", "#define F(x) x\nSTRINGTABLE BEGIN F(1) \"a\" END\n", 2, "takes arguments"},
        ErrorCase{"division_by_zero", "STRINGTABLE BEGIN 4/0 \"a\" END\n", 1, "division by zero"},
        ErrorCase{"redefined", "#define A 1\n#define A 2\n", 2, "defined again"},
        ErrorCase{"error_directive", "#error stop here\n", 1, "#error stop here"},
        ErrorCase{"word_overflow", "1 VERSIONINFO\nBEGIN\nVALUE \"T\", 70000\nEND\n", 3, "does not fit in 16 bits"},
        ErrorCase{"mixed_value", "1 VERSIONINFO\nBEGIN\nVALUE \"T\", \"a\", 1\nEND\n", 3, "either texts or numbers"},
        ErrorCase{"two_versions", "1 VERSIONINFO\nBEGIN\nEND\n1 VERSIONINFO\nBEGIN\nEND\n", 4, "one VERSIONINFO"},
        ErrorCase{"bitmap_missing", "5 BITMAP \"missing.bmp\"\n", 1, "cannot find bitmap file"},
        ErrorCase{"bad_character", "STRINGTABLE BEGIN 1 @ END\n", 1, "unexpected character '@'"},
        ErrorCase{"bad_utf8", "STRINGTABLE BEGIN 1 \"\xC3\x28\" END\n", 1, "not valid UTF-8"},
        ErrorCase{"number_too_big", "STRINGTABLE BEGIN 4294967296 \"a\" END\n", 1, "does not fit in 32 bits"},
        ErrorCase{"dialog_without_end", "1 DIALOGEX 0,0,1,1\nBEGIN\nPUSHBUTTON \"a\", 1, 1, 1, 1, 1\n", 3,
                  "has no END"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ZrcErrors, EmptyScriptIsFine) {
  const auto r = compile("// nothing but a comment\n/* and a\n block */\n");
  EXPECT_TRUE(r.strings.empty());
  EXPECT_TRUE(r.dialogs.empty());
  EXPECT_FALSE(r.version);
}

TEST(ZrcErrors, IncludeCycleStops) {
  TempDir dir;
  dir.write("a.rc", "#include \"b.rc\"\n");
  dir.write("b.rc", "#include \"a.rc\"\n");
  EXPECT_THROW(zrc::compile_file(dir.path() + "/a.rc", {}), zrc::Error);
}

}  // namespace
