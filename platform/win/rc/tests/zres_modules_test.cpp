// The resources of the built plug-in and resource library: the dialog templates control by
// control, the string tables and the plug-in's version block, read from the module files.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "win/kernel.h"
#include "win/resources.h"
#include "win/styles.h"
#include "win/user.h"
#include "win/zres.h"

namespace {

// Expected styles are compared for equality, so each constant must name every bit a control
// carries, starting from child and visible.
constexpr DWORD kCV = WS_CHILD | WS_VISIBLE;
constexpr DWORD kGroupBox = kCV | BS_GROUPBOX;
constexpr DWORD kAutoCheck = kCV | BS_AUTOCHECKBOX | WS_TABSTOP;
constexpr DWORD kLabel = kCV | SS_LEFT | WS_GROUP;
constexpr DWORD kColorCombo = kCV | CBS_DROPDOWNLIST | CBS_OWNERDRAWFIXED | CBS_HASSTRINGS | WS_VSCROLL | WS_TABSTOP;
constexpr DWORD kListCombo = kCV | CBS_DROPDOWNLIST | WS_VSCROLL | WS_GROUP | WS_TABSTOP;
constexpr DWORD kPush = kCV | BS_PUSHBUTTON | WS_TABSTOP;
constexpr DWORD kDefPush = kCV | BS_DEFPUSHBUTTON | WS_TABSTOP;
constexpr DWORD kSliderTicks = kCV | TBS_AUTOTICKS | WS_TABSTOP;
constexpr DWORD kSlider = kCV | WS_TABSTOP;
constexpr DWORD kNumberField = kCV | ES_LEFT | WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL;
constexpr DWORD kPicture = kCV | SS_BITMAP;
// Popup dialogs with a system menu; the status style below drops WS_SYSMENU and adds WS_VISIBLE.
constexpr DWORD kDialogStyle = DS_SETFONT | DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU;
constexpr DWORD kStatusStyle = DS_SETFONT | DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_VISIBLE;

struct Control {
  int id;
  const wchar_t* window_class;
  const wchar_t* text;  // null: the text is the bitmap ordinal below
  int x, y, cx, cy;
  DWORD style;
  // Stays -1 except for picture controls, whose text field is null.
  int ordinal = -1;
};

struct Template {
  int id;
  const wchar_t* caption;
  int cx, cy;
  DWORD style;
  std::vector<Control> controls;
};

// Short names keep the control tables below readable; each one is a control class name.
const wchar_t* const B = L"Button";
const wchar_t* const S = L"Static";
const wchar_t* const C = L"ComboBox";
const wchar_t* const E = L"Edit";
const wchar_t* const T = L"msctls_trackbar32";

// Controls are listed in template order because expect_template compares them by index. Id -1
// marks static and group controls, and ids 1 and 2 are OK and Cancel.
const Template kCustomProperties = {
    101, L"ZERNA Custom Properties", 323, 243, kDialogStyle,
    {{-1, B, L"Print Color Conversion", 6, 5, 309, 103, kGroupBox},
     {1001, B, L"Apply Color Conversion", 65, 15, 85, 10, kAutoCheck},
     {1005, B, L"Convert all to black", 175, 15, 85, 10, kAutoCheck},
     {-1, B, L"Substitution", 15, 25, 250, 77, kGroupBox},
     {-1, S, L"Original Screen Color", 60, 35, 70, 10, kLabel},
     {-1, S, L"Print Converted Color", 168, 36, 70, 10, kLabel},
     {1021, B, L"Apply", 20, 48, 33, 10, kAutoCheck},
     {1004, C, L"", 54, 45, 80, 70, kColorCombo},
     {-1, S, L"->", 146, 48, 12, 8, kLabel},
     {1008, C, L"", 164, 46, 80, 70, kColorCombo},
     {1022, B, L"Apply", 20, 64, 33, 10, kAutoCheck},
     {1006, C, L"", 54, 62, 80, 70, kColorCombo},
     {-1, S, L"->", 146, 64, 12, 8, kLabel},
     {1009, C, L"", 164, 62, 80, 70, kColorCombo},
     {1023, B, L"Apply", 20, 80, 33, 10, kAutoCheck},
     {1007, C, L"", 54, 78, 80, 70, kColorCombo},
     {-1, S, L"->", 146, 82, 12, 8, kLabel},
     {1010, C, L"", 164, 78, 80, 70, kColorCombo},
     {-1, B, L"Print settings", 6, 114, 309, 38, kGroupBox},
     {1026, S, L"Paper Type", 11, 128, 42, 8, kLabel},
     {1002, C, L"", 59, 126, 167, 83, kListCombo},
     {1028, B, L"Bidirectional Printing", 233, 126, 78, 10, kAutoCheck},
     {1035, B, L"Mode Settings", 6, 158, 196, 50, kGroupBox | WS_GROUP},
     {1031, S, L"Quality Selection; High", 23, 171, 84, 10, kLabel | SS_SUNKEN},
     {1011, C, L"", 23, 187, 104, 51, kListCombo},
     {1032, B, L"Paper Config...", 139, 171, 54, 14, kPush},
     {1027, S, L"Gamma", 212, 164, 29, 8, kLabel},
     {1012, C, L"", 244, 162, 65, 50, kListCombo},
     {1033, B, L"Import...", 10, 220, 41, 14, kPush},
     {1034, B, L"Export...", 65, 220, 41, 14, kPush},
     {1, B, L"OK", 128, 220, 50, 14, kDefPush},
     {2, B, L"Cancel", 193, 220, 50, 14, kPush},
     {1003, B, L"Help", 258, 220, 50, 14, kPush}}};

// clang-format off
const Template kPaperConfig = {
    133, L"Paper Config", 219, 418, kDialogStyle,
    {{-1, B, L"Color Density", 7, 5, 206, 49, kGroupBox},
     {1034, T, L"", 50, 15, 95, 23, kSliderTicks},
     {-1, S, L"-50", 53, 41, 12, 8, kLabel},
     {-1, S, L"50", 134, 41, 12, 8, kLabel},
     {1036, E, L"", 155, 20, 20, 12, kNumberField},
     {-1, S, L"(%)", 180, 23, 10, 8, kLabel},
     {-1, B, L"Drying Time Per Head Pass", 6, 59, 207, 48, kGroupBox},
     {1038, T, L"", 50, 69, 95, 21, kSlider},
     {-1, S, L"0", 57, 95, 8, 8, kLabel},
     {-1, S, L"50", 134, 95, 11, 8, kLabel},
     {1037, E, L"", 154, 75, 20, 12, kNumberField},
     {-1, S, L"(0.1sec.)", 180, 77, 31, 8, kLabel},
     {-1, B, L"Drying Time Per Page", 6, 113, 207, 48, kGroupBox},
     {1043, T, L"", 50, 123, 95, 21, kSlider},
     {-1, S, L"0", 57, 149, 8, 8, kLabel},
     {-1, S, L"60", 134, 149, 11, 8, kLabel},
     {1044, E, L"", 154, 129, 20, 12, kNumberField},
     {-1, S, L"(1sec.)", 180, 131, 31, 8, kLabel},
     {-1, B, L"Paper Feed Adjustment", 6, 167, 206, 49, kGroupBox},
     {1039, T, L"", 50, 177, 95, 23, kSliderTicks},
     {-1, S, L"-70", 53, 203, 12, 8, kLabel},
     {-1, S, L"70", 134, 203, 12, 8, kLabel},
     {1035, E, L"", 154, 181, 20, 12, kNumberField},
     {-1, S, L"(0.01%)", 179, 183, 28, 8, kLabel},
     {-1, B, L"Paper Thickness", 6, 221, 206, 30, kGroupBox},
     {1033, E, L"", 62, 233, 20, 12, kNumberField},
     {-1, S, L"(0.1mm)", 86, 235, 37, 8, kLabel},
     {-1, B, L"Paper Suction", 6, 257, 206, 50, kGroupBox},
     {1040, T, L"", 50, 267, 95, 25, kSliderTicks},
     {-1, S, L"Standard   -1        -2        -3        -4", 43, 295, 106, 8, kLabel},
     {-1, B, L"Roll Paper Back Tension", 6, 311, 206, 32, kGroupBox},
     {1032, C, L"", 70, 323, 82, 71, kListCombo},
     {-1, B, L"Platen Gap", 6, 349, 206, 32, kGroupBox},
     {1041, C, L"", 70, 361, 82, 73, kListCombo},
     {1031, B, L"Reset To Defaults", 10, 393, 69, 14, kPush},
     {1, B, L"OK", 94, 393, 50, 14, kDefPush},
     {2, B, L"Cancel", 158, 393, 50, 14, kPush}}};
// clang-format on

Template status(int id, int label_cx, int logo_x, int picture, int px, int py, int pcx, int pcy) {
  // The three status templates share their caption, size, style, both labels and the logo picture
  // (bitmap 138). They differ in id, the first label's width, the logo's x, and the second
  // picture's bitmap and rectangle. For example, 112 has a 60-wide label, the logo at x 6, and
  // bitmap 139 at 218,13 sized 55×62.
  return {id, L"Print Spool Status", 287, 91, kStatusStyle,
          {{1041, S, L"Number of Copies", 10, 6, label_cx, 8, kLabel},
           {1042, S, L"Current Page", 10, 36, 43, 8, kLabel},
           {-1, S, nullptr, logo_x, 70, 64, 16, kPicture, 138},
           {-1, S, nullptr, px, py, pcx, pcy, kPicture, picture}}};
}

const Template kStatusPrinter = status(112, 60, 6, 139, 218, 13, 55, 62);
const Template kStatusFile = status(116, 56, 6, 140, 230, 14, 42, 53);
const Template kStatusNothing = status(117, 56, 8, 141, 228, 14, 42, 53);

void expect_template(HINSTANCE module, const Template& want) {
  // The trace tags every failure inside with the template id.
  SCOPED_TRACE("template " + std::to_string(want.id));
  const zres::DialogTemplate* got = zres::find_dialog(module, want.id);
  ASSERT_NE(got, nullptr);
  EXPECT_EQ(got->caption, want.caption);
  // Every template is expected at origin 0,0.
  EXPECT_EQ((std::vector<int>{got->x, got->y, got->cx, got->cy}), (std::vector<int>{0, 0, want.cx, want.cy}));
  EXPECT_EQ(got->style, want.style) << std::hex << "expected 0x" << want.style << ", got 0x" << got->style;
  EXPECT_EQ(got->font_face, L"MS Sans Serif");
  EXPECT_EQ(got->font_size, 9);
  // ASSERT ends the helper on a count mismatch, so the loop below never indexes past got->items.
  ASSERT_EQ(got->items.size(), want.controls.size());
  for (size_t i = 0; i < want.controls.size(); ++i) {
    const Control& w = want.controls[i];
    const zres::DialogItem& g = got->items[i];
    SCOPED_TRACE("control " + std::to_string(i) + " (id " + std::to_string(w.id) + ")");
    EXPECT_EQ(g.id, w.id);
    EXPECT_EQ(g.window_class, w.window_class);
    // A control with text must have no ordinal. A picture control must have the expected ordinal,
    // and a bitmap with that id must exist in the same module.
    if (w.text) {
      EXPECT_EQ(g.text, w.text);
      EXPECT_EQ(g.text_ordinal, -1);
    } else {
      EXPECT_EQ(g.text_ordinal, w.ordinal);
      EXPECT_NE(zres::find_bitmap(module, w.ordinal), nullptr) << "the picture's bitmap is in the same module";
    }
    EXPECT_EQ((std::vector<int>{g.x, g.y, g.cx, g.cy}), (std::vector<int>{w.x, w.y, w.cx, w.cy}));
    EXPECT_EQ(g.style, w.style) << std::hex << "expected 0x" << w.style << ", got 0x" << g.style;
    // No control is expected to have extended styles.
    EXPECT_EQ(g.ex_style, 0u);
  }
}

// Error messages 100–117 are expected with the same text in both the plug-in and the resource
// library.
const std::map<int, std::wstring> kMessages = {
    {100, L"INTERNAL ERROR - Memory allocation"},
    {101, L"INTERNAL ERROR - Unexpected NULL pointer"},
    {102, L"INTERNAL ERROR - Device initialization failure"},
    {103, L"INTERNAL ERROR - Driver initialization failure"},
    {104, L"Image Engine File Writer DLL load failure"},
    {105, L"Failure enabling Image Engine checkpointing"},
    {106, L"Image Engine memory available failure"},
    {107, L"Image Engine main image creation failure"},
    {108, L"Image Engine: Image is invalid"},
    {109, L"Image Engine make write context failure"},
    {110, L"Image Engine store file failure"},
    {111, L"Image Engine image not compatible"},
    {112, L"Failure setting Image Engine compression"},
    {113, L"Error opening output stream."},
    {114, L"Failure opening temporary file"},
    {115, L"Vorla palette install failure"},
    {116, L"Invalid color system or palette depth"},
    {117, L"Virtual Memry Low - Free Space on System Drive"},
};

void expect_strings(HINSTANCE module, const std::map<int, std::wstring>& want) {
  for (const auto& [id, text] : want) {
    wchar_t buffer[4096];
    // The 4096-slot buffer is larger than any message, so the return value equals the full length.
    const int n = LoadStringW(module, static_cast<UINT>(id), buffer, 4096);
    EXPECT_EQ(n, static_cast<int>(text.size())) << "string " << id;
    EXPECT_EQ(std::wstring(buffer), text) << "string " << id;
  }
}

// A module file's resources, read without loading it.
class ModuleFile {
 public:
  // The file's resources are registered as an in-memory module without loading the file. On
  // failure h_ stays null, and tests report GetLastError.
  explicit ModuleFile(const std::string& unix_path) : path_(zwin::windows_path(unix_path)) {
    h_ = zres::register_memory_module_from_file(path_.c_str());
  }
  // Only a successful registration is undone.
  ~ModuleFile() {
    if (h_) zres::unregister_memory_module(h_);
  }
  ModuleFile(const ModuleFile&) = delete;
  ModuleFile& operator=(const ModuleFile&) = delete;
  HINSTANCE get() const { return h_; }
  const std::wstring& path() const { return path_; }

 private:
  std::wstring path_;
  HINSTANCE h_ = nullptr;
};

TEST(BuiltPlugin, DialogTemplates) {
  ModuleFile plugin(ZRES_BUILT_PLUGIN);
  ASSERT_NE(plugin.get(), nullptr) << "GetLastError " << GetLastError();
  expect_template(plugin.get(), kCustomProperties);
  expect_template(plugin.get(), kPaperConfig);
  // The plug-in carries the status templates as well, though the window is made from the library's.
  expect_template(plugin.get(), kStatusPrinter);
  expect_template(plugin.get(), kStatusFile);
  expect_template(plugin.get(), kStatusNothing);
}

std::vector<int> g_measured;  // ids of the controls whose owner was asked for an item height

// The WPARAM of WM_MEASUREITEM is the control id. TRUE is returned only for WM_INITDIALOG; every
// other message returns FALSE.
INT_PTR CALLBACK record_measures(HWND, UINT message, WPARAM wparam, LPARAM) {
  if (message == WM_MEASUREITEM) g_measured.push_back(static_cast<int>(wparam));
  return message == WM_INITDIALOG ? TRUE : FALSE;
}

// The window system makes the plug-in's own dialogs from these templates: every control exists,
// of its template's class, enabled; the owner-drawn colour combos ask for their heights.
TEST(BuiltPlugin, TheWindowSystemMakesTheDialogsWithEveryControl) {
  ModuleFile plugin(ZRES_BUILT_PLUGIN);
  ASSERT_NE(plugin.get(), nullptr) << "GetLastError " << GetLastError();
  for (const Template* t : {&kCustomProperties, &kPaperConfig}) {
    SCOPED_TRACE("template " + std::to_string(t->id));
    // The list is cleared per template so that each dialog's measurements are compared on their
    // own.
    g_measured.clear();
    // The dialog is created modeless, without an owner, from the template in the plug-in module.
    const HWND dlg = CreateDialogParamW(plugin.get(), MAKEINTRESOURCEW(t->id), nullptr, record_measures, 0);
    ASSERT_NE(dlg, nullptr) << "GetLastError " << GetLastError();
    size_t children = 0;
    // Walking the sibling chain counts every child, including the id -1 statics and group boxes.
    for (HWND c = GetWindow(dlg, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) ++children;
    EXPECT_EQ(children, t->controls.size());
    std::vector<int> owner_drawn;
    for (const Control& c : t->controls) {
      // Controls with id -1 are skipped because GetDlgItem cannot pick out one of several controls
      // sharing that id.
      if (c.id == -1) continue;
      const HWND h = GetDlgItem(dlg, c.id);
      ASSERT_NE(h, nullptr) << "control " << c.id;
      wchar_t cls[64] = L"";
      GetClassNameW(h, cls, 64);
      EXPECT_EQ(std::wstring(cls), c.window_class) << "control " << c.id;
      EXPECT_TRUE(IsWindowEnabled(h)) << "control " << c.id;
      // Each owner-drawn combo is expected twice, once for its selection field and once for its
      // entries. kCustomProperties has six such combos, so twelve ids are expected; kPaperConfig
      // expects none.
      if (c.window_class == C && (c.style & CBS_OWNERDRAWFIXED)) owner_drawn.insert(owner_drawn.end(), {c.id, c.id});
    }
    // Both lists are sorted because the order in which the messages arrive is not fixed.
    std::sort(g_measured.begin(), g_measured.end());
    std::sort(owner_drawn.begin(), owner_drawn.end());
    EXPECT_EQ(g_measured, owner_drawn) << "the selection field and the entries of each owner-drawn combo";
    DestroyWindow(dlg);
  }
}

TEST(BuiltPlugin, StringTable) {
  ModuleFile plugin(ZRES_BUILT_PLUGIN);
  ASSERT_NE(plugin.get(), nullptr);
  // The plug-in carries the shared messages plus string 2 and the colour names 3 to 11.
  std::map<int, std::wstring> want = kMessages;
  want.insert({{2, L" - by %s"},
               {3, L"White"},
               {4, L"Red"},
               {5, L"Yellow"},
               {6, L"Green"},
               {7, L"Cyan"},
               {8, L"Blue"},
               {9, L"Magenta"},
               {10, L"Black"},
               {11, L"Other Colors"}});
  expect_strings(plugin.get(), want);
  wchar_t buffer[256];
  // String 1 is only checked to be non-empty; its text is not compared.
  EXPECT_GT(LoadStringW(plugin.get(), 1, buffer, 256), 0) << "string 1 is present";
  // These bitmap ids must all exist; only 138, the logo, has its 112×24 size checked.
  for (int id : {138, 139, 140, 141, 143}) {
    const zres::Bitmap* b = zres::find_bitmap(plugin.get(), id);
    ASSERT_NE(b, nullptr) << "bitmap " << id;
    if (id == 138) {
      EXPECT_EQ((std::vector<int>{b->width, b->height}), (std::vector<int>{112, 24})) << "the logo";
    }
  }
}

std::wstring query_text(const std::vector<uint8_t>& block, const std::wstring& key) {
  LPVOID value = nullptr;
  UINT len = 0;
  // Only the 040904B0 string table is searched. An absent key returns "<missing>" so the failure
  // message shows it, instead of reading a null pointer.
  if (!VerQueryValueW(block.data(), (L"\\StringFileInfo\\040904B0\\" + key).c_str(), &value, &len)) {
    return L"<missing>";
  }
  return static_cast<const wchar_t*>(value);
}

TEST(BuiltPlugin, VersionBlock) {
  const std::wstring file = zwin::windows_path(ZRES_BUILT_PLUGIN);
  const DWORD size = GetFileVersionInfoSizeW(file.c_str(), nullptr);
  ASSERT_GT(size, 0u) << "GetLastError " << GetLastError();
  std::vector<uint8_t> block(size);
  ASSERT_TRUE(GetFileVersionInfoW(file.c_str(), 0, size, block.data()));

  // The expected version string depends on the host version fixed by the build; at() throws if
  // that version is not listed.
  const std::map<int, std::wstring> versions = {{14, L"14.0.0.0.0"},    {13, L"13.0.0.0.0"}, {12, L"12.0.0.0.0"},
                                                {11, L"11.1.15.0.100"}, {10, L"10.1.44.0.100"}};
  const std::wstring version = versions.at(ZRES_HOST_VERSION);
  const std::map<std::wstring, std::wstring> want = {
      {L"ModuleType", L"00000001"},
      {L"ModulePlatform", L"1"},
      {L"FileVersion", version},
      {L"ProductVersion", version},
      {L"FileDescription", L"Vorla Raster Printer Driver"},
      {L"CompanyName", L"ZERNA"},
      {L"InternalName", L"ZERNA"},
      {L"OriginalFilename", std::filesystem::path(ZRES_BUILT_PLUGIN).filename().wstring()},
  };
  for (const auto& [key, text] : want) EXPECT_EQ(query_text(block, key), text) << key;

  LPVOID value = nullptr;
  UINT len = 0;
  ASSERT_TRUE(VerQueryValueW(block.data(), L"\\VarFileInfo\\Translation", &value, &len));
  // Four bytes means exactly one DWORD translation entry.
  ASSERT_EQ(len, 4u) << "one translation entry";
  wchar_t formatted[16];
  std::swprintf(formatted, 16, L"%X", *static_cast<const DWORD*>(value));
  EXPECT_EQ(std::wstring(formatted), L"4B00409");

  ASSERT_TRUE(VerQueryValueW(block.data(), L"\\", &value, &len));
  const auto* fixed = static_cast<const VS_FIXEDFILEINFO*>(value);
  // The major version is the high word of dwFileVersionMS and must equal the host version; for
  // host 11 that is 11.
  EXPECT_EQ(fixed->dwFileVersionMS >> 16, static_cast<DWORD>(ZRES_HOST_VERSION));
  EXPECT_EQ(fixed->dwFileType, static_cast<DWORD>(VFT_DLL));
}

TEST(BuiltResourceLibrary, TemplatesAndStringsOfTheLoadedLibrary) {
  HMODULE lib = LoadLibraryW(zwin::windows_path(ZRES_BUILT_RESDLL).c_str());
  ASSERT_NE(lib, nullptr) << zwin::last_load_error();
  expect_template(lib, kStatusPrinter);
  expect_template(lib, kStatusFile);
  expect_template(lib, kStatusNothing);
  // The resource library carries the shared messages and string 2 but not the colour names.
  std::map<int, std::wstring> want = kMessages;
  want[2] = L" - by %s";
  expect_strings(lib, want);
  wchar_t buffer[16];
  EXPECT_EQ(LoadStringW(lib, 3, buffer, 16), 0) << "the colour names live in the plug-in only";
  // The library is freed only after all lookups, since the templates and strings are read through
  // its handle.
  FreeLibrary(lib);
}

}  // namespace
