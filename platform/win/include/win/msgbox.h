// Message boxes. There is no screen: every box is recorded and answered, by a queued answer
// when a test or the host queued one, else by its default button (and printed to standard error).
// Like every modal loop, a box lets waiting messages and paints run before it returns.
#pragma once

#include <string>
#include <vector>

#include "types.h"

#define MB_OK 0x00000000u
#define MB_OKCANCEL 0x00000001u
#define MB_ABORTRETRYIGNORE 0x00000002u
#define MB_YESNOCANCEL 0x00000003u
#define MB_YESNO 0x00000004u
#define MB_RETRYCANCEL 0x00000005u
#define MB_ICONHAND 0x00000010u
#define MB_ICONSTOP MB_ICONHAND
#define MB_ICONERROR MB_ICONHAND
#define MB_ICONQUESTION 0x00000020u
#define MB_ICONEXCLAMATION 0x00000030u
#define MB_ICONWARNING MB_ICONEXCLAMATION
#define MB_ICONINFORMATION 0x00000040u
#define MB_DEFBUTTON1 0x00000000u
#define MB_DEFBUTTON2 0x00000100u
#define MB_DEFBUTTON3 0x00000200u
#define MB_TYPEMASK 0x0000000Fu
#define MB_DEFMASK 0x00000F00u

#define IDOK 1
#define IDCANCEL 2
#define IDABORT 3
#define IDRETRY 4
#define IDIGNORE 5
#define IDYES 6
#define IDNO 7

extern "C" WINAPI_EXPORT int WINAPI MessageBoxW(HWND owner, LPCWSTR text, LPCWSTR caption, UINT type);

namespace zwin {

struct MessageBoxRecord {
  HWND owner;
  std::wstring text;
  std::wstring caption;
  UINT type;
  int answer;  // the button id the box was closed with
};

// Every box shown since the last clear, oldest first.
WINAPI_EXPORT const std::vector<MessageBoxRecord>& message_box_log();
WINAPI_EXPORT void clear_message_box_log();
// Queue the button that the next box is answered with (first in, first out). An answer the box
// has no button for is taken as its default button, as no user could give it.
WINAPI_EXPORT void queue_message_box_answer(int button_id);
// Drops the answers queued and not used yet.
WINAPI_EXPORT void clear_message_box_answers();
// When false, unanswered boxes are not printed to standard error (tests keep their output quiet).
WINAPI_EXPORT void set_message_box_echo(bool echo);

}  // namespace zwin
