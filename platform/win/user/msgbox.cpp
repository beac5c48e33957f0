// MessageBoxW: every box recorded and answered by a queued answer or its default button.
#include "win/msgbox.h"

#include <cstdio>
#include <deque>
#include <string>

#include "win/kernel.h"

#include "window_internal.h"

namespace {

struct MessageBoxState {
  std::vector<zwin::MessageBoxRecord> log;
  std::deque<int> answers;
  bool echo = true;
};

MessageBoxState& state() {
  static MessageBoxState s;
  return s;
}

int default_button(UINT type) {
  const UINT kind = type & MB_TYPEMASK;
  const UINT def = (type & MB_DEFMASK) >> 8;  // 0, 1 or 2
  static const int kButtons[][3] = {
      {IDOK, IDOK, IDOK},             {IDOK, IDCANCEL, IDCANCEL},   {IDABORT, IDRETRY, IDIGNORE},
      {IDYES, IDNO, IDCANCEL},        {IDYES, IDNO, IDNO},          {IDRETRY, IDCANCEL, IDCANCEL},
  };
  if (kind >= sizeof(kButtons) / sizeof(kButtons[0])) return IDOK;
  return kButtons[kind][def > 2 ? 0 : def];
}

// Whether the box of `type` has a button that closes it with `answer`.
bool has_button(UINT type, int answer) {
  static const int kAll[][3] = {
      {IDOK, 0, 0},          {IDOK, IDCANCEL, 0},   {IDABORT, IDRETRY, IDIGNORE},
      {IDYES, IDNO, IDCANCEL}, {IDYES, IDNO, 0},      {IDRETRY, IDCANCEL, 0},
  };
  const UINT kind = type & MB_TYPEMASK;
  if (kind >= sizeof(kAll) / sizeof(kAll[0])) return answer == IDOK;
  for (int b : kAll[kind])
    if (b != 0 && b == answer) return true;
  return false;
}

}  // namespace

extern "C" int WINAPI MessageBoxW(HWND owner, LPCWSTR text, LPCWSTR caption, UINT type) {
  MessageBoxState& s = state();
  int answer;
  if (!s.answers.empty()) {
    answer = s.answers.front();
    s.answers.pop_front();
    // A box closes only through its own buttons (an OK box closed with Escape answers IDOK).
    if (!has_button(type, answer)) answer = default_button(type);
  } else {
    answer = default_button(type);
    if (s.echo) {
      // UTF-8 whatever the C locale is: %ls would drop a whole text for one character outside it.
      const std::string line =
          "[message box] " + zwin::utf8(caption ? caption : L"Error") + ": " + zwin::utf8(text ? text : L"") + "\n";
      std::fputs(line.c_str(), stderr);
    }
  }
  s.log.push_back({owner, text ? text : L"", caption ? caption : L"Error", type, answer});
  const zwin::MessageBoxRecord record = s.log.back();
  for (zwin::Observer* o : zwin::detail::observers()) o->message_box_shown(record);
  // The box's own message loop runs what waits before the user's answer comes back.
  zwin::detail::settle();
  return answer;
}

namespace zwin {

const std::vector<MessageBoxRecord>& message_box_log() { return state().log; }
void clear_message_box_log() { state().log.clear(); }
void queue_message_box_answer(int button_id) { state().answers.push_back(button_id); }
void clear_message_box_answers() { state().answers.clear(); }
namespace detail {
std::size_t queued_message_box_answers() { return state().answers.size(); }
}  // namespace detail
void set_message_box_echo(bool echo) { state().echo = echo; }

}  // namespace zwin
