// PM_Object and PM_Iterator: a property file loaded as a tree and answered by path.
#include "pm/pm_object.h"

#include <cstdio>
#include <cwchar>
#include <new>
#include <string>
#include <string_view>
#include <utility>

#include <plotcfg/vt_exception.h>
#include <windows.h>

#include "pm_internal.h"

namespace pm_detail {

void throw_error(int message_id, const wchar_t* location, const std::wstring& detail) {
  // The exception is the catcher's to delete. An allocation that fails once (an injected fault)
  // is tried again; only a second failure gives up with the standard exception.
  for (int attempt = 0; attempt < 2; ++attempt) {
    VT_Exception* error = new VT_Error(nullptr, message_id, location, detail.c_str(), kRevision);
    if (error) throw error;
  }
  throw std::bad_alloc();
}

std::wstring with_path(std::wstring text, const wchar_t* path) {
  text += L" (";
  text += path ? path : L"";
  text += L")";
  return text;
}

const PM_Node* find_path(const PM_Node* root, const wchar_t* path) {
  if (!root || !path || path[0] != L'\\') return nullptr;
  const PM_Node* node = root;
  std::wstring_view rest(path + 1);
  if (rest.empty()) return node;
  for (;;) {
    const std::size_t cut = rest.find(L'\\');
    const std::wstring_view part = rest.substr(0, cut);
    if (part.empty() || !node->is_group()) return nullptr;
    node = node->find(part);
    if (!node) return nullptr;
    if (cut == std::wstring_view::npos) return node;
    rest.remove_prefix(cut + 1);
  }
}

}  // namespace pm_detail

using pm_detail::throw_error;

namespace {

constexpr const wchar_t* kLoadLocation = L"PM_Object::load";

// The whole file, or a failure: false with the reason.
bool read_file(const wchar_t* path, std::string& bytes, std::wstring& reason) {
  FILE* file = _wfopen(path, L"rb");
  if (!file) {
    reason = L"cannot open the file";
    return false;
  }
  bytes.clear();
  char chunk[65536];
  bool ok = true;
  for (;;) {
    const std::size_t n = std::fread(chunk, 1, sizeof chunk, file);
    if (bytes.size() + n > pm_limits::kFileBytes) {
      reason = L"the file is larger than " + std::to_wstring(pm_limits::kFileBytes) + L" bytes";
      ok = false;
      break;
    }
    bytes.append(chunk, n);
    if (n < sizeof chunk) {
      if (std::ferror(file)) {
        reason = L"cannot read the file";
        ok = false;
      }
      break;
    }
  }
  std::fclose(file);
  return ok;
}

// Length of a text in two-byte characters: characters beyond the basic plane take two.
std::size_t utf16_length(const std::wstring& text) {
  std::size_t n = text.size();
  for (wchar_t c : text) {
    if (static_cast<unsigned long>(c) > 0xFFFF) ++n;
  }
  return n;
}

const PM_Node* find_property(const PM_Node* root, const wchar_t* path, int level) {
  if (level != -1) return nullptr;
  const PM_Node* node = pm_detail::find_path(root, path);
  return node && !node->is_group() ? node : nullptr;
}

}  // namespace

PM_Object::PM_Object() = default;

PM_Object::PM_Object(VT_Smart_Pointer<VT_Error_Handler> error_handler)
    : m_error_handler(std::move(error_handler)) {}

PM_Object::~PM_Object() = default;

void PM_Object::load(const wchar_t* path, int file_type, const wchar_t* separator) {
  if (!path || !path[0]) throw_error(PM_Message_Bad_Argument, kLoadLocation, L"no file name");
  if (file_type != kPM_File_Type_Description) {
    throw_error(PM_Message_Bad_Argument, kLoadLocation,
                pm_detail::with_path(L"file type " + std::to_wstring(file_type) + L" is not supported (only 5)", path));
  }
  if (!separator || std::wcscmp(separator, kPM_Path_Separator) != 0) {
    throw_error(PM_Message_Bad_Argument, kLoadLocation,
                pm_detail::with_path(L"the path separator must be \"\\\"", path));
  }

  std::shared_ptr<PM_Node> tree;
  std::wstring failure;
  int message_id = 0;
  try {
    std::string bytes;
    std::wstring reason;
    if (!read_file(path, bytes, reason)) {
      message_id = PM_Message_Cannot_Open;
      failure = pm_detail::with_path(reason, path);
    } else {
      tree = std::make_shared<PM_Node>();
      PM_Parse_Error error;
      if (!pm_parse(bytes, *tree, error)) {
        message_id = PM_Message_Malformed;
        failure = pm_detail::with_path(L"line " + std::to_wstring(error.line) + L": " + error.reason, path);
      }
    }
    if (!message_id) {
      VT_String loaded_path(path);
      m_tree = std::move(tree);
      m_path = std::move(loaded_path);
      return;
    }
  } catch (const std::bad_alloc&) {
    message_id = VT_Host_Message_No_Memory;
    failure = L"no memory to load the file";
  }
  throw_error(message_id, kLoadLocation, failure);
}

const PM_Node* PM_Object::find_node(const wchar_t* path) const { return pm_detail::find_path(m_tree.get(), path); }

PM_Iterator* PM_Object::newIterator(const wchar_t* path, int level) const {
  if (level == 0 || level < -1) return nullptr;
  const PM_Node* start = find_node(path);
  if (!start || !start->is_group()) return nullptr;
  try {
    return new PM_Iterator(m_tree, start, level);  // null when the host's allocator gives nothing
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}

LONG PM_Object::getPropertySize(const wchar_t* path, int level) const {
  const PM_Node* property = find_property(m_tree.get(), path, level);
  if (!property) return -1;
  return static_cast<LONG>(2 * utf16_length(property->value));  // texts are capped far below LONG's range
}

bool PM_Object::GetProperty(const wchar_t* path, wchar_t* buffer, LONG byte_size, int level) const {
  const PM_Node* property = find_property(m_tree.get(), path, level);
  if (!property || !buffer || byte_size < 0) return false;
  const std::size_t room = static_cast<std::size_t>(byte_size) / 2;
  const std::wstring& text = property->value;
  const std::size_t n = text.size() < room ? text.size() : room;
  std::wmemcpy(buffer, text.data(), n);
  if (n < room) buffer[n] = L'\0';
  return n == text.size();
}

// ---- PM_Iterator -----------------------------------------------------------------------------

PM_Iterator::PM_Iterator(std::shared_ptr<const PM_Node> tree, const PM_Node* start, int level)
    : m_tree(std::move(tree)), m_level(level) {
  m_stack.push_back(Frame{start, 0});
}

PM_Iterator::~PM_Iterator() = default;

bool PM_Iterator::nextNode(VT_String& name, int& type) {
  name.clear();
  type = 0;
  while (!m_stack.empty()) {
    Frame& top = m_stack.back();
    if (top.next >= top.node->children.size()) {
      m_stack.pop_back();
      continue;
    }
    const PM_Node& node = top.node->children[top.next++];
    try {
      // The path from the iterated node: the names of the frames above the first, then this one.
      std::wstring path;
      for (std::size_t i = 1; i < m_stack.size(); ++i) {
        path += m_stack[i].node->name;
        path += L'\\';
      }
      path += node.name;
      name = VT_String(path.c_str(), path.size());
      type = node.type;
      const int depth = static_cast<int>(m_stack.size());  // levels below the start of `node`
      if (node.is_group() && (m_level == -1 || depth < m_level)) m_stack.push_back(Frame{&node, 0});
    } catch (const std::bad_alloc&) {
      m_stack.clear();
      name.clear();
      type = 0;
      return false;
    }
    return true;
  }
  return false;
}

// ---- Compound texts --------------------------------------------------------------------------

bool extract_compound_str_ex(const wchar_t* compound, VT_String& first, VT_String& second) {
  first.clear();
  second.clear();
  if (!compound) return false;
  const wchar_t* cut = std::wcschr(compound, kPM_Compound_Separator);
  if (!cut) return false;
  first = VT_String(compound, static_cast<std::size_t>(cut - compound));
  second = VT_String(cut + 1);
  return true;
}
