// Fonts: every face the suite asks for has fixed metrics here, so text
// layout never depends on glyph data. Glyph shapes come from the DejaVu
// fonts through FreeType, rendered at the character height and fitted into
// each character's advance from the table.
//
// Face table (96 dpi). Raster faces come in fixed sizes (character height
// em, cell height, ascent, average and maximum width); scalable faces derive
// their metrics from ratios of em:
//   System        em 13, cell 16, ascent 13, ave 7, max 14, bold  (SYSTEM_FONT)
//   Fixedsys      em 13, cell 16, ascent 13, width 8                (SYSTEM_FIXED_FONT)
//   Terminal      em 12, cell 12, ascent 10, width 8, OEM charset   (OEM_FIXED_FONT)
//   Courier       10/12/15 pt: cell 13/16/20, width 8/9/12          (ANSI_FIXED_FONT = 10 pt)
//   MS Sans Serif 8..24 pt (8 pt: cell 13, ave 6; 10 pt: cell 16, ave 7)  alias Helv
//   MS Serif      8..24 pt (8 pt: cell 13, ave 5)                   alias Tms Rmn
//   Arial, Times New Roman, Courier New: any size (alias Helvetica, Times).
// Proportional advances use per-character widths in 1/1000 em (one table
// for the sans faces, one for the serif faces); raster faces scale them so
// that the average lower-case width matches the face's average width.
#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <string>
#include <tuple>

#include "gdi/gdi_internal.h"
#include "windows.h"

#ifndef WIN16_FONT_DIR
// FaceFile adds a slash and the file name to this, so a definition from the build needs no
// trailing slash.
#define WIN16_FONT_DIR "/usr/share/fonts/truetype/dejavu"
#endif

namespace win16::gdi {
namespace {

// Characters 32..126.
const uint16_t kSansWidths[95] = {
    278,  278, 355, 556, 556, 889, 667, 191, 333, 333, 389, 584, 278, 333, 278, 278,  // ' '../
    556,  556, 556, 556, 556, 556, 556, 556, 556, 556, 278, 278, 584, 584, 584, 556,  // 0..?
    1015, 667, 667, 722, 722, 667, 611, 778, 722, 278, 500, 667, 556, 833, 722, 778,  // @..O
    667,  778, 722, 667, 611, 722, 667, 944, 667, 667, 611, 278, 278, 278, 469, 556,  // P.._
    333,  556, 556, 500, 556, 556, 278, 556, 556, 222, 222, 500, 222, 833, 556, 556,  // `..o
    556,  556, 333, 500, 278, 556, 500, 722, 500, 500, 500, 334, 260, 334, 584};      // p..~
// Indexed by character code minus 32, like the sans table, so the order and the length of 95 must
// stay as they are.
const uint16_t kSerifWidths[95] = {
    250, 333, 408, 500, 500, 833, 778, 180, 333, 333, 500, 564, 250, 333, 250, 278, 500, 500, 500,
    500, 500, 500, 500, 500, 500, 500, 278, 278, 564, 564, 564, 444, 921, 722, 667, 667, 722, 611,
    556, 722, 722, 333, 389, 722, 611, 889, 722, 722, 556, 722, 667, 556, 611, 722, 722, 944, 722,
    722, 611, 333, 278, 333, 469, 500, 333, 444, 500, 444, 500, 444, 333, 500, 500, 278, 278, 500,
    278, 778, 500, 500, 500, 500, 333, 389, 278, 500, 500, 722, 500, 500, 444, 480, 200, 480, 541};

// Latin-1 letters take the width of their base letter.
const char kFold[65] = "AAAAAAACEEEEIIIIDNOOOOOxOUUUUYPsaaaaaaaceeeeiiiidnooooo/ouuuuypy";

// All values are pixels. A negative lfHeight is matched against em and a positive one against
// height.
struct SizeDef {
  int em, height, ascent, ave, max;
};

// The values double as the low two bits of FontMetrics::style and as the index into the file names
// in FaceFile, so they can't be renumbered alone.
enum Style { kSans = 0, kSerif = 1, kMono = 2 };

// Raster faces use sizes, nsizes and defaultSize and leave the ratios at 0; scalable faces do the
// reverse, with sizes null. Unused alias slots are null and are skipped in searches.
struct FaceDef {
  const char* name;
  const char* aliases[3];
  Style style;
  bool fixed;
  BYTE family;
  BYTE charset;
  bool scalable;
  const SizeDef* sizes;
  int nsizes;
  int defaultSize;                  // index of the size for lfHeight 0
  double asc, desc, ave, max, ext;  // scalable faces, per em
  int weight;                       // 0 = as requested
};

const SizeDef kSystemSizes[] = {{13, 16, 13, 7, 14}};
const SizeDef kFixedsysSizes[] = {{13, 16, 13, 8, 8}};
const SizeDef kTerminalSizes[] = {{12, 12, 10, 8, 8}};
const SizeDef kCourierSizes[] = {{13, 13, 11, 8, 8}, {16, 16, 13, 9, 9}, {20, 20, 16, 12, 12}};
// Entries must run from small to large, because RealizeFont keeps the last one that fits the
// request.
const SizeDef kSansSizes[] = {{11, 13, 11, 6, 11},  {13, 16, 13, 7, 14},  {16, 20, 16, 8, 16},
                              {19, 24, 19, 10, 20}, {24, 29, 23, 12, 24}, {32, 37, 30, 16, 32}};
const SizeDef kSerifSizes[] = {{11, 13, 11, 5, 10}, {13, 16, 13, 6, 13},  {16, 19, 15, 7, 15},
                               {19, 21, 17, 8, 18}, {24, 27, 22, 11, 23}, {32, 35, 28, 14, 30}};

// The position in this table matters: the index constants below it refer to entries by number, and
// enumeration reports faces in this order.
const FaceDef kFaces[] = {
    {"System",
     {nullptr},
     kSans,
     false,
     FF_SWISS,
     ANSI_CHARSET,
     false,
     kSystemSizes,
     1,
     0,
     0,
     0,
     0,
     0,
     0,
     FW_BOLD},
    {"Fixedsys",
     {nullptr},
     kMono,
     true,
     FF_MODERN,
     ANSI_CHARSET,
     false,
     kFixedsysSizes,
     1,
     0,
     0,
     0,
     0,
     0,
     0,
     FW_NORMAL},
    {"Terminal",
     {nullptr},
     kMono,
     true,
     FF_MODERN,
     OEM_CHARSET,
     false,
     kTerminalSizes,
     1,
     0,
     0,
     0,
     0,
     0,
     0,
     0},
    {"Courier",
     {nullptr},
     kMono,
     true,
     FF_MODERN,
     ANSI_CHARSET,
     false,
     kCourierSizes,
     3,
     0,
     0,
     0,
     0,
     0,
     0,
     0},
    {"MS Sans Serif",
     {"Helv", nullptr},
     kSans,
     false,
     FF_SWISS,
     ANSI_CHARSET,
     false,
     kSansSizes,
     6,
     0,
     0,
     0,
     0,
     0,
     0,
     0},
    {"MS Serif",
     {"Tms Rmn", nullptr},
     kSerif,
     false,
     FF_ROMAN,
     ANSI_CHARSET,
     false,
     kSerifSizes,
     6,
     0,
     0,
     0,
     0,
     0,
     0,
     0},
    {"Arial",
     {"Helvetica", nullptr},
     kSans,
     false,
     FF_SWISS,
     ANSI_CHARSET,
     true,
     nullptr,
     0,
     0,
     0.905,
     0.212,
     0.441,
     1.0,
     0.033,
     0},
    {"Times New Roman",
     {"Times", nullptr},
     kSerif,
     false,
     FF_ROMAN,
     ANSI_CHARSET,
     true,
     nullptr,
     0,
     0,
     0.891,
     0.216,
     0.401,
     0.98,
     0.042,
     0},
    {"Courier New",
     {nullptr},
     kMono,
     true,
     FF_MODERN,
     ANSI_CHARSET,
     true,
     nullptr,
     0,
     0,
     0.833,
     0.300,
     0.6,
     0.6,
     0.0,
     0},
};
// Positions in kFaces that FindFace returns when no name matches. Inserting or moving a face means
// updating these.
constexpr int kSystemFace = 0, kTerminalFace = 2, kArialFace = 6, kTimesFace = 7,
              kCourierNewFace = 8;

bool SameName(const char* a, const char* b) { return lstrcmpi(a, b) == 0; }

// Picks a face by name or alias first, then by charset, family and pitch. It has an answer for any
// LOGFONT, so the result can index kFaces directly.
int FindFace(const LOGFONT& lf) {
  // The extra zero byte ends the string even when lfFaceName fills all its LF_FACESIZE bytes.
  char name[LF_FACESIZE + 1] = {0};
  std::memcpy(name, lf.lfFaceName, LF_FACESIZE);
  if (name[0]) {
    for (int i = 0; i < int(std::size(kFaces)); ++i) {
      if (SameName(name, kFaces[i].name)) return i;
      for (const char* a : kFaces[i].aliases)
        if (a && SameName(name, a)) return i;
    }
  }
  // The charset is tested before the family, so an OEM request with an unknown name gets Terminal
  // even if it also asks for FF_ROMAN.
  if (lf.lfCharSet == OEM_CHARSET) return kTerminalFace;
  int family = lf.lfPitchAndFamily & 0xF0;
  int pitch = lf.lfPitchAndFamily & 0x03;
  if (family == FF_ROMAN) return kTimesFace;
  if (family == FF_MODERN || pitch == FIXED_PITCH) return kCourierNewFace;
  // An unknown name with no other hint gets Arial; a request with neither name nor hint falls
  // through to System.
  if (family == FF_SWISS || name[0]) return kArialFace;
  return kSystemFace;
}

// Gives the divisor that turns a raster face's average width in pixels into a scale for the width
// table. For the sans table the sum is 13004, so the average is about 481.6.
double TableAverage(const uint16_t* w) {
  // Average of the lower-case letters and the space.
  double sum = w[0];
  for (int c = 'a'; c <= 'z'; ++c) sum += w[c - 32];
  return sum / 27.0;
}

}  // namespace

// Works in three steps: find the face, get its pixel metrics from the size table or from the
// ratios, then apply the requested width and attributes. The output is cleared first, which also
// leaves the terminating zero behind the strncpy of the face name.
void RealizeFont(const LOGFONT& lf, FontMetrics* out) {
  *out = FontMetrics{};
  const FaceDef& f = kFaces[FindFace(lf)];
  std::strncpy(out->face, f.name, LF_FACESIZE - 1);
  out->style = f.style;
  out->oem = f.charset == OEM_CHARSET;
  // A null table marks a fixed face; CharAdvance then uses fixedWidth.
  out->widths = f.fixed ? nullptr : (f.style == kSerif ? kSerifWidths : kSansWidths);
  int h = lf.lfHeight;
  int em, height, ascent, ave, maxw, ext = 0;
  if (!f.scalable) {
    // Raster: the largest size not above the request, else the smallest.
    int pick = f.defaultSize;
    // Negative heights ask for a character height, positive ones for a cell height. For MS Sans
    // Serif, -12 picks em 11 because 13 is too large, while 20 picks the entry with cell 20. A
    // request below the smallest size leaves pick at 0.
    if (h != 0) {
      int want = h < 0 ? -h : h;
      pick = 0;
      for (int i = 0; i < f.nsizes; ++i) {
        int have = h < 0 ? f.sizes[i].em : f.sizes[i].height;
        if (have <= want) pick = i;
      }
    }
    const SizeDef& s = f.sizes[pick];
    em = s.em;
    height = s.height;
    ascent = s.ascent;
    ave = s.ave;
    maxw = s.max;
  } else {
    // A positive height covers ascent plus descent, so it is divided by their ratios: Arial at 16
    // gives 16 / 1.117, rounded to em 14, ascent 13 and average width 6.
    if (h < 0)
      em = -h;
    else if (h > 0)
      em = std::max(1, int(std::lround(h / (f.asc + f.desc))));
    else
      em = 13;
    em = std::min(em, 400);
    ascent = int(std::lround(em * f.asc));
    height = ascent + int(std::lround(em * f.desc));
    // A positive request gets exactly the cell height it asked for, even where rounding or the
    // limit on em gives another sum. The descent takes up the difference, and limiting the ascent
    // keeps it from going negative.
    if (h > 0) height = h, ascent = std::min(ascent, h);
    ave = std::max(1, int(std::lround(em * f.ave)));
    maxw = std::max(1, int(std::lround(em * f.max)));
    ext = int(std::lround(em * f.ext));
  }
  out->em = em;
  if (out->widths) {
    // Raster faces scale by average width: System has 7 / 481.6, about 0.0145, so 'o' (556)
    // becomes 8 pixels and 'i' (222) becomes 3. This uses the face's own average, so it must come
    // before ave is replaced by lfWidth.
    out->widthScale = f.scalable ? em / 1000.0 : ave / TableAverage(out->widths);
  } else {
    out->fixedWidth = ave;
  }
  // Stretches or narrows the advances without touching em or the height. With an average of 6 and
  // lfWidth 12, k is 2 and both the scale and the maximum width double. Zero and negative widths
  // keep the face's own proportions.
  if (lf.lfWidth > 0 && lf.lfWidth != ave) {
    double k = double(lf.lfWidth) / ave;
    if (out->widths) out->widthScale *= k;
    out->fixedWidth = lf.lfWidth;
    maxw = std::max(1, int(std::lround(maxw * k)));
    ave = lf.lfWidth;
  }
  TEXTMETRIC& tm = out->tm;
  tm.tmHeight = int16_t(height);
  tm.tmAscent = int16_t(ascent);
  tm.tmDescent = int16_t(height - ascent);
  tm.tmInternalLeading = int16_t(std::max(0, height - em));
  tm.tmExternalLeading = int16_t(ext);
  tm.tmAveCharWidth = int16_t(ave);
  tm.tmMaxCharWidth = int16_t(maxw);
  // A weight fixed by the face wins over the request, so System stays bold even when FW_NORMAL is
  // asked for. A requested weight of 0 means normal.
  int weight = f.weight ? f.weight : (lf.lfWeight ? lf.lfWeight : FW_NORMAL);
  tm.tmWeight = int16_t(weight);
  tm.tmItalic = lf.lfItalic ? 1 : 0;
  tm.tmUnderlined = lf.lfUnderline ? 1 : 0;
  tm.tmStruckOut = lf.lfStrikeOut ? 1 : 0;
  tm.tmFirstChar = out->oem ? 1 : 0x20;
  tm.tmLastChar = 0xFF;
  tm.tmDefaultChar = out->oem ? 0xFE : 0x80;
  tm.tmBreakChar = 0x20;
  // In this field TMPF_FIXED_PITCH has the reverse of its name's meaning: the bit is set for
  // variable-pitch fonts.
  tm.tmPitchAndFamily = BYTE(f.family | (f.fixed ? 0 : TMPF_FIXED_PITCH) |
                             (f.scalable ? TMPF_TRUETYPE | TMPF_VECTOR : 0));
  tm.tmCharSet = f.charset;
  tm.tmOverhang = 0;
  tm.tmDigitizedAspectX = 96;
  tm.tmDigitizedAspectY = 96;
  out->underline = lf.lfUnderline != 0;
  out->strikeOut = lf.lfStrikeOut != 0;
  // Bits 4 and 8 select the bold and italic font files in FaceFile. They also keep these glyphs
  // apart from the regular ones in the glyph cache.
  if (weight >= 600) out->style |= 4;
  if (lf.lfItalic) out->style |= 8;
}

// Gives the advance in pixels for one byte of text in the font's own charset. Layout and drawing
// agree as long as both take their widths from here.
int CharAdvance(const FontMetrics& fm, uint8_t ch) {
  if (!fm.widths) return fm.fixedWidth;
  int w;
  // Codes from 0xC0 up are looked up through their base letter. The 'x' in kFold stands for the
  // multiplication sign, which takes the width of '+'. Control codes and 127..191 get the width of
  // 'o'.
  if (ch >= 32 && ch <= 126)
    w = fm.widths[ch - 32];
  else if (ch >= 0xC0)
    w = kFold[ch - 0xC0] == 'x' ? fm.widths['+' - 32] : fm.widths[kFold[ch - 0xC0] - 32];
  else
    w = fm.widths['o' - 32];
  // The minimum of one pixel keeps the pen moving at very small scales.
  return std::max(1, int(std::lround(w * fm.widthScale)));
}

namespace {
// Keeps the LOGFONT that the metrics were made from, so that DCFont can tell when the handle has
// come to mean another font.
struct FontCacheEntry {
  LOGFONT lf;
  FontMetrics fm;
};
std::map<HFONT, FontCacheEntry>& FontCache() {
  static std::map<HFONT, FontCacheEntry> c;
  return c;
}
}  // namespace

// Returns the metrics of the DC's font, realising them on first use. The reference points into the
// cache: adding other fonts leaves it valid, but replacing the entry for the same handle changes
// what it refers to.
const FontMetrics& DCFont(DC& dc) {
  GdiObject* o = Object(dc.st.font, ObjKind::Font);
  // A DC whose handle is not a font uses the system font. The stock handle then becomes the cache
  // key, so such DCs share one entry.
  HFONT h = o ? dc.st.font : GetStockObject(SYSTEM_FONT);
  if (!o) o = Object(h, ObjKind::Font);
  auto& cache = FontCache();
  auto it = cache.find(h);
  // A handle value may be reused for another font: compare the LOGFONT.
  if (it == cache.end() || std::memcmp(&it->second.lf, &o->font, sizeof(LOGFONT)) != 0) {
    FontCacheEntry e;
    e.lf = o->font;
    RealizeFont(o->font, &e.fm);
    // Adds a new entry or overwrites the outdated one under the same handle. As the comparison is
    // bytewise, different bytes after the end of the face name also cause a new realisation, which
    // costs time but gives the same metrics.
    it = cache.insert_or_assign(h, e).first;
  }
  return it->second.fm;
}

// ---- glyphs

namespace {

// The bitmap starts left pixels to the right of the glyph origin and top pixels above the
// baseline. The default values describe an empty glyph, which draws nothing.
struct Glyph {
  int width = 0, height = 0, left = 0, top = 0, advance = 0;
  std::vector<uint8_t> bits;  // one byte per pixel, 0/1
};

// Faces are indexed by the four style bits. The glyph key is style, em, advance and code point;
// the advance belongs in it because the same character may be narrowed differently for two fonts.
struct GlyphCache {
  FT_Library lib = nullptr;
  bool failed = false;
  FT_Face faces[16] = {nullptr};
  bool tried[16] = {false};
  std::map<std::tuple<int, int, int, char32_t>, Glyph> glyphs;
};

GlyphCache& Glyphs() {
  static GlyphCache g;
  return g;
}

// Opens the font file for a style on first use. Bits 0 and 1 give the family, 4 bold and 8 italic:
// style 5 loads DejaVuSerif-Bold.ttf and style 14 loads DejaVuSansMono-BoldOblique.ttf. Returns
// null when no file can be opened.
FT_Face FaceFile(int style) {
  GlyphCache& g = Glyphs();
  style &= 15;
  if (g.tried[style]) return g.faces[style];
  // Set before the attempt, so a failure is remembered too and the file is not looked for again
  // with each new glyph.
  g.tried[style] = true;
  if (!g.lib && !g.failed && FT_Init_FreeType(&g.lib) != 0) g.failed = true;
  if (g.failed) return nullptr;
  static const char* kBase[3] = {"DejaVuSans", "DejaVuSerif", "DejaVuSansMono"};
  bool bold = style & 4, italic = style & 8;
  int base = style & 3;
  if (base > 2) base = 0;
  std::string name = kBase[base];
  if (bold || italic) {
    name += "-";
    if (bold) name += "Bold";
    // The serif files are named Italic, the other two families Oblique.
    if (italic) name += base == kSerif ? "Italic" : "Oblique";
  }
  std::string path = std::string(WIN16_FONT_DIR) + "/" + name + ".ttf";
  FT_Face face = nullptr;
  if (FT_New_Face(g.lib, path.c_str(), 0, &face) != 0) {
    // Fall back to the regular face of the family.
    if (style != base) {
      // The recursion ends after one step, since base carries no bold or italic bits. Two slots
      // can then hold the same FT_Face, which matters to code that would release them.
      g.faces[style] = FaceFile(base);
      return g.faces[style];
    }
    return nullptr;
  }
  g.faces[style] = face;
  return face;
}

// Returns the glyph as a 0/1 bitmap, rendering it on first use. The result is never null: a glyph
// that can't be loaded is cached as an empty one. Map nodes don't move, so the pointer survives
// later insertions.
const Glyph* GetGlyph(int style, int em, int advance, char32_t cp) {
  GlyphCache& g = Glyphs();
  auto key = std::make_tuple(style, em, advance, cp);
  auto it = g.glyphs.find(key);
  if (it != g.glyphs.end()) return &it->second;
  Glyph gl;
  FT_Face face = FaceFile(style);
  if (face && em > 0) {
    FT_UInt index = FT_Get_Char_Index(face, FT_ULong(cp));
    // Index 0 means the font has no glyph for the character; a question mark is drawn instead.
    if (index == 0) index = FT_Get_Char_Index(face, '?');
    // The FT_Face is shared by all sizes and may still be set to the narrowed size of an earlier
    // glyph, so the size has to be set before measuring.
    FT_Set_Pixel_Sizes(face, FT_UInt(em), FT_UInt(em));
    int natural = 0;
    // This first load only measures. FreeType gives the advance in 1/64 pixel, hence the shift.
    // With em 16, a natural advance of 10 and 8 pixels available, the width is set to 16 * 8 / 10
    // = 12 while the height stays 16. Narrower glyphs are not widened.
    if (FT_Load_Glyph(face, index, FT_LOAD_DEFAULT) == 0)
      natural = int(face->glyph->advance.x >> 6);
    // Narrow the glyph when its own advance exceeds the table's.
    if (natural > advance && advance > 0)
      FT_Set_Pixel_Sizes(face, FT_UInt(std::max(1, em * advance / natural)), FT_UInt(em));
    if (FT_Load_Glyph(face, index, FT_LOAD_RENDER | FT_LOAD_TARGET_MONO | FT_LOAD_MONOCHROME) ==
        0) {
      FT_Bitmap& bm = face->glyph->bitmap;
      gl.width = int(bm.width);
      gl.height = int(bm.rows);
      gl.left = face->glyph->bitmap_left;
      gl.top = face->glyph->bitmap_top;
      gl.advance = int(face->glyph->advance.x >> 6);
      gl.bits.assign(size_t(gl.width) * size_t(gl.height), 0);
      for (int y = 0; y < gl.height; ++y) {
        // Rows are stepped by the bitmap's pitch, as they may be padded beyond the glyph's width.
        const uint8_t* row = bm.buffer + ptrdiff_t(y) * bm.pitch;
        for (int x = 0; x < gl.width; ++x) {
          // Monochrome rows hold eight pixels per byte with the leftmost in the high bit: x = 10
          // is bit 5 of the second byte. Other modes are read as one byte per pixel and cut at
          // half intensity.
          bool on =
              bm.pixel_mode == FT_PIXEL_MODE_MONO ? (row[x / 8] >> (7 - x % 8)) & 1 : row[x] >= 128;
          gl.bits[size_t(y) * size_t(gl.width) + size_t(x)] = on ? 1 : 0;
        }
      }
    }
  }
  return &g.glyphs.emplace(key, std::move(gl)).first->second;
}

}  // namespace

// Here y is the top of the character cell, not the baseline. The return value is the distance the
// pen moved, including characters that draw nothing.
int DrawGlyphs(Target& t, const FontMetrics& fm, int x, int y, const char* text, int count,
               COLORREF color, const int16_t* dx, int charExtra) {
  COLORREF c = Quantize(t.surface->bpp, color);
  int pen = x;
  for (int i = 0; i < count; ++i) {
    uint8_t ch = uint8_t(text[i]);
    int adv = CharAdvance(fm, ch);
    char32_t cp = fm.oem ? files::OemToUnicode(ch) : files::AnsiToUnicode(ch);
    // Spaces and control codes move the pen without a glyph lookup.
    if (cp != U' ' && cp >= 0x20) {
      const Glyph* g = GetGlyph(fm.style, fm.em, adv, cp);
      // Centres the glyph in its advance: one 6 pixels wide in an advance of 8 moves right by 1.
      // The next line stops centring from pushing a glyph left of the pen, unless its own shape
      // starts there.
      int gx = pen + (adv - g->advance) / 2 + g->left;
      if (gx < pen && g->left >= 0) gx = pen;
      int gy = y + fm.tm.tmAscent - g->top;
      // Put does no bounds check, so the visibility test must come first; it also applies the
      // clip.
      for (int yy = 0; yy < g->height; ++yy)
        for (int xx = 0; xx < g->width; ++xx)
          if (g->bits[size_t(yy) * size_t(g->width) + size_t(xx)] && t.Visible(gx + xx, gy + yy))
            t.surface->Put(gx + xx, gy + yy, c);
    }
    // Distances in dx replace the advance and charExtra together, so dx needs one entry for each
    // character.
    pen += dx ? dx[i] : adv + charExtra;
  }
  return pen - x;
}

}  // namespace win16::gdi

// ---- font enumeration

using namespace win16;
using namespace win16::gdi;

namespace {
// Reports the matching faces to the callback, or all of them when the name is null or empty.
// Returns the callback's last value, 0 if it stopped the enumeration or is null, and 1 if no face
// matched.
int EnumFaces(LPCSTR face, FONTENUMPROC proc, LPARAM data, bool allSizes) {
  if (!proc) return 0;
  int result = 1;
  for (const FaceDef& f : kFaces) {
    if (face && *face) {
      bool match = SameName(face, f.name);
      for (const char* a : f.aliases)
        if (a && SameName(face, a)) match = true;
      if (!match) continue;
    }
    // Scalable faces are reported once, with a cell height of 16 as a sample size.
    int n = f.scalable ? 1 : (allSizes ? f.nsizes : 1);
    for (int i = 0; i < n; ++i) {
      LOGFONT lf{};
      // The height is positive, so RealizeFont compares cell heights and lands on this same table
      // entry.
      lf.lfHeight = int16_t(f.scalable ? 16 : f.sizes[i].height);
      lf.lfWeight = int16_t(f.weight ? f.weight : FW_NORMAL);
      lf.lfCharSet = f.charset;
      lf.lfPitchAndFamily = BYTE(f.family | (f.fixed ? FIXED_PITCH : VARIABLE_PITCH));
      std::strncpy(lf.lfFaceName, f.name, LF_FACESIZE - 1);
      FontMetrics fm;
      RealizeFont(lf, &fm);
      // Filled in after realising, as the average width is known only then.
      lf.lfWidth = fm.tm.tmAveCharWidth;
      int type = f.scalable ? TRUETYPE_FONTTYPE : RASTER_FONTTYPE;
      result = proc(&lf, &fm.tm, type, data);
      if (!result) return 0;
    }
  }
  return result;
}
}  // namespace

// Without a name each face is reported once, raster faces in their first size; with a name, all
// sizes of that face follow. The DC plays no part.
int EnumFonts(HDC, LPCSTR face, FONTENUMPROC proc, LPARAM data) {
  return EnumFaces(face, proc, data, face && *face);
}

int EnumFontFamilies(HDC, LPCSTR family, FONTENUMPROC proc, LPARAM data) {
  return EnumFaces(family, proc, data, family && *family);
}
