// TEMPORARY: stands in for the settings store and the colour combo until their branches are
// merged. Deleted at the merge.
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include <win/kernel.h>

#include "properties/color_combo.h"
#include "properties/settings_store.h"
#include "res/resource.h"

wchar_t settingsFolder[kSettingsPathSize];
wchar_t workingSettingsFile[kSettingsPathSize];
char settingsText[kSettingsTextSize];
char paperBlockStore[kPaperBlockCount][kPaperBlockSize];
Current_Paper_Params currentPaperParams;
int settingsCommitted;

namespace {
const char* kTags[] = {"gamma", "bothway", "inkdensity", "delaytime", "feedoffset", "vacuum",
                       "rolltension", "paperthick", "gap", "mono", "pagedrying"};
}

int parsePaperParams(const char* block, const Paper_Param_Places& out) {
  for (int i = 0; i < 11; ++i) {
    const std::string open = std::string("<") + kTags[i] + ">";
    const std::string close = std::string("</") + kTags[i] + ">";
    const char* p = std::strstr(block, open.c_str());
    if (!p) return 0;
    p += open.size();
    if (!std::strstr(p, close.c_str())) return 0;
    *out[i] = std::atoi(p);
  }
  return 1;
}

void formatPaperParams(char* dest, std::size_t dest_size, const Raster_Paper_Params& v) {
  const int32_t values[] = {v.gamma, v.bothway, v.inkdensity, v.delaytime, v.feedoffset, v.vacuum,
                            v.rolltension, v.paperthick, v.gap, v.mono, v.pagedrying};
  std::string line;
  for (int i = 0; i < 11; ++i) line += std::string("<") + kTags[i] + ">" + std::to_string(values[i]) + "</" + kTags[i] + ">";
  std::snprintf(dest, dest_size, "%s", line.c_str());
}

int validateSettingsText(const char* text) {
  for (const char* dpi : {"dpi360", "dpi720"}) {
    const char* a = std::strstr(text, (std::string("<") + dpi + ">").c_str());
    const char* b = std::strstr(text, (std::string("</") + dpi + ">").c_str());
    if (!a || !b || b < a) return 0;
    for (int n = 1; n <= 16; ++n) {
      char tag[16];
      std::snprintf(tag, sizeof tag, "<paper%02d>", n);
      const char* p = std::strstr(a, tag);
      if (!p || p > b) return 0;
      Raster_Paper_Params v{};
      Paper_Param_Places places{&v.gamma, &v.bothway, &v.inkdensity, &v.delaytime, &v.feedoffset, &v.vacuum,
                                &v.rolltension, &v.paperthick, &v.gap, &v.mono, &v.pagedrying};
      if (!parsePaperParams(p, places)) return 0;
    }
  }
  return std::strstr(text, "<zerna>") && std::strstr(text, "</zerna>") ? 1 : 0;
}

void extractPaperBlock(const char* text, const char* paper_section, const char* dpi_section, char* block) {
  const char* a = std::strstr(text, (std::string("<") + dpi_section + ">").c_str());
  if (!a) return;
  const std::string open = std::string("<") + paper_section + ">";
  const std::string close = std::string("</") + paper_section + ">";
  const char* p = std::strstr(a, open.c_str());
  if (!p) return;
  p += open.size();
  const char* q = std::strstr(p, close.c_str());
  if (!q) return;
  std::snprintf(block, kPaperBlockSize, "%.*s", static_cast<int>(q - p), p);
}

void extractAllPaperBlocks(const char* text) {
  for (int n = 1; n <= 16; ++n) {
    char name[16];
    std::snprintf(name, sizeof name, "paper%02d", n);
    extractPaperBlock(text, name, "dpi360", paperBlockStore[2 * (n - 1)]);
    extractPaperBlock(text, name, "dpi720", paperBlockStore[2 * (n - 1) + 1]);
  }
}

char* paperBlockBuffer(float resolution, int32_t cartrige_opt, int32_t paper_index, int color_mode) {
  if (cartrige_opt != 0) return nullptr;
  int section = color_mode ? paper_index : paper_index + 10;
  if (paper_index < 0 || paper_index >= (color_mode ? 10 : 6)) return nullptr;
  if (resolution != 360.0f && resolution != 720.0f) return nullptr;
  return paperBlockStore[2 * section + (resolution == 720.0f ? 1 : 0)];
}

void storePaperParams(int32_t paper_index, float resolution, int32_t cartrige_opt, const Raster_Paper_Params& values,
                      int color_mode) {
  char* block = paperBlockBuffer(resolution, cartrige_opt, paper_index, color_mode);
  if (block) formatPaperParams(block, kPaperBlockSize, values);
}

namespace {
std::size_t compose(char* dest, std::size_t size, bool from_store) {
  std::string text = "<zerna>\n";
  for (int d = 0; d < 2; ++d) {
    text += d == 0 ? "  <dpi360>\n" : "  <dpi720>\n";
    for (int n = 1; n <= 16; ++n) {
      Raster_Paper_Params v{};
      if (from_store) {
        Paper_Param_Places places{&v.gamma, &v.bothway, &v.inkdensity, &v.delaytime, &v.feedoffset, &v.vacuum,
                                  &v.rolltension, &v.paperthick, &v.gap, &v.mono, &v.pagedrying};
        parsePaperParams(paperBlockStore[2 * (n - 1) + d], places);
      } else {
        const auto rows = default_rows_for_section(n);
        v = paperDefaults[d == 0 ? rows->row360 : rows->row720];
      }
      char line[1024];
      formatPaperParams(line, sizeof line, v);
      char buf[1200];
      std::snprintf(buf, sizeof buf, "    <paper%02d>\n      %s\n    </paper%02d>\n", n, line, n);
      text += buf;
    }
    text += d == 0 ? "  </dpi360>\n" : "  </dpi720>\n";
  }
  text += "</zerna>\n";
  if (text.size() + 1 > size) return 0;
  std::memcpy(dest, text.c_str(), text.size() + 1);
  return text.size();
}
}  // namespace

std::size_t composeDefaultSettingsText(char* dest, std::size_t dest_size) { return compose(dest, dest_size, false); }
std::size_t composeStoreSettingsText(char* dest, std::size_t dest_size) { return compose(dest, dest_size, true); }

bool locateWorkingSettingsFile() {
  wchar_t temp[2048];
  if (GetTempPathW(2048, temp) == 0) return false;
  std::wstring path = std::wstring(temp) + L"zernaQZ46X86X.px_";
  std::wcsncpy(settingsFolder, temp, kSettingsPathSize - 1);
  std::wcsncpy(workingSettingsFile, path.c_str(), kSettingsPathSize - 1);
  return true;
}

bool writeSettingsFileSafely(const wchar_t* path, const char* text, std::size_t length) {
  const auto unix = zwin::unix_path(path);
  if (!unix) return false;
  const std::string temp = *unix + ".tmp";
  HANDLE h = CreateFileW((std::wstring(path) + L".tmp").c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  if (h == INVALID_HANDLE_VALUE) return false;
  DWORD written = 0;
  const BOOL ok = WriteFile(h, text, static_cast<DWORD>(length), &written, nullptr);
  CloseHandle(h);
  if (!ok || written != length) {
    std::filesystem::remove(temp);
    return false;
  }
  std::filesystem::rename(temp, *unix);
  return true;
}

Settings_Read_Result readSettingsText(const wchar_t* path, char* dest, std::size_t dest_size) {
  const auto unix = zwin::unix_path(path);
  if (!unix || !std::filesystem::exists(*unix)) return Settings_Read_Result::missing;
  std::ifstream in(*unix, std::ios::binary);
  if (!in) return Settings_Read_Result::unreadable;
  std::stringstream s;
  s << in.rdbuf();
  const std::string text = s.str();
  if (text.size() + 1 > dest_size) return Settings_Read_Result::invalid;
  std::memcpy(dest, text.c_str(), text.size() + 1);
  return validateSettingsText(dest) ? Settings_Read_Result::valid : Settings_Read_Result::invalid;
}

const std::array<COLORREF, 8> colorEntryTable = {0xFFFFFF, 0x0000FF, 0x00FFFF, 0x00FF00,
                                                 0xFFFF00, 0xFF0000, 0xFF00FF, 0x000000};
const std::array<int32_t, 256> colorIndexPalette = {0xFFFFFF, 0x0000FF, 0x00FFFF, 0x00FF00,
                                                    0xFFFF00, 0xFF0000, 0xFF00FF, 0x000000, 0xFEFEFE, 0xFDFDFD, 0x0101FF};

void CColorComboBox::DrawItem(LPDRAWITEMSTRUCT) {}

namespace {
void fill(CColorComboBox& combo, int32_t value, CString& text, bool swap) {
  combo.ResetContent();
  for (int i = 0; i < 8; ++i) {
    CString name;
    name.LoadString(IDS_COLOR_WHITE + i);
    combo.AddString(name);
    combo.SetItemData(i, static_cast<DWORD_PTR>(standardColorValues[i]));
  }
  if (swap) {
    CString other;
    other.LoadString(IDS_OTHER_COLORS);
    combo.AddString(other);
    combo.SetItemData(8, static_cast<DWORD_PTR>(value));
  }
  for (int i = 0; i < 8; ++i) {
    if (standardColorValues[i] == value) {
      text.LoadString(IDS_COLOR_WHITE + i);
      combo.SetCurSel(i);
      return;
    }
  }
  if (swap) {
    text.LoadString(IDS_OTHER_COLORS);
    combo.SetCurSel(8);
  }
}
}  // namespace

void fillCompareColorCombo(CColorComboBox& combo, int32_t value, CString& text) { fill(combo, value, text, false); }
void fillSwapColorCombo(CColorComboBox& combo, int32_t value, CString& text) { fill(combo, value, text, true); }

void resetSettingsStoreForTesting() {
  settingsFolder[0] = workingSettingsFile[0] = 0;
  settingsText[0] = 0;
  std::memset(paperBlockStore, 0, sizeof paperBlockStore);
  currentPaperParams = {};
  settingsCommitted = 0;
}
