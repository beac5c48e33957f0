// The checks of a translated script against its reference script (check_translation in zrc.h).
#include <algorithm>
#include <cstdio>
#include <cwctype>
#include <set>

#include "win/styles.h"
#include "zrc.h"

namespace zrc {
namespace {

std::string narrow(const std::wstring& s) {
  std::string out;
  for (wchar_t c : s) out += (c > 0 && c < 0x80) ? static_cast<char>(c) : '?';
  return out;
}

bool same_class(const std::wstring& a, const std::wstring& b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](wchar_t x, wchar_t y) {
           return std::towlower(x) == std::towlower(y);
         });
}

std::string hex(uint32_t v) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "0x%08X", v);
  return buf;
}

// A drop-down combo box's template height includes its dropped list; closed, it shows only its
// selection field, 21 pixels high as the window system makes it (15 and the borders): 13 dialog
// units at the dialog font's 13-pixel base unit.
constexpr int kClosedComboHeight = 13;

int closed_height(const zres::DialogItem& c) {
  const bool drops = same_class(c.window_class, L"ComboBox") && (c.style & 3u) != CBS_SIMPLE;
  return drops ? std::min(c.cy, kClosedComboHeight) : c.cy;
}

std::string control_name(int dialog, size_t index, const zres::DialogItem& item) {
  return "dialog " + std::to_string(dialog) + ", control " + std::to_string(index + 1) + " (id " +
         std::to_string(item.id) + ")";
}

void compare_dialogs(const zres::DialogTemplate& d, const zres::DialogTemplate& ref, std::vector<std::string>& out) {
  const std::string name = "dialog " + std::to_string(d.id);
  if (d.style != ref.style) out.push_back(name + ": style " + hex(d.style) + ", the reference has " + hex(ref.style));
  if (d.ex_style != ref.ex_style)
    out.push_back(name + ": extended style " + hex(d.ex_style) + ", the reference has " + hex(ref.ex_style));
  if (d.items.size() != ref.items.size()) {
    out.push_back(name + ": " + std::to_string(d.items.size()) + " controls, the reference has " +
                  std::to_string(ref.items.size()));
  }
  const size_t n = std::min(d.items.size(), ref.items.size());
  for (size_t i = 0; i < n; ++i) {
    const zres::DialogItem& a = d.items[i];
    const zres::DialogItem& b = ref.items[i];
    const std::string where = control_name(d.id, i, a);
    if (a.id != b.id) out.push_back(where + ": the reference has id " + std::to_string(b.id) + " here");
    if (!same_class(a.window_class, b.window_class))
      out.push_back(where + ": class " + narrow(a.window_class) + ", the reference has " + narrow(b.window_class));
    if (a.style != b.style) out.push_back(where + ": style " + hex(a.style) + ", the reference has " + hex(b.style));
    if (a.ex_style != b.ex_style)
      out.push_back(where + ": extended style " + hex(a.ex_style) + ", the reference has " + hex(b.ex_style));
    if (a.text_ordinal != b.text_ordinal)
      out.push_back(where + ": picture " + std::to_string(a.text_ordinal) + ", the reference has " +
                    std::to_string(b.text_ordinal));
  }
}

}  // namespace

std::vector<std::string> check_translation(const Resources& script, const Resources* reference,
                                           const std::map<int, DialogSize>& sizes) {
  std::vector<std::string> out;
  if (reference) {
    for (const zres::DialogTemplate& ref : reference->dialogs) {
      auto it = std::find_if(script.dialogs.begin(), script.dialogs.end(),
                             [&](const zres::DialogTemplate& d) { return d.id == ref.id; });
      if (it == script.dialogs.end())
        out.push_back("dialog " + std::to_string(ref.id) + " is missing");
      else
        compare_dialogs(*it, ref, out);
    }
    for (const zres::DialogTemplate& d : script.dialogs) {
      if (std::none_of(reference->dialogs.begin(), reference->dialogs.end(),
                       [&](const zres::DialogTemplate& r) { return r.id == d.id; }))
        out.push_back("dialog " + std::to_string(d.id) + " is not in the reference");
    }
    for (const auto& [id, text] : reference->strings) {
      if (!script.strings.count(id)) out.push_back("string " + std::to_string(id) + " is missing");
    }
    for (const auto& [id, text] : script.strings) {
      if (!reference->strings.count(id)) out.push_back("string " + std::to_string(id) + " is not in the reference");
    }
    if (script.version.has_value() != reference->version.has_value())
      out.push_back(script.version ? "the reference has no version block" : "the version block is missing");
  }
  for (const auto& [id, size] : sizes) {
    auto it = std::find_if(script.dialogs.begin(), script.dialogs.end(),
                           [&, id = id](const zres::DialogTemplate& d) { return d.id == id; });
    if (it == script.dialogs.end()) {
      out.push_back("dialog " + std::to_string(id) + " is missing");
    } else if (it->cx != size.cx || it->cy != size.cy) {
      out.push_back("dialog " + std::to_string(id) + ": " + std::to_string(it->cx) + " x " + std::to_string(it->cy) +
                    " dialog units, it must be " + std::to_string(size.cx) + " x " + std::to_string(size.cy));
    }
  }
  for (const zres::DialogTemplate& d : script.dialogs) {
    for (size_t i = 0; i < d.items.size(); ++i) {
      const zres::DialogItem& c = d.items[i];
      const int cy = closed_height(c);
      if (c.x < 0 || c.y < 0 || c.x + c.cx > d.cx || c.y + cy > d.cy)
        out.push_back(control_name(d.id, i, c) + ": " + std::to_string(c.x) + ", " + std::to_string(c.y) + ", " +
                      std::to_string(c.cx) + " x " + std::to_string(cy) + (cy != c.cy ? " (closed)" : "") +
                      " does not lie inside the dialog");
    }
  }
  return out;
}

}  // namespace zrc
