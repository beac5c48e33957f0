// Common dialogs of the platform stand-in: the file open and save dialogs. Without a screen the
// path is chosen by the automation (win/automation.h); with no answer queued the dialog is
// cancelled.
#pragma once

#include "user.h"

#define OFN_READONLY 0x00000001
#define OFN_OVERWRITEPROMPT 0x00000002
#define OFN_HIDEREADONLY 0x00000004
#define OFN_NOCHANGEDIR 0x00000008
#define OFN_ENABLEHOOK 0x00000020
#define OFN_NOVALIDATE 0x00000100
#define OFN_ALLOWMULTISELECT 0x00000200
#define OFN_PATHMUSTEXIST 0x00000800
#define OFN_FILEMUSTEXIST 0x00001000
#define OFN_CREATEPROMPT 0x00002000
#define OFN_EXPLORER 0x00080000
#define OFN_ENABLESIZING 0x00800000

#define CDERR_STRUCTSIZE 0x0001
#define CDERR_INITIALIZATION 0x0002
#define FNERR_INVALIDFILENAME 0x3002
#define FNERR_BUFFERTOOSMALL 0x3003

typedef UINT_PTR(CALLBACK* LPOFNHOOKPROC)(HWND, UINT, WPARAM, LPARAM);

typedef struct tagOFNW {
  DWORD lStructSize;
  HWND hwndOwner;
  HINSTANCE hInstance;
  LPCWSTR lpstrFilter;  // pairs of label and pattern, each terminated, the list ended by an empty text
  LPWSTR lpstrCustomFilter;
  DWORD nMaxCustFilter;
  DWORD nFilterIndex;
  LPWSTR lpstrFile;  // in: the initial file name; out: the full path chosen
  DWORD nMaxFile;    // size of lpstrFile in characters, terminator included
  LPWSTR lpstrFileTitle;
  DWORD nMaxFileTitle;
  LPCWSTR lpstrInitialDir;
  LPCWSTR lpstrTitle;
  DWORD Flags;
  WORD nFileOffset;     // out: index of the file name in lpstrFile
  WORD nFileExtension;  // out: index of the extension (after the dot), 0 for none
  LPCWSTR lpstrDefExt;
  LPARAM lCustData;
  LPOFNHOOKPROC lpfnHook;
  LPCWSTR lpTemplateName;
  void* pvReserved;
  DWORD dwReserved;
  DWORD FlagsEx;
} OPENFILENAMEW, *LPOPENFILENAMEW;

extern "C" {

// Runs the open dialog: TRUE with the chosen path in lpstrFile, FALSE when it is cancelled or
// fails (CommDlgExtendedError then tells why; 0 for a cancel).
WINAPI_EXPORT BOOL WINAPI GetOpenFileNameW(LPOPENFILENAMEW ofn);
// Runs the save dialog; as GetOpenFileNameW.
WINAPI_EXPORT BOOL WINAPI GetSaveFileNameW(LPOPENFILENAMEW ofn);
WINAPI_EXPORT DWORD WINAPI CommDlgExtendedError();

}  // extern "C"
