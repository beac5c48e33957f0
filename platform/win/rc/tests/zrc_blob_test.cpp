// The resource blob: what zrc writes is what the platform reads back, and damaged blobs are
// refused rather than read past their end.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "blob.h"
#include "win/version.h"
#include "zrc.h"

namespace {

using zrc::blob::Span;

const char* const kScript =
    "STRINGTABLE BEGIN 2 \" - by %s\" 100 \"INTERNAL ERROR - Memory allocation\" 7 \"\" END\n"
    "112 DIALOGEX 0, 0, 287, 91\n"
    "STYLE 0x90C000C0\n"
    "CAPTION \"Print Spool Status\"\n"
    "FONT 9, \"MS Sans Serif\"\n"
    "BEGIN\n"
    "  CONTROL \"Number of Copies\", 1041, \"Static\", 0x20000, 10, 6, 60, 8\n"
    "  CONTROL 138, -1, \"Static\", 0xE, 6, 70, 64, 16, 0x200\n"
    "END\n"
    "1 VERSIONINFO\n"
    " FILEVERSION 14, 0, 0, 0\n"
    "BEGIN\n"
    "  BLOCK \"StringFileInfo\" BEGIN BLOCK \"040904B0\" BEGIN\n"
    "    VALUE \"ModuleType\", \"00000001\"\n"
    "    VALUE \"CompanyName\", \"ZERNA\"\n"
    "  END END\n"
    "  BLOCK \"VarFileInfo\" BEGIN VALUE \"Translation\", 0x0409, 1200, 0x0407, 1252 END\n"
    "END\n";

zrc::Resources sample() {
  zrc::Resources r = zrc::compile_text(kScript, "blob.rc", {});
  zres::Bitmap b;
  b.id = 138;
  b.width = 2;
  b.height = 1;
  b.pixels = {0x123456, 0xABCDEF};
  r.bitmaps.push_back(b);
  return r;
}

// The blob's bytes in a buffer aligned for in-place texts.
struct Aligned {
  explicit Aligned(const std::vector<uint8_t>& bytes) : words((bytes.size() + 3) / 4 + 1) {
    if (!bytes.empty()) std::memcpy(words.data(), bytes.data(), bytes.size());
    span = Span{reinterpret_cast<const uint8_t*>(words.data()), bytes.size()};
  }
  std::vector<uint32_t> words;
  Span span;
};

TEST(ZrcBlob, RoundTripOfEveryKind) {
  const zrc::Resources r = sample();
  const Aligned blob(zrc::write_blob(r));
  ASSERT_TRUE(zrc::blob::valid(blob.span));

  const wchar_t* text = nullptr;
  size_t len = 0;
  ASSERT_TRUE(zrc::blob::read_text(zrc::blob::find(blob.span, zrc::blob::kString, 100), &text, &len));
  EXPECT_EQ(std::wstring(text, len), L"INTERNAL ERROR - Memory allocation");
  EXPECT_EQ(text[len], L'\0') << "texts are terminated in place";
  ASSERT_TRUE(zrc::blob::read_text(zrc::blob::find(blob.span, zrc::blob::kString, 7), &text, &len));
  EXPECT_EQ(len, 0u);
  EXPECT_FALSE(zrc::blob::find(blob.span, zrc::blob::kString, 3)) << "absent id";
  EXPECT_FALSE(zrc::blob::find(blob.span, zrc::blob::kDialog, 100)) << "an id of another type";

  zres::DialogTemplate d;
  ASSERT_TRUE(zrc::blob::read_dialog(zrc::blob::find(blob.span, zrc::blob::kDialog, 112), 112, &d));
  const auto& in = r.dialogs.at(0);
  EXPECT_EQ(d.style, in.style);
  EXPECT_EQ(d.caption, L"Print Spool Status");
  EXPECT_EQ(d.font_face, in.font_face);
  EXPECT_EQ(d.font_size, 9);
  ASSERT_EQ(d.items.size(), 2u);
  for (size_t i = 0; i < d.items.size(); ++i) {
    const auto &a = d.items[i], &b = in.items[i];
    EXPECT_EQ(std::tie(a.window_class, a.text, a.text_ordinal, a.id, a.style, a.ex_style, a.x, a.y, a.cx, a.cy),
              std::tie(b.window_class, b.text, b.text_ordinal, b.id, b.style, b.ex_style, b.x, b.y, b.cx, b.cy))
        << "item " << i;
  }

  zres::Bitmap bm;
  ASSERT_TRUE(zrc::blob::read_bitmap(zrc::blob::find(blob.span, zrc::blob::kBitmap, 138), 138, &bm));
  EXPECT_EQ(bm.pixels, (std::vector<uint32_t>{0x123456, 0xABCDEF}));
}

TEST(ZrcBlob, VersionQueries) {
  const Aligned blob(zrc::write_blob(sample()));
  const Span v = zrc::blob::find(blob.span, zrc::blob::kVersion, 1);
  ASSERT_TRUE(zrc::blob::version_valid(v));
  const void* value = nullptr;
  uint32_t len = 0;

  ASSERT_TRUE(zrc::blob::version_query(v.data, L"\\", &value, &len));
  ASSERT_EQ(len, sizeof(VS_FIXEDFILEINFO));
  VS_FIXEDFILEINFO fixed;
  std::memcpy(&fixed, value, sizeof fixed);
  EXPECT_EQ(fixed.dwSignature, VS_FFI_SIGNATURE);
  EXPECT_EQ(fixed.dwFileVersionMS, 0x000E0000u);

  ASSERT_TRUE(zrc::blob::version_query(v.data, L"\\VarFileInfo\\Translation", &value, &len));
  ASSERT_EQ(len, 8u);
  const auto* t = static_cast<const uint32_t*>(value);
  EXPECT_EQ(t[0], 0x04B00409u) << "language in the low half, code page in the high half";
  EXPECT_EQ(t[1], 0x04E40407u);

  struct Case {
    const wchar_t* path;
    const wchar_t* text;  // null: no such value
  };
  const Case cases[] = {
      {L"\\StringFileInfo\\040904B0\\ModuleType", L"00000001"},
      {L"\\StringFileInfo\\040904b0\\companyname", L"ZERNA"},  // keys compare without case
      {L"\\StringFileInfo\\040904B0\\InternalName", nullptr},
      {L"\\StringFileInfo\\040704B0\\CompanyName", nullptr},
      {L"\\StringFileInfo\\040904B0", nullptr},  // a block has no value
      {L"\\Nothing", nullptr},
  };
  for (const auto& c : cases) {
    const bool found = zrc::blob::version_query(v.data, c.path, &value, &len);
    if (!c.text) {
      EXPECT_FALSE(found) << c.path;
      continue;
    }
    ASSERT_TRUE(found) << c.path;
    EXPECT_EQ(std::wstring(static_cast<const wchar_t*>(value)), c.text) << c.path;
    EXPECT_EQ(len, std::wcslen(c.text) + 1) << c.path << ": characters with the terminator";
  }
}

// Every cut and every single-byte change of a blob is refused or read within its bounds (run under
// the address sanitizer, a read past the end fails the test).
TEST(ZrcBlob, DamagedBlobsStayInBounds) {
  const std::vector<uint8_t> good = zrc::write_blob(sample());
  for (size_t cut = 0; cut < good.size(); cut += 4) {
    const Aligned b(std::vector<uint8_t>(good.begin(), good.begin() + static_cast<ptrdiff_t>(cut)));
    EXPECT_FALSE(zrc::blob::valid(b.span)) << "cut at " << cut;
  }
  size_t accepted = 0;
  for (size_t i = 0; i < good.size(); ++i) {
    std::vector<uint8_t> bad = good;
    bad[i] ^= 0xA5;
    const std::vector<uint8_t> copy = bad;  // exact size: nothing readable past the end
    auto heap = std::make_unique<uint32_t[]>(copy.size() / 4);
    std::memcpy(heap.get(), copy.data(), copy.size());
    const Span s{reinterpret_cast<const uint8_t*>(heap.get()), copy.size()};
    if (!zrc::blob::valid(s)) continue;
    ++accepted;
    zrc::blob::for_each(s, [](uint32_t type, uint32_t id, Span payload) {
      const wchar_t* text;
      size_t len;
      zres::DialogTemplate d;
      zres::Bitmap bm;
      if (type == zrc::blob::kString) zrc::blob::read_text(payload, &text, &len);
      if (type == zrc::blob::kDialog) zrc::blob::read_dialog(payload, static_cast<int>(id), &d);
      if (type == zrc::blob::kBitmap) zrc::blob::read_bitmap(payload, static_cast<int>(id), &bm);
      if (type == zrc::blob::kVersion && zrc::blob::version_valid(payload)) {
        const void* v;
        uint32_t n;
        zrc::blob::version_query(payload.data, L"\\StringFileInfo\\040904B0\\CompanyName", &v, &n);
        zrc::blob::version_query(payload.data, L"\\VarFileInfo\\Translation", &v, &n);
      }
    });
  }
  EXPECT_GT(accepted, 0u) << "changes inside payloads keep the table valid and reach the readers";
}

TEST(ZrcBlob, GeneratedSourceNamesNoSymbol) {
  const std::string src = zrc::generate_source(zrc::write_blob(sample()), "blob.rc");
  EXPECT_NE(src.find(".pushsection .note.zerna.resources,\\\"a\\\",@note"), std::string::npos);
  EXPECT_EQ(src.find(':'), std::string::npos) << "no label is defined in the assembly";
  for (const char* bad : {".globl", ".global", ".type", "extern", "const "}) {
    EXPECT_EQ(src.find(bad), std::string::npos) << bad;
  }
}

}  // namespace
