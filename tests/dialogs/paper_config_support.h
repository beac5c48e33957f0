// The Paper Config dialog as the dialog tests see it: its controls, its eight values in one order
// (the keys that hold them, what the dialog shows of them), and the values the tests start from.
#pragma once

#include <array>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "dialog_test_support.h"

namespace dialog_test {

// Controls of the Paper Config dialog.
enum Paper_Control : int {
  kReset = 1031,
  kRollTension = 1032,
  kThickness = 1033,
  kDensitySlider = 1034,
  kFeed = 1035,
  kDensity = 1036,
  kHeadPass = 1037,
  kHeadPassSlider = 1038,
  kFeedSlider = 1039,
  kSuctionSlider = 1040,
  kPlatenGap = 1041,
  kPageSlider = 1043,
  kPage = 1044,
};

// The eight values in one order everywhere below: density, head pass, page drying, feed,
// thickness, suction, roll tension, platen gap.
using Values = std::array<int, 8>;
inline const char* const kPaperConfigKeys[] = {"InkDensity", "PathDelayTime", "PageDryingTime",  "FeedOffset",
                                               "PaperThick", "VacuumIndex",   "RollTensionMode", "PlatenGapMode"};
// The number fields and the sliders in the same order (0: none).
inline constexpr std::array<int, 8> kFields = {kDensity, kHeadPass, kPage, kFeed, kThickness, 0, 0, 0};
inline constexpr std::array<int, 8> kSliders = {
    kDensitySlider, kHeadPassSlider, kPageSlider, kFeedSlider, 0, kSuctionSlider, 0, 0};

// The values every test starts from unless it says otherwise.
// The platen gap "Wide" is also the beginning of another entry's label, "Wider".
inline constexpr Values kStart = {12, 7, 20, -30, 4, 2, 1, 2};

// Custom settings that give the keys of a family ("_360" or "_720") the values, after `more`.
inline std::vector<std::pair<std::string, std::string>> items_of(
    const Values& values, const char* family, std::vector<std::pair<std::string, std::string>> more = {}) {
  for (std::size_t i = 0; i < values.size(); ++i)
    more.emplace_back(std::string(kPaperConfigKeys[i]) + family, std::to_string(values[i]));
  return more;
}

// The values the items of a family hold (-999 for an item that is missing).
inline Values stored(const VT_Plotter_Definition& definition, const char* family) {
  Values values{};
  for (std::size_t i = 0; i < values.size(); ++i) {
    const std::string key = std::string(kPaperConfigKeys[i]) + family;
    values[i] = item_value(definition, std::wstring(key.begin(), key.end()).c_str()).value_or(-999);
  }
  return values;
}

// What the Paper Config dialog shows: the five texts, the five slider positions, the two list
// selections (in the order of Values; a place without its kind of control holds "" or 0).
struct Paper_Config_Shown {
  std::array<std::wstring, 8> texts;
  std::array<int, 8> positions{};
  int tension = 0, gap = 0;
  bool operator==(const Paper_Config_Shown&) const = default;
};

inline Paper_Config_Shown shown_in(HWND dialog) {
  Paper_Config_Shown shown;
  for (std::size_t i = 0; i < 8; ++i) {
    if (kFields[i] != 0) shown.texts[i] = zwin::control_state(dialog, kFields[i]).text;
    if (kSliders[i] != 0) shown.positions[i] = zwin::control_state(dialog, kSliders[i]).position;
  }
  shown.tension = zwin::control_state(dialog, kRollTension).selection;
  shown.gap = zwin::control_state(dialog, kPlatenGap).selection;
  return shown;
}

// What the dialog shows for values that are all in range.
inline Paper_Config_Shown shown_for(const Values& v) {
  Paper_Config_Shown shown;
  for (std::size_t i = 0; i < 8; ++i) {
    if (kFields[i] != 0) shown.texts[i] = std::to_wstring(v[i]);
    if (kSliders[i] != 0) shown.positions[i] = v[i];
  }
  shown.tension = v[6];
  shown.gap = v[7];
  return shown;
}

inline std::ostream& operator<<(std::ostream& out, const Paper_Config_Shown& s) {
  for (const std::wstring& t : s.texts) out << '"' << std::string(t.begin(), t.end()) << "\" ";
  for (int p : s.positions) out << p << ' ';
  return out << "tension " << s.tension << " gap " << s.gap;
}

// An action that reads what the Paper Config dialog shows.
inline zwin::UserAction read(Paper_Config_Shown& shown) {
  return act::run([&shown](HWND dialog) { shown = shown_in(dialog); });
}

}  // namespace dialog_test
