// Reads and checks a printer description file's tree into a Drc_Description.
#include "drc_description.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <span>
#include <string_view>
#include <unordered_map>

namespace pm_detail {
namespace {

// Sizes, bounds and resolutions beyond these are typing errors, not printers.
constexpr double kMaxMillimetres = 10000.0;
constexpr double kMaxDpi = 10000.0;
constexpr LONG kMaxCopies = 9999;

std::wstring q(std::wstring_view name) { return L"'" + std::wstring(name) + L"'"; }

// A property a group must (or may) hold, and the node found for it.
struct Field {
  const wchar_t* name;
  int type;
  bool required = true;
  const PM_Node* node = nullptr;
};

class Reader {
 public:
  Reader(Drc_Description& out, int& line, std::wstring& reason) : m_out(out), m_line(line), m_reason(reason) {}

  bool read(const PM_Node& root) {
    const PM_Node* media = nullptr;
    const PM_Node* rcm = nullptr;
    const PM_Node* io = nullptr;
    const PM_Node* custom = nullptr;
    const PM_Node* defaults = nullptr;
    for (const PM_Node& node : root.children) {
      const PM_Node** slot = node.name == L"media"           ? &media
                             : node.name == L"res_color_mem" ? &rcm
                             : node.name == L"io"            ? &io
                             : node.name == L"custom"        ? &custom
                             : node.name == L"defaults"      ? &defaults
                                                             : nullptr;
      if (!slot && node.name != L"DPIA_directory") {
        return fail(node.line, L"unknown node " + q(node.name) +
                                   L" (expected DPIA_directory, media, res_color_mem, io, custom or defaults)");
      }
      if (!node.is_group()) return fail(node.line, q(node.name) + L" must be a node with '{'");
      if (slot) *slot = &node;
    }
    if (!media) return fail(0, L"the file has no 'media' node");
    if (!rcm) return fail(0, L"the file has no 'res_color_mem' node");
    if (!defaults) return fail(0, L"the file has no 'defaults' node");
    return read_media(*media) && read_entries(*rcm) && (!io || read_io(*io)) && (!custom || read_custom(*custom)) &&
           read_defaults(*defaults);
  }

 private:
  bool fail(int line, std::wstring reason) {
    m_line = line;
    m_reason = std::move(reason);
    return false;
  }

  // Finds every field among the group's properties; anything else in the group is an error.
  bool take_fields(const PM_Node& group, std::span<Field> fields, const std::wstring& what) {
    for (const PM_Node& child : group.children) {
      Field* field = nullptr;
      for (Field& f : fields) {
        if (child.name == f.name) field = &f;
      }
      if (!field) return fail(child.line, L"unknown property " + q(child.name) + L" in " + what);
      if (child.type != field->type) {
        return fail(child.line, q(child.name) + L" of " + what +
                                    (field->type == PM_Node_Number ? L" must be a number" : L" must be a quoted text"));
      }
      field->node = &child;
    }
    for (const Field& f : fields) {
      if (f.required && !f.node) return fail(group.line, what + L" has no " + q(f.name));
    }
    return true;
  }

  bool real(const PM_Node& n, double min, double max, bool min_open, double& v) {
    std::string text(n.value.begin(), n.value.end());  // numbers are ASCII
    if (text.empty()) return fail(n.line, q(n.name) + L" is not a number");
    if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
      LONG whole = 0;
      if (!integer(n, whole)) return false;
      v = whole;
    } else {
      const char* first = text.data() + (text[0] == '+' ? 1 : 0);
      const auto [end, ec] = std::from_chars(first, text.data() + text.size(), v);
      if (ec != std::errc() || end != text.data() + text.size() || !std::isfinite(v)) {
        return fail(n.line, q(n.name) + L" is not a number");
      }
    }
    if (v > max || v < min || (min_open && v == min)) {
      return fail(n.line, q(n.name) + L" = " + n.value + L" is out of range (" + (min_open ? L"above " : L"from ") +
                              std::to_wstring(static_cast<long long>(min)) + L" to " +
                              std::to_wstring(static_cast<long long>(max)) + L")");
    }
    return true;
  }

  bool integer(const PM_Node& n, LONG& v) {
    std::string text(n.value.begin(), n.value.end());
    if (text.empty()) return fail(n.line, q(n.name) + L" is not a number");
    long long value = 0;
    std::from_chars_result r{};
    if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
      r = std::from_chars(text.data() + 2, text.data() + text.size(), value, 16);
    } else {
      r = std::from_chars(text.data() + (text[0] == '+' ? 1 : 0), text.data() + text.size(), value, 10);
    }
    if (r.ec == std::errc() && r.ptr != text.data() + text.size()) {
      return fail(n.line, q(n.name) + L" must be a whole number");
    }
    if (r.ec != std::errc() || value < std::numeric_limits<int32_t>::min() ||
        value > std::numeric_limits<int32_t>::max()) {
      return fail(n.line, q(n.name) + L" = " + n.value + L" does not fit a 32-bit integer");
    }
    v = static_cast<LONG>(value);
    return true;
  }

  bool integer_in(const PM_Node& n, LONG min, LONG max, LONG& v) {
    if (!integer(n, v)) return false;
    if (v < min || v > max) {
      return fail(n.line, q(n.name) + L" = " + n.value + L" is out of range (" + std::to_wstring(min) + L" to " +
                              std::to_wstring(max) + L")");
    }
    return true;
  }

  // ---- media ---------------------------------------------------------------------------------

  bool read_size(const PM_Node& node, Drc_Size& size) {
    const std::wstring what = L"size " + q(node.name);
    if (!node.is_group()) return fail(node.line, what + L" must be a node with '{'");
    Field fields[] = {{L"width", PM_Node_Number}, {L"height", PM_Node_Number}, {L"x_min", PM_Node_Number},
                      {L"x_max", PM_Node_Number}, {L"y_min", PM_Node_Number}, {L"y_max", PM_Node_Number}};
    if (!take_fields(node, fields, what)) return false;
    double v[6];
    for (int i = 0; i < 6; ++i) {
      const bool is_side = i < 2;
      if (!real(*fields[i].node, is_side ? 0.0 : -kMaxMillimetres, kMaxMillimetres, is_side, v[i])) return false;
    }
    if (v[2] >= v[3]) return fail(fields[3].node->line, what + L": x_max must be greater than x_min");
    if (v[4] >= v[5]) return fail(fields[5].node->line, what + L": y_max must be greater than y_min");
    size.name = node.name;
    size.width = static_cast<float>(v[0]);
    size.height = static_cast<float>(v[1]);
    size.bounds = VT_Media_Bounds{static_cast<float>(v[2]), static_cast<float>(v[3]), static_cast<float>(v[4]),
                                  static_cast<float>(v[5])};
    return true;
  }

  bool read_media(const PM_Node& media) {
    std::unordered_map<std::wstring, const PM_Node*> sizes_seen;
    for (const PM_Node& source_node : media.children) {
      const std::wstring& name = source_node.name;
      if (name.size() != 2 || name[0] != L'P' || name[1] < L'0' || name[1] > L'3') {
        return fail(source_node.line, L"unknown media source " + q(name) + L" (expected P0, P1, P2 or P3)");
      }
      if (!source_node.is_group())
        return fail(source_node.line, L"media source " + q(name) + L" must be a node with '{'");
      if (source_node.children.empty()) return fail(source_node.line, L"media source " + q(name) + L" offers no size");
      Drc_Source source;
      source.name = name;
      source.value = name[1] - L'0';
      for (const PM_Node& size_node : source_node.children) {
        const auto [it, fresh] = sizes_seen.emplace(size_node.name, &size_node);
        if (!fresh) {
          return fail(size_node.line, L"size " + q(size_node.name) + L" is already described on line " +
                                          std::to_wstring(it->second->line));
        }
        Drc_Size size;
        if (!read_size(size_node, size)) return false;
        source.sizes.push_back(m_out.sizes.size());
        m_out.sizes.push_back(std::move(size));
      }
      m_out.sources.push_back(std::move(source));
    }
    if (m_out.sources.empty()) return fail(media.line, L"'media' offers no source");
    return true;
  }

  // ---- res_color_mem ---------------------------------------------------------------------------

  bool read_entries(const PM_Node& rcm) {
    for (const PM_Node& node : rcm.children) {
      const std::wstring what = L"entry " + q(node.name);
      if (!node.is_group()) return fail(node.line, what + L" must be a node with '{'");
      Field fields[] = {{L"color_system", PM_Node_Number}, {L"colors", PM_Node_Number},
                        {L"dpi_x", PM_Node_Number}, {L"dpi_y", PM_Node_Number}};
      if (!take_fields(node, fields, what)) return false;
      Drc_Entry entry;
      entry.name = node.name;
      double dpi_x = 0.0, dpi_y = 0.0;
      if (!integer_in(*fields[0].node, 0, 2, entry.color_system) || !integer(*fields[1].node, entry.colors) ||
          !real(*fields[2].node, 0.0, kMaxDpi, true, dpi_x) || !real(*fields[3].node, 0.0, kMaxDpi, true, dpi_y)) {
        return false;
      }
      entry.dpi_x = static_cast<float>(dpi_x);
      entry.dpi_y = static_cast<float>(dpi_y);
      m_out.entries.push_back(std::move(entry));
    }
    if (m_out.entries.empty()) return fail(rcm.line, L"'res_color_mem' has no entry");
    return true;
  }

  // ---- io --------------------------------------------------------------------------------------

  bool read_io(const PM_Node& io) {
    for (const PM_Node& node : io.children) {
      if (node.name != L"ports") return fail(node.line, L"unknown node " + q(node.name) + L" in 'io' (expected ports)");
      if (!node.is_group()) return fail(node.line, L"'ports' must be a node with '{'");
      for (const PM_Node& port : node.children) {
        if (port.type != PM_Node_Number) return fail(port.line, L"port " + q(port.name) + L" must be a number");
        Drc_Port p;
        p.name = port.name;
        if (!integer(port, p.value)) return false;
        m_out.ports.push_back(std::move(p));
      }
    }
    return true;
  }

  // ---- custom ----------------------------------------------------------------------------------

  bool read_custom(const PM_Node& custom) {
    for (const PM_Node& node : custom.children) {
      const std::wstring what = L"key " + q(node.name);
      if (!node.is_group()) return fail(node.line, what + L" must be a node with '{'");
      Field fields[] = {{L"kind", PM_Node_Text}, {L"default", PM_Node_Number}, {L"capability", PM_Node_Number}};
      if (!take_fields(node, fields, what)) return false;
      Drc_Key key;
      key.name = node.name;
      const std::wstring& kind = fields[0].node->value;
      if (kind != L"Boolean" && kind != L"Long") {
        return fail(fields[0].node->line, what + L": kind \"" + kind + L"\" is neither \"Boolean\" nor \"Long\"");
      }
      key.is_boolean = kind == L"Boolean";
      LONG capability = 0;
      if (!(key.is_boolean ? integer_in(*fields[1].node, 0, 1, key.default_value)
                           : integer(*fields[1].node, key.default_value)) ||
          !integer_in(*fields[2].node, 0, 1, capability)) {
        return false;
      }
      key.capability = capability != 0;
      m_out.keys.push_back(std::move(key));
    }
    return true;
  }

  // ---- defaults --------------------------------------------------------------------------------

  bool read_defaults(const PM_Node& defaults) {
    Field fields[] = {{L"media_source", PM_Node_Text},
                      {L"media_size", PM_Node_Text},
                      {L"res_color_mem", PM_Node_Text},
                      {L"copies", PM_Node_Number},
                      {L"port", PM_Node_Text, false}};
    if (!take_fields(defaults, fields, L"'defaults'")) return false;

    const PM_Node& source = *fields[0].node;
    std::size_t s = 0;
    while (s < m_out.sources.size() && m_out.sources[s].name != source.value) ++s;
    if (s == m_out.sources.size())
      return fail(source.line, L"default media source \"" + source.value + L"\" is not described");
    m_out.default_source = s;

    const PM_Node& size = *fields[1].node;
    bool offered = false;
    for (std::size_t i : m_out.sources[s].sizes) {
      if (m_out.sizes[i].name == size.value) {
        m_out.default_size = i;
        offered = true;
      }
    }
    if (!offered) {
      return fail(size.line, L"default media size \"" + size.value + L"\" is not offered by source " + source.value);
    }

    const PM_Node& entry = *fields[2].node;
    std::size_t e = 0;
    while (e < m_out.entries.size() && m_out.entries[e].name != entry.value) ++e;
    if (e == m_out.entries.size()) return fail(entry.line, L"default entry \"" + entry.value + L"\" is not described");
    m_out.default_entry = e;

    if (!integer_in(*fields[3].node, 1, kMaxCopies, m_out.copies)) return false;

    if (const PM_Node* port = fields[4].node) {
      bool known = false;
      for (const Drc_Port& p : m_out.ports) known = known || p.name == port->value;
      if (!known) return fail(port->line, L"default port \"" + port->value + L"\" is not described");
      m_out.port = port->value;
    }
    return true;
  }

  Drc_Description& m_out;
  int& m_line;
  std::wstring& m_reason;
};

}  // namespace

bool read_description(const PM_Node& root, Drc_Description& out, int& line, std::wstring& reason) {
  out = Drc_Description{};
  line = 0;
  reason.clear();
  Reader reader(out, line, reason);
  return reader.read(root);
}

}  // namespace pm_detail
