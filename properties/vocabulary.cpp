// The language-independent vocabulary tables and the rules for reading them.
#include "properties/vocabulary.h"

#include "properties/vocabulary_build.h"

using vocabulary_build::build_choice_list;
using vocabulary_build::copy_text;
using vocabulary_build::kCustomKeys;
using vocabulary_build::kMatteBlackPaperRows;

// Gamma labels are the same in every language build.
constinit const std::array<Raster_Choice, 3> gammaList =
    build_choice_list<2>({L"1.8", L"2.2"}, {180, 220});

constinit const std::array<Raster_Choice, 6> monoGammaList =
    build_choice_list<5>({L"1.6", L"1.8", L"2.0", L"2.2", L"2.4"}, {160, 180, 200, 220, 240});

// The photo-black cartridge has no paper types of its own: each list holds only its ending record.
constinit const std::array<Raster_Paper_Type, 1> paperTypesPkColor = {};
constinit const std::array<Raster_Paper_Type, 1> paperTypesPkMono = {};

namespace {

// Factory defaults of one matte-black paper type; its 360 and 720 dpi rows are equal.
constexpr Raster_Paper_Params matte_black_defaults(const vocabulary_build::Paper_Type_Row& type) {
  return Raster_Paper_Params{
      .gamma = 1,
      .bothway = 1,
      .inkdensity = 0,
      .delaytime = 0,
      .feedoffset = 0,
      .vacuum = 0,
      .rolltension = 0,
      .paperthick = type.thicknessClass,
      .gap = 0,
      .mono = 3,
      .pagedrying = type.pageDrying,
  };
}

// Rows 0-9, 20-29, 40-45 and 60-65 hold the matte-black papers; every other row is zero, so the
// photo-black papers (colour rows + 10, monochrome rows + 6) reset to zeros.
constexpr std::array<Raster_Paper_Params, 4 * kPaperDefaultsBlock> build_paper_defaults() {
  std::array<Raster_Paper_Params, 4 * kPaperDefaultsBlock> rows{};
  constexpr struct {
    std::size_t first;
    std::size_t papers;
  } blocks[] = {
      {0 * kPaperDefaultsBlock, kMkColorPaperCount},  // colour, 360 dpi
      {1 * kPaperDefaultsBlock, kMkColorPaperCount},  // colour, 720 dpi
      {2 * kPaperDefaultsBlock, kMkMonoPaperCount},   // monochrome, 360 dpi
      {3 * kPaperDefaultsBlock, kMkMonoPaperCount},   // monochrome, 720 dpi
  };
  for (const auto& block : blocks) {
    for (std::size_t i = 0; i < block.papers; ++i) {
      rows[block.first + i] = matte_black_defaults(kMatteBlackPaperRows[i]);
    }
  }
  return rows;
}

constexpr std::array<const wchar_t*, kDeviceOnlyKeyCount + kCustomKeyCount> build_device_key_names() {
  std::array<const wchar_t*, kDeviceOnlyKeyCount + kCustomKeyCount> names = {
      L"RASTER_IE_File_Type", L"RASTER_IE_Compression_Type", L"RASTER_IE_Module_Name", L"RASTER_RGB_Back_Color"};
  for (std::size_t i = 0; i < kCustomKeyCount; ++i) {
    names[kDeviceOnlyKeyCount + i] = kCustomKeys[i];
  }
  return names;
}

template <typename Record>
std::size_t walk(std::span<const Record> list, const wchar_t (Record::*text)[kVocabularyTextLength]) {
  std::size_t n = 0;
  while (n < list.size() && (list[n].*text)[0] != 0) {
    ++n;
  }
  return n;
}

}  // namespace

constinit const std::array<Raster_Paper_Params, 4 * kPaperDefaultsBlock> paperDefaults = build_paper_defaults();

constinit const std::array<const wchar_t*, kDeviceOnlyKeyCount + kCustomKeyCount> deviceKeyNames =
    build_device_key_names();

std::size_t list_length(std::span<const Raster_Paper_Type> list) { return walk(list, &Raster_Paper_Type::name); }

std::size_t list_length(std::span<const Raster_Choice> list) { return walk(list, &Raster_Choice::label); }

const Raster_Paper_Type* list_entry(std::span<const Raster_Paper_Type> list, int32_t index) {
  if (index < 0 || static_cast<std::size_t>(index) >= list_length(list)) {
    return nullptr;
  }
  return &list[static_cast<std::size_t>(index)];
}

const Raster_Choice* list_entry(std::span<const Raster_Choice> list, int32_t index) {
  if (index < 0 || static_cast<std::size_t>(index) >= list_length(list)) {
    return nullptr;
  }
  return &list[static_cast<std::size_t>(index)];
}

std::optional<int32_t> choice_value(std::span<const Raster_Choice> list, int32_t index) {
  const Raster_Choice* choice = list_entry(list, index);
  if (choice == nullptr) {
    return std::nullopt;
  }
  return choice->value;
}

bool is_color_count(int32_t colorCount) { return colorCount == 4 || colorCount == 256; }

bool uses_360_keys(double dpi) { return dpi == 360.0; }

std::span<const wchar_t* const> per_resolution_keys(double dpi) {
  const std::size_t first = uses_360_keys(dpi) ? kKeyFirst360 : kKeyFirst720;
  return std::span<const wchar_t* const>(kCustomKeys).subspan(first, kPerResolutionKeyCount);
}

std::span<const Raster_Paper_Type> paper_type_list(int32_t cartrigeOpt, bool colorMode) {
  if (cartrigeOpt == 0) {
    return colorMode ? std::span<const Raster_Paper_Type>(paperTypesMkColor)
                     : std::span<const Raster_Paper_Type>(paperTypesMkMono);
  }
  return colorMode ? std::span<const Raster_Paper_Type>(paperTypesPkColor)
                   : std::span<const Raster_Paper_Type>(paperTypesPkMono);
}

const wchar_t* paper_kind_key(int32_t cartrigeOpt, bool colorMode) {
  const std::size_t offset = (cartrigeOpt == 0 ? 0 : 2) + (colorMode ? 0 : 1);
  return kCustomKeys[kKeyPaperKindMkColor + offset];
}

uint8_t mono_wide_gamma(int32_t cartrigeOpt, int32_t paperKindMk, int32_t paperKindPk) {
  const Raster_Paper_Type* paper =
      list_entry(paper_type_list(cartrigeOpt, false), cartrigeOpt == 0 ? paperKindMk : paperKindPk);
  return paper == nullptr ? 0 : paper->wideGamma;
}

std::optional<Default_Rows> default_rows_for_section(int32_t section) {
  const auto n = static_cast<std::size_t>(section);
  if (section >= 1 && section <= 10) {
    return Default_Rows{n - 1, n + 19};
  }
  if (section >= 11 && section <= 16) {
    return Default_Rows{n + 29, n + 49};
  }
  return std::nullopt;
}

std::optional<std::size_t> reset_defaults_row(bool colorMode, double dpi, int32_t cartrigeOpt, int32_t paperIndex) {
  const int32_t photoBlackOffset = cartrigeOpt == 0 ? 0 : (colorMode ? 10 : 6);
  if (paperIndex < 0 || paperIndex >= static_cast<int32_t>(kPaperDefaultsBlock) - photoBlackOffset) {
    return std::nullopt;
  }
  const std::size_t block = (colorMode ? 0 : 2) + (dpi == 720.0 ? 1 : 0);
  return block * kPaperDefaultsBlock + static_cast<std::size_t>(paperIndex + photoBlackOffset);
}
