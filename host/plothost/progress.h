// The status window's progress as the terminal shows it: the device's "Print Spool Status" window
// has a page bar and, for two or more copies, a copies bar; this observer of the window system
// draws them as a progress line on a terminal, or prints plain lines at every tenth otherwise.
// Before the window, while the host draws a page, the drawing's own progress is shown the same way,
// and so is the decoding of a page's rows.
#pragma once

#include <cstddef>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include <win/automation.h>

namespace plothost {

class Progress_Display final : public zwin::Observer {
 public:
  // `terminal`: redraw one line in place; otherwise print a line per tenth of a bar.
  Progress_Display(std::FILE* out, bool terminal) : out_(out), terminal_(terminal) {}
  // Ends a progress line still open, so that a message after a failed plot starts on its own line.
  ~Progress_Display() override { finish(); }
  Progress_Display(const Progress_Display&) = delete;
  Progress_Display& operator=(const Progress_Display&) = delete;
  void dialog_opened(HWND dialog, int template_id, bool modal) override;
  void progress_changed(const zwin::ProgressState& state) override;
  // The host has played `played` of the `calls` drawing calls of page `page` of `pages`.
  void drawing(int page, int pages, std::size_t played, std::size_t calls);
  // `done` of the `rows` rows of page `page` of `pages` are decoded (0 of 0: the page is done).
  void decoding(int page, int pages, std::size_t done, std::size_t rows);
  // The page went out whole: the bars of its status window are shown at 100 %.
  void page_finished();
  // Ends a progress line still open on the terminal.
  void finish();

 private:
  struct Bar {
    HWND parent = nullptr;
    int order = 0;  // creation order within its window
    int min = 0, max = 0, position = 0;
    int shown = -1;  // tenth (plain) or percent (terminal) last shown
    bool destroyed = false;
  };
  std::string label_of(const Bar& bar) const;
  // Forgets the bars of a status window that has closed.
  void forget_closed_window();
  // One bar's line of the plain output, with the window's title before the first.
  void plain_line(const Bar& bar, int percent);
  // The status window's title as it is now (the device sets the copies count after creating it).
  static std::string title_of(HWND window);
  static int percent(const Bar& bar);
  // A page's own progress: "Drawing page 1 of 3: [###   ] 40%" on a terminal, else the title
  // line "Drawing page 1 of 3" and a line "  drawn 40%" per tenth.
  void page_step(const char* title, const char* word, int page, int pages, std::size_t done, std::size_t total);
  void redraw();

  std::FILE* out_;
  bool terminal_;
  bool line_open_ = false;
  HWND titled_ = nullptr;  // the window whose title plain output printed last
  std::map<HWND, Bar> bars_;
  std::vector<HWND> order_;
  bool closed_ = false;    // every bar of the window is destroyed; kept until the page is done
  std::string shown_title_;  // the title the terminal line shows
  int drawing_page_ = 0;     // the page whose drawing (or decoding) progress shows
  int drawing_shown_ = -1; // percent (terminal) or tenth (plain) last shown
};

}  // namespace plothost
