// The settings text (checking, parsing, composing), the per-paper store and the working file: where it
// lives per host interface version, and that no failure ever loses or damages the previous file.
#include "properties/settings_store.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <afxwin.h>
#include <windows.h>

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstring>
#include <initializer_list>
#include <memory>
#include <optional>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <zerna_build_config.h>
#include <zerna_test/temp_folder.h>

namespace {

namespace fs = std::filesystem;

std::string read_all(const fs::path& path) {
  // A missing file leaves the stream failed, so the result is the empty string.
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The temporary stream is flushed and closed at the end of the statement, so the file is complete
// before the next line reads it.
void write_all(const fs::path& path, const std::string& bytes) { std::ofstream(path, std::ios::binary) << bytes; }

// A file made with the system's calls, as the thin wrappers are used on it: created or truncated
// for reading and writing, and its size once open.
HANDLE createSettingsFile(const wchar_t* path) {
  // CREATE_ALWAYS truncates an existing file, so each call starts from an empty file.
  return CreateFileW(path, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, CREATE_ALWAYS,
                     FILE_ATTRIBUTE_NORMAL, nullptr);
}
// Passing null for the high word keeps only the low 32 bits of the size, which is enough for these
// small test files.
DWORD settingsFileSize(HANDLE file) { return GetFileSize(file, nullptr); }

std::string default_text() {
  std::vector<char> buffer(kSettingsTextSize);
  // The returned length is used rather than a terminator, so the string holds exactly the composed
  // bytes.
  const std::size_t length = composeDefaultSettingsText(buffer.data(), buffer.size());
  return std::string(buffer.data(), length);
}

std::string replace_all(std::string text, const std::string& from, const std::string& to) {
  // The search resumes after the inserted text, so a replacement that contains `from` again, such
  // as "\n" to "\r\n", is not replaced a second time and the loop ends.
  for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size())) {
    text.replace(at, from.size(), to);
  }
  return text;
}

// Replaces the first `from` found after the anchors, each looked for after the one before.
std::string replace_after(std::string text, std::initializer_list<std::string> anchors, const std::string& from,
                          const std::string& to) {
  std::size_t at = 0;
  // If an anchor is missing, find returns npos and every later search from npos fails too, so
  // nothing is replaced.
  for (const std::string& anchor : anchors) at = text.find(anchor, at);
  at = text.find(from, at);
  if (at != std::string::npos) text.replace(at, from.size(), to);
  return text;
}

// The size of the content of the first section `name` after the anchors.
std::size_t content_size(const std::string& text, std::initializer_list<std::string> anchors, const std::string& name) {
  std::size_t at = 0;
  for (const std::string& anchor : anchors) at = text.find(anchor, at);
  // The +2 skips the '<' and '>' of the open tag, e.g. "paper05" has 7 characters, so the content
  // begins 9 bytes after the tag starts. The tag must be present.
  const std::size_t begin = text.find("<" + name + ">", at) + name.size() + 2;
  return text.find("</" + name + ">", begin) - begin;
}

// Two records count as the same only if every byte of them matches.
bool same(const Raster_Paper_Params& a, const Raster_Paper_Params& b) { return std::memcmp(&a, &b, sizeof a) == 0; }

std::string describe(Raster_Paper_Params p) {
  std::string s;
  // places_of yields the field addresses in order, so the text lists the eleven values in tag
  // order, each followed by a space, as the expected strings are written.
  for (const int32_t* v : places_of(p)) s += std::to_string(*v) + " ";
  return s;
}

// The values of section n (1..16) at dpi d (0: 360, 1: 720) of a text, parsed as the dialog does it:
// extracted into the store, then read back from the store.
Raster_Paper_Params parsed(const std::string& text, int n, int d) {
  // The block starts empty, so a failed extraction leaves nothing for the parser to find and the
  // parse result of 1 fails the check.
  char block[kPaperBlockSize] = "";
  char name[8];
  // The section name is formatted with two digits, e.g. n = 3 gives "paper03".
  std::snprintf(name, sizeof name, "paper%02d", n);
  extractPaperBlock(text.c_str(), name, d == 0 ? "dpi360" : "dpi720", block);
  // Every field starts at -7, so a value the parser leaves unset shows up in the comparison.
  Raster_Paper_Params p{-7, -7, -7, -7, -7, -7, -7, -7, -7, -7, -7};
  EXPECT_EQ(parsePaperParams(block, places_of(p)), 1) << name << (d ? " at 720" : " at 360");
  return p;
}

Raster_Paper_Params default_row(int n, int d) {
  // The row pair for a section is dereferenced without a check, so n must be one of the 16
  // sections. The 360 or 720 row is then picked from paperDefaults.
  const Default_Rows rows = *default_rows_for_section(n);
  return paperDefaults[d == 0 ? rows.row360 : rows.row720];
}

class SettingsStoreTest : public ::testing::Test {
 protected:
  // Each test points TMPDIR at its own fresh folder and clears the platform settings and the store
  // both before and after, so no state passes from one test to the next.
  void SetUp() override {
    ASSERT_FALSE(folder_.path().empty());
    const char* old = std::getenv("TMPDIR");
    old_tmpdir_ = old ? std::optional<std::string>(old) : std::nullopt;
    ::setenv("TMPDIR", folder_.path().c_str(), 1);  // parallel tests never share a settings file
    zwin::reset_platform_settings();
    resetSettingsStoreForTesting();
  }
  void TearDown() override {
    zwin::reset_platform_settings();
    resetSettingsStoreForTesting();
    // The caller's TMPDIR is restored as it was, or removed if it was not set.
    if (old_tmpdir_) ::setenv("TMPDIR", old_tmpdir_->c_str(), 1);
    else ::unsetenv("TMPDIR");
  }

  fs::path file(const std::string& name) const { return folder_.path() / name; }
  // The Windows form of a path in the test folder is what the settings functions and the system
  // calls take.
  std::wstring win(const std::string& name) const { return zwin::windows_path(file(name).string()); }
  std::vector<std::string> folder_names() const {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder_.path())) names.push_back(entry.path().filename().string());
    // The names are sorted so the comparisons do not depend on the order the directory returns
    // them in.
    std::sort(names.begin(), names.end());
    return names;
  }

  zerna_test::Temp_Folder folder_{"zerna-settings"};
  std::optional<std::string> old_tmpdir_;
};

// ---- The text ---------------------------------------------------------------------------------

TEST_F(SettingsStoreTest, DefaultTextHasItsSizeLinesAndBlockLine) {
  const std::string text = default_text();
  // The 102 lines are "<zerna>", then two dpi sections of an open tag, 16 papers of three lines
  // each and a close tag (2 × 50), then "</zerna>".
  EXPECT_EQ(text.size(), 8771u);
  EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 102);
  EXPECT_EQ(text.back(), '\n');
  EXPECT_EQ(text.find('\r'), std::string::npos);
  EXPECT_EQ(validateSettingsText(text.c_str()), 1);

  const std::string first_line = "<gamma>1</gamma><bothway>1</bothway><inkdensity>0</inkdensity>"
                                 "<delaytime>0</delaytime><feedoffset>0</feedoffset><vacuum>0</vacuum>"
                                 "<rolltension>0</rolltension><paperthick>1</paperthick><gap>0</gap>"
                                 "<mono>3</mono><pagedrying>0</pagedrying>";
  EXPECT_EQ(first_line.size(), 236u);
  // The first 40 bytes are "<zerna>\n" (8), "  <dpi360>\n" (11) and "    <paper01>\n" (14), then
  // six spaces and "<". So the first block line starts at offset 33.
  EXPECT_EQ(text.substr(0, 40), "<zerna>\n  <dpi360>\n    <paper01>\n      <");
  EXPECT_EQ(text.substr(33, 6 + 236 + 1), "      " + first_line + "\n");
  const std::string end = "    </paper16>\n  </dpi720>\n</zerna>\n";
  EXPECT_EQ(text.substr(text.size() - end.size()), end);

  char line[kBlockLineSize];
  // The first line is row 0 of paperDefaults, formatted alone, which ties the table to the text's
  // first section.
  formatPaperParams(line, sizeof line, paperDefaults[0]);
  EXPECT_EQ(std::string(line), first_line);
  EXPECT_EQ(text, read_all(ZERNA_TEST_DEFAULT_SETTINGS_FILE)) << "the default file kept under version control";
}

TEST_F(SettingsStoreTest, TextsThroughTheCheckAndTheParser) {
  const std::string base = default_text();
  // The same 32 blocks come in a different order, with CR LF, tabs, comments and text outside
  // <zerna>. The check and the parser must find every section by its name, not by its place.
  std::string reordered = "junk before <zerna>\n";  // 720 before 360, papers backwards, text around
  for (const char* dpi : {"dpi720", "dpi360"}) {
    const std::string open = std::string("<") + dpi + ">", close = std::string("</") + dpi + ">";
    const std::size_t from = base.find(open) + open.size();
    const std::string content = base.substr(from, base.find(close) - from);
    reordered += open + "\r\n";
    for (int n = 16; n >= 1; --n) {
      char tag[8];
      std::snprintf(tag, sizeof tag, "paper%02d", n);
      const std::string po = std::string("<") + tag + ">", pc = std::string("</") + tag + ">";
      const std::size_t p = content.find(po) + po.size();
      reordered += "\t" + po + content.substr(p, content.find(pc) - p) + pc + " comment\n";
    }
    reordered += close;
  }
  reordered += "</zerna> trailing";

  struct Case {
    const char* name;
    std::string text;
    int valid;
    bool same_values_as_default;
  } cases[] = {
      {"default", base, 1, true},
      {"other indentation", replace_all(replace_all(base, "\n    ", "\n\t"), "\n  ", "\n"), 1, true},
      {"CR LF line ends", replace_all(base, "\n", "\r\n"), 1, true},
      {"another section order and text around", reordered, 1, true},
      {"no </dpi720>", replace_all(base, "</dpi720>", "</dpi72>"), 0, false},
      {"no </zerna>", replace_all(base, "</zerna>", ""), 0, false},
      {"paper12 without <pagedrying>", replace_after(base, {"<paper12>"}, "<pagedrying>", "<pagedryin>"), 0, false},
      {"paper09 at 720 dpi without <pagedrying>",
       replace_after(base, {"<dpi720>", "<paper09>"}, "<pagedrying>0</pagedrying>", ""), 0, false},
      {"empty text", "", 0, false},
      {"open tag cut by the end", "<zerna>", 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(validateSettingsText(c.text.c_str()), c.valid);
    if (!c.same_values_as_default) continue;
    for (int n = 1; n <= 16; ++n) {
      for (int d = 0; d < 2; ++d) {
        // Every text that passes keeps the default values, so each of the 32 sections at both
        // resolutions must parse to its default row.
        const Raster_Paper_Params got = parsed(c.text, n, d);
        EXPECT_TRUE(same(got, default_row(n, d))) << "paper " << n << " dpi " << d << ": " << describe(got);
      }
    }
  }
}

// Only paper04 at 360 dpi gets the value text. Leading white space and one sign are taken, digits
// are read up to the first other character, a text with no digits gives 0, and out-of-range values
// clamp, e.g. 2147483648 gives INT32_MAX. Leading zeros do not count towards overflow, so the
// 29-digit text still gives 42.
TEST_F(SettingsStoreTest, ValueTextsConvertAsAtoiClampedTo32Bits) {
  struct Case {
    const char* value_text;
    int32_t expected;
  } cases[] = {
      {"  7xy", 7},     {"", 0},           {"-99", -99},          {"+12", 12},
      {"\t\n 5", 5},    {"x5", 0},         {"- 5", 0},            {"999999999999", INT32_MAX},
      {"-999999999999", INT32_MIN},        {"2147483647", INT32_MAX}, {"-2147483648", INT32_MIN},
      {"2147483648", INT32_MAX},           {"00000000000000000000000000042", 42},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string("gap text \"") + c.value_text + "\"");
    const std::string text = replace_after(default_text(), {"<paper04>"}, "<gap>0</gap>",
                                           std::string("<gap>") + c.value_text + "</gap>");
    ASSERT_EQ(validateSettingsText(text.c_str()), 1);
    EXPECT_EQ(parsed(text, 4, 0).gap, c.expected);
    EXPECT_EQ(parsed(text, 4, 1).gap, 0) << "the 720 dpi section keeps its own value";
  }
}

TEST_F(SettingsStoreTest, FirstOfTwoSectionsCounts) {
  const std::string base = default_text();
  // A second paper03 section is put before paper01 in dpi360, so it comes before the default
  // paper03. Its values must win, while paper03 at 720 and paper01 keep their defaults.
  const std::string twice = replace_after(base, {"<dpi360>"}, "<paper01>",
                                          "<paper03><gamma>0</gamma><bothway>0</bothway><inkdensity>-9</inkdensity>"
                                          "<delaytime>4</delaytime><feedoffset>5</feedoffset><vacuum>1</vacuum>"
                                          "<rolltension>2</rolltension><paperthick>7</paperthick><gap>3</gap>"
                                          "<mono>1</mono><pagedrying>8</pagedrying></paper03>\n<paper01>");
  ASSERT_EQ(validateSettingsText(twice.c_str()), 1);
  EXPECT_EQ(describe(parsed(twice, 3, 0)), "0 0 -9 4 5 1 2 7 3 1 8 ");
  EXPECT_TRUE(same(parsed(twice, 3, 1), default_row(3, 1)));
  EXPECT_TRUE(same(parsed(twice, 1, 0), default_row(1, 0)));
}

TEST_F(SettingsStoreTest, TextsOverTheLimitsAreInvalidAndNothingIsWrittenPastABuffer) {
  const std::string base = default_text();
  struct Case {
    const char* name;
    std::string text;
  } cases[] = {
      {"40,000-byte text", base + std::string(40000 - base.size(), ' ')},
      {"32,768-byte text", std::string(kSettingsTextSize - base.size(), ' ') + base},
      {"dpi section of 8,192 bytes",
       replace_all(base, "<dpi720>\n", "<dpi720>\n" + std::string(8192 - content_size(base, {}, "dpi720"), ' '))},
      {"paper section of 1,024 bytes",
       replace_after(base, {"<dpi360>"}, "</paper05>",
                     std::string(1024 - content_size(base, {}, "paper05"), ' ') + "</paper05>")},
      {"value text of 112 bytes",
       replace_after(base, {"<paper16>"}, "<mono>3</mono>", "<mono>" + std::string(111, ' ') + "3</mono>")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Exactly sized heap copies: a read past the end is a sanitizer report.
    std::unique_ptr<char[]> text(new char[c.text.size() + 1]);
    // The copy includes the terminator and nothing after it. extractAllPaperBlocks must also stop
    // at that terminator on a text the check refused.
    std::memcpy(text.get(), c.text.c_str(), c.text.size() + 1);
    EXPECT_EQ(validateSettingsText(text.get()), 0);
    extractAllPaperBlocks(text.get());
  }
  // The limits themselves are fine: a value text of 111 bytes, sections of 1,023 and 8,191 bytes.
  const std::string at_limit =
      replace_after(base, {"<paper16>"}, "<mono>3</mono>", "<mono>" + std::string(110, ' ') + "3</mono>");
  EXPECT_EQ(validateSettingsText(at_limit.c_str()), 1);
  EXPECT_EQ(parsed(at_limit, 16, 0).mono, 3);
  const std::string paper_at_limit = replace_after(
      base, {"<dpi360>"}, "</paper05>", std::string(1023 - content_size(base, {}, "paper05"), ' ') + "</paper05>");
  EXPECT_EQ(validateSettingsText(paper_at_limit.c_str()), 1);
  const std::string dpi_at_limit =
      replace_all(base, "<dpi720>\n", "<dpi720>\n" + std::string(8191 - content_size(base, {}, "dpi720"), ' '));
  EXPECT_EQ(validateSettingsText(dpi_at_limit.c_str()), 1);

  // A paper section too big for its store block leaves the block as it was.
  std::string huge = "<dpi360><paper01>" + std::string(kPaperBlockSize, ' ') + "<gamma>5</gamma></paper01></dpi360>";
  char block[kPaperBlockSize] = "kept";
  extractPaperBlock(huge.c_str(), "paper01", "dpi360", block);
  EXPECT_STREQ(block, "kept");
}

// On success the result is 0 and begin and end are offsets of the content. In "ab<t>xyz</t>" the
// content runs from 5 to 8. A close tag before the first open tag is ignored. Start 1 skips the
// open tag at 0 and finds the second, with content from 11 to 12. On failure the result is -1 and
// both stay at 0.
TEST_F(SettingsStoreTest, TagSearch) {
  struct Case {
    const char* name;
    const char* text;
    std::size_t start;
    int result;
    std::size_t begin, end;
  } cases[] = {
      {"content", "ab<t>xyz</t>", 0, 0, 5, 8},
      {"empty content", "<t></t>", 0, 0, 3, 3},
      {"first open, first close after it", "</t><t>1</t><t>2</t>", 0, 0, 7, 8},
      {"open tag at the very end", "abc<t>", 0, -1, 0, 0},
      {"open tag cut by the end", "abc<t", 0, -1, 0, 0},
      {"no close tag", "<t>abc</", 0, -1, 0, 0},
      {"from a start position", "<t>1</t><t>2</t>", 1, 0, 11, 12},
      {"start at the end", "<t>1</t>", 8, -1, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::size_t begin = 0, end = 0;
    EXPECT_EQ(findTaggedRange(c.text, "<t>", "</t>", c.start, &begin, &end), c.result);
    EXPECT_EQ(begin, c.begin);
    EXPECT_EQ(end, c.end);
  }
  char dest[4] = {'u', 'n', 't', '\0'};
  // The four-byte destination holds three characters and a terminator, so four characters do not
  // fit. The result is -1 and the destination keeps its old text.
  EXPECT_EQ(copyTaggedText("<t>abcd</t>", "<t>", "</t>", 0, dest, sizeof dest), -1) << "does not fit";
  EXPECT_STREQ(dest, "unt");
  EXPECT_EQ(copyTaggedText("<t>abc</t>", "<t>", "</t>", 0, dest, sizeof dest), 0);
  EXPECT_STREQ(dest, "abc");
  // A missing close tag also gives -1 and leaves the "abc" from the call before.
  EXPECT_EQ(copyTaggedText("<t>abc", "<t>", "</t>", 0, dest, sizeof dest), -1);
  EXPECT_STREQ(dest, "abc");
}

TEST_F(SettingsStoreTest, ParsePaperSectionAndBlockStopAtTheFirstMissingTag) {
  const std::string base = default_text();
  const std::size_t from = base.find("<dpi360>") + 8;
  const std::string dpi360 = base.substr(from, base.find("</dpi360>") - from);
  Raster_Paper_Params p{};
  // The colour flag and the index pick the paper section: colour index 1 gives paperDefaults[1]
  // and mono index 1 gives paperDefaults[41]. Colour index 10, mono index 6 and -1 find no section
  // and give 0.
  EXPECT_EQ(parsePaperSection(dpi360.c_str(), true, 1, places_of(p)), 1);
  EXPECT_TRUE(same(p, paperDefaults[1]));
  EXPECT_EQ(parsePaperSection(dpi360.c_str(), false, 1, places_of(p)), 1);
  EXPECT_TRUE(same(p, paperDefaults[41]));
  for (auto [color, index] : {std::pair{true, 10}, {false, 6}, {true, -1}}) {
    EXPECT_EQ(parsePaperSection(dpi360.c_str(), color, index, places_of(p)), 0) << index;
  }

  Raster_Paper_Params q{-1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1};
  // <inkdensity> is missing, so parsing stops there. Gamma and bothway are set, but delaytime
  // keeps -1 although its tag is present.
  EXPECT_EQ(parsePaperParams("<gamma>4</gamma><bothway>5</bothway><delaytime>6</delaytime>", places_of(q)), 0);
  EXPECT_EQ(describe(q), "4 5 -1 -1 -1 -1 -1 -1 -1 -1 -1 ") << "values before the first missing tag are set";
}

// ---- The store --------------------------------------------------------------------------------

TEST_F(SettingsStoreTest, BlockSelection) {
  struct Case {
    const char* name;
    float dpi;
    int32_t cartridge, index;
    int color_mode;
    int expected_block;  // -1: none
  } cases[] = {
      {"colour paper 0 at 360", 360.0f, 0, 0, 1, 0},
      {"colour paper 9 at 720", 720.0f, 0, 9, 1, 19},
      {"mono paper 0 at 360", 360.0f, 0, 0, 0, 20},
      {"mono paper 5 at 720", 720.0f, 0, 5, 0, 31},
      {"600 dpi", 600.0f, 0, 0, 1, -1},
      {"360.5 dpi", 360.5f, 0, 0, 1, -1},
      {"photo black", 360.0f, 1, 0, 1, -1},
      {"index 10 in colour mode", 360.0f, 0, 10, 1, -1},
      {"index 6 in monochrome mode", 720.0f, 0, 6, 0, -1},
      {"negative index", 360.0f, 0, -1, 1, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    char* block = paperBlockBuffer(c.dpi, c.cartridge, c.index, c.color_mode);
    EXPECT_EQ(block, c.expected_block < 0 ? nullptr : paperBlockStore[c.expected_block]);
    if (c.expected_block >= 0) continue;

    // Without a block: load leaves its outputs, store stores nothing anywhere.
    extractAllPaperBlocks(default_text().c_str());
    // A copy of the whole store taken before the calls proves that a store call without a block
    // changes no byte anywhere.
    std::vector<char> before(&paperBlockStore[0][0], &paperBlockStore[0][0] + sizeof paperBlockStore);
    Raster_Paper_Params p{9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9};
    EXPECT_EQ(loadPaperParams(c.index, c.dpi, c.cartridge, places_of(p), c.color_mode), 0);
    EXPECT_EQ(describe(p), "9 9 9 9 9 9 9 9 9 9 9 ");
    storePaperParams(c.index, c.dpi, c.cartridge, p, c.color_mode);
    EXPECT_EQ(std::memcmp(before.data(), paperBlockStore, before.size()), 0);
  }
}

TEST_F(SettingsStoreTest, StoreThenLoadGivesBackElevenValuesForEveryPaperAndResolution) {
  extractAllPaperBlocks(default_text().c_str());
  // k runs from 0 to 63 and differs for each colour, index and resolution, so a value stored in
  // the wrong block is caught. INT32_MIN + k and INT32_MAX - k check that the extremes survive
  // both the store and the composed text.
  auto values_of = [](int color, int index, int d) {
    const int32_t k = (color * 16 + index) * 2 + d;
    return Raster_Paper_Params{k, -k, INT32_MIN + k, INT32_MAX - k, k * 1000, 1, 2, 3, -4, 5, k * 7};
  };
  for (int color = 0; color < 2; ++color) {
    for (int index = 0; index < (color ? 10 : 6); ++index) {
      for (int d = 0; d < 2; ++d) storePaperParams(index, d ? 720.0f : 360.0f, 0, values_of(color, index, d), color);
    }
  }
  for (int color = 0; color < 2; ++color) {
    for (int index = 0; index < (color ? 10 : 6); ++index) {
      for (int d = 0; d < 2; ++d) {
        Raster_Paper_Params p{};
        EXPECT_EQ(loadPaperParams(index, d ? 720.0f : 360.0f, 0, places_of(p), color), 1);
        EXPECT_TRUE(same(p, values_of(color, index, d))) << color << "/" << index << "/" << d << ": " << describe(p);
      }
    }
  }
  // Through the composed text and back: the same 32 blocks of values.
  std::vector<char> text(kSettingsTextSize);
  ASSERT_GT(composeStoreSettingsText(text.data(), text.size()), 0u);
  ASSERT_EQ(validateSettingsText(text.data()), 1);
  for (int n = 1; n <= 16; ++n) {
    // Sections 1 to 10 hold colour indexes 0 to 9 and sections 11 to 16 hold mono indexes 0 to 5,
    // e.g. section 12 is mono index 1.
    const int color = n <= 10 ? 1 : 0, index = n <= 10 ? n - 1 : n - 11;
    for (int d = 0; d < 2; ++d) {
      EXPECT_TRUE(same(parsed(text.data(), n, d), values_of(color, index, d))) << n << "/" << d;
    }
  }
}

TEST_F(SettingsStoreTest, StoreTextIsNormalised) {
  // CR LF and odd indentation in, the 102 normal lines out.
  extractAllPaperBlocks(replace_all(replace_all(default_text(), "\n", "\r\n"), "    <", "<").c_str());
  std::vector<char> text(kSettingsTextSize);
  const std::size_t length = composeStoreSettingsText(text.data(), text.size());
  EXPECT_EQ(std::string(text.data(), length), default_text());
  // Blocks never loaded: the defaults.
  resetSettingsStoreForTesting();
  EXPECT_EQ(std::string(text.data(), composeStoreSettingsText(text.data(), text.size())), default_text());
  // A destination too small: 0 and the empty text.
  char small[100] = "x";
  // When the text does not fit, the length is 0 and the destination is cut back to the empty
  // string, not left holding part of the text.
  EXPECT_EQ(composeDefaultSettingsText(small, sizeof small), 0u);
  EXPECT_STREQ(small, "");
}

// ---- Files ------------------------------------------------------------------------------------

TEST_F(SettingsStoreTest, SafeWriteReplacesTheFileWhole) {
  const std::string text = default_text();
  const std::wstring target = win("zernaQZ46X86X.px_");
  ASSERT_TRUE(writeSettingsFileSafely(target.c_str(), text.data(), text.size()));
  EXPECT_EQ(read_all(file("zernaQZ46X86X.px_")), text);
  // A shorter second write must leave only "new", with no tail from the longer first text.
  ASSERT_TRUE(writeSettingsFileSafely(target.c_str(), "new", 3));
  EXPECT_EQ(read_all(file("zernaQZ46X86X.px_")), "new");
  // Only the target remains, so the temporary file used for the write was renamed or removed.
  EXPECT_EQ(folder_names(), std::vector<std::string>{"zernaQZ46X86X.px_"}) << "no temporary file left";
}

// Each rule makes one file step fail on its first use: creating the temporary file, writing, a
// short write, flushing, or the final replace. Some rules also name a path fragment or their own
// error code. The caller must learn that error through GetLastError, and the previous file and
// folder must stay unchanged.
TEST_F(SettingsStoreTest, FailedWritesKeepThePreviousFileAndRemoveTheTemporaryOne) {
  using zwin::fault::Op;
  struct Case {
    const char* name;
    zwin::fault::Rule rule;
    DWORD error;  // what the caller learns
  } cases[] = {
      {"temporary file cannot be created", {Op::open, 1, L".tmp"}, ERROR_ACCESS_DENIED},
      {"write fails", {Op::write, 1, L""}, ERROR_DISK_FULL},
      {"short write", {Op::write, 1, L"", 0, 100}, ERROR_DISK_FULL},
      {"write fails with its own error", {Op::write, 1, L"", ERROR_WRITE_PROTECT}, ERROR_WRITE_PROTECT},
      {"flush fails", {Op::flush, 1, L""}, ERROR_WRITE_FAULT},
      {"replace fails", {Op::replace, 1, L"zerna"}, ERROR_ACCESS_DENIED},
      {"replace refused as a locked file", {Op::replace, 1, L"", ERROR_SHARING_VIOLATION}, ERROR_SHARING_VIOLATION},
  };
  const std::string previous = "previous content, not a valid text";
  const std::string text = default_text();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    write_all(file("zernaQZ46X86X.px_"), previous);
    zwin::fault::reset();
    zwin::fault::arm(c.rule);
    // The last error is cleared first, so the expected code must be set by the failed write
    // itself.
    SetLastError(ERROR_SUCCESS);
    EXPECT_FALSE(writeSettingsFileSafely(win("zernaQZ46X86X.px_").c_str(), text.data(), text.size()));
    EXPECT_EQ(GetLastError(), c.error) << "the caller learns why";
    // Exactly one armed fault fired, so the failure came from the step under test and not from
    // some other error.
    EXPECT_EQ(zwin::fault::fired(), 1);
    EXPECT_EQ(read_all(file("zernaQZ46X86X.px_")), previous);
    EXPECT_EQ(folder_names(), std::vector<std::string>{"zernaQZ46X86X.px_"});
  }
  // A missing target is not made by a failed write either.
  fs::remove(file("zernaQZ46X86X.px_"));
  // With no target to start from, a failed flush must not leave a new target or a temporary file
  // behind.
  zwin::fault::arm({Op::flush, 1, L""});
  EXPECT_FALSE(writeSettingsFileSafely(win("zernaQZ46X86X.px_").c_str(), text.data(), text.size()));
  EXPECT_TRUE(folder_names().empty());
}

// The temporary file has a name nobody can guess and is made new: links planted at the names the
// writer tries (known here, because the test hands it its random bytes) are passed by, and the
// files they name keep every byte. A read-only target is refused; a replaced one keeps its bits.
TEST_F(SettingsStoreTest, TheTemporaryFileIsNeverOneSomebodyPlanted) {
  const std::string victim = file("victim").string();
  write_all(victim, "precious");
  const std::string text = default_text();
  char pid[16];
  std::snprintf(pid, sizeof pid, "%lx", static_cast<unsigned long>(::getpid()));
  // The temporary names are the target name, the process id in hex, 16 hex digits from eight
  // queued random bytes, and ".tmp". The first name is a symbolic link to the victim and the
  // second a hard link to it, so the writer must pass by both.
  const std::string first = std::string("zernaQZ46X86X.px_.") + pid + "-0101010101010101.tmp";
  const std::string second = std::string("zernaQZ46X86X.px_.") + pid + "-0202020202020202.tmp";
  ASSERT_EQ(::symlink(victim.c_str(), file(first).c_str()), 0);
  ASSERT_EQ(::link(victim.c_str(), file(second).c_str()), 0);
  zwin::queue_random_bytes(std::vector<unsigned char>(8, 0x01));
  zwin::queue_random_bytes(std::vector<unsigned char>(8, 0x02));
  ASSERT_TRUE(writeSettingsFileSafely(win("zernaQZ46X86X.px_").c_str(), text.data(), text.size()));
  EXPECT_EQ(read_all(file("zernaQZ46X86X.px_")), text);
  EXPECT_EQ(read_all(victim), "precious");
  // The writer never removes a name it did not create, so the planted link is still there.
  EXPECT_TRUE(fs::is_symlink(file(first))) << "another's file is never removed";

  ::chmod(file("zernaQZ46X86X.px_").c_str(), 0640);
  ASSERT_TRUE(writeSettingsFileSafely(win("zernaQZ46X86X.px_").c_str(), "new", 3));
  EXPECT_EQ(fs::status(file("zernaQZ46X86X.px_")).permissions() & fs::perms::all,
            fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
  ::chmod(file("zernaQZ46X86X.px_").c_str(), 0444);
  EXPECT_FALSE(writeSettingsFileSafely(win("zernaQZ46X86X.px_").c_str(), text.data(), text.size()));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
  EXPECT_EQ(read_all(file("zernaQZ46X86X.px_")), "new");
}

// Temporary files of processes that ended are removed by the next writer; those of running
// processes, of this one, and names of any other form stay.
TEST_F(SettingsStoreTest, TheNextWriterRemovesTheTemporaryFilesOfEndedProcesses) {
  // The child exits at once and is reaped, so its process id names a process that has ended.
  const pid_t child = ::fork();
  if (child == 0) ::_exit(0);
  ASSERT_GT(child, 0);
  ::waitpid(child, nullptr, 0);
  char ended[64], running[64], self[64];
  std::snprintf(ended, sizeof ended, "zernaQZ46X86X.px_.%lx-0123456789abcdef.tmp", static_cast<unsigned long>(child));
  // Process 1 stands for a running process, and the current process is running too, so their files
  // must stay.
  std::snprintf(running, sizeof running, "zernaQZ46X86X.px_.%lx-0123456789abcdef.tmp", 1ul);
  std::snprintf(self, sizeof self, "zernaQZ46X86X.px_.%lx-0123456789abcdef.tmp",
                static_cast<unsigned long>(::getpid()));
  // Names without the random part, with a process id that is not hex, or for another file must
  // stay, whatever their process.
  const std::vector<std::string> staying = {running, self, "zernaQZ46X86X.px_.1234.tmp",
                                            "zernaQZ46X86X.px_.zz-0123456789abcdef.tmp",
                                            "other.px_.1-0123456789abcdef.tmp"};
  write_all(file(ended), "left by a killed dialog");
  for (const std::string& name : staying) write_all(file(name), "x");
  const std::string text = default_text();
  ASSERT_TRUE(writeSettingsFileSafely(win("zernaQZ46X86X.px_").c_str(), text.data(), text.size()));
  EXPECT_FALSE(fs::exists(file(ended)));
  for (const std::string& name : staying) EXPECT_TRUE(fs::exists(file(name))) << name;
}

// settingsText is filled with 'x' and the length is set to 99, so both must be written by the
// read. A valid text, or an invalid one small enough for the buffer, is copied with its
// terminator. In every other case the length is 0 and the buffer holds the empty string.
TEST_F(SettingsStoreTest, ReadingTellsMissingUnreadableInvalidAndValidApart) {
  using zwin::fault::Op;
  const std::string valid = default_text();
  struct Case {
    const char* name;
    const std::string* content;  // null: no file
    std::optional<zwin::fault::Rule> rule;
    bool held_without_sharing;
    Settings_Read_Result expected;
  };
  const std::string invalid = replace_all(valid, "</dpi720>", "");
  const std::string big = valid + std::string(40000 - valid.size(), ' ');
  const std::string empty;
  const Case cases[] = {
      {"no file", nullptr, std::nullopt, false, Settings_Read_Result::missing},
      {"valid", &valid, std::nullopt, false, Settings_Read_Result::valid},
      {"invalid", &invalid, std::nullopt, false, Settings_Read_Result::invalid},
      {"empty", &empty, std::nullopt, false, Settings_Read_Result::invalid},
      {"40,000 bytes", &big, std::nullopt, false, Settings_Read_Result::invalid},
      {"access denied", &valid, zwin::fault::Rule{Op::open, 1, L"", ERROR_ACCESS_DENIED}, false,
       Settings_Read_Result::unreadable},
      {"sharing violation", &valid, std::nullopt, true, Settings_Read_Result::unreadable},
      {"read error", &valid, zwin::fault::Rule{Op::read, 1, L""}, false, Settings_Read_Result::unreadable},
      {"short read", &valid, zwin::fault::Rule{Op::read, 1, L"", 0, 4000}, false, Settings_Read_Result::unreadable},
  };
  const std::wstring path = win("zernaQZ46X86X.px_");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove(file("zernaQZ46X86X.px_"));
    if (c.content) write_all(file("zernaQZ46X86X.px_"), *c.content);
    zwin::fault::reset();
    if (c.rule) zwin::fault::arm(*c.rule);
    // A handle opened with no sharing makes the read's own open fail with a sharing violation, so
    // the file counts as unreadable.
    HANDLE holder = c.held_without_sharing ? CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                                                         FILE_ATTRIBUTE_NORMAL, nullptr)
                                           : INVALID_HANDLE_VALUE;
    std::memset(settingsText, 'x', sizeof settingsText);
    std::size_t length = 99;
    EXPECT_EQ(readSettingsText(path.c_str(), settingsText, sizeof settingsText, &length), c.expected);
    if (holder != INVALID_HANDLE_VALUE) CloseHandle(holder);
    if (c.expected == Settings_Read_Result::valid ||
        (c.expected == Settings_Read_Result::invalid && c.content->size() < kSettingsTextSize)) {
      EXPECT_EQ(length, c.content->size());
      // Comparing length + 1 bytes also checks the terminator written right after the content.
      EXPECT_EQ(std::string(settingsText, length + 1), *c.content + '\0');
    } else {
      EXPECT_EQ(length, 0u);
      EXPECT_EQ(settingsText[0], '\0');
    }
    // Reading never changes the file.
    if (c.content) EXPECT_EQ(read_all(file("zernaQZ46X86X.px_")), *c.content);
    else EXPECT_FALSE(fs::exists(file("zernaQZ46X86X.px_")));
  }
  // A buffer smaller than the file: invalid, nothing written past it.
  char small[100];
  write_all(file("zernaQZ46X86X.px_"), valid);
  // The 7,000-odd-byte text does not fit in 100 bytes, so the result is invalid and only the
  // terminator is written at the start.
  EXPECT_EQ(readSettingsText(path.c_str(), small, sizeof small), Settings_Read_Result::invalid);
  EXPECT_EQ(small[0], '\0');
}

TEST_F(SettingsStoreTest, ThinWrappersAndCopy) {
  const std::wstring from = win("from.px_"), to = win("to.px_");
  HANDLE created = createSettingsFile(from.c_str());
  ASSERT_NE(created, INVALID_HANDLE_VALUE);
  // The write counts the embedded NUL like any other byte, so all seven bytes are written.
  EXPECT_EQ(writeSettingsFile(created, "abc\0def", 7), 7u);
  closeSettingsFile(created);
  HANDLE opened = openSettingsFile(from.c_str());
  ASSERT_NE(opened, INVALID_HANDLE_VALUE);
  EXPECT_EQ(settingsFileSize(opened), 7u);
  char buffer[8] = {};
  // Asking for 8 bytes of a 7-byte file returns 0, so a short read counts as failure, not as a
  // partial result.
  EXPECT_EQ(readSettingsFile(opened, buffer, 8), 0u) << "fewer bytes than asked";
  closeSettingsFile(opened);

  write_all(file("to.px_"), "old");
  EXPECT_TRUE(copySettingsFileSafely(from.c_str(), to.c_str()));
  EXPECT_EQ(read_all(file("to.px_")), std::string("abc\0def", 7)) << "byte for byte";
  // The armed fault fails the write for the path containing "to.px_", so the failed copy must keep
  // the earlier content of to.px_ unchanged.
  zwin::fault::arm({zwin::fault::Op::write, 1, L"to.px_"});
  write_all(file("from.px_"), "changed");
  EXPECT_FALSE(copySettingsFileSafely(from.c_str(), to.c_str()));
  EXPECT_EQ(read_all(file("to.px_")), std::string("abc\0def", 7));
  EXPECT_FALSE(copySettingsFileSafely(win("missing.px_").c_str(), to.c_str()));
  // A failed copy leaves no temporary file and does not create the missing source.
  EXPECT_EQ(folder_names(), (std::vector<std::string>{"from.px_", "to.px_"}));
}

// ---- Where the working file lives -------------------------------------------------------------

// The stand-in plug-in module placed in a folder of the test's own.
class PlacedModule {
 public:
  explicit PlacedModule(const fs::path& folder) {
    fs::create_directories(folder);
    // The module is copied under the plug-in's file name into a folder of the test, so a location
    // found from the module's path points into that folder.
    path_ = folder / "ZERNA_QZ46X86X_en18_64_10.vdi";
    fs::copy_file(ZERNA_TEST_MODULE, path_, fs::copy_options::overwrite_existing);
    module_ = LoadLibraryW(zwin::windows_path(path_.string()).c_str());
  }
  ~PlacedModule() {
    if (module_) FreeLibrary(module_);
  }
  HMODULE handle() const { return module_; }

 private:
  fs::path path_;
  HMODULE module_ = nullptr;
};

TEST_F(SettingsStoreTest, WorkingFileLivesWhereTheHostVersionSays) {
  // Versions 10 and 11 put the file beside the plug-in module, and 12 on put it in the temporary
  // folder. From version 14 the file name changes as well.
  const PlacedModule plugin(file("plugins"));
  ASSERT_NE(plugin.handle(), nullptr) << zwin::last_load_error();
  const std::wstring temp = zwin::windows_path(folder_.path().string()) + L"\\";
  const std::wstring plugin_folder = zwin::windows_path(file("plugins").string()) + L"\\";
  struct Case {
    int version;
    std::wstring folder, name;
  } cases[] = {
      {10, plugin_folder, L"zerna46X86X.px_"}, {11, plugin_folder, L"zerna46X86X.px_"},
      {12, temp, L"zerna46X86X.px_"},          {13, temp, L"zerna46X86X.px_"},
      {14, temp, L"zernaQZ46X86X.px_"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.version);
    wchar_t folder[kSettingsPathSize], path[kSettingsPathSize];
    ASSERT_TRUE(locateSettingsFileFor(c.version, plugin.handle(), folder, path));
    EXPECT_EQ(std::wstring(folder), c.folder);
    EXPECT_EQ(std::wstring(path), c.folder + c.name);
    EXPECT_EQ(std::wstring(settingsFileNameFor(c.version)), c.name);
  }

  // The build's own version, through the plug-in's module state.
  AFX_MODULE_STATE* state = AfxGetStaticModuleState();
  const HINSTANCE saved = state->m_hCurrentInstanceHandle;
  // The static module state's instance handle is pointed at the placed module so
  // locateWorkingSettingsFile resolves against it, then restored at once.
  state->m_hCurrentInstanceHandle = plugin.handle();
  EXPECT_TRUE(locateWorkingSettingsFile());
  state->m_hCurrentInstanceHandle = saved;
  // The build's host version decides which folder locateWorkingSettingsFile must choose.
  const bool in_plugin_folder = ZERNA_HOST_VERSION <= 11;
  EXPECT_EQ(std::wstring(settingsFolder), in_plugin_folder ? plugin_folder : temp);
  EXPECT_EQ(std::wstring(workingSettingsFile), std::wstring(settingsFolder) + settingsFileName());
}

TEST_F(SettingsStoreTest, NoWorkingFileWhenTheFolderCannotBeNamed) {
  // A folder of 1,010 characters with its backslash: the folder fits, folder + name does not.
  fs::path deep = folder_.path();
  while (zwin::windows_path(deep.string()).size() < 900) deep /= std::string(100, 'd');
  // The last part is padded so the whole path has 1,009 characters, and the extra 1 allows for the
  // separator that the append adds.
  deep /= std::string(1009 - zwin::windows_path(deep.string()).size() - 1, 'e');
  ASSERT_EQ(zwin::windows_path(deep.string()).size(), 1009u);
  fs::create_directories(deep);
  // A module in a folder of more than 255 characters cannot be split.
  const PlacedModule deep_plugin(deep);
  ASSERT_NE(deep_plugin.handle(), nullptr) << zwin::last_load_error();

  struct Case {
    const char* name;
    int version;
    HMODULE module;
    std::string tmpdir;
  } cases[] = {
      {"version 10 without a module handle", 10, nullptr, folder_.path().string()},
      {"version 11 with a folder _wsplitpath_s cannot split", 11, deep_plugin.handle(), folder_.path().string()},
      {"version 14 with a temporary folder too long for the file name", 14, nullptr, deep.string()},
      {"version 12 with a temporary folder longer than 2,047 characters", 12, nullptr,
       (folder_.path() / std::string(2100, 'x')).string()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ::setenv("TMPDIR", c.tmpdir.c_str(), 1);
    wchar_t folder[kSettingsPathSize] = L"old", path[kSettingsPathSize] = L"old";
    EXPECT_FALSE(locateSettingsFileFor(c.version, c.module, folder, path));
    // On failure both outputs are emptied rather than left holding "old", so a caller cannot use a
    // stale path.
    EXPECT_EQ(folder[0], L'\0');
    EXPECT_EQ(path[0], L'\0');
  }
}

}  // namespace
