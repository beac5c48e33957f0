// Export and import of the working settings file from the Custom Properties dialog. Both go through
// the settings store's safe writer, so the working file and an exported copy are either whole and
// new or exactly what they were (docs/custom-properties.md).
#include <zerna_build_config.h>

#include <cwchar>
#include <memory>
#include <new>

#include "properties/custom_settings.h"
#include "properties/properties_texts.h"
#include "properties/settings_messages.h"
#include "properties/settings_store.h"
#include "res/resource.h"

CString settingsFileFilter(int host_version) {
  if (host_version < 14) return CString(customPropertiesTexts.fileFilterFixed);
  CString filter;
  filter.Format(customPropertiesTexts.fileFilterFormat, settingsFileNameFor(host_version));
  return filter;
}

void CDlgCustomSettings::showError(const wchar_t* text) {
  MessageBox(text, customPropertiesTexts.errorCaption, MB_OK | MB_ICONHAND);
}

namespace {

// The file dialogs of both buttons: no parent window given, the newer style, starting in "c:\".
struct Settings_File_Dialog {
  Settings_File_Dialog(BOOL open, const wchar_t* file_name, DWORD flags, const wchar_t* title)
      : filter(settingsFileFilter(zerna::kHostVersion)),
        dialog(open, L"px_", file_name, OFN_HIDEREADONLY | flags, filter, nullptr, 0, TRUE) {
    dialog.m_ofn.lpstrInitialDir = L"c:\\";
    dialog.m_ofn.lpstrTitle = title;
  }
  CString filter;
  CFileDialog dialog;
};

}  // namespace

// Export is offered only once an OK has committed the settings (the file then holds what the
// configuration holds). The copy goes to the chosen folder under the fixed name, never into the
// working file's own folder and never into a folder the chosen path does not name.
void CDlgCustomSettings::onExport() {
  if (!settingsCommitted) {
    showError(customPropertiesTexts.exportNotCommitted);
    return;
  }
  if (workingSettingsFile[0] == 0) {
    showError(customPropertiesTexts.importExportUnavailable);
    return;
  }
  Settings_File_Dialog save(FALSE, settingsFileName(), OFN_OVERWRITEPROMPT, customPropertiesTexts.exportTitle);
  if (save.dialog.DoModal() != IDOK) return;

  // Only the drive and folder of the chosen path count; the name typed there is not used.
  wchar_t drive[_MAX_DRIVE] = L"";
  wchar_t folder[_MAX_DIR] = L"";
  const CString chosen = save.dialog.GetPathName();
  const bool split = _wsplitpath_s(chosen, drive, _MAX_DRIVE, folder, _MAX_DIR, nullptr, 0, nullptr, 0) == 0;
  CString target_folder(drive);
  target_folder += folder;
  const CString target = target_folder + settingsFileName();
  if (!split || folder[0] == 0 || target.GetLength() >= static_cast<int>(kSettingsPathSize) ||
      _wcsicmp(target_folder, settingsFolder) == 0) {
    showError(customPropertiesTexts.exportFolderRefused);
    return;
  }
  // The copy is of the user's own working file only, as every other use of it.
  Settings_Save_Details source;
  if (lookAtName(workingSettingsFile, true, &source.foreign) && source.foreign.kind != Foreign_Kind::none) {
    CString text;
    text.Format(customPropertiesTexts.exportCopyFailed, static_cast<LPCWSTR>(target));
    text += L'\n';
    text += saveProblemLine(Settings_Save_Result::foreign, source);
    showError(text);
    return;
  }
  // Whatever is at the target's name is replaced only when it is a file and the user says so (the
  // file dialog asked already when that name was the one chosen there); anything else stays.
  Foreign_File there;
  if (lookAtName(target, false, &there)) {
    if (there.kind != Foreign_Kind::none) {
      CString text;
      text.Format(customPropertiesTexts.exportNotAFile, static_cast<LPCWSTR>(target),
                  static_cast<LPCWSTR>(foreignReason(there)));
      showError(text);
      return;
    }
    if (_wcsicmp(chosen, target) != 0) {
      CString text, caption;
      text.Format(customPropertiesTexts.exportReplace, static_cast<LPCWSTR>(target));
      GetWindowText(caption);
      if (MessageBox(text, caption, MB_YESNO | MB_ICONWARNING | MB_DEFBUTTON2) != IDYES) return;
    }
  }
  if (!copySettingsFileSafely(workingSettingsFile, target)) {
    CString text;
    text.Format(customPropertiesTexts.exportCopyFailed, static_cast<const wchar_t*>(target));
    showError(text);
  }
}

// The chosen file is checked, and exactly the text that passed the check becomes the working file;
// only once that write succeeded do the store and the dialog take its values. settingsCommitted is
// left alone: an export right after an import copies the imported file.
void CDlgCustomSettings::onImport() {
  if (workingSettingsFile[0] == 0) {
    showError(customPropertiesTexts.importExportUnavailable);
    return;
  }
  Settings_File_Dialog open(TRUE, L"*.px_", OFN_FILEMUSTEXIST, customPropertiesTexts.importTitle);
  if (open.dialog.DoModal() != IDOK) return;
  const CString chosen = open.dialog.GetPathName();
  if (_wcsicmp(chosen, workingSettingsFile) == 0) {
    showError(customPropertiesTexts.importSameFile);
    return;
  }
  if (_wcsicmp(open.dialog.GetFileName(), settingsFileName()) != 0) {
    showError(customPropertiesTexts.importWrongName);
    return;
  }

  // At most a settings text's limit is read: a larger file is invalid without being read.
  const std::unique_ptr<char[]> text(new (std::nothrow) char[kSettingsTextSize]);
  std::size_t length = 0;
  const Settings_Read_Result read =
      text ? readSettingsText(chosen, text.get(), kSettingsTextSize, &length) : Settings_Read_Result::unreadable;
  if (read != Settings_Read_Result::valid) {
    showError(read == Settings_Read_Result::invalid ? customPropertiesTexts.importIncorrect
                                                    : customPropertiesTexts.importUnreadable);
    return;
  }
  {
    // The working file must be the user's own to be replaced, as OK's rewrite must find it.
    const Settings_File_Lock lock(workingSettingsFile);
    Settings_Save_Details details;
    Settings_Save_Result problem = lockNotHad(lock, &details);
    if (problem == Settings_Save_Result::saved && lookAtName(workingSettingsFile, true, &details.foreign) &&
        details.foreign.kind != Foreign_Kind::none) {
      problem = Settings_Save_Result::foreign;
    }
    if (problem == Settings_Save_Result::saved && !writeSettingsFileSafely(workingSettingsFile, text.get(), length)) {
      problem = Settings_Save_Result::failed;
      details.error = GetLastError();
    }
    if (problem != Settings_Save_Result::saved) {
      CString message(customPropertiesTexts.importNotSaved);
      message += L'\n';
      message += saveProblemLine(problem, details);
      showError(message);
      return;
    }
  }

  extractAllPaperBlocks(text.get());
  rememberPaperBlockBaseline(true);
  loadCurrentPaper();
  SendDlgItemMessage(IDC_GAMMA, CB_SETCURSEL, static_cast<WPARAM>(gammaListIsWide() ? m_monoGammaMode : m_gammaMode));
  showBidirectional();
}
