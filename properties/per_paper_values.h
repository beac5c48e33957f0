// The eleven per-paper adjustment values and every place that keeps one: its Raster_Paper_Params
// member, its value tag in the settings file, its two custom data keys and the Custom Properties
// dialog's entry of them, its currentPaperParams field, the range its editor enforces, its unit
// and the controls that edit it. The settings file's tags and block line, the dialogs' places and
// value tables, the device's key pairs and plothost's ranges are all read from here
// (docs/developers.md, "Adding a custom key or per-paper value").
//
// Header only and constant: the device, the dialogs and plothost (which does not link the
// plug-in's code) include it alike.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "properties/vocabulary.h"
#include "properties/vocabulary_build.h"
#include "res/resource.h"

struct Per_Paper_Value {
  int32_t Raster_Paper_Params::*field;     // its member; the table is in member order
  std::string_view tag;                    // "<tag>%d</tag>" in a block line of the settings file
  std::string_view keyStem;                // its custom data keys: keyStem_360 and keyStem_720
  std::size_t configItem;                  // the Custom Properties dialog's entry of those keys
  int32_t Current_Paper_Params::*current;  // null for gamma, bothway and mono: dialog members
  int32_t lowest, highest;                 // what its editor lets the user set
  std::string_view meaning;                // what it is, in a few words
  std::string_view unit;                   // empty for a switch or an index into a list
  int dialog;                              // template of the dialog that edits it
  int control;                             // its number field, list or box there; 0: the slider alone
  int slider;                              // 0: none
  std::size_t keyOffset = 0;               // filled in: its place in each key family of kCustomKeys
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

// The place of "<stem>_360" among the eleven _360 keys, where "<stem>_720" must be among the _720
// keys too; a stem that is not there does not build.
constexpr std::size_t key_offset(std::string_view stem) {
  for (std::size_t k = 0; k < kPerResolutionKeyCount; ++k) {
    if (is_key(vocabulary_build::kCustomKeys[kKeyFirst360 + k], stem, L"_360") &&
        is_key(vocabulary_build::kCustomKeys[kKeyFirst720 + k], stem, L"_720")) {
      return k;
    }
  }
  throw "no such per-resolution key";  // not a constant expression: a build error
}

template <std::size_t N>
constexpr std::array<Per_Paper_Value, N> with_key_offsets(std::array<Per_Paper_Value, N> rows) {
  for (Per_Paper_Value& row : rows) row.keyOffset = key_offset(row.keyStem);
  return rows;
}

}  // namespace per_paper_build

// clang-format off
inline constexpr std::array<Per_Paper_Value, 11> perPaperValues = per_paper_build::with_key_offsets<11>({{
    {&Raster_Paper_Params::gamma, "gamma", "GammaMode", kItemGammaMode, nullptr, 0, 1,
     "colour gamma, an index into gammaList", "", IDD_CUSTOM_PROPERTIES, IDC_GAMMA, 0},
    {&Raster_Paper_Params::bothway, "bothway", "BothSideProcess", kItemBothSideProcess, nullptr, 0, 1,
     "bidirectional printing, 0 off and 1 on", "", IDD_CUSTOM_PROPERTIES, IDC_BIDIRECTIONAL, 0},
    {&Raster_Paper_Params::inkdensity, "inkdensity", "InkDensity", kItemInkDensity,
     &Current_Paper_Params::inkdensity, -50, 50,
     "colour density", "%", IDD_PAPER_CONFIG, IDC_INK_DENSITY, IDC_INK_DENSITY_SLIDER},
    {&Raster_Paper_Params::delaytime, "delaytime", "PathDelayTime", kItemPathDelayTime,
     &Current_Paper_Params::delaytime, 0, 50,
     "drying time per head pass", "0.1 s", IDD_PAPER_CONFIG, IDC_DELAY_TIME, IDC_DELAY_TIME_SLIDER},
    {&Raster_Paper_Params::feedoffset, "feedoffset", "FeedOffset", kItemFeedOffset,
     &Current_Paper_Params::feedoffset, -70, 70,
     "paper feed adjustment", "0.01 %", IDD_PAPER_CONFIG, IDC_FEED_OFFSET, IDC_FEED_OFFSET_SLIDER},
    {&Raster_Paper_Params::vacuum, "vacuum", "VacuumIndex", kItemVacuumIndex,
     &Current_Paper_Params::vacuum, 0, 4,
     "paper suction, 0 standard and 1 to 4 the weaker steps -1 to -4", "step", IDD_PAPER_CONFIG, 0, IDC_VACUUM_SLIDER},
    {&Raster_Paper_Params::rolltension, "rolltension", "RollTensionMode", kItemRollTensionMode,
     &Current_Paper_Params::rolltension, 0, 3,
     "roll paper back tension, an index into rollTensionList", "", IDD_PAPER_CONFIG, IDC_ROLL_TENSION, 0},
    {&Raster_Paper_Params::paperthick, "paperthick", "PaperThick", kItemPaperThick,
     &Current_Paper_Params::paperthick, 1, 15,
     "paper thickness", "0.1 mm", IDD_PAPER_CONFIG, IDC_PAPER_THICK, 0},
    {&Raster_Paper_Params::gap, "gap", "PlatenGapMode", kItemPlatenGapMode,
     &Current_Paper_Params::gap, 0, 4,
     "platen gap, an index into platenGapList", "", IDD_PAPER_CONFIG, IDC_PLATEN_GAP, 0},
    {&Raster_Paper_Params::mono, "mono", "MonoGammaMode", kItemMonoGammaMode, nullptr, 0, 4,
     "monochrome gamma, an index into monoGammaList", "", IDD_CUSTOM_PROPERTIES, IDC_GAMMA, 0},
    {&Raster_Paper_Params::pagedrying, "pagedrying", "PageDryingTime", kItemPageDryingTime,
     &Current_Paper_Params::pagedrying, 0, 60,
     "drying time per page", "s", IDD_PAPER_CONFIG, IDC_PAGE_DRYING, IDC_PAGE_DRYING_SLIDER},
}});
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
    "every member of Raster_Paper_Params once, in member order, each with keys of its own");

// The row of a member.
constexpr const Per_Paper_Value& per_paper_value(int32_t Raster_Paper_Params::*field) {
  for (const Per_Paper_Value& value : perPaperValues) {
    if (value.field == field) return value;
  }
  throw "not a per-paper value";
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

// Places of the eleven values in member order; none may be null.
using Paper_Param_Places = std::array<int32_t*, perPaperValues.size()>;

// The places of the eleven members of `params`.
constexpr Paper_Param_Places places_of(Raster_Paper_Params& params) {
  Paper_Param_Places places{};
  for (std::size_t i = 0; i < perPaperValues.size(); ++i) places[i] = &(params.*perPaperValues[i].field);
  return places;
}
