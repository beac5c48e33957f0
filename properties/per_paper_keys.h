// The per-paper values as a host may know them: each value's key stem (its custom data keys are
// <stem>_360 and <stem>_720), the range the plug-in's editors let the user set, what it is and its
// unit, in the order of the keys in the custom key list (vocabulary.h). Plain data of no type of the
// plug-in: the one header of the plug-in that the host includes (plothost's ranges), as the include
// rule allows (tests/include_rules.cmake). perPaperValues (per_paper_values.h) takes its rows' keys,
// ranges, meanings and units from here, and does not build while the two disagree.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

struct Per_Paper_Key {
  std::string_view stem;
  int32_t lowest, highest;   // what its editor lets the user set
  std::string_view meaning;  // what it is, in a few words
  std::string_view unit;     // empty for a switch or an index into a list
};

// clang-format off
inline constexpr auto perPaperKeys = std::to_array<Per_Paper_Key>({
    {"GammaMode", 0, 1, "colour gamma, an index into gammaList", ""},
    {"BothSideProcess", 0, 1, "bidirectional printing, 0 off and 1 on", ""},
    {"FeedOffset", -70, 70, "paper feed adjustment", "0.01 %"},
    {"InkDensity", -50, 50, "colour density", "%"},
    {"PathDelayTime", 0, 50, "drying time per head pass", "0.1 s"},
    {"PaperThick", 1, 15, "paper thickness", "0.1 mm"},
    {"VacuumIndex", 0, 4, "paper suction, 0 standard and 1 to 4 the weaker steps -1 to -4", "step"},
    {"PlatenGapMode", 0, 4, "platen gap, an index into platenGapList", ""},
    {"MonoGammaMode", 0, 4, "monochrome gamma, an index into monoGammaList", ""},
    {"RollTensionMode", 0, 3, "roll paper back tension, an index into rollTensionList", ""},
    {"PageDryingTime", 0, 60, "drying time per page", "s"},
});
// clang-format on
