// The printer's media sizes per model set and media source, and the identifiers by which the
// host's media configuration names them. Sizes are in 1/360 inch.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

inline constexpr std::size_t kMediaNameLength = 60;  // wide characters, terminator included

// One media size of a list. The last row of every list is "UserDefined" (code 256, sizes 0).
struct Raster_Media_Size {
  wchar_t name[kMediaNameLength];
  int32_t paperCode;
  int32_t width;
  int32_t height;
  int32_t printableWidth;
  int32_t printableHeight;
};

// A media size identifier: the row's name with every blank replaced by an underscore.
struct Raster_Media_Size_Id {
  wchar_t text[kMediaNameLength];
};

// Media sources (m_media_source).
inline constexpr int32_t kSourceRollPaper = 0;
inline constexpr int32_t kSourceSaveRollPaper = 1;
inline constexpr int32_t kSourceBorderless = 2;
inline constexpr int32_t kSourceManualFeed = 3;

inline constexpr wchar_t kUserDefinedMediaName[] = L"UserDefined";
inline constexpr int32_t kUserDefinedPaperCode = 256;

// The eight lists: entry 4 x set + source, set 0 the narrow model (Device_ID 0, 1), set 1 the
// wide model (Device_ID 2, 3).
extern const std::array<std::span<const Raster_Media_Size>, 8> mediaSizeTables;

// The identifier lists: entry for entry the rows of the matching mediaSizeTables list, without
// its "UserDefined" row.
extern const std::array<std::span<const Raster_Media_Size_Id>, 8> mediaSizeIdentifiers;

// Model set of a Device_ID: 0 for 0 and 1, 1 for 2 and 3, -1 for any other value.
int32_t media_model_set(int32_t deviceId);

// The media size list of a Device_ID and media source; empty for a Device_ID or source outside
// 0 to 3.
std::span<const Raster_Media_Size> media_size_list(int32_t deviceId, int32_t mediaSource);

// The identifier list of a Device_ID and media source; empty for a Device_ID or source outside 0 to 3.
std::span<const Raster_Media_Size_Id> media_size_identifier_list(int32_t deviceId, int32_t mediaSource);
