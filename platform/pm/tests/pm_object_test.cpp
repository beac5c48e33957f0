// PM_Object: loading (and refusing) property files, walking their nodes, property sizes and texts,
// and compound texts.
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <plotcfg/vt_exception.h>
#include <pm/pm_object.h>

#include "pm_test_util.h"

using pm_test::narrow;
using pm_test::TempFolder;

namespace {

// Loads and answers the exception the load threw (owned by the caller), or null.
std::unique_ptr<VT_Exception> load_error(PM_Object& pm, const std::wstring& path, int type = 5,
                                         const wchar_t* separator = L"\\") {
  try {
    pm.load(path.c_str(), type, separator);
  } catch (VT_Exception* error) {
    return std::unique_ptr<VT_Exception>(error);
  }
  return nullptr;
}

struct Walked {
  std::wstring name;
  int type;
  bool operator==(const Walked&) const = default;
};

std::vector<Walked> walk(const PM_Object& pm, const wchar_t* path, int level) {
  std::unique_ptr<PM_Iterator> it(pm.newIterator(path, level));
  std::vector<Walked> out;
  if (!it) return out;
  VT_String name;
  int type = -1;
  while (it->nextNode(name, type)) out.push_back({name.c_str(), type});
  EXPECT_TRUE(name.empty()) << "the end gives an empty name";
  EXPECT_EQ(type, 0) << "the end gives type 0";
  return out;
}

// ---- Loading the shipped files ----------------------------------------------------------------

TEST(PmObjectShippedFiles, EachLoadsAndDescribesItsModelAsTheDefinitionReadsIt) {
  struct Case {
    const char* file;
    const wchar_t* node;
    const wchar_t* model;
  };
  for (const Case& c : {Case{"QZ46X86X-24.DRC", L"QZ46X86X-24", L"ZERNA QZ46X86X-24"},
                        Case{"QZ46X86X-44.DRC", L"QZ46X86X-44", L"ZERNA QZ46X86X-44"}}) {
    SCOPED_TRACE(c.file);
    PM_Object pm;
    ASSERT_EQ(load_error(pm, pm_test::shipped_file(c.file)), nullptr);

    std::unique_ptr<PM_Iterator> it(pm.newIterator(L"\\DPIA_directory", 1));
    ASSERT_NE(it, nullptr);
    VT_String node;
    int type = 0;
    ASSERT_TRUE(it->nextNode(node, type));
    EXPECT_EQ(node, c.node);
    EXPECT_EQ(type, PM_Node_Group);

    // As the definition does: size, a buffer of size / 2 + 1, the text, the split.
    for (const wchar_t* property : {L"descriptor", L"info"}) {
      const std::wstring path = std::wstring(L"\\DPIA_directory\\") + node.c_str() + L"\\" + property;
      const LONG size = pm.getPropertySize(path.c_str(), -1);
      ASSERT_GT(size, 0) << narrow(path);
      std::vector<wchar_t> buffer(static_cast<std::size_t>(size / 2 + 1));
      buffer.back() = L'\0';
      ASSERT_TRUE(pm.GetProperty(path.c_str(), buffer.data(), size, -1));
      VT_String first, second;
      ASSERT_TRUE(extract_compound_str_ex(buffer.data(), first, second)) << narrow(path);
      if (std::wstring(property) == L"descriptor") {
        EXPECT_EQ(first, L"ZERNA QZ46X86X");
        EXPECT_EQ(second, c.model);
      } else {
        EXPECT_FALSE(first.empty());
        EXPECT_FALSE(second.empty());
      }
    }
  }
}

// ---- Malformed files ----------------------------------------------------------------------------

struct Malformed {
  const char* name;
  std::string text;
  int line;
  const wchar_t* reason;  // the reason after "line N: "
};

class PmObjectMalformed : public testing::TestWithParam<Malformed> {};

TEST_P(PmObjectMalformed, IsRefusedWithItsLineAndReason) {
  const Malformed& m = GetParam();
  TempFolder temp;
  const std::wstring path = temp.write("bad.DRC", m.text);
  PM_Object pm;
  std::unique_ptr<VT_Exception> error = load_error(pm, path);
  ASSERT_NE(error, nullptr) << "the file was accepted";
  EXPECT_EQ(error->message_id(), PM_Message_Malformed);
  EXPECT_EQ(error->kind(), 2);
  EXPECT_EQ(std::wstring(error->location()), L"PM_Object::load");
  EXPECT_EQ(error->resource_module(), nullptr);
  const std::wstring expected = L"line " + std::to_wstring(m.line) + L": " + m.reason + L" (" + path + L")";
  ASSERT_NE(error->detail(), nullptr);
  EXPECT_EQ(std::wstring(error->detail()), expected);
  EXPECT_EQ(pm.root(), nullptr) << "nothing is loaded";
}

std::string deep_nesting(int levels) {
  std::string text;
  for (int i = 0; i < levels; ++i) text += "n {\n";
  for (int i = 0; i < levels; ++i) text += "}\n";
  return text;
}

INSTANTIATE_TEST_SUITE_P(
    Table, PmObjectMalformed,
    testing::Values(
        Malformed{"UnterminatedText", "a {\n  b = \"open\n}\n", 2, L"text without its closing '\"'"},
        Malformed{"NeverClosed", "# c\na {\n  b = 1\n", 4, L"the '{' of 'a' on line 2 is never closed"},
        Malformed{"StrayClose", "a = 1\n}\n", 2, L"'}' without a matching '{'"},
        Malformed{"BareWordValue", "a = wide\n", 1, L"'wide' is not a number (a text needs quotes)"},
        Malformed{"NumberWithoutFraction", "a = 1.\n", 1, L"'1.' is not a number (a text needs quotes)"},
        Malformed{"HexTooLong", "a = 0x123456789\n", 1, L"'0x123456789' is not a number (a text needs quotes)"},
        Malformed{"MissingValue", "a =\nb = 2\n", 1, L"expected a value after 'a' ="},
        Malformed{"TwoValues", "a = 1 2\n", 1, L"expected the end of the line or ';' after 'a'"},
        Malformed{"NeitherEqualsNorBrace", "\n\na b\n", 3, L"expected '=' or '{' after 'a'"},
        Malformed{"BraceWithoutName", "{ a = 1 }\n", 1, L"'{' without a name before it"},
        Malformed{"EqualsWithoutName", "= 1\n", 1, L"'=' without a name before it"},
        Malformed{"DuplicateName", "n {\n  a = 1\n  b = 2; a = \"x\"\n}\n", 3,
                  L"'a' appears twice in the same node (first on line 2)"},
        Malformed{"UnknownEscape", "a = \"c:\\temp\"\n", 1, L"unknown escape '\\t' in a text (only \\\" and \\\\)"},
        Malformed{"ControlCharacterInText", std::string("a = \"x\x01y\"\n"), 1, L"control character U+0001 in a text"},
        Malformed{"NulByte", std::string("a = 1\n\0\n", 8), 2, L"unexpected character U+0000"},
        Malformed{"InvalidUtf8", "a = \"\xC3\x28\"\n", 1, L"invalid UTF-8"},
        Malformed{"Surrogate", "a = \"\xED\xA0\x80\"\n", 1, L"invalid UTF-8"},
        Malformed{"UnexpectedCharacter", "a = 1\nb @ 2\n", 2, L"unexpected character @"},
        Malformed{"SeparatorInName", "\"a\\\\b\" = 1\n", 1, L"name 'a\\b' holds the path separator '\\'"},
        Malformed{"EmptyName", "\"\" = 1\n", 1, L"empty name"},
        Malformed{"TooDeep", deep_nesting(33), 33, L"nodes nested deeper than 32 levels"}),
    [](const testing::TestParamInfo<Malformed>& info) { return std::string(info.param.name); });

TEST(PmObjectMalformedLimits, AFileOfMoreThanFourMebibytesIsRefusedUnread) {
  TempFolder temp;
  const std::wstring path = temp.write("big.DRC", std::string(pm_limits::kFileBytes + 1, '\n'));
  PM_Object pm;
  std::unique_ptr<VT_Exception> error = load_error(pm, path);
  ASSERT_NE(error, nullptr);
  EXPECT_EQ(error->message_id(), PM_Message_Cannot_Open);
  EXPECT_EQ(std::wstring(error->detail()), L"the file is larger than 4194304 bytes (" + path + L")");
}

TEST(PmObjectMalformedLimits, ThirtyTwoLevelsAreAccepted) {
  TempFolder temp;
  PM_Object pm;
  EXPECT_EQ(load_error(pm, temp.write("deep.DRC", deep_nesting(32))), nullptr);
}

// ---- Load arguments and failures ----------------------------------------------------------------

TEST(PmObjectLoad, RefusesOtherFileTypesSeparatorsAndNoPath) {
  TempFolder temp;
  const std::wstring path = temp.write("ok.DRC", "a = 1\n");
  struct Case {
    const char* name;
    const wchar_t* path;
    int type;
    const wchar_t* separator;
  };
  for (const Case& c : {Case{"type 4", path.c_str(), 4, L"\\"}, Case{"type 6", path.c_str(), 6, L"\\"},
                        Case{"slash", path.c_str(), 5, L"/"}, Case{"no separator", path.c_str(), 5, nullptr},
                        Case{"no path", nullptr, 5, L"\\"}, Case{"empty path", L"", 5, L"\\"}}) {
    SCOPED_TRACE(c.name);
    PM_Object pm;
    std::unique_ptr<VT_Exception> error;
    try {
      pm.load(c.path, c.type, c.separator);
    } catch (VT_Exception* e) {
      error.reset(e);
    }
    ASSERT_NE(error, nullptr);
    EXPECT_EQ(error->message_id(), PM_Message_Bad_Argument);
    EXPECT_EQ(pm.root(), nullptr);
  }
}

TEST(PmObjectLoad, AMissingFileThrowsAndKeepsWhatWasLoaded) {
  TempFolder temp;
  PM_Object pm;
  ASSERT_EQ(load_error(pm, temp.write("first.DRC", "a = \"kept\"\n")), nullptr);

  const std::wstring missing = temp.windows("missing.DRC");
  std::unique_ptr<VT_Exception> error = load_error(pm, missing);
  ASSERT_NE(error, nullptr);
  EXPECT_EQ(error->message_id(), PM_Message_Cannot_Open);
  EXPECT_EQ(std::wstring(error->detail()), L"cannot open the file (" + missing + L")");
  EXPECT_EQ(pm.getPropertySize(L"\\a", -1), 8);

  // A malformed file keeps it too.
  ASSERT_NE(load_error(pm, temp.write("bad.DRC", "a = \n")), nullptr);
  EXPECT_EQ(pm.getPropertySize(L"\\a", -1), 8);
}

TEST(PmObjectLoad, AcceptsByteOrderMarkCrLfCommentsAndSemicolons) {
  TempFolder temp;
  PM_Object pm;
  const std::string text =
      "\xEF\xBB\xBF# heading\r\n"
      "g { a = 1; b = \"t # not a comment\" }  # trailing\r\n"
      "\"spaced name\" = -2.25\r\n"
      "h = 0xFF\r\n";
  ASSERT_EQ(load_error(pm, temp.write("ok.DRC", text)), nullptr);
  EXPECT_EQ(walk(pm, L"\\", -1), (std::vector<Walked>{{L"g", 1},
                                                      {L"g\\a", 3},
                                                      {L"g\\b", 2},
                                                      {L"spaced name", 3},
                                                      {L"h", 3}}));
  wchar_t text_buffer[32] = {};
  ASSERT_TRUE(pm.GetProperty(L"\\g\\b", text_buffer, 64, -1));  // room for 32 two-byte characters
  EXPECT_EQ(std::wstring(text_buffer), L"t # not a comment");
  EXPECT_EQ(pm.getPropertySize(L"\\spaced name", -1), 10) << "a number is read as written: -2.25";
}

// ---- Iteration -------------------------------------------------------------------------------

class PmObjectTree : public testing::Test {
 protected:
  void SetUp() override {
    const std::string text =
        "root {\n"
        "  first { x = 1; inner { y = \"why\" } }\n"
        "  second = \"text\"\n"
        "  third = 3\n"
        "  empty { }\n"
        "}\n";
    ASSERT_EQ(load_error(pm, temp.write("tree.DRC", text)), nullptr);
  }
  TempFolder temp;
  PM_Object pm;
};

TEST_F(PmObjectTree, LevelOneWalksTheChildrenInFileOrderWithTheirTypes) {
  EXPECT_EQ(walk(pm, L"\\root", 1),
            (std::vector<Walked>{{L"first", 1}, {L"second", 2}, {L"third", 3}, {L"empty", 1}}));
}

TEST_F(PmObjectTree, DeeperLevelsWalkDepthFirstWithPathsFromTheIteratedNode) {
  EXPECT_EQ(walk(pm, L"\\root", 2), (std::vector<Walked>{{L"first", 1},
                                                        {L"first\\x", 3},
                                                        {L"first\\inner", 1},
                                                        {L"second", 2},
                                                        {L"third", 3},
                                                        {L"empty", 1}}));
  EXPECT_EQ(walk(pm, L"\\root", -1), (std::vector<Walked>{{L"first", 1},
                                                         {L"first\\x", 3},
                                                         {L"first\\inner", 1},
                                                         {L"first\\inner\\y", 2},
                                                         {L"second", 2},
                                                         {L"third", 3},
                                                         {L"empty", 1}}));
  EXPECT_EQ(walk(pm, L"\\", 1), (std::vector<Walked>{{L"root", 1}}));
  EXPECT_TRUE(walk(pm, L"\\root\\empty", 1).empty());
}

TEST_F(PmObjectTree, NoIteratorOnPropertiesMissingNodesBadPathsOrLevels) {
  for (const wchar_t* path : {L"\\root\\second", L"\\root\\none", L"root", L"\\root\\", L"\\\\root", L""}) {
    EXPECT_EQ(std::unique_ptr<PM_Iterator>(pm.newIterator(path, 1)), nullptr) << narrow(path);
  }
  EXPECT_EQ(std::unique_ptr<PM_Iterator>(pm.newIterator(nullptr, 1)), nullptr);
  EXPECT_EQ(std::unique_ptr<PM_Iterator>(pm.newIterator(L"\\root", 0)), nullptr);
  EXPECT_EQ(std::unique_ptr<PM_Iterator>(pm.newIterator(L"\\root", -2)), nullptr);
  PM_Object empty;
  EXPECT_EQ(std::unique_ptr<PM_Iterator>(empty.newIterator(L"\\", 1)), nullptr) << "nothing loaded";
}

TEST_F(PmObjectTree, AnIteratorOutlivesItsObjectAndItsReloads) {
  auto owner = std::make_unique<PM_Object>();
  ASSERT_EQ(load_error(*owner, temp.write("a.DRC", "n { one = 1; two = 2 }\n")), nullptr);
  std::unique_ptr<PM_Iterator> it(owner->newIterator(L"\\n", 1));
  ASSERT_NE(it, nullptr);
  VT_String name;
  int type = 0;
  ASSERT_TRUE(it->nextNode(name, type));
  ASSERT_EQ(load_error(*owner, temp.write("b.DRC", "other = 1\n")), nullptr);
  owner.reset();
  ASSERT_TRUE(it->nextNode(name, type));
  EXPECT_EQ(name, L"two");
  EXPECT_FALSE(it->nextNode(name, type));
  EXPECT_FALSE(it->nextNode(name, type)) << "the end stays the end";
}

// ---- Property sizes and texts ---------------------------------------------------------------------

TEST_F(PmObjectTree, PropertySizesCountTwoBytesPerCharacterWithoutTerminator) {
  EXPECT_EQ(pm.getPropertySize(L"\\root\\second", -1), 8);
  EXPECT_EQ(pm.getPropertySize(L"\\root\\third", -1), 2);
  EXPECT_EQ(pm.getPropertySize(L"\\root\\first\\inner\\y", -1), 6);
  struct Absent {
    const wchar_t* path;
    int level;
  };
  for (const Absent& a : {Absent{L"\\root\\first", -1}, Absent{L"\\root\\nothing", -1}, Absent{L"\\", -1},
                          Absent{L"root\\second", -1}, Absent{L"\\root\\second", 1}, Absent{L"\\root\\second", 0}}) {
    EXPECT_EQ(pm.getPropertySize(a.path, a.level), -1) << narrow(a.path) << " level " << a.level;
  }
  EXPECT_EQ(pm.getPropertySize(nullptr, -1), -1);
}

TEST(PmObjectProperty, CharactersBeyondTheBasicPlaneCountAsTwoAndStillFit) {
  TempFolder temp;
  PM_Object pm;
  ASSERT_EQ(load_error(pm, temp.write("u.DRC", "e = \"\"\nu = \"\xC3\xA9\xF0\x9F\x98\x80\"\n")), nullptr);
  EXPECT_EQ(pm.getPropertySize(L"\\e", -1), 0);
  const LONG size = pm.getPropertySize(L"\\u", -1);
  EXPECT_EQ(size, 6) << "one two-byte character and one pair";
  std::vector<wchar_t> buffer(static_cast<std::size_t>(size / 2 + 1), L'#');
  buffer.back() = L'\0';
  ASSERT_TRUE(pm.GetProperty(L"\\u", buffer.data(), size, -1));
  EXPECT_EQ(std::wstring(buffer.data()), std::wstring(L"\u00E9\U0001F600"));
}

TEST_F(PmObjectTree, GetPropertyNeverWritesPastItsByteSize) {
  constexpr wchar_t kSentinel = L'#';
  // Room for exactly the text: the characters, and the caller's own terminator after them.
  std::vector<wchar_t> buffer(8, kSentinel);
  ASSERT_TRUE(pm.GetProperty(L"\\root\\second", buffer.data(), 8, -1));
  EXPECT_EQ(std::wstring(buffer.data(), 4), L"text");
  EXPECT_EQ(buffer[4], kSentinel) << "no terminator beyond byte_size / 2 characters";

  // More room: terminated.
  std::fill(buffer.begin(), buffer.end(), kSentinel);
  ASSERT_TRUE(pm.GetProperty(L"\\root\\second", buffer.data(), 12, -1));
  EXPECT_EQ(std::wstring(buffer.data()), L"text");
  EXPECT_EQ(buffer[5], kSentinel);

  // Less room: cut, false, nothing past the room (an odd byte count rounds down).
  std::fill(buffer.begin(), buffer.end(), kSentinel);
  EXPECT_FALSE(pm.GetProperty(L"\\root\\second", buffer.data(), 5, -1));
  EXPECT_EQ(std::wstring(buffer.data(), 2), L"te");
  EXPECT_EQ(buffer[2], kSentinel) << "byte size 5 leaves room for 2 characters";
}

TEST_F(PmObjectTree, GetPropertyRefusesWithoutTouchingTheBuffer) {
  std::vector<wchar_t> buffer(8, L'#');
  EXPECT_FALSE(pm.GetProperty(L"\\root\\first", buffer.data(), 16, -1)) << "a node";
  EXPECT_FALSE(pm.GetProperty(L"\\root\\none", buffer.data(), 16, -1));
  EXPECT_FALSE(pm.GetProperty(L"\\root\\second", buffer.data(), -2, -1));
  EXPECT_FALSE(pm.GetProperty(L"\\root\\second", buffer.data(), 16, 2));
  EXPECT_FALSE(pm.GetProperty(L"\\root\\second", nullptr, 16, -1));
  EXPECT_EQ(std::wstring(buffer.begin(), buffer.end()), L"########");
}

// ---- Compound texts --------------------------------------------------------------------------

TEST(PmCompound, SplitsAtTheFirstSeparator) {
  struct Case {
    const wchar_t* compound;
    bool splits;
    const wchar_t* first;
    const wchar_t* second;
  };
  for (const Case& c : {Case{L"ZERNA QZ46X86X|ZERNA QZ46X86X-44", true, L"ZERNA QZ46X86X", L"ZERNA QZ46X86X-44"},
                        Case{L"|second", true, L"", L"second"},
                        Case{L"first|", true, L"first", L""},
                        Case{L"a|b|c", true, L"a", L"b|c"},
                        Case{L"no separator", false, L"", L""},
                        Case{L"", false, L"", L""},
                        Case{nullptr, false, L"", L""}}) {
    VT_String first(L"old"), second(L"old");
    EXPECT_EQ(extract_compound_str_ex(c.compound, first, second), c.splits)
        << narrow(c.compound ? c.compound : L"(null)");
    EXPECT_EQ(first, c.first);
    EXPECT_EQ(second, c.second);
  }
}

}  // namespace
