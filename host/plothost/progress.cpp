// The progress line on the terminal: the status window's bars, the drawing of a page and the
// decoding of its rows, redrawn on one line or printed at every tenth.
#include "host/plothost/progress.h"

#include <algorithm>

#include "host/plothost/text.h"

namespace plothost {

// Bars are learned from progress_changed alone; the opening of a dialog changes nothing.
void Progress_Display::dialog_opened(HWND, int, bool) {}

std::string Progress_Display::title_of(HWND window) {
  const std::string title = narrow(zwin::window_state(window).text);
  return title.empty() ? std::string("Print Spool Status") : title;
}

int Progress_Display::percent(const Bar& bar) {
  // An empty or inverted range counts as 0%; done is long long so done * 100 cannot overflow. Min
  // 0, max 8, position 3 gives 300 / 8 = 37.
  if (bar.max <= bar.min) return 0;
  const long long done = std::clamp(bar.position, bar.min, bar.max) - bar.min;
  return static_cast<int>(done * 100 / (bar.max - bar.min));
}

std::string Progress_Display::label_of(const Bar& bar) const {
  // A window with two bars shows the copies on top of the page.
  int siblings = 0;
  for (const auto& [hwnd, other] : bars_) {
    if (other.parent == bar.parent) ++siblings;
  }
  return siblings >= 2 && bar.order == 0 ? "copies" : "page";
}

void Progress_Display::forget_closed_window() {
  // Acts only once every bar of the window is destroyed: ends the open line and drops the bars, so
  // the next window starts at order 0 on a fresh line.
  if (!closed_) return;
  finish();
  bars_.clear();
  order_.clear();
  closed_ = false;
}

void Progress_Display::plain_line(const Bar& bar, int percent) {
  if (titled_ != bar.parent) {
    titled_ = bar.parent;
    std::fprintf(out_, "%s\n", title_of(bar.parent).c_str());
  }
  std::fprintf(out_, "  %s %d%%\n", label_of(bar).c_str(), percent);
  std::fflush(out_);
}

void Progress_Display::drawing(int page, int pages, std::size_t played, std::size_t calls) {
  page_step("Drawing", "drawn", page, pages, played, calls);
}

void Progress_Display::decoding(int page, int pages, std::size_t done, std::size_t rows) {
  page_step("Decoding", "decoded", page, pages, done, rows);
}

void Progress_Display::page_step(const char* title, const char* word, int page, int pages, std::size_t done,
                                 std::size_t total) {
  forget_closed_window();
  // A total of zero counts as 100%, as for 0 of 0 rows; 3 of 8 gives 37.
  const int p = total == 0 ? 100 : static_cast<int>(done * 100 / total);
  const bool new_page = page != drawing_page_;
  drawing_page_ = page;
  if (terminal_) {
    // Nothing is redrawn unless the page or the percent changes; the plain branch compares tenths,
    // and page_finished resets drawing_shown_ to -1.
    if (!new_page && p == drawing_shown_) return;
    drawing_shown_ = p;
    constexpr int kWidth = 30;
    // 37% fills 37 * 30 / 100 = 11 of the 30 cells.
    const int filled = p * kWidth / 100;
    std::fprintf(out_, "\r%s page %d of %d:  [%s%s] %d%%\x1b[K", title, page, pages,
                 std::string(static_cast<std::size_t>(filled), '#').c_str(),
                 std::string(static_cast<std::size_t>(kWidth - filled), ' ').c_str(), p);
    line_open_ = true;
  } else {
    if (!new_page && p / 10 == drawing_shown_) return;
    if (new_page) std::fprintf(out_, "%s page %d of %d\n", title, page, pages);
    drawing_shown_ = p / 10;
    std::fprintf(out_, "  %s %d%%\n", word, p / 10 * 10);
    // Resetting titled_ makes the next bar line print its window's title again after these page
    // lines.
    titled_ = nullptr;
  }
  std::fflush(out_);
}

void Progress_Display::page_finished() {
  drawing_shown_ = -1;
  if (!closed_) return;
  for (auto& [hwnd, bar] : bars_) {
    if (bar.max <= bar.min) continue;
    // Bars not yet shown complete are set to their max; plain output prints a 100% line for each
    // such bar.
    const bool behind = terminal_ ? percent(bar) < 100 : bar.shown < 10;
    bar.position = bar.max;
    if (behind && !terminal_) plain_line(bar, 100);
  }
  if (terminal_) redraw();
  forget_closed_window();
}

void Progress_Display::progress_changed(const zwin::ProgressState& state) {
  // An unknown bar arriving after the old window closed belongs to a new window, so the old bars
  // go first.
  if (closed_ && !bars_.count(state.bar)) forget_closed_window();
  auto [it, made] = bars_.try_emplace(state.bar);
  Bar& bar = it->second;
  if (made) {
    int order = 0;
    for (const auto& [hwnd, other] : bars_) {
      // The order counts the live bars of the same window already known, so the first bar created
      // gets 0.
      if (hwnd != state.bar && other.parent == state.parent && !other.destroyed) ++order;
    }
    bar.parent = state.parent;
    bar.order = order;
    order_.push_back(state.bar);
  }
  // Compared before the update, so a change of range alone redraws nothing.
  const bool moved = bar.position != state.position;
  bar.min = state.range_min;
  bar.max = state.range_max;
  bar.position = state.position;
  if (state.destroyed) {
    bar.destroyed = true;
    bool any_left = false;
    for (const auto& [hwnd, other] : bars_) any_left = any_left || !other.destroyed;
    // The line stays as it is until the page is done (page_finished) or another window opens.
    if (!any_left) closed_ = true;
    return;
  }
  if (!moved) return;
  if (terminal_) {
    const int p = percent(bar);
    if (p != bar.shown) {
      bar.shown = p;
      redraw();
    }
  } else {
    // Plain output prints once per new tenth: 37% is tenth 3, printed as 30%.
    const int tenth = percent(bar) / 10;
    if (tenth != bar.shown) {
      bar.shown = tenth;
      plain_line(bar, tenth * 10);
    }
  }
}

void Progress_Display::redraw() {
  std::string line = "\r";
  for (const HWND hwnd : order_) {
    const Bar& bar = bars_[hwnd];
    // While the window is open its destroyed bars are left out; once it has closed, all of them
    // are drawn.
    if (bar.destroyed && !closed_) continue;
    if (line.size() == 1) {
      // A closed window has no title left: the one shown last stands.
      if (!closed_) shown_title_ = title_of(bar.parent);
      line += shown_title_ + ":";
    }
    const int p = percent(bar);
    constexpr int kWidth = 30;
    const int filled = p * kWidth / 100;
    line += "  " + label_of(bar) + " [" + std::string(static_cast<std::size_t>(filled), '#') +
            std::string(static_cast<std::size_t>(kWidth - filled), ' ') + "] " + std::to_string(p) + "%";
  }
  line += "\x1b[K";  // clear what a longer line left behind
  std::fputs(line.c_str(), out_);
  std::fflush(out_);
  line_open_ = true;
}

void Progress_Display::finish() {
  if (line_open_) {
    std::fputc('\n', out_);
    std::fflush(out_);
    line_open_ = false;
  }
}

}  // namespace plothost
