// The summary after a plot, and the watch on the status windows that finds the pages on which
// nothing was drawn.
#include "host/plothost/plot_report.h"

#include <cstdio>

namespace plothost {
namespace {

// The device's status window for a page on which nothing was drawn (its template 117).
constexpr int kNothingDrawnTemplate = 117;

std::string size_text(int64_t bytes) {
  char text[64];
  if (bytes >= (int64_t{1} << 30)) {
    std::snprintf(text, sizeof text, "%.2f GiB", static_cast<double>(bytes) / (1 << 30));
  } else if (bytes >= (1 << 20)) {
    std::snprintf(text, sizeof text, "%.1f MiB", static_cast<double>(bytes) / (1 << 20));
  } else {
    std::snprintf(text, sizeof text, "%lld bytes", static_cast<long long>(bytes));
  }
  return text;
}

}  // namespace

void Empty_Page_Watch::dialog_opened(HWND, int template_id, bool) {
  // One status window per page, opened before the page ends.
  if (template_id == kNothingDrawnTemplate) empty_.push_back(pages_done_ + 1);
}

void Empty_Page_Watch::page_done(int page) { pages_done_ = page; }

std::string summary_text(const Plot_Summary& summary, const std::filesystem::path& output,
                         const std::vector<int>& empty_pages) {
  std::string out;
  char line[256];
  out += "plotted " + std::to_string(summary.pages) + " page" + (summary.pages == 1 ? "" : "s") + " into " +
         output.string() + "\n";
  for (const int page : empty_pages) out += "  page " + std::to_string(page) + ": nothing drawn, no printer data\n";
  if (summary.pages > 0 && static_cast<int>(empty_pages.size()) == summary.pages) {
    out += "  nothing was drawn on any page: the output holds no printer data\n";
  }
  out += "  jobs " + std::to_string(summary.jobs) + ", bands " + std::to_string(summary.bands) + ", " +
         size_text(summary.bytes) + " of printer data\n";
  std::snprintf(line, sizeof line, "  %.2f s", summary.seconds);
  out += line;
  for (std::size_t i = 0; i < summary.page_seconds.size(); ++i) {
    std::snprintf(line, sizeof line, "%spage %zu %.2f s", i == 0 ? " (" : ", ", i + 1, summary.page_seconds[i]);
    out += line;
  }
  out += summary.page_seconds.empty() ? "\n" : ")\n";
  out += "  peak memory " + size_text(summary.peak_rss_bytes) + " (page image " + size_text(summary.peak_image_bytes) +
         ")\n";
  return out;
}

}  // namespace plothost
