// The resources of every plug-in and resource library of the build, read from the files as the host
// reads them: the version block of each plug-in as its host interface version and language say (the
// resource library has none); every text of the translated templates and string tables filled where
// the English one is and empty where it is empty; every control of every template inside its dialog
// as the window system makes it, combo boxes closed.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include <win/zres.h>
#include <windows.h>
#include <zerna_build_config.h>

#include "variant_plugins.inc"

namespace {

namespace fs = std::filesystem;

std::string narrow(const std::wstring& s) {
  std::string out;
  for (wchar_t c : s) out += (c > 0 && c < 0x80) ? static_cast<char>(c) : '?';
  return out;
}

// The resource library of a plug-in: in its language folder; beside it in the builds for version 10.
fs::path resource_library(const fs::path& plugin, const std::wstring& tag) {
  const fs::path folder = zerna::kHostVersion == 10 ? plugin.parent_path() : plugin.parent_path() / tag;
  return folder / (plugin.stem().string() + "Res.dll");
}

// A module file of the build: a plug-in or its resource library.
struct Module_File {
  std::wstring tag;
  const char* kind;
  fs::path path;
  std::string name() const { return narrow(tag) + " " + kind; }
};

// Every module file of the build, English first, each language's plug-in before its library.
std::vector<Module_File> module_files() {
  std::vector<Module_File> out;
  for (const auto& [tag, plugin] : kVariantPlugins) {
    out.push_back({tag, "plug-in", plugin});
    out.push_back({tag, "resource library", resource_library(plugin, tag)});
  }
  return out;
}

// ---- Version block ---------------------------------------------------------------------------------

// The version of the plug-ins of each host interface version, file and product alike: the text and
// its first four parts, which the fixed part holds.
struct Version {
  const wchar_t* text;
  const char* parts;
};
const std::map<int, Version> kVersions = {
    {14, {L"14.0.0.0.0", "14.0.0.0"}},     {13, {L"13.0.0.0.0", "13.0.0.0"}},     {12, {L"12.0.0.0.0", "12.0.0.0"}},
    {11, {L"11.1.15.0.100", "11.1.15.0"}}, {10, {L"10.1.44.0.100", "10.1.44.0"}},
};

// The language id of each language's version block; its code page is 1200 (0x04B0) in all.
const std::map<std::wstring, DWORD> kLanguageIds = {
    {L"en", 0x0409}, {L"ge", 0x0407}, {L"fr", 0x040C}, {L"sp", 0x040A},
    {L"it", 0x0410}, {L"ko", 0x0412}, {L"sc", 0x0804}, {L"tc", 0x0404},
};

// The version block of a file, read as the host reads it; empty when there is none.
std::vector<uint8_t> version_block(const fs::path& file) {
  const std::wstring path = zwin::windows_path(file.string());
  const DWORD size = GetFileVersionInfoSizeW(path.c_str(), nullptr);
  if (size == 0) return {};
  std::vector<uint8_t> block(size);
  if (!GetFileVersionInfoW(path.c_str(), 0, size, block.data())) return {};
  return block;
}

// The four parts of a version in the fixed part.
std::string dotted(DWORD ms, DWORD ls) {
  return std::to_string(ms >> 16) + "." + std::to_string(ms & 0xFFFF) + "." + std::to_string(ls >> 16) + "." +
         std::to_string(ls & 0xFFFF);
}

std::string hex(DWORD v) {
  char text[16];
  std::snprintf(text, sizeof text, "0x%08X", static_cast<unsigned>(v));
  return text;
}

std::optional<std::wstring> query_text(const std::vector<uint8_t>& block, const std::wstring& path) {
  LPVOID value = nullptr;
  UINT length = 0;
  if (!VerQueryValueW(block.data(), path.c_str(), &value, &length) || length == 0) return std::nullopt;
  return std::wstring(static_cast<const wchar_t*>(value), length - 1);
}

TEST(VariantResourceFiles, EachPluginCarriesTheVersionBlockOfItsVersionAndLanguage) {
  ASSERT_FALSE(kVariantPlugins.empty());
  const Version& version = kVersions.at(zerna::kHostVersion);
  for (const auto& [tag, plugin] : kVariantPlugins) {
    SCOPED_TRACE(narrow(tag) + " plug-in of host interface version " + std::to_string(zerna::kHostVersion));
    const std::vector<uint8_t> block = version_block(plugin);
    ASSERT_FALSE(block.empty()) << plugin << ": no version block, GetLastError " << GetLastError();

    LPVOID value = nullptr;
    UINT length = 0;
    ASSERT_TRUE(VerQueryValueW(block.data(), L"\\", &value, &length));
    ASSERT_EQ(length, sizeof(VS_FIXEDFILEINFO));
    const auto& fixed = *static_cast<const VS_FIXEDFILEINFO*>(value);
    EXPECT_EQ(dotted(fixed.dwFileVersionMS, fixed.dwFileVersionLS), version.parts) << "file version";
    EXPECT_EQ(dotted(fixed.dwProductVersionMS, fixed.dwProductVersionLS), version.parts) << "product version";
    struct Field {
      const char* name;
      DWORD have, want;
    };
    const Field fields[] = {
        {"signature", fixed.dwSignature, VS_FFI_SIGNATURE},
        {"structure version", fixed.dwStrucVersion, VS_FFI_STRUCVERSION},
        {"flags mask", fixed.dwFileFlagsMask, VS_FFI_FILEFLAGSMASK},
        {"flags", fixed.dwFileFlags, 0},
        {"operating system", fixed.dwFileOS, VOS_NT_WINDOWS32},
        {"file type", fixed.dwFileType, VFT_DLL},
        {"file subtype", fixed.dwFileSubtype, VFT2_UNKNOWN},
    };
    for (const Field& f : fields) EXPECT_EQ(hex(f.have), hex(f.want)) << f.name;

    const DWORD language = kLanguageIds.at(tag);
    ASSERT_TRUE(VerQueryValueW(block.data(), L"\\VarFileInfo\\Translation", &value, &length));
    ASSERT_EQ(length, 4u) << "one translation entry";
    EXPECT_EQ(*static_cast<const DWORD*>(value), 0x04B0u << 16 | language) << "language and code page";

    wchar_t table[16];
    std::swprintf(table, 16, L"%04X04B0", static_cast<unsigned>(language));
    const std::wstring file_name =
        L"ZERNA_QZ46X86X_" + tag + L"18_64_" + std::to_wstring(zerna::kHostVersion) + L".vdi";
    EXPECT_EQ(plugin.filename().wstring(), file_name);
    const std::map<std::wstring, std::wstring> texts = {
        {L"CompanyName", L"ZERNA"},       {L"FileDescription", L"Vorla Raster Printer Driver"},
        {L"FileVersion", version.text},   {L"InternalName", L"ZERNA"},
        {L"ModulePlatform", L"1"},        {L"ModuleType", L"00000001"},
        {L"OriginalFilename", file_name}, {L"ProductVersion", version.text},
    };
    for (const auto& [key, text] : texts) {
      const std::wstring path = L"\\StringFileInfo\\" + std::wstring(table) + L"\\" + key;
      EXPECT_EQ(narrow(query_text(block, path).value_or(L"<missing>")), narrow(text)) << narrow(path);
    }
  }
}

TEST(VariantResourceFiles, NoResourceLibraryCarriesAVersionBlock) {
  for (const Module_File& m : module_files()) {
    if (m.path.extension() != ".dll") continue;
    SCOPED_TRACE(m.name());
    const std::wstring path = zwin::windows_path(m.path.string());
    EXPECT_EQ(GetFileVersionInfoSizeW(path.c_str(), nullptr), 0u);
    // A module with resources, without that one.
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_RESOURCE_TYPE_NOT_FOUND)) << m.path;
  }
}

// ---- Templates and string tables -------------------------------------------------------------------

// A module file's resources, read without loading it.
class Resources {
 public:
  explicit Resources(const fs::path& file)
      : h_(zres::register_memory_module_from_file(zwin::windows_path(file.string()).c_str())) {}
  ~Resources() {
    if (h_) zres::unregister_memory_module(h_);
  }
  Resources(const Resources&) = delete;
  Resources& operator=(const Resources&) = delete;
  HINSTANCE get() const { return h_; }

  // Every template, by id.
  std::map<int, const zres::DialogTemplate*> dialogs() const {
    std::map<int, const zres::DialogTemplate*> out;
    for (int id = 0; id <= 0xFFFF; ++id) {
      if (const zres::DialogTemplate* d = zres::find_dialog(h_, id)) out[id] = d;
    }
    return out;
  }
  // Every string, by id.
  std::map<int, std::wstring> strings() const {
    std::map<int, std::wstring> out;
    for (int id = 1; id <= 0xFFFF; ++id) {
      if (!FindResourceW(h_, MAKEINTRESOURCEW(id), RT_STRING)) continue;
      const wchar_t* text = nullptr;
      const int n = LoadStringW(h_, static_cast<UINT>(id), reinterpret_cast<LPWSTR>(&text), 0);
      out[id] = n > 0 ? std::wstring(text, static_cast<size_t>(n)) : std::wstring();
    }
    return out;
  }

 private:
  HINSTANCE h_;
};

// A control of a template: its id and, for ids that several controls share (the static texts), which
// of them in the template's order.
std::string control_key(const zres::DialogTemplate& d, size_t index) {
  const int id = d.items[index].id;
  int nth = 0;
  for (size_t i = 0; i < index; ++i) nth += d.items[i].id == id;
  return "dialog " + std::to_string(d.id) + " control " + std::to_string(id) +
         (nth > 0 || id == -1 ? " #" + std::to_string(nth + 1) : "");
}

std::map<std::string, std::wstring> control_texts(const zres::DialogTemplate& d) {
  std::map<std::string, std::wstring> out;
  out["dialog " + std::to_string(d.id) + " caption"] = d.caption;
  for (size_t i = 0; i < d.items.size(); ++i) out[control_key(d, i)] = d.items[i].text;
  return out;
}

// Every text of the module's templates and string table, by where it stands.
std::map<std::string, std::wstring> texts(const Resources& module) {
  std::map<std::string, std::wstring> out;
  for (const auto& [id, d] : module.dialogs()) out.merge(control_texts(*d));
  for (const auto& [id, text] : module.strings()) out["string " + std::to_string(id)] = text;
  return out;
}

// A translated text is empty exactly where the English one is: an empty caption shows nothing, and a
// text where English has none (a slider, a combo box) is not one the control shows.
TEST(VariantResourceFiles, EveryTranslatedTextIsEmptyExactlyWhereTheEnglishOneIs) {
  const std::vector<Module_File> files = module_files();
  ASSERT_GE(files.size(), 2u);
  ASSERT_EQ(files[0].tag, L"en");
  std::map<std::string, std::map<std::string, std::wstring>> english;
  std::vector<std::string> problems;
  for (const Module_File& m : files) {
    const Resources module(m.path);
    ASSERT_NE(module.get(), nullptr) << m.path << ": GetLastError " << GetLastError();
    const std::map<std::string, std::wstring> mine = texts(module);
    if (m.tag == L"en") {
      ASSERT_FALSE(mine.empty()) << m.path;
      english[m.kind] = mine;
      continue;
    }
    const std::map<std::string, std::wstring>& theirs = english.at(m.kind);
    for (const auto& [where, text] : theirs) {
      const auto it = mine.find(where);
      if (it == mine.end()) {
        problems.push_back(m.name() + " " + where + ": missing");
      } else if (it->second.empty() != text.empty()) {
        problems.push_back(m.name() + " " + where + ": " +
                           (it->second.empty() ? "empty, the English text is \"" + narrow(text) + "\""
                                               : "\"" + narrow(it->second) + "\", the English one is empty"));
      }
    }
    for (const auto& [where, text] : mine) {
      if (!theirs.count(where)) problems.push_back(m.name() + " " + where + ": not in the English module");
    }
  }
  for (const std::string& p : problems) ADD_FAILURE() << p;
}

// ---- Controls inside their dialog ------------------------------------------------------------------

INT_PTR CALLBACK plain_dialog(HWND, UINT message, WPARAM, LPARAM) { return message == WM_INITDIALOG ? TRUE : FALSE; }

std::string rect_text(const RECT& r) {
  return std::to_string(r.left) + ", " + std::to_string(r.top) + " to " + std::to_string(r.right) + ", " +
         std::to_string(r.bottom);
}

// Every template of every module, made by the window system: each control is made, and its window (a
// combo box closed, as high as its selection field) lies inside the dialog's client area.
TEST(VariantResourceFiles, EveryControlLiesInsideItsDialogInEveryLanguage) {
  std::vector<std::string> problems;
  for (const Module_File& m : module_files()) {
    const Resources module(m.path);
    ASSERT_NE(module.get(), nullptr) << m.path << ": GetLastError " << GetLastError();
    const std::map<int, const zres::DialogTemplate*> dialogs = module.dialogs();
    ASSERT_FALSE(dialogs.empty()) << m.path << ": no templates";
    for (const auto& [id, d] : dialogs) {
      const std::string where = m.name() + " dialog " + std::to_string(id);
      const HWND dialog = CreateDialogParamW(module.get(), MAKEINTRESOURCEW(id), nullptr, plain_dialog, 0);
      if (!dialog) {
        problems.push_back(where + ": not made, GetLastError " + std::to_string(GetLastError()));
        continue;
      }
      RECT client{};
      GetClientRect(dialog, &client);
      size_t made = 0;
      for (HWND w = GetWindow(dialog, GW_CHILD); w; w = GetWindow(w, GW_HWNDNEXT), ++made) {
        RECT r{};
        GetWindowRect(w, &r);
        MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&r), 2);
        if (r.left < client.left || r.top < client.top || r.right > client.right || r.bottom > client.bottom) {
          wchar_t cls[64] = L"";
          GetClassNameW(w, cls, 64);
          problems.push_back(where + " control " + std::to_string(GetDlgCtrlID(w)) + " (" + narrow(cls) +
                             "): " + rect_text(r) + " lies outside the dialog's " + rect_text(client));
        }
      }
      if (made != d->items.size())
        problems.push_back(where + ": " + std::to_string(made) + " controls made of " +
                           std::to_string(d->items.size()));
      DestroyWindow(dialog);
    }
  }
  for (const std::string& p : problems) ADD_FAILURE() << p;
}

}  // namespace
