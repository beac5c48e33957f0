// Inside the class library only: the per-thread state of message handling.
#pragma once

#include <vector>

#include "afx/ui.h"

namespace afx_detail {

struct CurrentMessage {
  HWND hwnd;
  UINT message;
  WPARAM wparam;
  LPARAM lparam;
};

struct ThreadState {
  std::vector<CurrentMessage> messages;  // the messages being handled, innermost last
  HWND lockout = nullptr;                // the window whose UpdateData is running
  CDialog* dialog_init = nullptr;        // the dialog whose window is being made
};

ThreadState& thread_state();

// Sets the message being handled for the lifetime of the object (for CWnd::Default).
class MessageScope {
 public:
  MessageScope(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
    thread_state().messages.push_back({hwnd, message, wparam, lparam});
  }
  ~MessageScope() { thread_state().messages.pop_back(); }
  MessageScope(const MessageScope&) = delete;
  MessageScope& operator=(const MessageScope&) = delete;
};

// The application's name for message box captions (null when there is no application object).
LPCWSTR app_caption();

}  // namespace afx_detail
