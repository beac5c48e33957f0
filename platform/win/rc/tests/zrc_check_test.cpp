// The check of a translated script against the English one: same dialogs, controls and strings,
// the dialog sizes of the language, controls inside their dialogs (combo boxes closed).
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "zrc.h"

namespace {

const std::string kReference = R"(#include <win/styles.h>
STRINGTABLE
BEGIN
    2 " - by %s"
    100 "Error"
END
101 DIALOGEX 0, 0, 200, 100
STYLE DS_MODALFRAME | WS_POPUP | WS_CAPTION
CAPTION "Settings"
FONT 9, "MS Sans Serif"
BEGIN
    GROUPBOX        "Colors", -1, 5, 5, 190, 60
    AUTOCHECKBOX    "Apply", 1001, 10, 15, 60, 10
    COMBOBOX        1002, 10, 30, 80, 90, CBS_DROPDOWNLIST | WS_VSCROLL
    DEFPUSHBUTTON   "OK", 1, 140, 80, 50, 14
END
)";

// The reference with one piece of text replaced.
std::string edited(const std::string& from, const std::string& to) {
  std::string s = kReference;
  const size_t at = s.find(from);
  EXPECT_NE(at, std::string::npos) << from;
  return s.replace(at, from.size(), to);
}

zrc::Resources compile(const std::string& text) {
  zrc::Options o;
  o.include_dirs.push_back(ZRC_PLATFORM_INCLUDE);
  return zrc::compile_text(text, "test.rc", o);
}

struct Case {
  const char* name;
  std::string script;
  std::string problem;  // a part of a problem reported; empty: none
};

TEST(ZrcCheck, ATranslationKeepsTheReferenceAndItsSizes) {
  const zrc::Resources reference = compile(kReference);
  const std::map<int, zrc::DialogSize> sizes = {{101, {210, 100}}};
  const std::string translated = edited("0, 0, 200, 100", "0, 0, 210, 100");
  const std::vector<Case> cases = {
      {"captions and places are the language's own",
       edited("\"Apply\", 1001, 10, 15, 60, 10", "\"Anwenden\", 1001, 12, 15, 70, 10"), ""},
      {"another control id", edited("1001, 10, 15", "1003, 10, 15"), "control 2 (id 1003): the reference has id 1001"},
      {"another kind of control", edited("AUTOCHECKBOX    \"Apply\"", "CHECKBOX    \"Apply\""),
       "control 2 (id 1001): style"},
      {"another class",
       edited("COMBOBOX        1002, 10, 30, 80, 90, CBS_DROPDOWNLIST | WS_VSCROLL",
              "EDITTEXT        1002, 10, 30, 80, 12"),
       "class Edit, the reference has ComboBox"},
      {"controls in another order",
       edited(
           "    GROUPBOX        \"Colors\", -1, 5, 5, 190, 60\n    AUTOCHECKBOX    \"Apply\", 1001, 10, 15, 60, 10\n",
           "    AUTOCHECKBOX    \"Apply\", 1001, 10, 15, 60, 10\n    GROUPBOX        \"Colors\", -1, 5, 5, 190, 60\n"),
       "control 1 (id 1001): the reference has id -1"},
      {"a control missing", edited("    DEFPUSHBUTTON   \"OK\", 1, 140, 80, 50, 14\n", ""),
       "3 controls, the reference has 4"},
      {"a string missing", edited("    100 \"Error\"\n", ""), "string 100 is missing"},
      {"a string too many", edited("    100 \"Error\"\n", "    100 \"Fehler\"\n    101 \"x\"\n"),
       "string 101 is not in the reference"},
      {"a button past the dialog's edge", edited("\"OK\", 1, 140, 80, 50, 14", "\"OK\", 1, 170, 80, 50, 14"),
       "control 4 (id 1): 170, 80, 50 x 14 does not lie inside the dialog"},
      // A drop-down combo box is checked at its closed height, 13 dialog units; its list may reach
      // past the dialog.
      {"a combo box whose list reaches past the dialog's bottom",
       edited("1002, 10, 30, 80, 90", "1002, 10, 87, 80, 90"), ""},
      {"a combo box widened past the dialog's edge", edited("1002, 10, 30, 80, 90", "1002, 10, 30, 201, 90"),
       "control 3 (id 1002): 10, 30, 201 x 13 (closed) does not lie inside the dialog"},
      {"a combo box closed past the dialog's bottom", edited("1002, 10, 30, 80, 90", "1002, 10, 88, 80, 90"),
       "control 3 (id 1002): 10, 88, 80 x 13 (closed) does not lie inside the dialog"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string script = c.script;
    const size_t at = script.find("0, 0, 200, 100");
    if (at != std::string::npos) script.replace(at, 14, "0, 0, 210, 100");
    const std::vector<std::string> problems = zrc::check_translation(compile(script), &reference, sizes);
    if (c.problem.empty()) {
      EXPECT_TRUE(problems.empty()) << problems.front();
    } else {
      ASSERT_FALSE(problems.empty());
      EXPECT_TRUE(std::any_of(problems.begin(), problems.end(),
                              [&](const std::string& p) { return p.find(c.problem) != std::string::npos; }))
          << problems.front();
    }
  }
  // The size the language's dialog must have.
  const std::vector<std::string> wrong_size = zrc::check_translation(compile(kReference), &reference, sizes);
  ASSERT_EQ(wrong_size.size(), 1u);
  EXPECT_EQ(wrong_size.front(), "dialog 101: 200 x 100 dialog units, it must be 210 x 100");
  EXPECT_TRUE(zrc::check_translation(compile(translated), nullptr, sizes).empty());
}

}  // namespace
