// The file open and save dialogs. The user is the automation: each dialog takes the next queued
// answer (a path or a cancel). A path without an extension gets the default one; a file that must
// exist and does not is refused, as the real dialog refuses it, and the next answer is tried. A save
// dialog asked to prompt before overwriting asks in a message box (answered like any other) when
// the chosen file exists; "No" keeps the dialog open for the next answer.
#include <deque>
#include <filesystem>

#include "win/commdlg.h"
#include "win/kernel.h"
#include "win/msgbox.h"
#include "window_internal.h"

namespace zwin {
namespace {

struct FileDialogs {
  std::deque<FileDialogAnswer> answers;
  std::vector<FileDialogRecord> log;
  DWORD last_error = 0;
};

FileDialogs& fd() {
  static FileDialogs s;
  return s;
}

size_t name_start(const std::wstring& path) {
  const size_t slash = path.find_last_of(L"\\/:");
  return slash == std::wstring::npos ? 0 : slash + 1;
}

bool exists(const std::wstring& path, bool folder) {
  const std::optional<std::string> unix = unix_path(path);
  if (!unix) return false;
  std::error_code ec;
  return folder ? std::filesystem::is_directory(*unix, ec) : std::filesystem::is_regular_file(*unix, ec);
}

// The save dialog's question before it replaces an existing file: true when the user says Yes. The
// box is owned by the dialog's owner, captioned as the system captions it, and defaults to No.
bool confirm_replace(const OPENFILENAMEW* ofn, const std::wstring& path, size_t name) {
  const std::wstring text = path.substr(name) + L" already exists.\nDo you want to replace it?";
  const UINT style = MB_YESNO | MB_ICONWARNING | MB_DEFBUTTON2;
  return MessageBoxW(ofn->hwndOwner, text.c_str(), L"Confirm Save As", style) == IDYES;
}

BOOL run(LPOPENFILENAMEW ofn, bool save) {
  FileDialogs& s = fd();
  if (!ofn || ofn->lStructSize != sizeof(OPENFILENAMEW)) {
    s.last_error = CDERR_STRUCTSIZE;
    return FALSE;
  }
  if (!ofn->lpstrFile || ofn->nMaxFile == 0) {
    s.last_error = CDERR_INITIALIZATION;
    return FALSE;
  }
  FileDialogRecord r;
  r.save = save;
  r.owner = ofn->hwndOwner;
  r.title = ofn->lpstrTitle ? ofn->lpstrTitle : L"";
  r.initial_dir = ofn->lpstrInitialDir ? ofn->lpstrInitialDir : L"";
  r.initial_file = std::wstring(ofn->lpstrFile, wcsnlen(ofn->lpstrFile, ofn->nMaxFile));
  r.default_ext = ofn->lpstrDefExt ? ofn->lpstrDefExt : L"";
  r.flags = ofn->Flags;
  for (const wchar_t* p = ofn->lpstrFilter; p && *p;) {
    std::wstring label = p;
    p += label.size() + 1;
    std::wstring pattern = p;
    p += pattern.size() + 1;
    r.filter.emplace_back(std::move(label), std::move(pattern));
    if (r.filter.size() > 256) break;
  }
  // The dialog's own message loop runs what waits.
  detail::settle();

  s.last_error = 0;
  while (true) {
    if (s.answers.empty() || s.answers.front().cancel) {
      if (!s.answers.empty()) s.answers.pop_front();
      s.log.push_back(std::move(r));
      return FALSE;
    }
    std::wstring path = s.answers.front().path;
    s.answers.pop_front();
    const size_t name = name_start(path);
    if (name >= path.size() || exists(path, true)) {
      r.refused.push_back(path);  // a folder, not a file: the dialog would open it instead
      continue;
    }
    if (!r.default_ext.empty() && path.find(L'.', name) == std::wstring::npos) path += L"." + r.default_ext;
    const bool must_exist = !save && (ofn->Flags & OFN_FILEMUSTEXIST);
    const bool folder_must_exist = (ofn->Flags & (OFN_FILEMUSTEXIST | OFN_PATHMUSTEXIST)) != 0;
    if ((must_exist && !exists(path, false)) ||
        (folder_must_exist && name > 0 && !exists(path.substr(0, name), true))) {
      r.refused.push_back(path);
      continue;
    }
    if (path.size() + 1 > ofn->nMaxFile) {
      // Too long for the caller's buffer: the first two characters hold the size needed.
      if (ofn->nMaxFile >= 2) {
        ofn->lpstrFile[0] = static_cast<wchar_t>((path.size() + 1) & 0xFFFF);
        ofn->lpstrFile[1] = L'\0';
      }
      s.last_error = FNERR_BUFFERTOOSMALL;
      s.log.push_back(std::move(r));
      return FALSE;
    }
    if (save && (ofn->Flags & OFN_OVERWRITEPROMPT) && exists(path, false) && !confirm_replace(ofn, path, name)) {
      r.refused.push_back(path);
      continue;
    }
    std::copy(path.begin(), path.end(), ofn->lpstrFile);
    ofn->lpstrFile[path.size()] = L'\0';
    const size_t dot = path.find_last_of(L'.');
    ofn->nFileOffset = static_cast<WORD>(name);
    ofn->nFileExtension = static_cast<WORD>((dot == std::wstring::npos || dot < name) ? path.size() : dot + 1);
    if (ofn->lpstrFileTitle && ofn->nMaxFileTitle > 0) {
      const std::wstring title = path.substr(name).substr(0, ofn->nMaxFileTitle - 1);
      std::copy(title.begin(), title.end(), ofn->lpstrFileTitle);
      ofn->lpstrFileTitle[title.size()] = L'\0';
    }
    r.ok = true;
    r.result = path;
    s.log.push_back(std::move(r));
    return TRUE;
  }
}

}  // namespace

void queue_file_dialog(FileDialogAnswer answer) { fd().answers.push_back(std::move(answer)); }
const std::vector<FileDialogRecord>& file_dialog_log() { return fd().log; }

namespace detail {
std::size_t queued_file_dialog_answers() { return fd().answers.size(); }
void reset_file_dialogs() {
  fd().answers.clear();
  fd().log.clear();
  fd().last_error = 0;
}
}  // namespace detail

}  // namespace zwin

extern "C" {

BOOL WINAPI GetOpenFileNameW(LPOPENFILENAMEW ofn) { return zwin::run(ofn, false); }
BOOL WINAPI GetSaveFileNameW(LPOPENFILENAMEW ofn) { return zwin::run(ofn, true); }
DWORD WINAPI CommDlgExtendedError() { return zwin::fd().last_error; }

}  // extern "C"
