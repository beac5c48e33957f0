#include "host/plothost/progress.h"

#include <algorithm>

#include "host/plothost/text.h"

namespace plothost {

void Progress_Display::dialog_opened(HWND, int, bool) {}

std::string Progress_Display::title_of(HWND window) {
  const std::string title = narrow(zwin::window_state(window).text);
  return title.empty() ? std::string("Print Spool Status") : title;
}

int Progress_Display::percent(const Bar& bar) {
  if (bar.max <= bar.min) return 0;
  const long long done = std::clamp(bar.position, bar.min, bar.max) - bar.min;
  return static_cast<int>(done * 100 / (bar.max - bar.min));
}

std::string Progress_Display::label_of(const Bar& bar) const {
  // A window with two bars shows the copies on top of the page.
  int siblings = 0;
  for (const auto& [hwnd, other] : bars_) {
    if (other.parent == bar.parent && !other.destroyed) ++siblings;
  }
  return siblings >= 2 && bar.order == 0 ? "copies" : "page";
}

void Progress_Display::progress_changed(const zwin::ProgressState& state) {
  auto [it, made] = bars_.try_emplace(state.bar);
  Bar& bar = it->second;
  if (made) {
    int order = 0;
    for (const auto& [hwnd, other] : bars_) {
      if (hwnd != state.bar && other.parent == state.parent && !other.destroyed) ++order;
    }
    bar.parent = state.parent;
    bar.order = order;
    order_.push_back(state.bar);
  }
  const bool moved = bar.position != state.position;
  bar.min = state.range_min;
  bar.max = state.range_max;
  bar.position = state.position;
  if (state.destroyed) {
    bar.destroyed = true;
    bool any_left = false;
    for (const auto& [hwnd, other] : bars_) any_left = any_left || !other.destroyed;
    if (!any_left) {
      finish();
      bars_.clear();
      order_.clear();
    }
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
    const int tenth = percent(bar) / 10;
    if (tenth != bar.shown) {
      bar.shown = tenth;
      if (titled_ != bar.parent) {
        titled_ = bar.parent;
        std::fprintf(out_, "%s\n", title_of(bar.parent).c_str());
      }
      std::fprintf(out_, "  %s %d%%\n", label_of(bar).c_str(), tenth * 10);
      std::fflush(out_);
    }
  }
}

void Progress_Display::redraw() {
  std::string line = "\r";
  for (const HWND hwnd : order_) {
    const Bar& bar = bars_[hwnd];
    if (bar.destroyed) continue;
    if (line.size() == 1) line += title_of(bar.parent) + ":";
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
