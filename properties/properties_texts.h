// Texts of the Custom Properties and Paper Config dialogs that the code shows itself (message boxes,
// captions it sets, file dialog titles and filters). Each language build carries its own table
// (res/<lang>/properties_texts.cpp); control captions live in the dialog templates instead.
#pragma once

struct Custom_Properties_Texts {
  // Caption of every message box of the dialogs.
  const wchar_t* errorCaption;                // "Custom Properties Error"
  // Working settings file.
  const wchar_t* settingsFileIncorrect;       // invalid content found when the dialog opens
  const wchar_t* settingsFileUnreadable;      // exists but cannot be read at opening; %ls: the path
  const wchar_t* settingsFileNotSaved;        // a rewrite failed; %ls: path, %ls 2: a reason below
  const wchar_t* settingsFolderUnusable;      // no working file can be named (path too long)
  // Quality caption (static 1031).
  const wchar_t* qualityFast;                 // at exactly 360 dpi
  const wchar_t* qualityHigh;                 // at every other resolution
  // Export and import.
  const wchar_t* fileFilterFixed;             // versions 10 to 13, the whole filter
  const wchar_t* fileFilterFormat;            // version 14; %ls: the settings file name
  const wchar_t* exportTitle;                 // "Select Folder"
  const wchar_t* importTitle;                 // "Select Advanced Definitions File to Import"
  const wchar_t* exportNotCommitted;
  const wchar_t* exportFolderRefused;
  const wchar_t* exportCopyFailed;            // %ls: the target path
  const wchar_t* importSameFile;
  const wchar_t* importWrongName;
  const wchar_t* importUnreadable;
  const wchar_t* importIncorrect;
  const wchar_t* importNotSaved;              // the imported text could not be written; nothing changed
  const wchar_t* importExportUnavailable;     // no working file (see settingsFolderUnusable)
  // What kept OK (or an import) from saving the working file: the first line of its message, then
  // where the changes are (settingsKeptAsItWas or settingsNoFileMade). %ls: the path.
  const wchar_t* settingsFileNotSavedUnreadable;  // it cannot be read now
  const wchar_t* settingsFileReadOnly;            // it is read-only
  const wchar_t* settingsFileBusy;                // another program held its lock; %ls 2: lockHolder or ""
  const wchar_t* settingsFileNotUsable;           // not the user's own regular file; %ls 2: a reason below
  const wchar_t* lockFileNotUsable;               // %ls: the lock file; %ls 2: a reason below
  const wchar_t* settingsKeptAsItWas;             // the file stays: the paper settings are not in it
  const wchar_t* settingsNoFileMade;              // there was no file and none was made
  const wchar_t* settingsUnusableAtOpening;       // after settingsFileNotUsable when the dialog opens
  const wchar_t* removeIt;                        // after a file that is not usable: what to do
  // Why a file is not usable or not written (the second %ls above).
  const wchar_t* reasonLink;
  const wchar_t* reasonFolder;
  const wchar_t* reasonNotAFile;   // a FIFO, a device or a socket
  const wchar_t* reasonOwner;      // %ls: the owner's account name
  const wchar_t* reasonOtherUser;  // the owner's name cannot be told
  const wchar_t* reasonDiskFull;
  const wchar_t* reasonAccessDenied;
  const wchar_t* reasonError;  // %lu: the system's error code
  const wchar_t* lockHolder;   // %ls: the program; %lu: its process id
  // Export onto something that exists at the target name. %ls: the target path.
  const wchar_t* exportReplace;   // a file: Yes replaces it
  const wchar_t* exportNotAFile;  // anything else; %ls 2: a reason above
  // OK could not write these items into the configuration; %ls: their keys, one per line.
  const wchar_t* configItemsNotWritten;
};

extern const Custom_Properties_Texts customPropertiesTexts;
