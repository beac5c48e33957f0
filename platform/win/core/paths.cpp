// Windows paths on a Linux file system: drive Z: is "/", other drives are folders mapped by tests or
// the host, "\" is "/". Conversions are lexical: links are not followed, "." and ".." are resolved as
// Windows resolves them (".." stops at the drive's root).
#include <unistd.h>

#include <climits>
#include <cwctype>
#include <map>
#include <mutex>
#include <vector>

#include "kernel_internal.h"
#include "win/kernel.h"

namespace {

struct DriveMap {
  std::mutex lock;
  std::map<wchar_t, std::string> folders;  // letter -> normal absolute Unix folder; Z: is implied
};

DriveMap& drive_map() {
  static DriveMap* map = new DriveMap;  // outlives static destructors that may still map paths
  return *map;
}

wchar_t upper_letter(wchar_t c) { return (c >= L'a' && c <= L'z') ? wchar_t(c - L'a' + L'A') : c; }
bool is_letter(wchar_t c) { return (c >= L'a' && c <= L'z') || (c >= L'A' && c <= L'Z'); }

// The components of a Unix path made absolute against the current folder, "." and ".." resolved.
std::vector<std::string> unix_components(const std::string& path) {
  std::string full = path;
  if (full.empty() || full[0] != '/') {
    std::vector<char> cwd(PATH_MAX);
    std::string base = ::getcwd(cwd.data(), cwd.size()) ? std::string(cwd.data()) : std::string("/");
    full = base + "/" + full;
  }
  std::vector<std::string> parts;
  std::size_t i = 0;
  while (i <= full.size()) {
    std::size_t j = full.find('/', i);
    if (j == std::string::npos) j = full.size();
    std::string part = full.substr(i, j - i);
    if (part == "..") {
      if (!parts.empty()) parts.pop_back();
    } else if (!part.empty() && part != ".") {
      parts.push_back(part);
    }
    i = j + 1;
  }
  return parts;
}

std::string join_unix(const std::vector<std::string>& parts) {
  std::string out;
  for (const std::string& p : parts) out += "/" + p;
  return out.empty() ? "/" : out;
}

std::optional<std::string> drive_folder(wchar_t letter) {
  letter = upper_letter(letter);
  if (letter == L'Z') return std::string("/");
  DriveMap& map = drive_map();
  std::lock_guard<std::mutex> guard(map.lock);
  auto it = map.folders.find(letter);
  if (it == map.folders.end()) return std::nullopt;
  return it->second;
}

}  // namespace

namespace zwin::detail {

std::string to_utf8(std::wstring_view text) {
  std::string out;
  out.reserve(text.size());
  for (wchar_t wc : text) {
    uint32_t c = static_cast<uint32_t>(wc);
    if (c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) c = 0xFFFD;
    if (c < 0x80) {
      out += char(c);
    } else if (c < 0x800) {
      out += char(0xC0 | (c >> 6));
      out += char(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
      out += char(0xE0 | (c >> 12));
      out += char(0x80 | ((c >> 6) & 0x3F));
      out += char(0x80 | (c & 0x3F));
    } else {
      out += char(0xF0 | (c >> 18));
      out += char(0x80 | ((c >> 12) & 0x3F));
      out += char(0x80 | ((c >> 6) & 0x3F));
      out += char(0x80 | (c & 0x3F));
    }
  }
  return out;
}

std::wstring from_utf8(std::string_view text) {
  std::wstring out;
  out.reserve(text.size());
  std::size_t i = 0;
  while (i < text.size()) {
    const auto b = static_cast<unsigned char>(text[i]);
    int extra = b < 0x80 ? 0 : (b >> 5) == 0x6 ? 1 : (b >> 4) == 0xE ? 2 : (b >> 3) == 0x1E ? 3 : -1;
    uint32_t c = extra == 0 ? b : extra == 1 ? (b & 0x1F) : extra == 2 ? (b & 0x0F) : (b & 0x07);
    bool ok = extra >= 0 && i + extra < text.size();
    for (int k = 1; ok && k <= extra; ++k) {
      const auto cb = static_cast<unsigned char>(text[i + k]);
      if ((cb & 0xC0) != 0x80) ok = false;
      c = (c << 6) | (cb & 0x3F);
    }
    static const uint32_t kMin[] = {0, 0x80, 0x800, 0x10000};
    if (ok && (c < kMin[extra] || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF))) ok = false;
    if (!ok) {
      out += wchar_t(0xFFFD);
      ++i;
      continue;
    }
    out += wchar_t(c);
    i += extra + 1;
  }
  return out;
}

bool equal_no_case(std::wstring_view a, std::wstring_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (std::towlower(a[i]) != std::towlower(b[i])) return false;
  }
  return true;
}

std::optional<std::wstring> full_windows_path(std::wstring_view path) {
  std::wstring p(path);
  for (wchar_t& c : p) {
    if (c == L'/') c = L'\\';
  }
  if (p.empty()) return std::nullopt;
  if (p.rfind(L"\\\\?\\", 0) == 0) {
    p.erase(0, 4);
    if (p.rfind(L"UNC\\", 0) == 0) return std::nullopt;
  } else if (p.rfind(L"\\\\", 0) == 0) {
    return std::nullopt;  // network paths are not offered
  }

  std::vector<char> cwd_buf(PATH_MAX);
  const std::string cwd_unix = ::getcwd(cwd_buf.data(), cwd_buf.size()) ? std::string(cwd_buf.data()) : "/";
  const std::wstring cwd = zwin::windows_path(cwd_unix);  // "X:\..." always

  wchar_t drive;
  std::wstring rest;
  std::wstring base;  // the folder a relative rest continues, without its drive ("\a\b")
  if (p.size() >= 2 && p[1] == L':' && is_letter(p[0])) {
    drive = upper_letter(p[0]);
    rest = p.substr(2);
    if (drive == cwd[0]) base = cwd.substr(2);
  } else {
    drive = cwd[0];
    rest = p;
    base = cwd.substr(2);
  }
  if (!rest.empty() && rest[0] == L'\\') base.clear();

  std::vector<std::wstring> parts;
  const std::wstring all = base + L"\\" + rest;
  std::size_t i = 0;
  while (i <= all.size()) {
    std::size_t j = all.find(L'\\', i);
    if (j == std::wstring::npos) j = all.size();
    std::wstring part = all.substr(i, j - i);
    if (part == L"..") {
      if (!parts.empty()) parts.pop_back();
    } else if (!part.empty() && part != L".") {
      parts.push_back(part);
    }
    i = j + 1;
  }
  std::wstring out{drive, L':'};
  if (parts.empty()) return out + L"\\";
  for (const std::wstring& part : parts) out += L"\\" + part;
  return out;
}

std::optional<std::string> unix_of_full(const std::wstring& full) {
  if (full.size() < 3 || full[1] != L':') return std::nullopt;
  std::optional<std::string> folder = drive_folder(full[0]);
  if (!folder) return std::nullopt;
  std::wstring rest = full.substr(3);
  for (wchar_t& c : rest) {
    if (c == L'\\') c = L'/';
  }
  if (rest.empty()) return *folder;
  return (*folder == "/" ? std::string() : *folder) + "/" + to_utf8(rest);
}

}  // namespace zwin::detail

namespace zwin {

bool map_drive(wchar_t letter, const std::string& folder) {
  if (!is_letter(letter) || upper_letter(letter) == L'Z' || folder.empty() || folder[0] != '/') return false;
  DriveMap& map = drive_map();
  std::lock_guard<std::mutex> guard(map.lock);
  map.folders[upper_letter(letter)] = join_unix(unix_components(folder));
  return true;
}

void unmap_drive(wchar_t letter) {
  DriveMap& map = drive_map();
  std::lock_guard<std::mutex> guard(map.lock);
  map.folders.erase(upper_letter(letter));
}

std::optional<std::string> unix_path(const std::wstring& windows_path) {
  std::optional<std::wstring> full = detail::full_windows_path(windows_path);
  if (!full) return std::nullopt;
  return detail::unix_of_full(*full);
}

std::string utf8(std::wstring_view text) { return detail::to_utf8(text); }

std::wstring windows_path(const std::string& unix_path) {
  const std::vector<std::string> parts = unix_components(unix_path);
  wchar_t best_letter = L'Z';
  std::size_t best_depth = 0;
  {
    DriveMap& map = drive_map();
    std::lock_guard<std::mutex> guard(map.lock);
    for (const auto& [letter, folder] : map.folders) {
      const std::vector<std::string> root = unix_components(folder);
      // The deepest mapped folder wins; Z: wins ties with a drive mapped to "/", the lower letter others.
      if (root.size() > parts.size() || root.size() <= best_depth) continue;
      bool prefix = true;
      for (std::size_t i = 0; i < root.size() && prefix; ++i) prefix = root[i] == parts[i];
      if (prefix) {
        best_letter = letter;
        best_depth = root.size();
      }
    }
  }
  std::wstring out{best_letter, L':'};
  if (best_depth == parts.size()) return out + L"\\";
  for (std::size_t i = best_depth; i < parts.size(); ++i) out += L"\\" + detail::from_utf8(parts[i]);
  return out;
}

}  // namespace zwin
