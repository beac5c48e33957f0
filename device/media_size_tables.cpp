// The media size lists as data: nominal sheet sizes once, converted to 1/360 inch at compile time,
// and per list the sizes and orientations it offers, in row order.
#include "device/media_size_tables.h"

namespace {

// ---- Nominal sizes ---------------------------------------------------------------------------

// Millimetres to 1/360 inch, rounded to the nearest whole number (mm x 3600 / 254 never ends in
// exactly one half, so there is no tie to break).
constexpr int32_t from_mm(int32_t mm) { return (mm * 3600 + 127) / 254; }
constexpr int32_t from_inch(int32_t inch) { return inch * 360; }

struct Sheet {
  const wchar_t* name;
  int32_t shortSide;  // 1/360 inch
  int32_t longSide;
  int32_t paperCode;
};

enum Size { A4, A3, A2, A1, A0, ANSI_B, ANSI_C, ANSI_D, ANSI_E, ARCH_A, ARCH_B, ARCH_C, ARCH_D, ARCH_E };

constexpr Sheet kSheets[] = {
    //  size        short side        long side          code
    {L"A4",     from_mm(210),     from_mm(297),      9},
    {L"A3",     from_mm(297),     from_mm(420),      8},
    {L"A2",     from_mm(420),     from_mm(594),      257},
    {L"A1",     from_mm(594),     from_mm(841),      606},
    {L"A0",     from_mm(841),     from_mm(1189),     605},
    {L"ANSI B", from_inch(11),    from_inch(17),     262},
    {L"ANSI C", from_inch(17),    from_inch(22),     261},
    {L"ANSI D", from_inch(22),    from_inch(34),     611},
    {L"ANSI E", from_inch(34),    from_inch(44),     610},
    {L"ARCH A", from_inch(9),     from_inch(12),     624},
    {L"ARCH B", from_inch(12),    from_inch(18),     625},
    {L"ARCH C", from_inch(18),    from_inch(24),     626},
    {L"ARCH D", from_inch(24),    from_inch(36),     627},
    {L"ARCH E", from_inch(36),    from_inch(48),     628},
};
static_assert(from_mm(210) == 2976 && from_mm(297) == 4209 && from_mm(420) == 5953);
static_assert(from_mm(594) == 8419 && from_mm(841) == 11920 && from_mm(1189) == 16852);

// ---- Building a list -------------------------------------------------------------------------

enum Orientation { P, L };

struct Row {
  Size size;
  Orientation orientation = P;
};

constexpr void append(wchar_t (&field)[kMediaNameLength], std::size_t& n, const wchar_t* text) {
  for (std::size_t i = 0; text[i] != 0; ++i) {
    if (n + 1 >= kMediaNameLength) {
      throw "media name does not fit";  // not a constant expression: a build error
    }
    field[n++] = text[i];
  }
}

// What a media source makes of a sheet: the name suffix, the paper code (landscape and
// borderless rows carry 256) and the four sizes from the nominal width W and height H.
struct Source_Rule {
  const wchar_t* portraitSuffix;
  const wchar_t* landscapeSuffix;
  bool ownCodeForLandscape;
  bool ownCodeForPortrait;
  int32_t addHeight;           // height = H + addHeight
  int32_t addPrintableWidth;   // printable width = W + addPrintableWidth
  int32_t addPrintableHeight;  // printable height = H + addPrintableHeight
};
constexpr Source_Rule kSourceRules[] = {
    //  portrait suffix                 landscape suffix                own code L  own code P  +H   +PW   +PH
    {L" Roll Paper Portrait", L" Roll Paper Landscape", false, true, 0, -84, -84},            // roll paper
    {L" Save Roll Paper", L" Save Roll Paper", true, true, 0, -84, 0},                        // save roll paper
    {L" Roll Borderless Portrait", L" Roll Borderless Landscape", false, false, 28, 84, 28},  // borderless roll
    {L" Manual Feed", L" Manual Feed", true, true, 0, -84, -240},                             // manual feed
};

constexpr Raster_Media_Size make_record(int32_t source, Row row) {
  const Sheet& sheet = kSheets[row.size];
  const Source_Rule& rule = kSourceRules[source];
  const bool landscape = row.orientation == L;
  const int32_t w = landscape ? sheet.longSide : sheet.shortSide;
  const int32_t h = landscape ? sheet.shortSide : sheet.longSide;

  Raster_Media_Size r{};
  std::size_t n = 0;
  append(r.name, n, sheet.name);
  append(r.name, n, landscape ? rule.landscapeSuffix : rule.portraitSuffix);
  r.paperCode = (landscape ? rule.ownCodeForLandscape : rule.ownCodeForPortrait) ? sheet.paperCode : 256;
  r.width = w;
  r.height = h + rule.addHeight;
  r.printableWidth = w + rule.addPrintableWidth;
  r.printableHeight = h + rule.addPrintableHeight;
  return r;
}

// The rows of a list followed by its "UserDefined" row.
template <std::size_t N>
constexpr std::array<Raster_Media_Size, N + 1> build_list(int32_t source, const Row (&rows)[N]) {
  std::array<Raster_Media_Size, N + 1> list{};
  for (std::size_t i = 0; i < N; ++i) {
    list[i] = make_record(source, rows[i]);
  }
  std::size_t n = 0;
  append(list[N].name, n, kUserDefinedMediaName);
  list[N].paperCode = kUserDefinedPaperCode;
  return list;
}

// The identifiers of a list's rows, "UserDefined" excluded.
template <std::size_t N>
constexpr std::array<Raster_Media_Size_Id, N - 1> build_identifiers(const std::array<Raster_Media_Size, N>& list) {
  std::array<Raster_Media_Size_Id, N - 1> ids{};
  for (std::size_t i = 0; i + 1 < N; ++i) {
    for (std::size_t c = 0; c < kMediaNameLength; ++c) {
      ids[i].text[c] = list[i].name[c] == L' ' ? L'_' : list[i].name[c];
    }
  }
  return ids;
}

// ---- The lists, in row order -----------------------------------------------------------------

constexpr Row kNarrowRollRows[] = {
    {A4, P}, {A4, L}, {A3, P}, {A3, L}, {A2, P}, {A2, L}, {A1, P},
    {ANSI_B, P}, {ANSI_B, L}, {ANSI_C, P}, {ANSI_C, L}, {ANSI_D, P},
    {ARCH_A, P}, {ARCH_A, L}, {ARCH_B, P}, {ARCH_B, L}, {ARCH_C, P}, {ARCH_C, L}, {ARCH_D, P}};
constexpr Row kNarrowSaveRollRows[] = {
    {A4}, {A3}, {A2}, {A1}, {ANSI_B}, {ANSI_C}, {ANSI_D}, {ARCH_A}, {ARCH_B}, {ARCH_C}, {ARCH_D}};
constexpr Row kNarrowBorderlessRows[] = {
    {A2, L}, {A1, P}, {ANSI_B, L}, {ANSI_C, P}, {ARCH_C, L}, {ARCH_D, P}};
constexpr Row kNarrowManualFeedRows[] = {
    {A4}, {A3}, {A2}, {A1}, {ANSI_B}, {ANSI_C}, {ANSI_D}, {ARCH_A}, {ARCH_B}, {ARCH_C}, {ARCH_D}};

constexpr Row kWideRollRows[] = {
    {A4, P}, {A4, L}, {A3, P}, {A3, L}, {A2, P}, {A2, L}, {A1, P}, {A1, L}, {A0, P},
    {ANSI_B, P}, {ANSI_B, L}, {ANSI_C, P}, {ANSI_C, L}, {ANSI_D, P}, {ANSI_D, L}, {ANSI_E, P}, {ANSI_E, L},
    {ARCH_A, P}, {ARCH_A, L}, {ARCH_B, P}, {ARCH_B, L}, {ARCH_C, P}, {ARCH_C, L}, {ARCH_D, P}, {ARCH_D, L},
    {ARCH_E, P}};
constexpr Row kWideSaveRollRows[] = {
    {A4}, {A3}, {A2}, {A1}, {A0}, {ANSI_B}, {ANSI_C}, {ANSI_D}, {ANSI_E},
    {ARCH_A}, {ARCH_B}, {ARCH_C}, {ARCH_D}, {ARCH_E}};
constexpr Row kWideBorderlessRows[] = {
    {A2, L}, {A1, P}, {ANSI_B, L}, {ANSI_C, P}, {ANSI_E, L}, {ARCH_C, L}, {ARCH_D, P}, {ARCH_D, L}, {ARCH_E, P}};
constexpr Row kWideManualFeedRows[] = {
    {A4}, {A3}, {A2}, {A1}, {A0}, {ANSI_B}, {ANSI_C}, {ANSI_D}, {ANSI_E},
    {ARCH_A}, {ARCH_B}, {ARCH_C}, {ARCH_D}, {ARCH_E}};

constexpr auto kNarrowRoll = build_list(kSourceRollPaper, kNarrowRollRows);
constexpr auto kNarrowSaveRoll = build_list(kSourceSaveRollPaper, kNarrowSaveRollRows);
constexpr auto kNarrowBorderless = build_list(kSourceBorderless, kNarrowBorderlessRows);
constexpr auto kNarrowManualFeed = build_list(kSourceManualFeed, kNarrowManualFeedRows);
constexpr auto kWideRoll = build_list(kSourceRollPaper, kWideRollRows);
constexpr auto kWideSaveRoll = build_list(kSourceSaveRollPaper, kWideSaveRollRows);
constexpr auto kWideBorderless = build_list(kSourceBorderless, kWideBorderlessRows);
constexpr auto kWideManualFeed = build_list(kSourceManualFeed, kWideManualFeedRows);

constexpr auto kNarrowRollIds = build_identifiers(kNarrowRoll);
constexpr auto kNarrowSaveRollIds = build_identifiers(kNarrowSaveRoll);
constexpr auto kNarrowBorderlessIds = build_identifiers(kNarrowBorderless);
constexpr auto kNarrowManualFeedIds = build_identifiers(kNarrowManualFeed);
constexpr auto kWideRollIds = build_identifiers(kWideRoll);
constexpr auto kWideSaveRollIds = build_identifiers(kWideSaveRoll);
constexpr auto kWideBorderlessIds = build_identifiers(kWideBorderless);
constexpr auto kWideManualFeedIds = build_identifiers(kWideManualFeed);

// The documented examples.
constexpr bool holds(const Raster_Media_Size& r, int32_t code, int32_t w, int32_t h, int32_t pw, int32_t ph) {
  return r.paperCode == code && r.width == w && r.height == h && r.printableWidth == pw && r.printableHeight == ph;
}
static_assert(holds(kWideRoll[0], 9, 2976, 4209, 2892, 4125), "A4 Roll Paper Portrait");
static_assert(holds(kWideBorderless[1], 256, 8419, 11948, 8503, 11948), "A1 Roll Borderless Portrait");
static_assert(kNarrowRoll.size() == 20 && kNarrowSaveRoll.size() == 12 && kNarrowBorderless.size() == 7 &&
              kNarrowManualFeed.size() == 12);
static_assert(kWideRoll.size() == 27 && kWideSaveRoll.size() == 15 && kWideBorderless.size() == 10 &&
              kWideManualFeed.size() == 15);

}  // namespace

constinit const std::array<std::span<const Raster_Media_Size>, 8> mediaSizeTables = {
    kNarrowRoll, kNarrowSaveRoll, kNarrowBorderless, kNarrowManualFeed,
    kWideRoll,   kWideSaveRoll,   kWideBorderless,   kWideManualFeed,
};

constinit const std::array<std::span<const Raster_Media_Size_Id>, 8> mediaSizeIdentifiers = {
    kNarrowRollIds, kNarrowSaveRollIds, kNarrowBorderlessIds, kNarrowManualFeedIds,
    kWideRollIds,   kWideSaveRollIds,   kWideBorderlessIds,   kWideManualFeedIds,
};

int32_t media_model_set(int32_t deviceId) {
  if (deviceId == 0 || deviceId == 1) {
    return 0;
  }
  if (deviceId == 2 || deviceId == 3) {
    return 1;
  }
  return -1;
}

std::span<const Raster_Media_Size> media_size_list(int32_t deviceId, int32_t mediaSource) {
  const int32_t set = media_model_set(deviceId);
  if (set < 0 || mediaSource < 0 || mediaSource > 3) {
    return {};
  }
  return mediaSizeTables[static_cast<std::size_t>(set * 4 + mediaSource)];
}

std::span<const Raster_Media_Size_Id> media_size_identifier_list(int32_t deviceId, int32_t mediaSource) {
  const int32_t set = media_model_set(deviceId);
  if (set < 0 || mediaSource < 0 || mediaSource > 3) {
    return {};
  }
  return mediaSizeIdentifiers[static_cast<std::size_t>(set * 4 + mediaSource)];
}
