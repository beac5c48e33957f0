// The resource blob written from parsed resources, and its entries found and read in place.
#include "blob.h"

#include <algorithm>
#include <cstring>
#include <cwctype>
#include <tuple>

#include "win/version.h"
#include "zrc.h"

static_assert(sizeof(wchar_t) == 4, "texts are stored as 32-bit units and handed out as wchar_t");
static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__, "the blob is little-endian and read in place");

namespace zrc::blob {

uint32_t read_u32(const uint8_t* p) {
  uint32_t v;
  std::memcpy(&v, p, 4);
  return v;
}

namespace {

// ---- writing ----------------------------------------------------------------------------------------

class Writer {
 public:
  void u32(uint32_t v) {
    const size_t at = out_.size();
    out_.resize(at + 4);
    std::memcpy(out_.data() + at, &v, 4);
  }
  void i32(int v) { u32(static_cast<uint32_t>(v)); }
  void text(const std::wstring& s) {
    u32(static_cast<uint32_t>(s.size()));
    for (wchar_t c : s) u32(static_cast<uint32_t>(c));
    u32(0);
  }
  void bytes(const std::vector<uint8_t>& b) {
    out_.insert(out_.end(), b.begin(), b.end());
    pad();
  }
  void pad() {
    while (out_.size() % 4) out_.push_back(0);
  }
  size_t size() const { return out_.size(); }
  void patch_u32(size_t at, uint32_t v) { std::memcpy(out_.data() + at, &v, 4); }
  std::vector<uint8_t>& data() { return out_; }

 private:
  std::vector<uint8_t> out_;
};

void write_dialog(Writer& w, const zres::DialogTemplate& d) {
  w.u32(d.style);
  w.u32(d.ex_style);
  w.i32(d.x);
  w.i32(d.y);
  w.i32(d.cx);
  w.i32(d.cy);
  w.i32(d.font_size);
  w.text(d.caption);
  w.text(d.font_face);
  w.u32(static_cast<uint32_t>(d.items.size()));
  for (const auto& it : d.items) {
    w.text(it.window_class);
    w.text(it.text);
    w.i32(it.text_ordinal);
    w.i32(it.id);
    w.u32(it.style);
    w.u32(it.ex_style);
    w.i32(it.x);
    w.i32(it.y);
    w.i32(it.cx);
    w.i32(it.cy);
  }
}

void write_bitmap(Writer& w, const zres::Bitmap& b) {
  w.i32(b.width);
  w.i32(b.height);
  for (uint32_t p : b.pixels) w.u32(p & 0x00FFFFFFu);
}

void write_node(Writer& w, const std::wstring& key, uint32_t type, const std::vector<uint8_t>& value,
                const std::vector<VersionNode>& children) {
  const size_t start = w.size();
  w.u32(0);  // node size, patched below
  w.u32(static_cast<uint32_t>(value.size()));
  w.u32(type);
  w.text(key);
  w.bytes(value);
  for (const auto& c : children) {
    std::vector<uint8_t> v;
    if (c.is_text) {
      for (wchar_t ch : c.text) {
        const auto u = static_cast<uint32_t>(ch);
        v.insert(v.end(), reinterpret_cast<const uint8_t*>(&u), reinterpret_cast<const uint8_t*>(&u) + 4);
      }
      v.insert(v.end(), 4, 0);
    } else {
      v = c.binary;
    }
    write_node(w, c.key, c.is_text ? 1 : 0, v, c.children);
  }
  w.patch_u32(start, static_cast<uint32_t>(w.size() - start));
}

void write_version(Writer& w, const VersionInfo& v) {
  VS_FIXEDFILEINFO f{};
  f.dwSignature = VS_FFI_SIGNATURE;
  f.dwStrucVersion = VS_FFI_STRUCVERSION;
  f.dwFileVersionMS = v.file_version_ms;
  f.dwFileVersionLS = v.file_version_ls;
  f.dwProductVersionMS = v.product_version_ms;
  f.dwProductVersionLS = v.product_version_ls;
  f.dwFileFlagsMask = v.file_flags_mask;
  f.dwFileFlags = v.file_flags;
  f.dwFileOS = v.file_os;
  f.dwFileType = v.file_type;
  f.dwFileSubtype = v.file_subtype;
  std::vector<uint8_t> fixed(sizeof f);
  std::memcpy(fixed.data(), &f, sizeof f);
  write_node(w, L"VS_VERSION_INFO", 0, fixed, v.blocks);
}

// ---- reading ----------------------------------------------------------------------------------------

class Reader {
 public:
  explicit Reader(Span s) : s_(s) {}
  bool u32(uint32_t* v) {
    if (pos_ + 4 > s_.size) return false;
    *v = read_u32(s_.data + pos_);
    pos_ += 4;
    return true;
  }
  bool i32(int* v) {
    uint32_t u;
    if (!u32(&u)) return false;
    *v = static_cast<int32_t>(u);
    return true;
  }
  bool text(std::wstring* out) {
    const wchar_t* p;
    size_t n;
    if (!text_in_place(&p, &n)) return false;
    out->assign(p, n);
    return true;
  }
  bool text_in_place(const wchar_t** p, size_t* n) {
    uint32_t len;
    if (!u32(&len)) return false;
    if (len > (s_.size - pos_) / 4 || (s_.size - pos_) / 4 - len < 1) return false;
    const auto* units = reinterpret_cast<const wchar_t*>(s_.data + pos_);
    if (units[len] != 0) return false;
    for (uint32_t i = 0; i < len; ++i) {
      const auto u = static_cast<uint32_t>(units[i]);
      if (u == 0 || u > 0x10FFFF) return false;
    }
    *p = units;
    *n = len;
    pos_ += 4 * (static_cast<size_t>(len) + 1);
    return true;
  }
  size_t remaining() const { return s_.size - pos_; }
  size_t pos() const { return pos_; }

 private:
  Span s_;
  size_t pos_ = 0;
};

bool aligned(const void* p) { return reinterpret_cast<uintptr_t>(p) % 4 == 0; }

}  // namespace

std::vector<uint8_t> write(const Resources& r) {
  struct Entry {
    uint32_t type, id;
    std::vector<uint8_t> payload;
  };
  std::vector<Entry> entries;
  for (const auto& [id, s] : r.strings) {
    Writer w;
    w.text(s);
    entries.push_back({kString, static_cast<uint32_t>(id), std::move(w.data())});
  }
  for (const auto& d : r.dialogs) {
    Writer w;
    write_dialog(w, d);
    entries.push_back({kDialog, static_cast<uint32_t>(d.id), std::move(w.data())});
  }
  for (const auto& b : r.bitmaps) {
    Writer w;
    write_bitmap(w, b);
    entries.push_back({kBitmap, static_cast<uint32_t>(b.id), std::move(w.data())});
  }
  if (r.version) {
    Writer w;
    write_version(w, *r.version);
    entries.push_back({kVersion, static_cast<uint32_t>(r.version->id), std::move(w.data())});
  }
  std::sort(entries.begin(), entries.end(),
            [](const Entry& a, const Entry& b) { return std::tie(a.type, a.id) < std::tie(b.type, b.id); });

  Writer out;
  out.bytes({'Z', 'R', 'E', 'S'});
  out.u32(kFormatVersion);
  out.u32(static_cast<uint32_t>(entries.size()));
  out.u32(0);  // blob size, patched below
  size_t offset = 16 + 16 * entries.size();
  for (const auto& e : entries) {
    out.u32(e.type);
    out.u32(e.id);
    out.u32(static_cast<uint32_t>(offset));
    out.u32(static_cast<uint32_t>(e.payload.size()));
    offset += e.payload.size();
  }
  for (const auto& e : entries) out.bytes(e.payload);
  out.patch_u32(12, static_cast<uint32_t>(out.size()));
  return std::move(out.data());
}

bool valid(Span blob) {
  if (!blob.data || !aligned(blob.data) || blob.size < 16 || blob.size % 4) return false;
  if (std::memcmp(blob.data, "ZRES", 4) != 0 || read_u32(blob.data + 4) != kFormatVersion) return false;
  const uint32_t count = read_u32(blob.data + 8);
  if (read_u32(blob.data + 12) != blob.size) return false;
  if (count > (blob.size - 16) / 16) return false;
  uint64_t prev = 0;
  for (uint32_t i = 0; i < count; ++i) {
    const uint8_t* e = blob.data + 16 + 16 * static_cast<size_t>(i);
    const uint64_t key = (static_cast<uint64_t>(read_u32(e)) << 32) | read_u32(e + 4);
    if (i > 0 && key <= prev) return false;  // sorted and unique: find() searches by halves
    prev = key;
    const uint32_t off = read_u32(e + 8), size = read_u32(e + 12);
    if (off % 4 || size % 4 || off > blob.size || size > blob.size - off) return false;
  }
  return true;
}

Span find(Span blob, uint32_t type, uint32_t id) {
  const uint64_t key = (static_cast<uint64_t>(type) << 32) | id;
  size_t lo = 0, hi = read_u32(blob.data + 8);
  while (lo < hi) {
    const size_t mid = (lo + hi) / 2;
    const uint8_t* e = blob.data + 16 + 16 * mid;
    const uint64_t k = (static_cast<uint64_t>(read_u32(e)) << 32) | read_u32(e + 4);
    if (k == key) return Span{blob.data + read_u32(e + 8), read_u32(e + 12)};
    if (k < key) lo = mid + 1;
    else hi = mid;
  }
  return {};
}

bool read_text(Span payload, const wchar_t** text, size_t* length) {
  Reader r(payload);
  return r.text_in_place(text, length);
}

bool read_dialog(Span payload, int id, zres::DialogTemplate* out) {
  Reader r(payload);
  zres::DialogTemplate d;
  d.id = id;
  uint32_t count;
  if (!r.u32(&d.style) || !r.u32(&d.ex_style) || !r.i32(&d.x) || !r.i32(&d.y) || !r.i32(&d.cx) ||
      !r.i32(&d.cy) || !r.i32(&d.font_size) || !r.text(&d.caption) || !r.text(&d.font_face) || !r.u32(&count)) {
    return false;
  }
  if (count > r.remaining() / 40) return false;  // an item takes at least 40 bytes
  d.items.resize(count);
  for (auto& it : d.items) {
    if (!r.text(&it.window_class) || !r.text(&it.text) || !r.i32(&it.text_ordinal) || !r.i32(&it.id) ||
        !r.u32(&it.style) || !r.u32(&it.ex_style) || !r.i32(&it.x) || !r.i32(&it.y) || !r.i32(&it.cx) ||
        !r.i32(&it.cy)) {
      return false;
    }
  }
  *out = std::move(d);
  return true;
}

bool read_bitmap(Span payload, int id, zres::Bitmap* out) {
  Reader r(payload);
  zres::Bitmap b;
  b.id = id;
  if (!r.i32(&b.width) || !r.i32(&b.height) || b.width <= 0 || b.height <= 0) return false;
  const uint64_t n = static_cast<uint64_t>(b.width) * static_cast<uint64_t>(b.height);
  if (n != r.remaining() / 4 || r.remaining() % 4) return false;
  b.pixels.resize(n);
  std::memcpy(b.pixels.data(), payload.data + r.pos(), n * 4);
  *out = std::move(b);
  return true;
}

// ---- version tree ---------------------------------------------------------------------------------

namespace {

struct Node {
  const uint8_t* start;
  uint32_t size;
  uint32_t value_size;
  uint32_t value_type;
  const wchar_t* key;
  size_t key_len;
  const uint8_t* value;
  const uint8_t* children;  // first child
};

// Decodes the node at `p` that may take up to `room` bytes.
bool decode_node(const uint8_t* p, size_t room, Node* n) {
  if (room < 20) return false;
  n->start = p;
  n->size = read_u32(p);
  n->value_size = read_u32(p + 4);
  n->value_type = read_u32(p + 8);
  if (n->size > room || n->size % 4 || n->value_type > 1) return false;
  Reader r(Span{p + 12, n->size - 12});
  if (!r.text_in_place(&n->key, &n->key_len)) return false;
  const size_t value_at = 12 + r.pos();
  const size_t padded = (static_cast<size_t>(n->value_size) + 3) / 4 * 4;
  if (padded > n->size - value_at) return false;
  if (n->value_type == 1) {
    // A text value: whole units ending with the terminator.
    if (n->value_size < 4 || n->value_size % 4) return false;
    if (read_u32(p + value_at + n->value_size - 4) != 0) return false;
  }
  n->value = p + value_at;
  n->children = p + value_at + padded;
  return true;
}

bool validate_tree(const uint8_t* p, size_t room, int depth) {
  Node n;
  if (depth > 16 || !decode_node(p, room, &n)) return false;
  const uint8_t* end = n.start + n.size;
  for (const uint8_t* c = n.children; c < end;) {
    Node child;
    if (!decode_node(c, static_cast<size_t>(end - c), &child) || child.size == 0) return false;
    if (!validate_tree(c, child.size, depth + 1)) return false;
    c += child.size;
  }
  return true;
}

bool key_equals(const Node& n, const wchar_t* key, size_t len) {
  if (n.key_len != len) return false;
  for (size_t i = 0; i < len; ++i) {
    if (std::towlower(static_cast<wint_t>(n.key[i])) != std::towlower(static_cast<wint_t>(key[i]))) return false;
  }
  return true;
}

}  // namespace

bool version_valid(Span block) {
  if (!block.data || !aligned(block.data) || block.size < 20) return false;
  if (read_u32(block.data) != block.size) return false;
  return validate_tree(block.data, block.size, 0);
}

bool version_query(const uint8_t* block, const wchar_t* path, const void** value, uint32_t* length) {
  if (!block || !path || !aligned(block)) return false;
  Node n;
  if (!decode_node(block, read_u32(block), &n)) return false;
  const wchar_t* p = path;
  while (true) {
    while (*p == L'\\') ++p;
    if (*p == 0) break;
    const wchar_t* seg = p;
    while (*p && *p != L'\\') ++p;
    const size_t seg_len = static_cast<size_t>(p - seg);
    bool found = false;
    const uint8_t* end = n.start + n.size;
    for (const uint8_t* c = n.children; c < end;) {
      Node child;
      if (!decode_node(c, static_cast<size_t>(end - c), &child) || child.size == 0) return false;
      if (key_equals(child, seg, seg_len)) {
        n = child;
        found = true;
        break;
      }
      c += child.size;
    }
    if (!found) return false;
  }
  if (n.value_size == 0) return false;
  *value = n.value;
  *length = n.value_type == 1 ? n.value_size / 4 : n.value_size;
  return true;
}

}  // namespace zrc::blob
