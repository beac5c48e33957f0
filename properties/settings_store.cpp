// The settings file and the per-paper store: the tagged text's search, check, parsing and
// composition, the 32 store blocks, where the working file lives, the safe writer, the lock between
// processes and OK's merge.
#include "properties/settings_store.h"

#include <afxwin.h>
#include <windows.h>
#include <zerna_build_config.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <cwchar>
#include <iterator>
#include <memory>
#include <new>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "model/temporary_file.h"

namespace {

// ---- Tags -------------------------------------------------------------------------------------

struct Tag_Pair {
  std::string_view open;
  std::string_view close;
};

// "<tag>" and "</tag>" of each value, in member order.
struct Value_Tag_Text {
  char open[16];
  char close[16];
  std::size_t length;  // of the opening tag
};
constexpr std::array<Value_Tag_Text, perPaperValues.size()> kValueTagText = [] {
  std::array<Value_Tag_Text, perPaperValues.size()> tags{};
  for (std::size_t i = 0; i < tags.size(); ++i) {
    const std::string_view tag = perPaperValues[i].tag;
    if (tag.size() + 3 > sizeof tags[i].close) throw "a value tag too long for its text";
    tags[i].open[0] = '<';
    tags[i].close[0] = '<';
    tags[i].close[1] = '/';
    for (std::size_t c = 0; c < tag.size(); ++c) tags[i].open[1 + c] = tags[i].close[2 + c] = tag[c];
    tags[i].open[1 + tag.size()] = '>';
    tags[i].close[2 + tag.size()] = '>';
    tags[i].length = tag.size() + 2;
  }
  return tags;
}();
Tag_Pair value_tags(std::size_t i) {
  const Value_Tag_Text& tags = kValueTagText[i];
  return {std::string_view(tags.open, tags.length), std::string_view(tags.close, tags.length + 1)};
}
constexpr Tag_Pair kRootTags = {"<zerna>", "</zerna>"};
constexpr Tag_Pair kDpiTags[2] = {{"<dpi360>", "</dpi360>"}, {"<dpi720>", "</dpi720>"}};
constexpr const char* kDpiNames[2] = {"dpi360", "dpi720"};

// "<paperNN>" and "</paperNN>" of section 1 to 16, made once.
struct Paper_Tags {
  char names[kPaperSectionCount][8];  // "paper01"
  char open[kPaperSectionCount][10];
  char close[kPaperSectionCount][11];
  Paper_Tags() {
    for (std::size_t n = 1; n <= kPaperSectionCount; ++n) {
      std::snprintf(names[n - 1], sizeof names[0], "paper%02zu", n);
      std::snprintf(open[n - 1], sizeof open[0], "<paper%02zu>", n);
      std::snprintf(close[n - 1], sizeof close[0], "</paper%02zu>", n);
    }
  }
  Tag_Pair pair(std::size_t section) const { return {open[section - 1], close[section - 1]}; }
};
const Paper_Tags& paper_tags() {
  static const Paper_Tags tags;
  return tags;
}

// The content between the first `open` at or after `start` and the first `close` after it; the
// searches never leave `text`.
std::optional<std::string_view> tagged(std::string_view text, Tag_Pair tags, std::size_t start = 0) {
  if (start >= text.size()) return std::nullopt;
  const std::size_t p = text.find(tags.open, start);
  if (p == std::string_view::npos) return std::nullopt;
  const std::size_t c = p + tags.open.size();
  if (c >= text.size()) return std::nullopt;
  const std::size_t q = text.find(tags.close, c);
  if (q == std::string_view::npos) return std::nullopt;
  return text.substr(c, q - c);
}

// As `tagged`, but content longer than `limit` bytes counts as missing.
std::optional<std::string_view> tagged_within(std::string_view text, Tag_Pair tags, std::size_t limit) {
  const auto content = tagged(text, tags);
  if (!content || content->size() > limit) return std::nullopt;
  return content;
}

// atoi's reading (white space, sign, decimal digits up to the first other character; none: 0),
// clamped to 32 bits instead of overflowing.
int32_t to_int32(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size() && (text[i] == ' ' || (text[i] >= '\t' && text[i] <= '\r'))) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  const int64_t limit = negative ? -static_cast<int64_t>(INT32_MIN) : INT32_MAX;
  int64_t value = 0;
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
    value = std::min<int64_t>(limit, value * 10 + (text[i] - '0'));
  }
  return static_cast<int32_t>(negative ? -value : value);
}

// Reads the eleven values of a block in field order; stops at the first tag that is missing or whose
// value text is over its limit.
bool parse_params(std::string_view block, const Paper_Param_Places& out) {
  for (std::size_t i = 0; i < out.size(); ++i) {
    const auto value = tagged_within(block, value_tags(i), kValueTextLimit);
    if (!value) return false;
    *out[i] = to_int32(*value);
  }
  return true;
}

// Settings file section (1 to 16) of a paper index in the colour or monochrome list; 0 for none.
std::size_t section_of(bool color_list, int32_t paper_index) {
  const auto count = static_cast<int32_t>(color_list ? kMkColorPaperCount : kMkMonoPaperCount);
  if (paper_index < 0 || paper_index >= count) return 0;
  return static_cast<std::size_t>(paper_index) + (color_list ? 1 : 1 + kMkColorPaperCount);
}

std::size_t block_index(std::size_t section, int dpi) { return 2 * (section - 1) + static_cast<std::size_t>(dpi); }

// Appends to a fixed buffer; once something does not fit, nothing more is appended.
class Text_Builder {
 public:
  Text_Builder(char* dest, std::size_t size) : dest_(dest), size_(size) {
    if (size_ == 0) fits_ = false;
    else dest_[0] = '\0';
  }
  void append(std::string_view piece) {
    if (!fits_ || piece.size() >= size_ - length_) {
      fits_ = false;
      return;
    }
    std::memcpy(dest_ + length_, piece.data(), piece.size());
    length_ += piece.size();
    dest_[length_] = '\0';
  }
  // The length composed, or 0 (with the empty text) when it did not fit.
  std::size_t finish() {
    if (fits_) return length_;
    if (size_ > 0) dest_[0] = '\0';
    return 0;
  }

 private:
  char* dest_;
  std::size_t size_;
  std::size_t length_ = 0;
  bool fits_ = true;
};

// The 102 lines, each block line made from the values `row` gives for section n (1..16) and dpi
// section d (0: 360, 1: 720).
template <typename Row>
std::size_t compose_settings_text(char* dest, std::size_t dest_size, Row row) {
  static constexpr std::string_view kDpiOpen[2] = {"  <dpi360>\n", "  <dpi720>\n"};
  static constexpr std::string_view kDpiClose[2] = {"  </dpi360>\n", "  </dpi720>\n"};
  const Paper_Tags& tags = paper_tags();
  Text_Builder text(dest, dest_size);
  text.append("<zerna>\n");
  for (int d = 0; d < 2; ++d) {
    text.append(kDpiOpen[d]);
    for (std::size_t n = 1; n <= kPaperSectionCount; ++n) {
      char line[kBlockLineSize];
      formatPaperParams(line, sizeof line, row(n, d));
      text.append("    ");
      text.append(tags.open[n - 1]);
      text.append("\n      ");
      text.append(line);
      text.append("\n    ");
      text.append(tags.close[n - 1]);
      text.append("\n");
    }
    text.append(kDpiClose[d]);
  }
  text.append("</zerna>\n");
  return text.finish();
}

}  // namespace

// ---- Text operations --------------------------------------------------------------------------

Tag_Search findTaggedRange(const char* text, const char* open_tag, const char* close_tag, std::size_t start,
                           std::size_t* begin, std::size_t* end) {
  if (!text || !open_tag || !close_tag) return tag_missing;
  const std::string_view whole(text);
  const auto content = tagged(whole, {open_tag, close_tag}, start);
  if (!content) return tag_missing;
  if (begin) *begin = static_cast<std::size_t>(content->data() - text);
  if (end) *end = static_cast<std::size_t>(content->data() - text) + content->size();
  return tag_found;
}

Tag_Search copyTaggedText(const char* text, const char* open_tag, const char* close_tag, std::size_t start, char* dest,
                          std::size_t dest_size) {
  std::size_t begin = 0, end = 0;
  if (!dest || findTaggedRange(text, open_tag, close_tag, start, &begin, &end) != tag_found) return tag_missing;
  if (end - begin >= dest_size) return tag_missing;
  std::memcpy(dest, text + begin, end - begin);
  dest[end - begin] = '\0';
  return tag_found;
}

bool validateSettingsText(const char* text) {
  if (!text) return false;
  const std::size_t length = strnlen(text, kSettingsTextSize);
  if (length >= kSettingsTextSize) return false;
  const std::string_view whole(text, length);
  if (!tagged(whole, kRootTags)) return false;
  for (const Tag_Pair& dpi_tags : kDpiTags) {
    const auto dpi = tagged_within(whole, dpi_tags, kDpiSectionLimit);
    if (!dpi) return false;
    for (std::size_t n = 1; n <= kPaperSectionCount; ++n) {
      const auto paper = tagged_within(*dpi, paper_tags().pair(n), kPaperSectionLimit);
      if (!paper) return false;
      for (std::size_t i = 0; i < perPaperValues.size(); ++i) {
        if (!tagged_within(*paper, value_tags(i), kValueTextLimit)) return false;
      }
    }
  }
  return true;
}

bool parsePaperSection(const char* dpi_content, bool color_list, int paper_index, const Paper_Param_Places& out) {
  const std::size_t section = section_of(color_list, paper_index);
  if (!dpi_content || section == 0) return false;
  const auto paper = tagged_within(dpi_content, paper_tags().pair(section), kPaperSectionLimit);
  return paper && parse_params(*paper, out);
}

bool parsePaperParams(const char* block, const Paper_Param_Places& out) {
  if (!block) return false;
  return parse_params(std::string_view(block, strnlen(block, kPaperBlockSize)), out);
}

void formatPaperParams(char* dest, std::size_t dest_size, const Raster_Paper_Params& v) {
  if (!dest || dest_size == 0) return;
  dest[0] = '\0';
  std::size_t length = 0;
  for (const Per_Paper_Value& value : perPaperValues) {
    const int tag = static_cast<int>(value.tag.size());
    const int written = std::snprintf(dest + length, dest_size - length, "<%.*s>%d</%.*s>", tag, value.tag.data(),
                                      v.*value.field, tag, value.tag.data());
    if (written < 0 || static_cast<std::size_t>(written) >= dest_size - length) return;  // cut, as one line would be
    length += static_cast<std::size_t>(written);
  }
}

void extractPaperBlock(const char* text, const char* paper_section, const char* dpi_section, char* block) {
  if (!text || !paper_section || !dpi_section || !block) return;
  const std::string dpi_open = std::string("<") + dpi_section + ">";
  const std::string dpi_close = std::string("</") + dpi_section + ">";
  const std::string paper_open = std::string("<") + paper_section + ">";
  const std::string paper_close = std::string("</") + paper_section + ">";
  const auto dpi = tagged_within(text, {dpi_open, dpi_close}, kSettingsTextSize - 1);
  if (!dpi) return;
  const auto paper = tagged_within(*dpi, {paper_open, paper_close}, kPaperBlockSize - 1);
  if (!paper) return;
  std::memcpy(block, paper->data(), paper->size());
  block[paper->size()] = '\0';
}

void extractAllPaperBlocks(const char* text) {
  for (std::size_t n = 1; n <= kPaperSectionCount; ++n) {
    for (int d = 0; d < 2; ++d) {
      extractPaperBlock(text, paper_tags().names[n - 1], kDpiNames[d], paperBlockStore[block_index(n, d)]);
    }
  }
}

char* paperBlockBuffer(float resolution, int32_t cartrige_opt, int32_t paper_index, int color_mode) {
  if (cartrige_opt != 0) return nullptr;
  const std::size_t section = section_of(color_mode != 0, paper_index);
  if (section == 0) return nullptr;
  if (resolution == 360.0f) return paperBlockStore[block_index(section, 0)];
  if (resolution == 720.0f) return paperBlockStore[block_index(section, 1)];
  return nullptr;
}

bool loadPaperParams(int32_t paper_index, float resolution, int32_t cartrige_opt, const Paper_Param_Places& out,
                     int color_mode) {
  const char* block = paperBlockBuffer(resolution, cartrige_opt, paper_index, color_mode);
  return block && parsePaperParams(block, out);
}

void storePaperParams(int32_t paper_index, float resolution, int32_t cartrige_opt, const Raster_Paper_Params& values,
                      int color_mode) {
  char* block = paperBlockBuffer(resolution, cartrige_opt, paper_index, color_mode);
  if (!block) return;
  formatPaperParams(block, std::min(kBlockLineSize, kPaperBlockSize), values);
}

std::size_t composeDefaultSettingsText(char* dest, std::size_t dest_size) {
  return compose_settings_text(dest, dest_size, [](std::size_t n, int d) {
    const Default_Rows rows = *default_rows_for_section(static_cast<int32_t>(n));
    return paperDefaults[d == 0 ? rows.row360 : rows.row720];
  });
}

Raster_Paper_Params paperBlockValues(std::size_t block) {
  const std::size_t section = block / 2 + 1;
  const Default_Rows rows = *default_rows_for_section(static_cast<int32_t>(section));
  Raster_Paper_Params values = paperDefaults[block % 2 == 0 ? rows.row360 : rows.row720];
  parsePaperParams(paperBlockStore[block], places_of(values));
  return values;
}

void rememberPaperBlockBaseline(bool from_file) {
  for (std::size_t block = 0; block < kPaperBlockCount; ++block) {
    paperBlockBaseline[block] = paperBlockInitial[block] = paperBlockValues(block);
  }
  paperStoreFromFile = from_file;
}

void rememberPaperBlockStart(const char* block, const Raster_Paper_Params& values) {
  const auto at = reinterpret_cast<std::uintptr_t>(block);
  const auto first = reinterpret_cast<std::uintptr_t>(&paperBlockStore);
  if (at < first || at >= first + sizeof paperBlockStore) return;
  paperBlockInitial[(at - first) / kPaperBlockSize] = values;
}

std::size_t composeStoreSettingsText(char* dest, std::size_t dest_size) {
  return compose_settings_text(dest, dest_size,
                               [](std::size_t n, int d) { return paperBlockValues(block_index(n, d)); });
}

// ---- Files ------------------------------------------------------------------------------------

const wchar_t* settingsFileNameFor(int host_version) {
  return host_version >= 14 ? L"zernaQZ46X86X.px_" : L"zerna46X86X.px_";
}

const wchar_t* settingsFileName() { return settingsFileNameFor(zerna::kHostVersion); }

bool locateSettingsFileFor(int host_version, HMODULE plugin_module, wchar_t (&folder)[kSettingsPathSize],
                           wchar_t (&file)[kSettingsPathSize]) {
  folder[0] = L'\0';
  file[0] = L'\0';
  constexpr DWORD kQuerySize = 2048;
  wchar_t query[kQuerySize];
  wchar_t found[kSettingsPathSize];
  if (host_version <= 11) {
    // The plug-in's own file, never the host executable's (a null handle would name that).
    if (!plugin_module) return false;
    const DWORD length = GetModuleFileNameW(plugin_module, query, kQuerySize);
    if (length == 0 || length >= kQuerySize) return false;
    wchar_t drive[_MAX_DRIVE];
    wchar_t dir[_MAX_DIR];
    if (_wsplitpath_s(query, drive, _MAX_DRIVE, dir, _MAX_DIR, nullptr, 0, nullptr, 0) != 0) return false;
    if (std::swprintf(found, kSettingsPathSize, L"%ls%ls", drive, dir) < 0) return false;
  } else {
    const DWORD length = GetTempPathW(kQuerySize, query);
    if (length == 0 || length >= kQuerySize || length >= kSettingsPathSize) return false;
    std::wmemcpy(found, query, length + 1);
  }
  // Only a folder that names itself completely: never the current folder of a drive or process.
  const std::size_t folder_length = std::wcslen(found);
  if (folder_length == 0 || (found[folder_length - 1] != L'\\' && found[folder_length - 1] != L'/')) return false;
  const wchar_t* name = settingsFileNameFor(host_version);
  if (folder_length + std::wcslen(name) >= kSettingsPathSize) return false;
  std::wmemcpy(folder, found, folder_length + 1);
  std::swprintf(file, kSettingsPathSize, L"%ls%ls", found, name);
  return true;
}

bool locateWorkingSettingsFile() {
  AFX_MANAGE_STATE(AfxGetStaticModuleState());
  return locateSettingsFileFor(zerna::kHostVersion, AfxGetModuleState()->m_hCurrentInstanceHandle, settingsFolder,
                               workingSettingsFile);
}

HANDLE openSettingsFile(const wchar_t* path) {
  return CreateFileW(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
}

DWORD readSettingsFile(HANDLE file, void* buffer, DWORD count) {
  DWORD done = 0;
  return ReadFile(file, buffer, count, &done, nullptr) && done == count ? count : 0;
}

DWORD writeSettingsFile(HANDLE file, const void* buffer, DWORD count) {
  DWORD done = 0;
  return WriteFile(file, buffer, count, &done, nullptr) && done == count ? count : 0;
}

void closeSettingsFile(HANDLE file) {
  if (file != INVALID_HANDLE_VALUE && file != nullptr) CloseHandle(file);
}

namespace {

// One write of `count` bytes; a short one fails with ERROR_DISK_FULL, a failed one with its error.
bool write_all(HANDLE file, const void* buffer, DWORD count) {
  SetLastError(ERROR_SUCCESS);
  if (writeSettingsFile(file, buffer, count) == count) return true;
  if (GetLastError() == ERROR_SUCCESS) SetLastError(ERROR_DISK_FULL);
  return false;
}

// The folder part of a path, with its separator, and the name after it.
std::pair<std::wstring, std::wstring> split_folder(const wchar_t* path) {
  const std::wstring whole(path);
  const std::size_t slash = whole.find_last_of(L"\\/");
  if (slash == std::wstring::npos) return {L"", whole};
  return {whole.substr(0, slash + 1), whole.substr(slash + 1)};
}

// Puts the finished temporary file in the place of `path`: over an existing file with ReplaceFileW
// (its permission bits kept, a read-only one refused), else by a move that replaces nothing, so that
// a file made there meanwhile is never overwritten.
bool put_in_place(const std::wstring& temp, const wchar_t* path) {
  if (ReplaceFileW(path, temp.c_str(), nullptr, REPLACEFILE_WRITE_THROUGH, nullptr, nullptr)) return true;
  if (GetLastError() != ERROR_FILE_NOT_FOUND || GetFileAttributesW(path) != INVALID_FILE_ATTRIBUTES) return false;
  return MoveFileExW(temp.c_str(), path, MOVEFILE_WRITE_THROUGH) != FALSE;
}

// Writes a new temporary file beside `path` through `fill` (which answers whether every write went
// through), flushes it, closes it and puts it in the place of `path` in one step. On failure the
// temporary file is removed, `path` is untouched and the first error is the last error.
template <typename Fill>
bool write_safely(const wchar_t* path, Fill fill) {
  if (!path || !*path) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return false;
  }
  const auto [folder, name] = split_folder(path);
  if (name.empty()) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return false;
  }
  removeStaleTemporaryFiles(folder, name, L"tmp");
  std::wstring temp;
  HANDLE file = createTemporaryFile(folder, name, L"tmp", GENERIC_WRITE, 0, FILE_ATTRIBUTE_NORMAL, &temp);
  if (file == INVALID_HANDLE_VALUE) return false;
  bool ok = fill(file) && FlushFileBuffers(file);
  DWORD error = ok ? ERROR_SUCCESS : GetLastError();
  if (!CloseHandle(file) && ok) {
    ok = false;
    error = GetLastError();
  }
  if (ok && !put_in_place(temp, path)) {
    ok = false;
    error = GetLastError();
  }
  if (!ok) {
    DeleteFileW(temp.c_str());
    SetLastError(error == ERROR_SUCCESS ? ERROR_WRITE_FAULT : error);
  }
  return ok;
}

}  // namespace

bool writeSettingsFileSafely(const wchar_t* path, const char* text, std::size_t length) {
  if ((!text && length) || length > 0xFFFFFFFFu) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return false;
  }
  return write_safely(path, [&](HANDLE file) {
    const auto count = static_cast<DWORD>(length);
    return count == 0 || write_all(file, text, count);
  });
}

bool copySettingsFileSafely(const wchar_t* from, const wchar_t* to) {
  HANDLE source = openSettingsFile(from);
  if (source == INVALID_HANDLE_VALUE) return false;
  if (GetFileType(source) != FILE_TYPE_DISK) {
    closeSettingsFile(source);
    SetLastError(ERROR_ACCESS_DENIED);  // a FIFO or a device is no settings file
    return false;
  }
  const bool ok = write_safely(to, [&](HANDLE target) {
    std::vector<char> chunk(64 * 1024);
    for (;;) {
      DWORD got = 0;
      if (!ReadFile(source, chunk.data(), static_cast<DWORD>(chunk.size()), &got, nullptr)) return false;
      if (got == 0) return true;
      if (!write_all(target, chunk.data(), got)) return false;
    }
  });
  const DWORD error = GetLastError();
  closeSettingsFile(source);
  SetLastError(error);
  return ok;
}

namespace {

// The user running the plug-in, as the system names users.
struct Token_User {
  TOKEN_USER user;
  BYTE room[SECURITY_MAX_SID_SIZE];
};

// Whether the file behind `file` (or, without a handle, the file `path` leads to) is the user's own;
// when it is not, `foreign` says so with its owner's account name where that can be told.
bool owned_by_user(HANDLE file, const wchar_t* path, Foreign_File* foreign) {
  PSID owner = nullptr;
  PSECURITY_DESCRIPTOR descriptor = nullptr;
  const DWORD asked = file != INVALID_HANDLE_VALUE
                          ? GetSecurityInfo(file, SE_FILE_OBJECT, OWNER_SECURITY_INFORMATION, &owner, nullptr, nullptr,
                                            nullptr, &descriptor)
                          : GetNamedSecurityInfoW(path, SE_FILE_OBJECT, OWNER_SECURITY_INFORMATION, &owner, nullptr,
                                                  nullptr, nullptr, &descriptor);
  Token_User user{};
  DWORD length = 0;
  const bool own = asked == ERROR_SUCCESS &&
                   GetTokenInformation(GetCurrentProcessToken(), TokenUser, &user, sizeof user, &length) &&
                   EqualSid(owner, user.user.User.Sid);
  if (!own) {
    foreign->kind = Foreign_Kind::other_owner;
    DWORD name_size = static_cast<DWORD>(std::size(foreign->owner));
    wchar_t domain[64];
    DWORD domain_size = static_cast<DWORD>(std::size(domain));
    SID_NAME_USE use;
    if (asked != ERROR_SUCCESS ||
        !LookupAccountSidW(nullptr, owner, foreign->owner, &name_size, domain, &domain_size, &use)) {
      foreign->owner[0] = L'\0';
    }
  }
  if (descriptor) LocalFree(descriptor);
  return own;
}

// Opens `path` for reading, never through a link at its name, and answers the handle only when it is
// the user's own regular file. Else INVALID_HANDLE_VALUE: `foreign` says what is there when it is
// something else; with Foreign_Kind::none there is nothing there or it cannot be opened, and the
// last error says which.
HANDLE open_own_file(const wchar_t* path, DWORD share, DWORD disposition, SECURITY_ATTRIBUTES* security,
                     Foreign_File* foreign) {
  *foreign = Foreign_File{};
  HANDLE file = CreateFileW(path, GENERIC_READ, share, security, disposition, FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    const DWORD error = GetLastError();
    if (error == ERROR_CANT_ACCESS_FILE) {
      foreign->kind = Foreign_Kind::link;
    } else if (error == ERROR_ACCESS_DENIED) {
      const DWORD attributes = GetFileAttributesW(path);
      if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY)) {
        foreign->kind = Foreign_Kind::folder;
      } else if (attributes != INVALID_FILE_ATTRIBUTES) {
        owned_by_user(INVALID_HANDLE_VALUE, path, foreign);  // a file of another user's that cannot be opened
      }
    }
    SetLastError(error);
    return INVALID_HANDLE_VALUE;
  }
  if (GetFileType(file) != FILE_TYPE_DISK) {
    foreign->kind = Foreign_Kind::not_a_file;  // a FIFO or a device: opening it never waited
  } else {
    owned_by_user(file, nullptr, foreign);
  }
  if (foreign->kind == Foreign_Kind::none) return file;
  CloseHandle(file);
  SetLastError(ERROR_ACCESS_DENIED);
  return INVALID_HANDLE_VALUE;
}

Settings_Read_Result missing_or_unreadable(DWORD error) {
  return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND ? Settings_Read_Result::missing
                                                                        : Settings_Read_Result::unreadable;
}

// Reads and checks the whole of an open settings file, and closes it.
Settings_Read_Result read_opened(HANDLE file, char* dest, std::size_t dest_size, std::size_t* length) {
  // A FIFO or a device at the name holds no settings text (and reading it could wait for ever).
  if (GetFileType(file) != FILE_TYPE_DISK) {
    closeSettingsFile(file);
    return Settings_Read_Result::unreadable;
  }
  DWORD high = 0;
  const DWORD size = GetFileSize(file, &high);
  if (size == INVALID_FILE_SIZE && GetLastError() != ERROR_SUCCESS) {
    closeSettingsFile(file);
    return Settings_Read_Result::unreadable;
  }
  // Over the limit of a settings text, or more than the caller can hold: invalid, and not read.
  if (high != 0 || size >= kSettingsTextSize || size >= dest_size) {
    closeSettingsFile(file);
    return Settings_Read_Result::invalid;
  }
  const bool whole = size == 0 || readSettingsFile(file, dest, size) == size;
  closeSettingsFile(file);
  if (!whole) {
    dest[0] = '\0';
    return Settings_Read_Result::unreadable;
  }
  dest[size] = '\0';
  if (length) *length = size;
  return validateSettingsText(dest) ? Settings_Read_Result::valid : Settings_Read_Result::invalid;
}

}  // namespace

Settings_Read_Result readSettingsText(const wchar_t* path, char* dest, std::size_t dest_size, std::size_t* length) {
  if (length) *length = 0;
  if (!dest || dest_size == 0) return Settings_Read_Result::unreadable;
  dest[0] = '\0';
  HANDLE file = openSettingsFile(path);
  if (file == INVALID_HANDLE_VALUE) return missing_or_unreadable(GetLastError());
  return read_opened(file, dest, dest_size, length);
}

bool lookAtName(const wchar_t* path, bool own_only, Foreign_File* foreign) {
  HANDLE file =
      open_own_file(path, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, OPEN_EXISTING, nullptr, foreign);
  const DWORD error = GetLastError();
  if (file != INVALID_HANDLE_VALUE) CloseHandle(file);
  if (!own_only && foreign->kind == Foreign_Kind::other_owner) *foreign = Foreign_File{};
  return file != INVALID_HANDLE_VALUE || foreign->kind != Foreign_Kind::none ||
         missing_or_unreadable(error) != Settings_Read_Result::missing;
}

Settings_Read_Result readWorkingSettingsText(const wchar_t* path, char* dest, std::size_t dest_size,
                                             Foreign_File* foreign) {
  Foreign_File found;
  if (foreign) *foreign = found;
  if (!dest || dest_size == 0) return Settings_Read_Result::unreadable;
  dest[0] = '\0';
  HANDLE file = open_own_file(path, FILE_SHARE_READ, OPEN_EXISTING, nullptr, &found);
  if (foreign) *foreign = found;
  if (found.kind != Foreign_Kind::none) return Settings_Read_Result::foreign;
  if (file == INVALID_HANDLE_VALUE) return missing_or_unreadable(GetLastError());
  return read_opened(file, dest, dest_size, nullptr);
}

// ---- The lock between processes and OK's rewrite -------------------------------------------------

namespace {

constexpr int kLockTries = 400;  // about ten seconds of waiting at most

// A pause of 10 to 40 ms, different in each process, so that two that keep meeting part.
void pause_before_retry() {
  unsigned char jitter = 0;
  BCryptGenRandom(nullptr, &jitter, 1, BCRYPT_USE_SYSTEM_PREFERRED_RNG);
  Sleep(10 + jitter % 31);
}

}  // namespace

namespace {

// Who holds `file` open, where the Restart Manager can tell it: the first process other than this one.
Lock_Holder holder_of(const wchar_t* file) {
  Lock_Holder holder;
  DWORD session = 0;
  WCHAR key[CCH_RM_SESSION_KEY + 1] = L"";
  if (RmStartSession(&session, 0, key) != ERROR_SUCCESS) return holder;
  LPCWSTR files[] = {file};
  std::vector<RM_PROCESS_INFO> found(8);
  UINT needed = 0;
  auto count = static_cast<UINT>(found.size());
  DWORD reasons = 0;
  if (RmRegisterResources(session, 1, files, 0, nullptr, 0, nullptr) == ERROR_SUCCESS &&
      RmGetList(session, &needed, &count, found.data(), &reasons) == ERROR_SUCCESS) {
    for (UINT i = 0; i < count; ++i) {
      if (found[i].Process.dwProcessId == GetCurrentProcessId()) continue;
      holder.process = found[i].Process.dwProcessId;
      std::swprintf(holder.program, std::size(holder.program), L"%ls", found[i].strAppName);
      break;
    }
  }
  RmEndSession(session);
  return holder;
}

}  // namespace

Settings_File_Lock::Settings_File_Lock(const wchar_t* path) {
  if (!path || !*path || std::swprintf(lock_path_, std::size(lock_path_), L"%ls.lock", path) < 0) {
    error_ = ERROR_INVALID_PARAMETER;
    return;
  }
  // Made for its owner alone: nobody else can open it, so nobody else can hold it.
  PSECURITY_DESCRIPTOR only_owner = nullptr;
  if (!ConvertStringSecurityDescriptorToSecurityDescriptorW(L"D:P(A;;FRFW;;;OW)", SDDL_REVISION_1, &only_owner,
                                                            nullptr)) {
    error_ = GetLastError();
    return;
  }
  SECURITY_ATTRIBUTES security{sizeof(SECURITY_ATTRIBUTES), only_owner, FALSE};
  for (int attempt = 0; attempt < kLockTries; ++attempt) {
    handle_ = open_own_file(lock_path_, 0, OPEN_ALWAYS, &security, &foreign_);
    if (held()) {
      result_ = Lock_Result::held;
      break;
    }
    error_ = GetLastError();
    if (foreign_.kind != Foreign_Kind::none || error_ != ERROR_SHARING_VIOLATION) {
      result_ = foreign_.kind != Foreign_Kind::none ? Lock_Result::foreign : Lock_Result::failed;
      break;
    }
    result_ = Lock_Result::busy;
    if (attempt + 1 < kLockTries) pause_before_retry();
  }
  LocalFree(only_owner);
  if (result_ == Lock_Result::busy) holder_ = holder_of(lock_path_);
  SetLastError(error_);
}

Settings_File_Lock::~Settings_File_Lock() {
  if (held()) CloseHandle(handle_);
}

Settings_Save_Result lockNotHad(const Settings_File_Lock& lock, Settings_Save_Details* details) {
  std::swprintf(details->lock_path, std::size(details->lock_path), L"%ls", lock.lock_path());
  switch (lock.result()) {
    case Lock_Result::held: return Settings_Save_Result::saved;
    case Lock_Result::busy: details->holder = lock.holder(); return Settings_Save_Result::busy;
    case Lock_Result::foreign: details->foreign = lock.foreign(); return Settings_Save_Result::lock_foreign;
    case Lock_Result::failed: break;
  }
  details->error = lock.error();
  return Settings_Save_Result::lock_failed;
}

Settings_Save_Result saveStoreToWorkingFile(Settings_Save_Details* details) {
  Settings_Save_Details unused;
  Settings_Save_Details& said = details ? *details : unused;
  said = Settings_Save_Details{};
  if (workingSettingsFile[0] == 0) return Settings_Save_Result::no_file;
  said.file_existed = GetFileAttributesW(workingSettingsFile) != INVALID_FILE_ATTRIBUTES;
  const Settings_File_Lock lock(workingSettingsFile);
  if (!lock.held()) return lockNotHad(lock, &said);
  // The file as it is now; its values stand wherever this dialog changed nothing.
  Raster_Paper_Params now[kPaperBlockCount];
  const std::unique_ptr<char[]> text(new (std::nothrow) char[kSettingsTextSize]);
  if (!text) {
    said.error = ERROR_NOT_ENOUGH_MEMORY;
    SetLastError(said.error);
    return Settings_Save_Result::failed;
  }
  switch (readWorkingSettingsText(workingSettingsFile, text.get(), kSettingsTextSize, &said.foreign)) {
    case Settings_Read_Result::unreadable: return Settings_Save_Result::unreadable;
    case Settings_Read_Result::foreign: return Settings_Save_Result::foreign;
    case Settings_Read_Result::valid: {
      static char block[kPaperBlockSize];
      for (std::size_t n = 1; n <= kPaperSectionCount; ++n) {
        for (int d = 0; d < 2; ++d) {
          const std::size_t i = block_index(n, d);
          now[i] = paperBlockBaseline[i];
          block[0] = 0;
          extractPaperBlock(text.get(), paper_tags().names[n - 1], kDpiNames[d], block);
          parsePaperParams(block, places_of(now[i]));
        }
      }
      break;
    }
    case Settings_Read_Result::missing: said.file_existed = false; [[fallthrough]];
    case Settings_Read_Result::invalid:
      for (std::size_t i = 0; i < kPaperBlockCount; ++i) now[i] = paperBlockValues(i);
      break;
  }
  for (std::size_t i = 0; i < kPaperBlockCount; ++i) {
    Raster_Paper_Params merged = paperBlockValues(i);
    const Paper_Param_Places mine = places_of(merged);
    const Paper_Param_Places start = places_of(paperBlockInitial[i]);
    const Paper_Param_Places base = places_of(paperBlockBaseline[i]);
    const Paper_Param_Places file = places_of(now[i]);
    for (std::size_t v = 0; v < mine.size(); ++v) {
      if (*mine[v] == *start[v] && *file[v] != *base[v]) *mine[v] = *file[v];
    }
    formatPaperParams(paperBlockStore[i], std::min(kBlockLineSize, kPaperBlockSize), merged);
  }
  paperStoreFromFile = true;

  if ((GetFileAttributesW(workingSettingsFile) & (FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_DIRECTORY)) ==
      FILE_ATTRIBUTE_READONLY) {
    return Settings_Save_Result::read_only;
  }
  const std::size_t length = composeStoreSettingsText(settingsText, sizeof settingsText);
  if (length == 0 || !writeSettingsFileSafely(workingSettingsFile, settingsText, length)) {
    said.error = length == 0 ? ERROR_INSUFFICIENT_BUFFER : GetLastError();
    SetLastError(said.error);
    return Settings_Save_Result::failed;
  }
  rememberPaperBlockBaseline(true);
  return Settings_Save_Result::saved;
}
