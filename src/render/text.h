// Text: UTF-8 decoding, and a font whose glyphs are signed-distance fields made on demand by
// stb_truetype and packed into one atlas. A distance field stays sharp when it is drawn larger or
// smaller than it was made, so one atlas serves every size on every screen.
//
// Nothing here touches OpenGL: the screen pass uploads the atlas whenever `atlasVersion()`
// changes, and the tests measure and lay out text without a window.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace sc::render {

// The code points of UTF-8 text. A malformed or truncated sequence, an overlong form or a
// surrogate reads as U+FFFD and decoding goes on at the next byte.
std::u32string decodeUtf8(std::string_view text);

// One glyph quad of laid-out text: screen corners (y up) and atlas corners.
struct GlyphQuad {
    float x0, y0, x1, y1;
    float u0, v0, u1, v1;
};

// Where Debian's fonts-dejavu-core puts the face the game draws with.
inline constexpr const char* kSystemDejaVu = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
// The font file to draw with: the system's copy of DejaVu Sans where it is installed (kept up to
// date with the system), else the one shipped in the content folder.
std::string fontFile(const std::string& contentDir, const std::string& systemFont = kSystemDejaVu);

class Font {
public:
    // The size glyphs are made at, and how far (in those pixels) the field reaches beyond the outline.
    static constexpr float kFieldPx = 40;
    static constexpr int kPadding = 6;
    static constexpr int kAtlasSize = 1024;

    Font();
    ~Font();
    // Reads a TrueType file; false when it cannot be read or is not a font.
    bool load(const std::string& path);
    bool loaded() const { return !ttf_.empty(); }

    // The advance width of one line at `px` pixels (the em size), kerning included.
    float lineWidth(std::u32string_view line, float px);
    // Quads of one line whose baseline starts at x, y (y up).
    void layoutLine(std::u32string_view line, float x, float y, float px, std::vector<GlyphQuad>& out);
    // Ascent above the baseline and descent below it, at `px`.
    float ascent(float px) const { return ascent_ * px; }
    float descent(float px) const { return descent_ * px; }

    // Whether the font has a glyph of its own for the code point (others draw as a box).
    bool hasGlyph(char32_t cp) const;

    // The atlas: one byte per texel, 128 on the outline, more inside.
    const std::vector<std::uint8_t>& atlas() const { return atlas_; }
    int atlasVersion() const { return version_; }

private:
    struct Glyph {
        float advance = 0;        // in em
        float x0 = 0, y0 = 0;     // quad corners relative to the pen, in em, y up
        float x1 = 0, y1 = 0;
        float u0 = 0, v0 = 0, u1 = 0, v1 = 0;
        bool drawn = false;       // false for blanks such as the space
    };
    const Glyph& glyph(char32_t cp);
    bool place(int w, int h, int& x, int& y);

    std::vector<unsigned char> ttf_;
    struct Info;
    std::unique_ptr<Info> info_;
    float scale_ = 0;  // font units to pixels at kFieldPx
    float ascent_ = 0, descent_ = 0;
    std::unordered_map<char32_t, Glyph> glyphs_;
    std::vector<std::uint8_t> atlas_;
    int shelfX_ = 1, shelfY_ = 1, shelfH_ = 0;
    int version_ = 0;
};

}  // namespace sc::render
