#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace brakkafell {

// One scalable font, found through the system's font configuration and
// rasterised with antialiasing at whatever pixel size is asked for. Text is
// UTF-8; measuring needs no GL context, drawing needs the window's.
class FontFace {
 public:
  struct Metrics {
    // Pixels above and below the baseline, and from one baseline to the next.
    int ascent;
    int descent;
    int lineHeight;
  };

  // The best match for a font configuration pattern ("sans-serif",
  // "sans-serif:bold"); empty when no font can be found or read.
  static std::unique_ptr<FontFace> open(const std::string& pattern);
  ~FontFace();
  FontFace(const FontFace&) = delete;
  FontFace& operator=(const FontFace&) = delete;

  // The file the pattern matched.
  const std::string& file() const { return path; }
  Metrics metrics(int pixelSize) const;
  // The advance of the whole line, in pixels.
  int width(const std::string& text, int pixelSize) const;
  // Makes the textures of the line's glyphs, as drawing would, and gives
  // the one texture they all lie in (0 when they need several, or none).
  unsigned prepare(const std::string& text, int pixelSize) const;
  // The line's glyphs as quads, inside a glBegin(GL_QUADS) with the texture
  // prepare gave bound.
  void emit(const std::string& text, int pixelSize, int x, int y) const;
  // Where emit puts the line's glyph quads: the smallest rectangle holding
  // them all, in window pixels (right and top one past the last pixel); none
  // when no glyph has pixels. Makes the glyphs' textures, as prepare does.
  struct Ink {
    int left = 0;
    int bottom = 0;
    int right = 0;
    int top = 0;
  };
  std::optional<Ink> ink(const std::string& text, int pixelSize, int x, int y) const;
  // Draws the line in the current colour, its baseline's left end at (x, y)
  // in window pixels (y up). The caller enables 2D texturing and blending
  // (GL_MODULATE, source alpha) around its lines.
  void draw(const std::string& text, int pixelSize, int x, int y) const;

 private:
  struct Glyph {
    int advance = 0;
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;
    // Where its pixels lie: a page of the atlas (0 for a glyph without
    // pixels, a space) and the texture coordinates of its corners. Made on
    // first draw.
    unsigned page = 0;
    float u0 = 0, v0 = 0, u1 = 0, v1 = 0;
    bool textured = false;
  };
  // A texture the glyphs are packed into, row by row.
  struct Page {
    unsigned texture = 0;
    int x = 0;
    int y = 0;
    int rowHeight = 0;
  };
  struct Library;

  FontFace(std::unique_ptr<Library> library, std::string path);
  Glyph& glyph(char32_t code, int pixelSize) const;
  void select(int pixelSize) const;
  void texture(Glyph& glyph, char32_t code, int pixelSize) const;
  void forget() const;

  std::unique_ptr<Library> freetype;
  std::string path;
  mutable int selectedSize = 0;
  mutable std::map<std::pair<int, char32_t>, Glyph> glyphs;
  mutable std::vector<Page> pages;
  mutable std::map<int, Metrics> sizes;
};

}  // namespace brakkafell
