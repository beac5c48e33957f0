// The per-paper adjustment values and every place that keeps one: its Raster_Paper_Params member,
// its value tag in the settings file, its two custom data keys (their range, meaning and unit come
// from their row of perPaperKeys, per_paper_keys.h), the Custom Properties dialog's entry of them,
// its currentPaperParams field and the controls that edit it. The settings file's tags and block
// line, the dialogs' places and value tables and the device's key pairs are all read from here
// (docs/developers.md, "Adding a custom key or per-paper value").
//
// Header only and constant: the device and the dialogs include it alike.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string_view>

#include "properties/per_paper_keys.h"
#include "properties/vocabulary.h"
#include "properties/vocabulary_build.h"
#include "res/resource.h"

struct Per_Paper_Value {
  int32_t Raster_Paper_Params::*field;     // its member; the table is in member order
  std::string_view tag;                    // "<tag>%d</tag>" in a block line of the settings file
  std::string_view keyStem;                // its custom data keys, keyStem_360 and keyStem_720: a row of perPaperKeys
  std::size_t configItem;                  // the Custom Properties dialog's entry of those keys
  int32_t Current_Paper_Params::*current;  // null for gamma, bothway and mono: dialog members
  int dialog;                              // template of the dialog that edits it
  int control;                             // its number field, list or box there; 0: the slider alone
  int slider;                              // 0: none
  // Filled in from its row of perPaperKeys: what its editor lets the user set, what it is, its unit
  // (empty for a switch or an index into a list), and its place in each key family of kCustomKeys.
  int32_t lowest = 0, highest = 0;
  std::string_view meaning = {};
  std::string_view unit = {};
  std::size_t keyOffset = 0;
};

namespace per_paper_build {

// True when `key` is `stem` followed by `suffix`.
constexpr bool is_key(std::wstring_view key, std::string_view stem, std::wstring_view suffix) {
  if (key.size() != stem.size() + suffix.size() || key.substr(stem.size()) != suffix) return false;
  for (std::size_t i = 0; i < stem.size(); ++i) {
    if (key[i] != static_cast<wchar_t>(stem[i])) return false;
  }
  return true;
}

// The key families of kCustomKeys hold the keys of perPaperKeys, in its order.
static_assert(
    [] {
      if (perPaperKeys.size() != kPerResolutionKeyCount) return false;
      for (std::size_t k = 0; k < perPaperKeys.size(); ++k) {
        if (!is_key(vocabulary_build::kCustomKeys[kKeyFirst360 + k], perPaperKeys[k].stem, L"_360") ||
            !is_key(vocabulary_build::kCustomKeys[kKeyFirst720 + k], perPaperKeys[k].stem, L"_720")) {
          return false;
        }
      }
      return true;
    }(),
    "kCustomKeys (vocabulary.h) holds <stem>_360 and <stem>_720 of every row of perPaperKeys (per_paper_keys.h), "
    "in its order");

// Each row with what its key's row of perPaperKeys says; a stem that has none does not build.
template <std::size_t N>
constexpr std::array<Per_Paper_Value, N> with_keys(std::array<Per_Paper_Value, N> rows) {
  for (Per_Paper_Value& row : rows) {
    std::size_t k = 0;
    while (k < perPaperKeys.size() && perPaperKeys[k].stem != row.keyStem) ++k;
    if (k == perPaperKeys.size()) throw "a perPaperValues row's keyStem has no row in perPaperKeys";
    row.lowest = perPaperKeys[k].lowest;
    row.highest = perPaperKeys[k].highest;
    row.meaning = perPaperKeys[k].meaning;
    row.unit = perPaperKeys[k].unit;
    row.keyOffset = k;
  }
  return rows;
}

}  // namespace per_paper_build

// clang-format off
inline constexpr auto perPaperValues = per_paper_build::with_keys(std::to_array<Per_Paper_Value>({
    {&Raster_Paper_Params::gamma, "gamma", "GammaMode", kItemGammaMode, nullptr,
     IDD_CUSTOM_PROPERTIES, IDC_GAMMA, 0},
    {&Raster_Paper_Params::bothway, "bothway", "BothSideProcess", kItemBothSideProcess, nullptr,
     IDD_CUSTOM_PROPERTIES, IDC_BIDIRECTIONAL, 0},
    {&Raster_Paper_Params::inkdensity, "inkdensity", "InkDensity", kItemInkDensity, &Current_Paper_Params::inkdensity,
     IDD_PAPER_CONFIG, IDC_INK_DENSITY, IDC_INK_DENSITY_SLIDER},
    {&Raster_Paper_Params::delaytime, "delaytime", "PathDelayTime", kItemPathDelayTime, &Current_Paper_Params::delaytime,
     IDD_PAPER_CONFIG, IDC_DELAY_TIME, IDC_DELAY_TIME_SLIDER},
    {&Raster_Paper_Params::feedoffset, "feedoffset", "FeedOffset", kItemFeedOffset, &Current_Paper_Params::feedoffset,
     IDD_PAPER_CONFIG, IDC_FEED_OFFSET, IDC_FEED_OFFSET_SLIDER},
    {&Raster_Paper_Params::vacuum, "vacuum", "VacuumIndex", kItemVacuumIndex, &Current_Paper_Params::vacuum,
     IDD_PAPER_CONFIG, 0, IDC_VACUUM_SLIDER},
    {&Raster_Paper_Params::rolltension, "rolltension", "RollTensionMode", kItemRollTensionMode,
     &Current_Paper_Params::rolltension, IDD_PAPER_CONFIG, IDC_ROLL_TENSION, 0},
    {&Raster_Paper_Params::paperthick, "paperthick", "PaperThick", kItemPaperThick, &Current_Paper_Params::paperthick,
     IDD_PAPER_CONFIG, IDC_PAPER_THICK, 0},
    {&Raster_Paper_Params::gap, "gap", "PlatenGapMode", kItemPlatenGapMode, &Current_Paper_Params::gap,
     IDD_PAPER_CONFIG, IDC_PLATEN_GAP, 0},
    {&Raster_Paper_Params::mono, "mono", "MonoGammaMode", kItemMonoGammaMode, nullptr,
     IDD_CUSTOM_PROPERTIES, IDC_GAMMA, 0},
    {&Raster_Paper_Params::pagedrying, "pagedrying", "PageDryingTime", kItemPageDryingTime,
     &Current_Paper_Params::pagedrying, IDD_PAPER_CONFIG, IDC_PAGE_DRYING, IDC_PAGE_DRYING_SLIDER},
}));
// clang-format on

static_assert(
    [] {
      Raster_Paper_Params params{};
      std::size_t offsets = 0;
      for (std::size_t i = 0; i < perPaperValues.size(); ++i) {
        if (i > 0 && !(&(params.*perPaperValues[i - 1].field) < &(params.*perPaperValues[i].field))) return false;
        offsets |= std::size_t{1} << perPaperValues[i].keyOffset;
      }
      return sizeof params == perPaperValues.size() * sizeof(int32_t) && offsets == (1u << kPerResolutionKeyCount) - 1;
    }(),
    "perPaperValues has a row for every member of Raster_Paper_Params, in member order, each with keys of its own");

// The row of a member.
constexpr const Per_Paper_Value& per_paper_value(int32_t Raster_Paper_Params::*field) {
  for (const Per_Paper_Value& value : perPaperValues) {
    if (value.field == field) return value;
  }
  throw std::logic_error(
      "per_paper_value: a member of Raster_Paper_Params that has no row in perPaperValues "
      "(properties/per_paper_values.h)");
}

// The custom data key of a value in the _360 family or the _720 one.
constexpr const wchar_t* per_paper_key(const Per_Paper_Value& value, bool family360) {
  return vocabulary_build::kCustomKeys[(family360 ? kKeyFirst360 : kKeyFirst720) + value.keyOffset];
}

// The member each per-resolution key carries, in key order (GammaMode, BothSideProcess,
// FeedOffset, InkDensity, PathDelayTime, PaperThick, VacuumIndex, PlatenGapMode, MonoGammaMode,
// RollTensionMode, PageDryingTime).
inline constexpr std::array<int32_t Raster_Paper_Params::*, kPerResolutionKeyCount> perResolutionKeyFields = [] {
  std::array<int32_t Raster_Paper_Params::*, kPerResolutionKeyCount> fields{};
  for (const Per_Paper_Value& value : perPaperValues) fields[value.keyOffset] = value.field;
  return fields;
}();

// Places of the values in member order; none may be null.
using Paper_Param_Places = std::array<int32_t*, perPaperValues.size()>;

// The places of the members of `params`.
constexpr Paper_Param_Places places_of(Raster_Paper_Params& params) {
  Paper_Param_Places places{};
  for (std::size_t i = 0; i < perPaperValues.size(); ++i) places[i] = &(params.*perPaperValues[i].field);
  return places;
}
