// The tree of a property file and the parser that builds it from the file's text. PM_Object loads
// files through it; the fuzz target and the capabilities loader use it directly. The text format is
// described in docs/description-file.md.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "export.h"

// Node types that PM_Iterator::nextNode reports.
enum PM_Node_Type : int {
  PM_Node_Group = 1,   // a node with children (possibly none): "name { ... }"
  PM_Node_Text = 2,    // a property holding a quoted text: name = "text"
  PM_Node_Number = 3,  // a property holding a number: name = 12.5 (not a node; definitions reject it)
};

// What the parser accepts at most; more is a malformed file, never a crash or a hang.
namespace pm_limits {
inline constexpr std::size_t kFileBytes = 4u << 20;    // bytes of a file
inline constexpr int kDepth = 32;                      // nested groups
inline constexpr std::size_t kNodes = 100000;          // nodes of a file
inline constexpr std::size_t kNameLength = 255;        // characters of a name
inline constexpr std::size_t kTextLength = 65535;      // characters of a text value
inline constexpr std::size_t kNumberLength = 40;       // characters of a number
}  // namespace pm_limits

struct PM_API PM_Node {
  std::wstring name;              // empty for the root
  int type = PM_Node_Group;       // a PM_Node_Type
  std::wstring value;             // properties: the text, or the number as written
  int line = 0;                   // line of the file where the node's name stands (root: 0)
  std::vector<PM_Node> children;  // groups only, in file order

  bool is_group() const { return type == PM_Node_Group; }
  // The child of that name (case-sensitive), or null.
  const PM_Node* find(std::wstring_view child_name) const;
};

struct PM_Parse_Error {
  int line = 0;         // 1 for the first line
  std::wstring reason;  // what is wrong there, in a sentence without a final full stop
};

// Parses the text of a property file (UTF-8, an optional byte order mark). True with `root` the
// file's tree (a group without a name); false with `error` telling the first fault and `root` left
// empty.
PM_API bool pm_parse(std::string_view text, PM_Node& root, PM_Parse_Error& error);
