#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>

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
  // Draws the line in the current colour, its baseline's left end at (x, y)
  // in window pixels (y up), with blending and texturing as it needs them.
  void draw(const std::string& text, int pixelSize, int x, int y) const;

 private:
  struct Glyph {
    int advance = 0;
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;
    // Made on first draw; 0 for a glyph without pixels (a space).
    unsigned texture = 0;
    bool textured = false;
  };
  struct Library;

  FontFace(std::unique_ptr<Library> library, std::string path);
  Glyph& glyph(char32_t code, int pixelSize) const;
  void select(int pixelSize) const;
  void texture(Glyph& glyph, char32_t code, int pixelSize) const;

  std::unique_ptr<Library> freetype;
  std::string path;
  mutable int selectedSize = 0;
  mutable std::map<std::pair<int, char32_t>, Glyph> glyphs;
  mutable std::map<int, Metrics> sizes;
};

}  // namespace brakkafell
