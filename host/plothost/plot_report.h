// What plothost tells the user after a plot: the summary, with the pages on which nothing was drawn
// (the device sends no printer data for them), which it learns by watching the device's status
// window while the plot runs.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include <win/automation.h>

#include "host/plothost/plot.h"

namespace plothost {

// Watches a plot's status windows: the device opens its "nothing drawn" window (template 117) at
// the end of a page on which no drawing action reached it, and then passes no data on. Register it
// as an observer of the window system for the length of the plot, and tell it each page's end.
class Empty_Page_Watch final : public zwin::Observer {
 public:
  void dialog_opened(HWND dialog, int template_id, bool modal) override;
  // The page `page` (from 1) has ended.
  void page_done(int page);
  // The pages (from 1) on which nothing was drawn, in order.
  const std::vector<int>& empty_pages() const { return empty_; }

 private:
  int pages_done_ = 0;
  std::vector<int> empty_;
};

// The summary of a plot that went out whole: pages, the empty ones by number (and a plain word
// when no page had anything drawn), jobs, bands, bytes, times and memory. Lines end with a newline.
std::string summary_text(const Plot_Summary& summary, const std::filesystem::path& output,
                         const std::vector<int>& empty_pages);

}  // namespace plothost
