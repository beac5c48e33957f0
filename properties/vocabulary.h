// The settings vocabulary that the raster device and the two custom-properties dialogs share:
// paper type lists, labelled choice lists, factory defaults per paper, and the custom data keys.
// Everything here is constant data; nothing is written at run time.
//
// Where the tables live: values that are the same in every language are in vocabulary_build.h and
// vocabulary.cpp; the tables that carry localised texts are assembled by each language's folder
// (res/<lang>/vocabulary_texts.cpp) from that language's texts and the shared values.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

// Fixed width of a name or label, in wide characters, terminator included.
inline constexpr std::size_t kVocabularyTextLength = 60;

// One paper type of a paper type list.
struct Raster_Paper_Type {
  wchar_t name[kVocabularyTextLength];  // shown in the paper type list; empty ends the list
  uint8_t wideGamma;                    // 1: monochrome gamma offers monoGammaList (MonoGammaMode)
  uint8_t reserved;                     // always 0
};

// One labelled choice: the label shown to the user and the value handed to the output module.
struct Raster_Choice {
  wchar_t label[kVocabularyTextLength];  // empty ends the list
  int32_t value;
};

// The eleven per-paper adjustment values, in the tag order of the settings file.
struct Raster_Paper_Params {
  int32_t gamma;        // index into gammaList
  int32_t bothway;      // bidirectional printing, 0 or 1
  int32_t inkdensity;   // colour density, %
  int32_t delaytime;    // drying time per head pass, 0.1 s
  int32_t feedoffset;   // paper feed adjustment, 0.01 %
  int32_t vacuum;       // suction step, 0 standard .. 4 weakest
  int32_t rolltension;  // index into rollTensionList
  int32_t paperthick;   // paper thickness, 0.1 mm
  int32_t gap;          // index into platenGapList
  int32_t mono;         // index into monoGammaList
  int32_t pagedrying;   // drying time per page, s
};

// The eight of them that the Paper Config dialog edits, named as their Raster_Paper_Params members.
struct Current_Paper_Params {
  int32_t inkdensity;
  int32_t delaytime;
  int32_t feedoffset;
  int32_t vacuum;
  int32_t rolltension;
  int32_t paperthick;
  int32_t gap;
  int32_t pagedrying;
};

// Paper types per list (the ending record not counted).
inline constexpr std::size_t kMkColorPaperCount = 10;
inline constexpr std::size_t kMkMonoPaperCount = 6;

// The four paper type lists; each ends with a record whose name is empty.
extern const std::array<Raster_Paper_Type, kMkColorPaperCount + 1> paperTypesMkColor;
extern const std::array<Raster_Paper_Type, kMkMonoPaperCount + 1> paperTypesMkMono;
extern const std::array<Raster_Paper_Type, 1> paperTypesPkColor;
extern const std::array<Raster_Paper_Type, 1> paperTypesPkMono;

// The five choice lists; each ends with a record whose label is empty.
extern const std::array<Raster_Choice, 3> gammaList;
extern const std::array<Raster_Choice, 6> monoGammaList;
extern const std::array<Raster_Choice, 3> colorCorrectList;
extern const std::array<Raster_Choice, 5> rollTensionList;
extern const std::array<Raster_Choice, 6> platenGapList;

// Factory defaults: four blocks of 20 rows (colour 360 dpi, colour 720 dpi, monochrome 360 dpi,
// monochrome 720 dpi); see default_rows_for_section and reset_defaults_row.
inline constexpr std::size_t kPaperDefaultsBlock = 20;
extern const std::array<Raster_Paper_Params, 4 * kPaperDefaultsBlock> paperDefaults;

// ---- Custom data keys ------------------------------------------------------------------------

namespace vocabulary_build {
// The custom data keys in their fixed order: the one list that their count and the positions below
// are taken from. The per-paper keys come as two families in the order of perPaperKeys
// (per_paper_keys.h), the _360 one, then the _720 one; a key added to a family goes into both.
inline constexpr auto kCustomKeys = std::to_array<const wchar_t*>({
    L"RASTER_ChangeColor",
    L"RASTER_Draw2Black",
    L"RASTER_ConvertColor1",
    L"RASTER_ConvertColor2",
    L"RASTER_ConvertColor3",
    L"RASTER_RGB_Compare1_IndexColor",
    L"RASTER_RGB_Compare2_IndexColor",
    L"RASTER_RGB_Compare3_IndexColor",
    L"RASTER_RGB_Swap1_IndexColor",
    L"RASTER_RGB_Swap2_IndexColor",
    L"RASTER_RGB_Swap3_IndexColor",
    L"Device_ID",
    L"PaperKindMode_mk_color",
    L"PaperKindMode_mk_mono",
    L"PaperKindMode_pk_color",
    L"PaperKindMode_pk_mono",
    L"ColorCorrectMode",
    L"CartrigeOpt",
    L"Color4Mode",
    L"GammaMode_360",
    L"BothSideProcess_360",
    L"FeedOffset_360",
    L"InkDensity_360",
    L"PathDelayTime_360",
    L"PaperThick_360",
    L"VacuumIndex_360",
    L"PlatenGapMode_360",
    L"MonoGammaMode_360",
    L"RollTensionMode_360",
    L"PageDryingTime_360",
    L"GammaMode_720",
    L"BothSideProcess_720",
    L"FeedOffset_720",
    L"InkDensity_720",
    L"PathDelayTime_720",
    L"PaperThick_720",
    L"VacuumIndex_720",
    L"PlatenGapMode_720",
    L"MonoGammaMode_720",
    L"RollTensionMode_720",
    L"PageDryingTime_720",
});

// The place of a key in kCustomKeys; a name that is not there does not build.
constexpr std::size_t custom_key_position(std::wstring_view name) {
  for (std::size_t i = 0; i < kCustomKeys.size(); ++i) {
    if (name == kCustomKeys[i]) return i;
  }
  throw "a key named in Custom_Key_Index is not in kCustomKeys";  // not a constant expression: a build error
}
}  // namespace vocabulary_build

inline constexpr std::size_t kCustomKeyCount = vocabulary_build::kCustomKeys.size();

// Positions in customKeyNames, found in the key list.
enum Custom_Key_Index : std::size_t {
  kKeyChangeColor = vocabulary_build::custom_key_position(L"RASTER_ChangeColor"),
  kKeyDraw2Black = vocabulary_build::custom_key_position(L"RASTER_Draw2Black"),
  kKeyConvertColor1 = vocabulary_build::custom_key_position(L"RASTER_ConvertColor1"),            // .. 3 follow
  kKeyCompareColor1 = vocabulary_build::custom_key_position(L"RASTER_RGB_Compare1_IndexColor"),  // .. 3 follow
  kKeySwapColor1 = vocabulary_build::custom_key_position(L"RASTER_RGB_Swap1_IndexColor"),        // .. 3 follow
  kKeyDeviceId = vocabulary_build::custom_key_position(L"Device_ID"),
  // PaperKindMode_mk_color, then mk_mono, pk_color, pk_mono
  kKeyPaperKindMkColor = vocabulary_build::custom_key_position(L"PaperKindMode_mk_color"),
  kKeyColorCorrectMode = vocabulary_build::custom_key_position(L"ColorCorrectMode"),
  kKeyCartrigeOpt = vocabulary_build::custom_key_position(L"CartrigeOpt"),
  kKeyColor4Mode = vocabulary_build::custom_key_position(L"Color4Mode"),
  kKeyFirst360 = vocabulary_build::custom_key_position(L"GammaMode_360"),  // the _360 family
  kKeyFirst720 = vocabulary_build::custom_key_position(L"GammaMode_720"),  // the _720 family
  kHelpFileNameIndex = kCustomKeyCount,                                    // the compiled help file of the build
  kHelpTopicIndex = kCustomKeyCount + 1,                                   // "html/menu02"
};
// The two families fill the end of the list, as long as each other.
inline constexpr std::size_t kPerResolutionKeyCount = kKeyFirst720 - kKeyFirst360;
static_assert(kKeyFirst720 + kPerResolutionKeyCount == kCustomKeyCount,
              "kCustomKeys ends with the _360 family and then the _720 family, as long as each other");

// The keys in their fixed order, then the help file name and the help topic.
extern const std::array<const wchar_t*, kCustomKeyCount + 2> customKeyNames;

// The device's key table: its four device-only keys, then the custom keys in the same order.
inline constexpr std::size_t kDeviceOnlyKeyCount = 4;
extern const std::array<const wchar_t*, kDeviceOnlyKeyCount + kCustomKeyCount> deviceKeyNames;

// The 28 keys the Custom Properties dialog binds, in the order it keeps their items (m_configItems).
// A per-resolution entry holds the _360 or _720 item of its key, a PaperKindMode entry the _color or
// _mono item.
enum Config_Item_Slot : std::size_t {
  kItemChangeColor,
  kItemDraw2Black,
  kItemConvertColor1,                           // .. 3 follow
  kItemCompareColor1 = kItemConvertColor1 + 3,  // .. 3 follow
  kItemSwapColor1 = kItemCompareColor1 + 3,     // .. 3 follow
  kItemDeviceId = kItemSwapColor1 + 3,
  kItemGammaMode,
  kItemPaperKindMk,
  kItemPaperKindPk,
  kItemBothSideProcess,
  kItemColorCorrectMode,
  kItemFeedOffset,
  kItemInkDensity,
  kItemPathDelayTime,
  kItemPaperThick,
  kItemVacuumIndex,
  kItemCartrigeOpt,
  kItemColor4Mode,
  kItemPageDryingTime,
  kItemPlatenGapMode,
  kItemRollTensionMode,
  kItemMonoGammaMode,
  kConfigItemCount
};
// The colour and device items, the two paper kinds, ColorCorrectMode, CartrigeOpt, Color4Mode, and
// one per per-paper value: an entry forgotten here does not build.
static_assert(kConfigItemCount == kItemDeviceId + 1 + 5 + kPerResolutionKeyCount,
              "Config_Item_Slot has an entry for every per-paper value");

// Which custom data value a key's item holds.
enum class Custom_Key_Kind : uint8_t { Boolean, Long };

// Kind of key i of customKeyNames: the five switches are Boolean, the rest Long.
inline constexpr Custom_Key_Kind custom_key_kind(std::size_t index) {
  return index < kKeyCompareColor1 ? Custom_Key_Kind::Boolean : Custom_Key_Kind::Long;
}

// ---- Rules for reading the tables ------------------------------------------------------------

// Number of records before the first one with an empty name (or label); the whole span when
// no record is empty.
std::size_t list_length(std::span<const Raster_Paper_Type> list);
std::size_t list_length(std::span<const Raster_Choice> list);

// Record `index` of a list, or null when the index lies outside the walked list.
const Raster_Paper_Type* list_entry(std::span<const Raster_Paper_Type> list, int32_t index);
const Raster_Choice* list_entry(std::span<const Raster_Choice> list, int32_t index);

// Value of choice `index`, or nothing when the index lies outside the walked list.
std::optional<int32_t> choice_value(std::span<const Raster_Choice> list, int32_t index);

// True for the colour counts that mean colour mode (4 and 256); every other count is monochrome.
bool is_color_count(int32_t colorCount);

// True when the `_360` key family applies: the resolution is exactly 360.0 dpi.
bool uses_360_keys(double dpi);

// The eleven per-resolution key names of the family that `dpi` selects, in key order.
std::span<const wchar_t* const> per_resolution_keys(double dpi);

// The paper type list of a cartridge (CartrigeOpt 0 matte black, other photo black) and mode.
std::span<const Raster_Paper_Type> paper_type_list(int32_t cartrigeOpt, bool colorMode);

// The PaperKindMode key that a cartridge and mode bind.
const wchar_t* paper_kind_key(int32_t cartrigeOpt, bool colorMode);

// wideGamma of a paper as the device reads it: entry of the cartridge's monochrome list
// (matte black: paperKindMk, photo black: paperKindPk); 0 for an index outside the list.
uint8_t mono_wide_gamma(int32_t cartrigeOpt, int32_t paperKindMk, int32_t paperKindPk);

// The two paperDefaults rows of settings file section n ("paper01" .. "paper16"), or nothing for
// a section outside 1 to 16: n - 1 and n + 19 for colour papers, n + 29 and n + 49 for monochrome.
struct Default_Rows {
  std::size_t row360;
  std::size_t row720;
};
std::optional<Default_Rows> default_rows_for_section(int32_t section);

// The paperDefaults row that Reset To Defaults takes: the 720 dpi block only at exactly 720.0 dpi,
// the row offset by the paper index (photo black: plus 10 in colour, plus 6 in monochrome).
// Nothing when the row would leave its block of 20.
std::optional<std::size_t> reset_defaults_row(bool colorMode, double dpi, int32_t cartrigeOpt, int32_t paperIndex);
