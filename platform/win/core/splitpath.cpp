// The C runtime's path splitting and composing, with its checked-buffer rules.
#include <cerrno>
#include <cwchar>
#include <string>
#include <string_view>

#include "win/kernel.h"

namespace {

struct Part {
  wchar_t* buffer;
  size_t size;
};

// A part is given as a buffer with its size, or skipped as NULL with size 0; anything else is EINVAL.
bool well_formed(const Part& p) { return (p.buffer == nullptr) == (p.size == 0); }

void empty_all(Part* parts, int n) {
  for (int i = 0; i < n; ++i) {
    if (parts[i].buffer && parts[i].size > 0) parts[i].buffer[0] = L'\0';
  }
}

}  // namespace

extern "C" errno_t _wsplitpath_s(const wchar_t* path, wchar_t* drive, size_t drive_size, wchar_t* dir,
                                 size_t dir_size, wchar_t* fname, size_t fname_size, wchar_t* ext,
                                 size_t ext_size) {
  Part parts[4] = {{drive, drive_size}, {dir, dir_size}, {fname, fname_size}, {ext, ext_size}};
  bool ok = path != nullptr;
  for (const Part& p : parts) ok = ok && well_formed(p);
  if (!ok) {
    empty_all(parts, 4);
    return EINVAL;
  }

  std::wstring_view rest(path);
  std::wstring_view texts[4];
  if (rest.size() >= 2 && rest[1] == L':') {
    texts[0] = rest.substr(0, 2);
    rest.remove_prefix(2);
  }
  const std::size_t sep = rest.find_last_of(L"\\/");
  if (sep != std::wstring_view::npos) {
    texts[1] = rest.substr(0, sep + 1);
    rest.remove_prefix(sep + 1);
  }
  const std::size_t dot = rest.rfind(L'.');
  texts[2] = dot == std::wstring_view::npos ? rest : rest.substr(0, dot);
  if (dot != std::wstring_view::npos) texts[3] = rest.substr(dot);

  for (int i = 0; i < 4; ++i) {
    if (parts[i].buffer && texts[i].size() + 1 > parts[i].size) {
      empty_all(parts, 4);
      return ERANGE;
    }
  }
  for (int i = 0; i < 4; ++i) {
    if (!parts[i].buffer) continue;
    std::wmemcpy(parts[i].buffer, texts[i].data(), texts[i].size());
    parts[i].buffer[texts[i].size()] = L'\0';
  }
  return 0;
}

extern "C" errno_t _wmakepath_s(wchar_t* path, size_t size, const wchar_t* drive, const wchar_t* dir,
                                const wchar_t* fname, const wchar_t* ext) {
  if (!path || size == 0) return EINVAL;
  std::wstring out;
  if (drive && drive[0]) {
    out += drive[0];
    out += L':';
  }
  if (dir && dir[0]) {
    out += dir;
    if (out.back() != L'\\' && out.back() != L'/') out += L'\\';
  }
  if (fname) out += fname;
  if (ext && ext[0]) {
    if (ext[0] != L'.') out += L'.';
    out += ext;
  }
  if (out.size() + 1 > size) {
    path[0] = L'\0';
    return ERANGE;
  }
  std::wmemcpy(path, out.c_str(), out.size() + 1);
  return 0;
}
