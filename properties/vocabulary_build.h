// The language-independent values of the settings vocabulary and the compile-time builders that
// turn them, together with one language's texts, into the fixed-width tables of vocabulary.h.
// Included by properties/vocabulary.cpp and by every res/<lang>/vocabulary_texts.cpp.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "properties/vocabulary.h"

namespace vocabulary_build {

// The texts one language supplies. Gamma labels are not here: they are the same in every language.
struct Vocabulary_Texts {
  const wchar_t* languageTag;                          // help file name part, e.g. L"en"
  std::array<const wchar_t*, kMkColorPaperCount> paperTypeNames;
  std::array<const wchar_t*, 2> colorCorrectLabels;    // values 0, 12
  std::array<const wchar_t*, 4> rollTensionLabels;     // values 0 .. 3
  std::array<const wchar_t*, 5> platenGapLabels;       // values 0 .. 4
};

// The matte-black paper types. A row is one paper index; the monochrome list holds rows 0 to 5.
struct Paper_Type_Row {
  uint8_t wideGamma;
  int32_t thicknessClass;  // paperthick default, 0.1 mm
  int32_t pageDrying;      // pagedrying default, s
};
inline constexpr std::array<Paper_Type_Row, kMkColorPaperCount> kMatteBlackPaperRows = {{
    // wideGamma  thickness  page drying      index  colour   monochrome
    {0,           1,         0},           //  0     paper01  paper11
    {0,           1,         14},          //  1     paper02  paper12
    {0,           1,         0},           //  2     paper03  paper13
    {0,           2,         0},           //  3     paper04  paper14
    {0,           2,         0},           //  4     paper05  paper15
    {0,           1,         0},           //  5     paper06  paper16
    {0,           3,         0},           //  6     paper07  -
    {0,           3,         0},           //  7     paper08  -
    {0,           2,         0},           //  8     paper09  -
    {0,           2,         0},           //  9     paper10  -
}};

// Choice values; the labels come from the language (gamma labels from here).
inline constexpr std::array<int32_t, 2> kColorCorrectValues = {0, 12};
inline constexpr std::array<int32_t, 4> kRollTensionValues = {0, 1, 2, 3};
inline constexpr std::array<int32_t, 5> kPlatenGapValues = {0, 1, 2, 3, 4};

inline constexpr const wchar_t* kHelpTopic = L"html/menu02";

// ---- Builders --------------------------------------------------------------------------------

// A text of at most N - 1 characters copied into a zero-filled fixed field of N characters.
// A longer text does not compile when evaluated at compile time.
template <std::size_t N>
constexpr void copy_text(wchar_t (&field)[N], const wchar_t* text) {
  std::size_t i = 0;
  for (; text[i] != 0; ++i) {
    if (i + 1 >= N) {
      throw "text does not fit its fixed field";  // not a constant expression: a build error
    }
    field[i] = text[i];
  }
  for (; i < N; ++i) {
    field[i] = 0;
  }
}

// The first `count` paper types (names of the language, flags of kMatteBlackPaperRows), then the
// ending record; Size - 1 must equal count.
template <std::size_t Size>
constexpr std::array<Raster_Paper_Type, Size> build_paper_list(const Vocabulary_Texts& texts) {
  static_assert(Size >= 1 && Size - 1 <= kMkColorPaperCount);
  std::array<Raster_Paper_Type, Size> list{};
  for (std::size_t i = 0; i + 1 < Size; ++i) {
    copy_text(list[i].name, texts.paperTypeNames[i]);
    list[i].wideGamma = kMatteBlackPaperRows[i].wideGamma;
    list[i].reserved = 0;
  }
  copy_text(list[Size - 1].name, L"");
  return list;
}

// A choice list of labels and values, then the ending record.
template <std::size_t Count>
constexpr std::array<Raster_Choice, Count + 1> build_choice_list(const std::array<const wchar_t*, Count>& labels,
                                                                 const std::array<int32_t, Count>& values) {
  std::array<Raster_Choice, Count + 1> list{};
  for (std::size_t i = 0; i < Count; ++i) {
    copy_text(list[i].label, labels[i]);
    list[i].value = values[i];
  }
  copy_text(list[Count].label, L"");
  return list;
}

// "drv_zerna_QZ46X86X_" + language tag + ".chm"; the model code is lower case in the builds for
// host interface versions 10 to 13.
inline constexpr std::size_t kHelpFileNameLength = 40;
constexpr std::array<wchar_t, kHelpFileNameLength> build_help_file_name(const wchar_t* languageTag, int hostVersion) {
  std::array<wchar_t, kHelpFileNameLength> name{};
  std::size_t n = 0;
  auto append = [&](const wchar_t* text) {
    for (std::size_t i = 0; text[i] != 0; ++i) {
      if (n + 1 >= name.size()) {
        throw "help file name does not fit";
      }
      name[n++] = text[i];
    }
  };
  append(hostVersion <= 13 ? L"drv_zerna_qz46x86x_" : L"drv_zerna_QZ46X86X_");
  append(languageTag);
  append(L".chm");
  return name;
}

// The custom keys followed by the help file name and the help topic.
constexpr std::array<const wchar_t*, kCustomKeyCount + 2> build_custom_key_names(const wchar_t* helpFileName) {
  std::array<const wchar_t*, kCustomKeyCount + 2> names{};
  for (std::size_t i = 0; i < kCustomKeyCount; ++i) {
    names[i] = kCustomKeys[i];
  }
  names[kHelpFileNameIndex] = helpFileName;
  names[kHelpTopicIndex] = kHelpTopic;
  return names;
}

}  // namespace vocabulary_build
