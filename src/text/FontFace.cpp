/*
 * Draws lines of UTF-8 text with a scalable font: fontconfig finds the font file, FreeType renders
 * its glyphs, and GL draws them as quads from shared atlas pages. A glyph is cached in two stages,
 * its advance when first measured and its place on a page when first prepared. Text is split into
 * code points, prepare puts the missing glyphs on pages, and emit or draw then walks a pen along
 * the cached entries. Glyphs, pages and size metrics are dropped together, because glyphs hold the
 * names of page textures. Preparing has to come before glBegin, since it may create and fill
 * textures.
 */
#include "text/FontFace.h"

#include <GL/gl.h>
#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <vector>

namespace brakkafell {

namespace {

// The glyphs of this many pixel sizes are kept; a window resized through
// many sizes starts the cache afresh rather than growing it for good.
constexpr std::size_t MOST_SIZES = 12;
// The side of an atlas page, in texels.
constexpr int PAGE_SIZE = 1024;
// Serves twice: for malformed input bytes, and as the glyph to try when loading a character fails.
constexpr char32_t REPLACEMENT = 0xFFFD;

// The code points of a UTF-8 line; a malformed byte stands for U+FFFD.
std::vector<char32_t> codePoints(const std::string& text) {
  std::vector<char32_t> codes;
  for (std::size_t i = 0; i < text.size();) {
    const auto byte = static_cast<unsigned char>(text[i]);
    int extra = 0;
    char32_t code = 0;
    if (byte < 0x80) {
      code = byte;
    } else if ((byte & 0xE0) == 0xC0) {
      extra = 1;
      code = byte & 0x1F;
    } else if ((byte & 0xF0) == 0xE0) {
      extra = 2;
      code = byte & 0x0F;
    } else if ((byte & 0xF8) == 0xF0) {
      extra = 3;
      code = byte & 0x07;
    } else {
      codes.push_back(REPLACEMENT);
      ++i;
      continue;
    }
    // The last byte of the sequence must lie inside the text, so a sequence cut off by the end
    // counts as malformed.
    bool whole = i + extra < text.size();
    for (int k = 1; whole && k <= extra; ++k) {
      const auto next = static_cast<unsigned char>(text[i + k]);
      whole = (next & 0xC0) == 0x80;
      // Each following byte adds six bits: E2 82 AC starts as 2, becomes 0x82, then 0x20AC.
      code = (code << 6) | (next & 0x3F);
    }
    if (!whole) {
      codes.push_back(REPLACEMENT);
      // Only the lead byte is skipped, so decoding resumes at the very next one: C3 41 gives
      // U+FFFD and then "A".
      ++i;
      continue;
    }
    codes.push_back(code);
    i += static_cast<std::size_t>(extra) + 1;
  }
  return codes;
}

// The file of the best match for the pattern, through fontconfig.
std::optional<std::string> findFontFile(const std::string& pattern) {
  FcConfig* config = FcInitLoadConfigAndFonts();
  if (config == nullptr) {
    return std::nullopt;
  }
  std::optional<std::string> file;
  FcPattern* wanted = FcNameParse(reinterpret_cast<const FcChar8*>(pattern.c_str()));
  if (wanted != nullptr) {
    FcPatternAddBool(wanted, FC_SCALABLE, FcTrue);
    // The configuration's rules and then the defaults have to be filled in before FcFontMatch,
    // which expects a completed pattern.
    FcConfigSubstitute(config, wanted, FcMatchPattern);
    FcDefaultSubstitute(wanted);
    FcResult result = FcResultNoMatch;
    FcPattern* found = FcFontMatch(config, wanted, &result);
    FcChar8* name = nullptr;
    if (found != nullptr && FcPatternGetString(found, FC_FILE, 0, &name) == FcResultMatch) {
      // The name belongs to the found pattern, so it is copied into the string before that pattern
      // is destroyed.
      file = reinterpret_cast<const char*>(name);
    }
    if (found != nullptr) {
      FcPatternDestroy(found);
    }
    FcPatternDestroy(wanted);
  }
  FcConfigDestroy(config);
  return file;
}

}  // namespace

// Owns the FreeType handles. The face goes first, because FT_Done_FreeType also frees the faces of
// its library and would leave this one dangling.
struct FontFace::Library {
  FT_Library library = nullptr;
  FT_Face face = nullptr;
  ~Library() {
    if (face != nullptr) {
      FT_Done_Face(face);
    }
    if (library != nullptr) {
      FT_Done_FreeType(library);
    }
  }
};

std::unique_ptr<FontFace> FontFace::open(const std::string& pattern) {
  const std::optional<std::string> file = findFontFile(pattern);
  if (!file) {
    return nullptr;
  }
  // Held by its owner from the start, so each early return below releases whatever FreeType had
  // already made.
  auto library = std::make_unique<Library>();
  if (FT_Init_FreeType(&library->library) != 0 ||
      FT_New_Face(library->library, file->c_str(), 0, &library->face) != 0 ||
      !FT_IS_SCALABLE(library->face)) {
    return nullptr;
  }
  return std::unique_ptr<FontFace>(new FontFace(std::move(library), *file));
}

FontFace::FontFace(std::unique_ptr<Library> library, std::string file)
    : freetype(std::move(library)), path(std::move(file)) {}

FontFace::~FontFace() {
  forget();
}

// Invalidates every reference that glyph has returned and every page name that prepare has
// returned. It deletes textures, so the context that holds them must be current.
void FontFace::forget() const {
  for (const Page& page : pages) {
    glDeleteTextures(1, &page.texture);
  }
  pages.clear();
  glyphs.clear();
  sizes.clear();
}

// The face holds one size at a time, so this must precede any load or metrics read that depends on
// the size. A width of 0 means the same as the height.
void FontFace::select(int pixelSize) const {
  if (selectedSize != pixelSize) {
    FT_Set_Pixel_Sizes(freetype->face, 0, static_cast<FT_UInt>(pixelSize));
    selectedSize = pixelSize;
  }
}

FontFace::Metrics FontFace::metrics(int pixelSize) const {
  const auto known = sizes.find(pixelSize);
  if (known != sizes.end()) {
    return known->second;
  }
  select(pixelSize);
  const FT_Size_Metrics& m = freetype->face->size->metrics;
  // FreeType measures in 1/64 pixel, and adding 63 rounds up; the descender is negative below the
  // baseline. With 848 and -200 this gives 14 and 4, so lines are at least 18 apart, though a
  // height of 1048 alone would round to 17.
  const int ascent = static_cast<int>((m.ascender + 63) >> 6);
  const int descent = static_cast<int>((-m.descender + 63) >> 6);
  // Lines a line height apart never touch, whatever the rounding.
  const Metrics result{ascent, descent,
                       std::max(ascent + descent, static_cast<int>((m.height + 63) >> 6))};
  sizes.emplace(pixelSize, result);
  return result;
}

FontFace::Glyph& FontFace::glyph(char32_t code, int pixelSize) const {
  const auto key = std::make_pair(pixelSize, code);
  const auto known = glyphs.find(key);
  if (known != glyphs.end()) {
    return known->second;
  }
  // A size already known never empties the cache, so the glyphs and pages gathered for one line at
  // one size stay valid until the line is done.
  if (sizes.size() > MOST_SIZES && sizes.find(pixelSize) == sizes.end()) {
    forget();
  }
  // Called to enter the size in sizes, which the limit above counts. It selects the size only when
  // it was not yet known, hence the separate select.
  metrics(pixelSize);
  select(pixelSize);
  Glyph made;
  FT_Face face = freetype->face;
  if (FT_Load_Char(face, code, FT_LOAD_DEFAULT) == 0 ||
      FT_Load_Char(face, REPLACEMENT, FT_LOAD_DEFAULT) == 0) {
    // Rounded to the nearest whole pixel: 480/64 = 7.5 becomes 8.
    made.advance = static_cast<int>((face->glyph->advance.x + 32) >> 6);
  }
  return glyphs.emplace(key, made).first->second;
}

void FontFace::texture(Glyph& made, char32_t code, int pixelSize) const {
  // Set before anything can fail, so that a blank or unrenderable glyph is not rendered again for
  // each line that uses it.
  made.textured = true;
  select(pixelSize);
  FT_Face face = freetype->face;
  if (FT_Load_Char(face, code, FT_LOAD_RENDER) != 0 &&
      FT_Load_Char(face, REPLACEMENT, FT_LOAD_RENDER) != 0) {
    return;
  }
  const FT_Bitmap& bitmap = face->glyph->bitmap;
  made.left = face->glyph->bitmap_left;
  made.top = face->glyph->bitmap_top;
  made.width = static_cast<int>(bitmap.width);
  made.height = static_cast<int>(bitmap.rows);
  if (made.width == 0 || made.height == 0 || bitmap.pixel_mode != FT_PIXEL_MODE_GRAY) {
    return;
  }
  // The coverage as the alpha of a white texel: the current colour then
  // tints it (GL_MODULATE). A texel of space around each glyph keeps its
  // neighbours' edges out of it.
  const int w = made.width + 2;
  const int h = made.height + 2;
  if (w > PAGE_SIZE || h > PAGE_SIZE) {
    return;
  }
  // Two bytes a texel, luminance then alpha. The border stays at alpha 0.
  std::vector<unsigned char> texels(static_cast<std::size_t>(w * h * 2), 0);
  for (int i = 0; i < w * h; ++i) {
    texels[static_cast<std::size_t>(i * 2)] = 255;
  }
  for (int row = 0; row < made.height; ++row) {
    for (int column = 0; column < made.width; ++column) {
      // Shifted by one row and one column for the border. With w = 10, the glyph's first pixel
      // goes to texel 11, whose alpha is byte 23. Rows of the source are pitch bytes apart, which
      // need not equal the width.
      texels[static_cast<std::size_t>(((row + 1) * w + column + 1) * 2 + 1)] =
          bitmap.buffer[row * bitmap.pitch + column];
    }
  }
  // Pages fill in rows from left to right. At x = 1000 a glyph 30 wide would end at 1030, past
  // 1024, so a new row starts below the tallest glyph of the current one.
  if (!pages.empty() && pages.back().x + w > PAGE_SIZE) {
    Page& page = pages.back();
    page.x = 0;
    page.y += page.rowHeight;
    page.rowHeight = 0;
  }
  // Checked after the row change, which may have moved y too far down. Only the last page receives
  // glyphs; earlier ones stay for those already on them.
  if (pages.empty() || pages.back().y + h > PAGE_SIZE) {
    Page page;
    glGenTextures(1, &page.texture);
    glBindTexture(GL_TEXTURE_2D, page.texture);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    // Without initial data the texels between glyphs would be undefined rather than transparent.
    const std::vector<unsigned char> clear(static_cast<std::size_t>(PAGE_SIZE * PAGE_SIZE * 2), 0);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_LUMINANCE_ALPHA, PAGE_SIZE, PAGE_SIZE, 0, GL_LUMINANCE_ALPHA,
                 GL_UNSIGNED_BYTE, clear.data());
    pages.push_back(page);
  }
  Page& page = pages.back();
  glBindTexture(GL_TEXTURE_2D, page.texture);
  // Rows are tightly packed: 9 texels take 18 bytes, which an alignment of 4 would read as 20. The
  // push and pop keep the setting from reaching other uploads, such as the terrain's, which count
  // on the default.
  glPushClientAttrib(GL_CLIENT_PIXEL_STORE_BIT);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glTexSubImage2D(GL_TEXTURE_2D, 0, page.x, page.y, w, h, GL_LUMINANCE_ALPHA, GL_UNSIGNED_BYTE,
                  texels.data());
  glPopClientAttrib();
  const float side = PAGE_SIZE;
  made.page = page.texture;
  // The coordinates leave out the border: at x = 100 a glyph 8 wide spans 101 to 109, and the next
  // one starts at 110.
  made.u0 = static_cast<float>(page.x + 1) / side;
  made.v0 = static_cast<float>(page.y + 1) / side;
  made.u1 = static_cast<float>(page.x + 1 + made.width) / side;
  made.v1 = static_cast<float>(page.y + 1 + made.height) / side;
  page.x += w;
  page.rowHeight = std::max(page.rowHeight, h);
}

// Adds the same rounded advances by which the pen moves when drawing, so the measure matches the
// drawn line. No glyph is rendered for it.
int FontFace::width(const std::string& text, int pixelSize) const {
  int total = 0;
  for (const char32_t code : codePoints(text)) {
    total += glyph(code, pixelSize).advance;
  }
  return total;
}

// Returns the one page that holds all the visible glyphs, or 0 when they are spread over several
// or there are none. Must run outside glBegin and glEnd.
unsigned FontFace::prepare(const std::string& text, int pixelSize) const {
  unsigned page = 0;
  bool several = false;
  for (const char32_t code : codePoints(text)) {
    Glyph& each = glyph(code, pixelSize);
    if (!each.textured) {
      texture(each, code, pixelSize);
    }
    if (each.page != 0) {
      several = several || (page != 0 && page != each.page);
      page = each.page;
    }
  }
  return several ? 0 : page;
}

namespace {

template <typename Glyph>
void glyphQuad(const Glyph& each, int pen, int y) {
  const int left = pen + each.left;
  // Here y is the baseline and grows upwards, while v grows down the bitmap, so v0 belongs to the
  // top edge.
  const int top = y + each.top;
  glTexCoord2f(each.u0, each.v0);
  glVertex2i(left, top);
  glTexCoord2f(each.u0, each.v1);
  glVertex2i(left, top - each.height);
  glTexCoord2f(each.u1, each.v1);
  glVertex2i(left + each.width, top - each.height);
  glTexCoord2f(each.u1, each.v0);
  glVertex2i(left + each.width, top);
}

}  // namespace

// Goes between glBegin(GL_QUADS) and glEnd, with the page bound that prepare returned for the same
// text and size. The glyphs are then cached, so no texture call falls inside the pair.
void FontFace::emit(const std::string& text, int pixelSize, int x, int y) const {
  int pen = x;
  for (const char32_t code : codePoints(text)) {
    const Glyph& each = glyph(code, pixelSize);
    if (each.page != 0) {
      glyphQuad(each, pen, y);
    }
    pen += each.advance;
  }
}

std::optional<FontFace::Ink> FontFace::ink(const std::string& text, int pixelSize, int x,
                                           int y) const {
  // A glyph's box and page are known only once it has been textured.
  prepare(text, pixelSize);
  std::optional<Ink> bounds;
  int pen = x;
  for (const char32_t code : codePoints(text)) {
    const Glyph& each = glyph(code, pixelSize);
    if (each.page != 0) {
      // With the pen at 10, left 1 and width 8, the quad runs from 11 to 19. Blank glyphs move the
      // pen but add no box, so a line of spaces yields no bounds.
      const Ink quad{pen + each.left, y + each.top - each.height, pen + each.left + each.width,
                     y + each.top};
      if (!bounds) {
        bounds = quad;
      } else {
        bounds->left = std::min(bounds->left, quad.left);
        bounds->bottom = std::min(bounds->bottom, quad.bottom);
        bounds->right = std::max(bounds->right, quad.right);
        bounds->top = std::max(bounds->top, quad.top);
      }
    }
    pen += each.advance;
  }
  return bounds;
}

void FontFace::draw(const std::string& text, int pixelSize, int x, int y) const {
  // Texturing and the environment mode are left to the caller. A 0 also comes back for text with
  // nothing visible, and the loop below then draws nothing.
  if (const unsigned page = prepare(text, pixelSize)) {
    glBindTexture(GL_TEXTURE_2D, page);
    glBegin(GL_QUADS);
    emit(text, pixelSize, x, y);
    glEnd();
    return;
  }
  // Glyphs on several pages: each with its own.
  int pen = x;
  for (const char32_t code : codePoints(text)) {
    const Glyph& each = glyph(code, pixelSize);
    if (each.page != 0) {
      // A texture cannot be bound between glBegin and glEnd, so each glyph here gets a pair of its
      // own.
      glBindTexture(GL_TEXTURE_2D, each.page);
      glBegin(GL_QUADS);
      glyphQuad(each, pen, y);
      glEnd();
    }
    pen += each.advance;
  }
}

}  // namespace brakkafell
