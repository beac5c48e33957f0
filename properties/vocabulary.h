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

inline constexpr std::size_t kCustomKeyCount = 41;

// Positions in customKeyNames.
enum Custom_Key_Index : std::size_t {
  kKeyChangeColor = 0,       // RASTER_ChangeColor
  kKeyDraw2Black = 1,        // RASTER_Draw2Black
  kKeyConvertColor1 = 2,     // RASTER_ConvertColor1 .. 3 follow
  kKeyCompareColor1 = 5,     // RASTER_RGB_Compare1_IndexColor .. 3 follow
  kKeySwapColor1 = 8,        // RASTER_RGB_Swap1_IndexColor .. 3 follow
  kKeyDeviceId = 11,         // Device_ID
  kKeyPaperKindMkColor = 12, // PaperKindMode_mk_color, then mk_mono, pk_color, pk_mono
  kKeyColorCorrectMode = 16,
  kKeyCartrigeOpt = 17,
  kKeyColor4Mode = 18,
  kKeyFirst360 = 19,         // GammaMode_360 .. PageDryingTime_360 (11 keys)
  kKeyFirst720 = 30,         // GammaMode_720 .. PageDryingTime_720 (11 keys)
  kHelpFileNameIndex = 41,   // the compiled help file of the build
  kHelpTopicIndex = 42,      // "html/menu02"
};
inline constexpr std::size_t kPerResolutionKeyCount = 11;

// The 41 keys in their fixed order, then the help file name and the help topic.
extern const std::array<const wchar_t*, kCustomKeyCount + 2> customKeyNames;

// The device's key table: its four device-only keys, then the 41 keys in the same order.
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
static_assert(kConfigItemCount == 28);

// Which custom data value a key's item holds.
enum class Custom_Key_Kind : uint8_t { Boolean, Long };

// Kind of key i of customKeyNames: keys 0 to 4 are Boolean, 5 to 40 Long.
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
