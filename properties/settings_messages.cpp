// The messages about the working settings file, composed from the language's text table.
#include "properties/settings_messages.h"

#include "properties/properties_texts.h"

// Turns a settings save result and its details into the text shown to the user, with every piece
// taken from customPropertiesTexts. foreignReason and writeFailureReason each give a short reason:
// one for a file that is not the user's own, the other for a Windows error code. saveProblemLine
// uses these reasons in one line that names the file and its problem. notSavedMessage adds a
// second line saying where the changes now stand.
CString foreignReason(const Foreign_File& foreign) {
  const Custom_Properties_Texts& t = customPropertiesTexts;
  CString reason;
  switch (foreign.kind) {
    case Foreign_Kind::none: break;
    case Foreign_Kind::link: reason = t.reasonLink; break;
    case Foreign_Kind::folder: reason = t.reasonFolder; break;
    case Foreign_Kind::not_a_file: reason = t.reasonNotAFile; break;
    case Foreign_Kind::other_owner:
      // The owner's name is used only when the lookup filled it in; an empty name falls back to
      // the reason that names no one.
      if (foreign.owner[0]) {
        reason.Format(t.reasonOwner, foreign.owner);
      } else {
        reason = t.reasonOtherUser;
      }
      break;
  }
  return reason;
}

CString writeFailureReason(DWORD error) {
  const Custom_Properties_Texts& t = customPropertiesTexts;
  // Only two groups of codes get a worded reason; any other error is shown by its number through
  // reasonError.
  if (error == ERROR_DISK_FULL || error == ERROR_FILE_TOO_LARGE) return CString(t.reasonDiskFull);
  if (error == ERROR_ACCESS_DENIED || error == ERROR_WRITE_PROTECT) return CString(t.reasonAccessDenied);
  CString reason;
  reason.Format(t.reasonError, error);
  return reason;
}

CString saveProblemLine(Settings_Save_Result result, const Settings_Save_Details& details) {
  const Custom_Properties_Texts& t = customPropertiesTexts;
  CString line;
  switch (result) {
    case Settings_Save_Result::saved:
    case Settings_Save_Result::no_file: break;
    case Settings_Save_Result::unreadable: line.Format(t.settingsFileNotSavedUnreadable, workingSettingsFile); break;
    case Settings_Save_Result::read_only: line.Format(t.settingsFileReadOnly, workingSettingsFile); break;
    case Settings_Save_Result::busy: {
      CString holder;
      // A process id of 0 means no other holder was found, so the holder part stays empty and the
      // message names no program.
      if (details.holder.process != 0) holder.Format(t.lockHolder, details.holder.program, details.holder.process);
      line.Format(t.settingsFileBusy, workingSettingsFile, static_cast<LPCWSTR>(holder));
      break;
    }
    case Settings_Save_Result::failed:
      line.Format(t.settingsFileNotSaved, workingSettingsFile, static_cast<LPCWSTR>(writeFailureReason(details.error)));
      break;
    case Settings_Save_Result::foreign:
      line.Format(t.settingsFileNotUsable, workingSettingsFile, static_cast<LPCWSTR>(foreignReason(details.foreign)));
      line += L' ';
      line += t.removeIt;
      break;
    // Both lock cases name the lock file, not the working file. Only lock_foreign adds removeIt,
    // because only a foreign file is something the user can delete.
    case Settings_Save_Result::lock_foreign:
    case Settings_Save_Result::lock_failed:
      line.Format(
          t.lockFileNotUsable, details.lock_path,
          static_cast<LPCWSTR>(result == Settings_Save_Result::lock_foreign ? foreignReason(details.foreign)
                                                                            : writeFailureReason(details.error)));
      if (result == Settings_Save_Result::lock_foreign) {
        line += L' ';
        line += t.removeIt;
      }
      break;
  }
  return line;
}

CString notSavedMessage(Settings_Save_Result result, const Settings_Save_Details& details) {
  CString text = saveProblemLine(result, details);
  // An empty problem line means nothing went wrong, so no second line is added and callers can
  // test IsEmpty.
  if (text.IsEmpty()) return text;
  text += L'\n';
  // file_existed chooses whether the user is told the old file was kept or that no file was made.
  text += details.file_existed ? customPropertiesTexts.settingsKeptAsItWas : customPropertiesTexts.settingsNoFileMade;
  return text;
}
