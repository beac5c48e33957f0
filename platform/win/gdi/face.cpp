// Faces that text is measured and drawn with: the built-in bitmap face, and real fonts found through
// fontconfig and rasterised by FreeType (grey-scale, hinted). A real face is the font fontconfig
// matches for the requested face name, followed by the fonts that cover what it lacks (a CJK font
// for Korean and Chinese text). Faces and their glyphs are made on first use and kept for the
// life of the process; everything here runs on the window system's one thread.
#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H
#include FT_SIZES_H

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <cwctype>
#include <map>
#include <memory>
#include <string>
#include <tuple>
#include <unordered_map>
#include <utility>

#include "gdi_internal.h"
#include "win/kernel.h"

#if defined(__SANITIZE_ADDRESS__)
// fontconfig keeps parts of its set-up in blocks it never frees; the leak checker of sanitizer
// builds is told so, for every program that draws text.
extern "C" __attribute__((visibility("default"))) const char* __lsan_default_suppressions() {
  return "leak:libfontconfig.so\n";
}
#endif

namespace zwin::gdi {

int Face::width(const wchar_t* text, int count) const {
  int w = 0;
  for (int i = 0; i < count; ++i) w += advance(text[i]);
  return w;
}

namespace {

// ---- The built-in face -------------------------------------------------------------------------

class BuiltinFace final : public Face {
 public:
  BuiltinFace() {
    builtin = true;
    height = font::kHeight;
    ascent = font::kAscent;
    internal_leading = font::kTop;
    average_width = font::average_width();
    max_width = 6;
  }
  const GlyphImage& glyph(wchar_t c) const override {
    auto [it, added] = cache_.try_emplace(c);
    GlyphImage& g = it->second;
    if (!added) return g;
    const font::GlyphBits& bits = font::bits(c);
    g.advance = bits.width + 1;
    g.missing = c >= 0x20 && !font::covers(c);
    g.drawn_as = font::substitute(c);
    g.left = 0;
    g.top = font::kTop;
    g.width = bits.width;
    g.height = bits.rows;
    g.alpha.assign(static_cast<size_t>(g.width) * g.height, 0);
    font::glyph(c, 0, -font::kTop, [&](int x, int y) { g.alpha[static_cast<size_t>(y) * g.width + x] = 255; });
    return g;
  }
  unsigned glyph_index(wchar_t c) const override { return font::covers(c) ? static_cast<unsigned>(c) : 0; }

 private:
  mutable std::unordered_map<wchar_t, GlyphImage> cache_;
};

// ---- Real fonts ----------------------------------------------------------------------------------

// The classic dialog face's average letter width in character heights (about 5 pixels at 12), which the
// stand-in keeps so that texts take the room the dialog layouts give them.
constexpr double kAverageWidthPerHeight = 0.43;

void release_real_faces();

// The FreeType library and the fontconfig configuration, made once; null when either is missing.
struct Engine {
  FT_Library library = nullptr;
  FcConfig* config = nullptr;
  Engine() {
    if (FT_Init_FreeType(&library) != 0) library = nullptr;
    if (FcInit()) {
      config = FcConfigGetCurrent();
      // What FcInit holds is released when the process ends, so a leak checker finds nothing of it
      // (nothing draws text once the process is ending): the faces' references into fontconfig's
      // caches first, which FcFini requires.
      std::atexit([] {
        release_real_faces();
        FcFini();
      });
    }
  }
  bool ready() const { return library && config; }
};

Engine& engine() {
  static Engine* e = new Engine;  // never freed: faces refer to it until the process ends
  return *e;
}

// One font file (face index) opened once; sized per use through its own FT_Size objects.
struct FontFile {
  FT_Face face = nullptr;
  std::map<int, FT_Size> sizes;  // by pixel size in 1/64
};

FontFile* open_font_file(const std::string& path, int index) {
  static auto* files = new std::map<std::pair<std::string, int>, std::unique_ptr<FontFile>>;
  auto [it, added] = files->try_emplace({path, index});
  if (added) {
    auto f = std::make_unique<FontFile>();
    if (FT_New_Face(engine().library, path.c_str(), index, &f->face) == 0 && FT_IS_SCALABLE(f->face)) {
      FT_Select_Charmap(f->face, FT_ENCODING_UNICODE);
      it->second = std::move(f);
    } else if (f->face) {
      FT_Done_Face(f->face);
    }
  }
  return it->second.get();
}

// Makes `file` answer at `size64` (pixels in 1/64) and gives its ascent and descent in pixels.
bool use_size(FontFile& file, int size64, int* ascent, int* descent) {
  auto [it, added] = file.sizes.try_emplace(size64, nullptr);
  if (added) {
    if (FT_New_Size(file.face, &it->second) != 0 || FT_Activate_Size(it->second) != 0 ||
        FT_Set_Char_Size(file.face, 0, size64, 72, 72) != 0) {
      it->second = nullptr;
    }
  }
  if (!it->second || FT_Activate_Size(it->second) != 0) return false;
  if (ascent) *ascent = static_cast<int>((file.face->size->metrics.ascender + 63) >> 6);
  if (descent) *descent = static_cast<int>((-file.face->size->metrics.descender + 63) >> 6);
  return true;
}

// The mean advance of a..z and A..Z in font units; 0 when the font lacks them.
double latin_average_units(FT_Face face) {
  double total = 0;
  int count = 0;
  for (const char* set : {"abcdefghijklmnopqrstuvwxyz", "ABCDEFGHIJKLMNOPQRSTUVWXYZ"}) {
    for (const char* p = set; *p; ++p) {
      const FT_UInt index = FT_Get_Char_Index(face, static_cast<FT_ULong>(*p));
      if (index == 0 || FT_Load_Glyph(face, index, FT_LOAD_NO_SCALE | FT_LOAD_NO_HINTING) != 0) return 0;
      total += static_cast<double>(face->glyph->advance.x);
      ++count;
    }
  }
  return count ? total / count : 0;
}

// What a real face is asked for.
struct Request {
  std::string family;
  std::string lang;     // a Korean or Chinese face's language (fontconfig's tag), else empty
  int char_height = 0;  // pixels
  bool bold = false;
  bool italic = false;
  bool operator<(const Request& o) const {
    return std::tie(family, lang, char_height, bold, italic) <
           std::tie(o.family, o.lang, o.char_height, o.bold, o.italic);
  }
};

// The dialog faces of Korean and Chinese Windows, which are not on this machine either: a CJK font
// of their language stands in for them (WenQuanYi Micro Hei from the Debian packages).
struct Cjk_Face {
  const wchar_t* name;
  const char* lang;
};
constexpr Cjk_Face kCjkFaces[] = {
    {L"\uAD74\uB9BC", "ko"},                                          // 굴림
    {L"Gulim", "ko"},        {L"\u5B8B\u4F53", "zh-cn"},              // 宋体
    {L"SimSun", "zh-cn"},    {L"\u65B0\u7D30\u660E\u9AD4", "zh-tw"},  // 新細明體
    {L"PMingLiU", "zh-tw"},
};
constexpr const char* kCjkStandIn = "WenQuanYi Micro Hei";

const char* cjk_language(const wchar_t* face) {
  for (const Cjk_Face& f : kCjkFaces) {
    if (std::wcscmp(f.name, face) == 0) return f.lang;
  }
  return nullptr;
}

class RealFace final : public Face {
 public:
  // Null when no scalable font with Latin letters can be found for the request.
  static std::unique_ptr<RealFace> make(const Request& r) {
    Engine& e = engine();
    if (!e.ready()) return nullptr;
    FcPattern* pattern = FcPatternCreate();
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(r.family.c_str()));
    if (!r.lang.empty()) {
      // A Korean or Chinese face: a font of its language, Latin letters and all.
      FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(kCjkStandIn));
      FcPatternAddString(pattern, FC_LANG, reinterpret_cast<const FcChar8*>(r.lang.c_str()));
    } else {
      // The classic dialog faces are not on this machine; DejaVu Sans (its condensed cut where it
      // is installed) stands in for them, ahead of whatever the configuration would take for an
      // unknown sans-serif face.
      for (const char* stand_in : {"DejaVu Sans Condensed", "DejaVu Sans"})
        FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(stand_in));
    }
    FcPatternAddInteger(pattern, FC_WEIGHT, r.bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
    FcPatternAddInteger(pattern, FC_SLANT, r.italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
    FcPatternAddBool(pattern, FC_SCALABLE, FcTrue);
    FcConfigSubstitute(e.config, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    FcFontSet* sorted = FcFontSort(e.config, pattern, FcTrue, nullptr, &result);
    FcPatternDestroy(pattern);
    if (!sorted) return nullptr;
    std::unique_ptr<RealFace> face(new RealFace);
    for (int i = 0; i < sorted->nfont; ++i) {
      FcChar8* file = nullptr;
      int index = 0;
      FcCharSet* charset = nullptr;
      if (FcPatternGetString(sorted->fonts[i], FC_FILE, 0, &file) != FcResultMatch) continue;
      FcPatternGetInteger(sorted->fonts[i], FC_INDEX, 0, &index);
      FcPatternGetCharSet(sorted->fonts[i], FC_CHARSET, 0, &charset);
      face->candidates_.push_back({reinterpret_cast<const char*>(file), index,
                                   charset ? FcCharSetCopy(charset) : nullptr});
    }
    FcFontSetDestroy(sorted);
    if (!face->set_up(r)) return nullptr;
    return face;
  }

  ~RealFace() override {
    for (Candidate& c : candidates_) {
      if (c.charset) FcCharSetDestroy(c.charset);
    }
  }

  const GlyphImage& glyph(wchar_t c) const override {
    auto [it, added] = cache_.try_emplace(c);
    if (added) render(c, it->second);
    return it->second;
  }

  unsigned glyph_index(wchar_t c) const override {
    return FT_Get_Char_Index(font_for(c).file->face, static_cast<FT_ULong>(c));
  }

 private:
  struct Candidate {
    std::string file;
    int index = 0;
    FcCharSet* charset = nullptr;
  };
  struct Used {
    FontFile* file = nullptr;
    int size64 = 0;
  };

  RealFace() = default;

  // The primary font is the first candidate with Latin letters, scaled to the classic face's
  // average letter width.
  bool set_up(const Request& r) {
    for (const Candidate& c : candidates_) {
      FontFile* file = open_font_file(c.file, c.index);
      if (!file) continue;
      const double average = latin_average_units(file->face);
      if (average <= 0) continue;
      const double target = std::max(1, r.char_height) * kAverageWidthPerHeight;
      const int size64 = std::max(64, static_cast<int>(std::lround(target * file->face->units_per_EM / average * 64)));
      int asc = 0, desc = 0;
      if (!use_size(*file, size64, &asc, &desc)) continue;
      primary_ = {file, size64};
      bold_ = r.bold;
      cjk_face_ = !r.lang.empty();
      ascent = asc;
      height = asc + desc;
      internal_leading = std::max(0, height - r.char_height);
      int total = 0;
      for (const char* set : {"abcdefghijklmnopqrstuvwxyz", "ABCDEFGHIJKLMNOPQRSTUVWXYZ"})
        for (const char* p = set; *p; ++p) total += advance(static_cast<wchar_t>(*p));
      average_width = (total + 26) / 52;
      full_width_ = 2 * static_cast<int>(std::lround(target));
      max_width = static_cast<int>((file->face->size->metrics.max_advance + 63) >> 6);
      return true;
    }
    return false;
  }

  // The size at which a font's Hangul and Han advance by a full width: two average letters, as a
  // full-width character takes two half-width cells.
  int full_width_size(FontFile* file) const {
    auto [it, added] = full_width_sizes_.try_emplace(file, primary_.size64);
    if (added) {
      FT_Face face = file->face;
      for (FT_ULong probe : {0x4E00ul, 0xAC00ul, 0x3000ul}) {
        const FT_UInt index = FT_Get_Char_Index(face, probe);
        if (index == 0 || FT_Load_Glyph(face, index, FT_LOAD_NO_SCALE | FT_LOAD_NO_HINTING) != 0) continue;
        if (face->glyph->advance.x <= 0) continue;
        it->second = std::max(64, static_cast<int>(std::lround(full_width_ * static_cast<double>(face->units_per_EM) /
                                                               static_cast<double>(face->glyph->advance.x) * 64)));
        break;
      }
    }
    return it->second;
  }

  // The font that draws c: the primary when it has it, else the first candidate that covers it,
  // at the primary's em, so that its characters are as large as the letters beside them; the
  // primary (its missing-glyph box) when none does. Hangul and Han come at their full-width size.
  Used font_for(wchar_t c) const {
    const FT_ULong code = static_cast<FT_ULong>(c);
    const bool full_width = is_cjk(c);
    if (FT_Get_Char_Index(primary_.file->face, code) != 0 || std::iswspace(static_cast<wint_t>(c)))
      return full_width ? Used{primary_.file, full_width_size(primary_.file)} : primary_;
    auto known = fallback_.find(c);
    if (known != fallback_.end()) return known->second;
    Used found = primary_;
    for (const Candidate& cand : candidates_) {
      if (!cand.charset || !FcCharSetHasChar(cand.charset, static_cast<FcChar32>(c))) continue;
      FontFile* file = open_font_file(cand.file, cand.index);
      if (!file || FT_Get_Char_Index(file->face, code) == 0) continue;
      const int size64 = full_width ? full_width_size(file) : primary_.size64;
      if (!use_size(*file, size64, nullptr, nullptr)) continue;
      found = {file, size64};
      break;
    }
    fallback_.emplace(c, found);
    return found;
  }

  void render(wchar_t c, GlyphImage& g) const {
    const Used u = font_for(c);
    if (!use_size(*u.file, u.size64, nullptr, nullptr)) return;
    FT_Face face = u.file->face;
    const FT_UInt index = FT_Get_Char_Index(face, static_cast<FT_ULong>(c));
    g.missing = index == 0 && c >= 0x20;
    // Hangul and Han are hinted up and down only, so that each keeps the side bearings the font gives
    // it inside its advance instead of being stretched across it.
    const FT_Int32 target = is_cjk(c) ? FT_LOAD_TARGET_LIGHT : FT_LOAD_TARGET_NORMAL;
    if (FT_Load_Glyph(face, index, FT_LOAD_DEFAULT | FT_LOAD_NO_BITMAP | target) != 0) return;
    g.advance = static_cast<int>((face->glyph->advance.x + 32) >> 6);
    // The blank of a Korean or Chinese face is a half-width cell, so that words stand apart from
    // the syllables inside them.
    if (cjk_face_ && c == L' ') g.advance = (full_width_ + 1) / 2;
    if (c == L'\t' || c == L'\n' || c == L'\r') return;
    if (bold_ && !(face->style_flags & FT_STYLE_FLAG_BOLD) && face->glyph->format == FT_GLYPH_FORMAT_OUTLINE) {
      // A bold face drawn from a font without a bold cut: each stroke a pixel wider, and so each
      // glyph, as Windows emboldens such a font.
      FT_Outline_EmboldenXY(&face->glyph->outline, 64, 0);
      FT_Outline_Translate(&face->glyph->outline, 32, 0);
      g.advance += 1;
    }
    if (FT_Render_Glyph(face->glyph, FT_RENDER_MODE_NORMAL) != 0) return;
    const FT_Bitmap& b = face->glyph->bitmap;
    g.left = face->glyph->bitmap_left;
    // Characters of another font stand on the primary's baseline.
    g.top = ascent - face->glyph->bitmap_top;
    g.width = static_cast<int>(b.width);
    g.height = static_cast<int>(b.rows);
    g.alpha.assign(static_cast<size_t>(g.width) * g.height, 0);
    for (int y = 0; y < g.height; ++y) {
      const unsigned char* row = b.buffer + static_cast<ptrdiff_t>(y) * b.pitch;
      for (int x = 0; x < g.width; ++x) {
        uint8_t a = 0;
        if (b.pixel_mode == FT_PIXEL_MODE_GRAY)
          a = row[x];
        else if (b.pixel_mode == FT_PIXEL_MODE_MONO)
          a = (row[x / 8] & (0x80 >> (x % 8))) ? 255 : 0;
        g.alpha[static_cast<size_t>(y) * g.width + x] = a;
      }
    }
    if (u.file != primary_.file && !is_cjk(c)) {
      // Another font's glyph keeps to its own cell: it advances by its own width, so that it
      // never runs into the letters beside it.
      if (g.left < 0) {
        g.advance -= g.left;
        g.left = 0;
      }
      g.advance = std::max(g.advance, g.left + g.width);
    }
  }

  std::vector<Candidate> candidates_;
  Used primary_;
  int full_width_ = 0;  // pixels: two average letters
  bool bold_ = false;
  bool cjk_face_ = false;
  mutable std::unordered_map<wchar_t, Used> fallback_;
  mutable std::map<FontFile*, int> full_width_sizes_;
  mutable std::unordered_map<wchar_t, GlyphImage> cache_;
};

std::map<Request, std::unique_ptr<RealFace>>& real_faces() {
  static auto* faces = new std::map<Request, std::unique_ptr<RealFace>>;
  return *faces;
}

void release_real_faces() { real_faces().clear(); }

const Face* real_face(const Request& r) {
  auto [it, added] = real_faces().try_emplace(r);
  if (added) it->second = RealFace::make(r);
  return it->second.get();
}

}  // namespace

const Face& builtin_face() {
  static const BuiltinFace* f = new BuiltinFace;
  return *f;
}

const Face& face_of(HFONT handle) {
  Object* o = find(handle);
  if (!o || o->kind != Kind::font || o->stock) return builtin_face();
  Font& f = *static_cast<Font*>(o);
  if (!f.face) {
    f.face = &builtin_face();
    const LOGFONTW& lf = f.logfont;
    // The built-in face keeps its own name; every other named face asks for a real font.
    if (lf.lfFaceName[0] && std::wcscmp(lf.lfFaceName, L"Zwin Sans") != 0) {
      Request r;
      r.family = utf8(lf.lfFaceName);
      if (const char* lang = cjk_language(lf.lfFaceName)) r.lang = lang;
      // A negative height is the character height, a positive one the cell height.
      const long h = lf.lfHeight < 0 ? -static_cast<long>(lf.lfHeight)
                     : lf.lfHeight > 0 ? std::lround(lf.lfHeight * 0.85)
                                       : 12;
      r.char_height = static_cast<int>(std::clamp<long>(h, 1, 512));
      r.bold = lf.lfWeight >= 600;
      r.italic = lf.lfItalic != 0;
      if (const Face* real = real_face(r)) f.face = real;
    }
  }
  return *f.face;
}

const Face& face_of(const Dc& dc) { return face_of(dc.state.font); }

bool is_cjk(wchar_t c) {
  return (c >= 0x1100 && c <= 0x11FF) || (c >= 0x2E80 && c <= 0x9FFF) || (c >= 0xAC00 && c <= 0xD7AF) ||
         (c >= 0xF900 && c <= 0xFAFF) || (c >= 0xFE30 && c <= 0xFE4F) || (c >= 0xFF00 && c <= 0xFFEF);
}

namespace {
std::wstring& missing_drawn() {
  static auto* drawn = new std::wstring;
  return *drawn;
}
}  // namespace

void note_missing_glyph(wchar_t c) {
  std::wstring& drawn = missing_drawn();
  if (drawn.find(c) == std::wstring::npos) drawn.push_back(c);
}

std::wstring take_missing_glyphs() { return std::exchange(missing_drawn(), std::wstring()); }

namespace {
std::vector<std::pair<wchar_t, wchar_t>>& substituted_drawn() {
  static auto* drawn = new std::vector<std::pair<wchar_t, wchar_t>>;
  return *drawn;
}
}  // namespace

void note_substituted_glyph(wchar_t c, wchar_t drawn_as) {
  auto& drawn = substituted_drawn();
  if (std::none_of(drawn.begin(), drawn.end(), [c](const auto& s) { return s.first == c; }))
    drawn.emplace_back(c, drawn_as);
}

std::vector<std::pair<wchar_t, wchar_t>> take_substituted_glyphs() { return std::exchange(substituted_drawn(), {}); }

}  // namespace zwin::gdi
