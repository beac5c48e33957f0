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
  const wchar_t* settingsFileNotSaved;        // a rewrite failed, the previous file is kept; %ls: path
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
  // OK could not save the working file and left it as it is; %ls: the path.
  const wchar_t* settingsFileNotSavedUnreadable;  // it cannot be read now
  const wchar_t* settingsFileReadOnly;            // it is read-only
  const wchar_t* settingsFileBusy;                // another program held its lock too long
  // OK could not write these items into the configuration; %ls: their keys, one per line.
  const wchar_t* configItemsNotWritten;
};

extern const Custom_Properties_Texts customPropertiesTexts;
