// Fuzz target of the description file reader: any bytes must parse into a tree or into a fault
// with a line inside the text and a reason, and a tree must pass or fail the description check
// without harm.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "../src/drc_description.h"
#include "../src/pm_internal.h"
#include "pm/pm_tree.h"

namespace {

// Visits every node and looks each one up again by its path.
void walk(const PM_Node& root, const PM_Node& node, const std::wstring& path) {
  for (const PM_Node& child : node.children) {
    const std::wstring child_path = path + L"\\" + child.name;
    if (pm_detail::find_path(&root, child_path.c_str()) != &child) std::abort();
    walk(root, child, child_path);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  PM_Node root;
  PM_Parse_Error error;
  if (!pm_parse(text, root, error)) {
    std::size_t lines = 1;
    for (char c : text) lines += c == '\n';
    if (error.line < 1 || static_cast<std::size_t>(error.line) > lines || error.reason.empty()) std::abort();
    if (!root.children.empty()) std::abort();
    return 0;
  }
  walk(root, root, L"");
  pm_detail::Drc_Description description;
  int line = 0;
  std::wstring reason;
  if (!pm_detail::read_description(root, description, line, reason) && reason.empty()) std::abort();
  return 0;
}
