/*
 * Turns UTF-8 text into textured quads. A loaded font draws each glyph as a distance field the
 * first time it is asked for, packs it into one shared atlas and remembers its metrics in ems, so
 * one copy serves every text size. Measuring and laying out a line both go through that cache and
 * can therefore change the atlas; the version number goes up whenever its pixels do.
 */
#include "render/text.h"

#include <filesystem>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <iterator>

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wall"
#pragma GCC diagnostic ignored "-Wextra"
#pragma GCC diagnostic ignored "-Wsign-compare"
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wunused-function"
#define STB_TRUETYPE_IMPLEMENTATION
#define STBTT_STATIC
#include <stb_truetype.h>
#pragma GCC diagnostic pop

namespace sc::render {

// The error code keeps a bad path from throwing; it just counts as no file. The fallback is
// returned unchecked, and a missing one shows up when load returns false.
std::string fontFile(const std::string& contentDir, const std::string& systemFont) {
    std::error_code ec;
    if (!systemFont.empty() && std::filesystem::is_regular_file(systemFont, ec)) return systemFont;
    return contentDir + "/fonts/DejaVuSans.ttf";
}

// A malformed sequence costs one byte and gives one U+FFFD, so decoding picks up again at the next
// byte. C3 A9 gives 3, then 3 << 6 | 0x29 = U+00E9; the overlong C0 80 gives two replacements.
std::u32string decodeUtf8(std::string_view s) {
    std::u32string out;
    out.reserve(s.size());
    const auto* p = reinterpret_cast<const unsigned char*>(s.data());
    const std::size_t n = s.size();
    for (std::size_t i = 0; i < n;) {
        const unsigned char c = p[i];
        int len = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xE ? 3 : (c >> 3) == 0x1E ? 4 : 0;
        char32_t cp = len == 1 ? c : len == 2 ? c & 0x1F : len == 3 ? c & 0x0F : c & 0x07;
        bool ok = len > 0 && i + len <= n;
        for (int k = 1; ok && k < len; ++k) {
            if ((p[i + k] & 0xC0) != 0x80) ok = false;
            else cp = (cp << 6) | (p[i + k] & 0x3F);
        }
        // The shortest form only, no surrogates, nothing past the last code point.
        static const char32_t kMin[] = {0, 0, 0x80, 0x800, 0x10000};
        // kMin is indexed by length, and ok already implies a length of 1 to 4 here.
        if (ok && (cp < kMin[len] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))) ok = false;
        if (!ok) {
            out.push_back(U'\uFFFD');
            ++i;
            continue;
        }
        out.push_back(cp);
        i += len;
    }
    return out;
}

struct Font::Info {
    stbtt_fontinfo font;
};

Font::Font() : info_(std::make_unique<Info>()) {}
// Defined here because destroying info_ needs the complete Info type.
Font::~Font() = default;

bool Font::load(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::vector<unsigned char> data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (data.empty()) return false;
    const int offset = stbtt_GetFontOffsetForIndex(data.data(), 0);
    if (offset < 0 || !stbtt_InitFont(&info_->font, data.data(), offset)) return false;
    ttf_ = std::move(data);
    // The font info points into the bytes: set it up again on their final home.
    stbtt_InitFont(&info_->font, ttf_.data(), offset);
    // Font units times scale_ are pixels at kFieldPx per em; dividing by kFieldPx then gives ems.
    // stb's descent is negative below the baseline, so descent_ is stored with its sign turned.
    scale_ = stbtt_ScaleForMappingEmToPixels(&info_->font, kFieldPx);
    int asc = 0, desc = 0, gap = 0;
    stbtt_GetFontVMetrics(&info_->font, &asc, &desc, &gap);
    ascent_ = asc * scale_ / kFieldPx;
    descent_ = -desc * scale_ / kFieldPx;
    // Atlas, glyph cache and shelves are reset together, since cached texture coordinates would
    // otherwise point at the old font's pixels.
    atlas_.assign(static_cast<std::size_t>(kAtlasSize) * kAtlasSize, 0);
    glyphs_.clear();
    shelfX_ = shelfY_ = 1;
    shelfH_ = 0;
    ++version_;
    return true;
}

bool Font::hasGlyph(char32_t cp) const {
    return loaded() && stbtt_FindGlyphIndex(&info_->font, static_cast<int>(cp)) != 0;
}

// Shelf packing: glyphs left to right in rows as tall as the tallest glyph in them.
bool Font::place(int w, int h, int& x, int& y) {
    // One empty pixel stays around each glyph so that neighbours don't bleed into it when sampled:
    // a glyph 20 wide at x = 1 puts the next at 22.
    if (shelfX_ + w + 1 > kAtlasSize) shelfX_ = 1, shelfY_ += shelfH_ + 1, shelfH_ = 0;
    if (shelfY_ + h + 1 > kAtlasSize || w + 2 > kAtlasSize) return false;
    x = shelfX_, y = shelfY_;
    shelfX_ += w + 1;
    shelfH_ = std::max(shelfH_, h);
    return true;
}

// The entry is stored before anything can fail, so a blank glyph, or one that found no room, is
// not tried again until load clears the cache. Without room it keeps its advance and the text its
// spacing.
const Font::Glyph& Font::glyph(char32_t cp) {
    if (auto it = glyphs_.find(cp); it != glyphs_.end()) return it->second;
    Glyph& g = glyphs_[cp];
    if (!loaded()) return g;
    const int index = stbtt_FindGlyphIndex(&info_->font, static_cast<int>(cp));  // 0: the font's box
    int advance = 0, bearing = 0;
    stbtt_GetGlyphHMetrics(&info_->font, index, &advance, &bearing);
    g.advance = advance * scale_ / kFieldPx;
    int w = 0, h = 0, xoff = 0, yoff = 0;
    // The field is 128 on the outline and falls to 0 at kPadding pixels outside it. The offsets
    // and size include that padding, so the quad is larger than the visible shape.
    unsigned char* field =
        stbtt_GetGlyphSDF(&info_->font, scale_, index, kPadding, 128, 128.0f / kPadding, &w, &h, &xoff, &yoff);
    if (!field) return g;  // a blank: nothing to draw
    int ax = 0, ay = 0;
    if (place(w, h, ax, ay)) {
        for (int row = 0; row < h; ++row)
            std::copy_n(field + row * w, w, atlas_.begin() + static_cast<std::ptrdiff_t>((ay + row) * kAtlasSize + ax));
        g.drawn = true;
        // stb's rows run downwards from the top of the glyph; the screen's y runs upwards.
        g.x0 = static_cast<float>(xoff) / kFieldPx;
        g.x1 = static_cast<float>(xoff + w) / kFieldPx;
        // With yoff = -30 and h = 40 the quad runs from 10 pixels below the baseline to 30 above
        // it, before the division into ems.
        g.y1 = static_cast<float>(-yoff) / kFieldPx;
        g.y0 = static_cast<float>(-yoff - h) / kFieldPx;
        const float k = 1.0f / kAtlasSize;
        g.u0 = ax * k, g.u1 = (ax + w) * k;
        g.v0 = (ay + h) * k, g.v1 = ay * k;  // v0 goes with y0, the glyph's bottom
        ++version_;
    }
    stbtt_FreeSDF(field, nullptr);
    return g;
}

// Kerning is added between pairs only, never after the last character. The steps must match those
// in layoutLine, or aligned text would be off by the difference.
float Font::lineWidth(std::u32string_view line, float px) {
    if (!loaded()) return 0;
    float x = 0;
    for (std::size_t i = 0; i < line.size(); ++i) {
        x += glyph(line[i]).advance;
        if (i + 1 < line.size())
            x += stbtt_GetCodepointKernAdvance(&info_->font, static_cast<int>(line[i]), static_cast<int>(line[i + 1])) *
                 scale_ / kFieldPx;
    }
    return x * px;
}

// x is the left end of the pen's path and y the baseline. Glyphs may be added to the atlas on the
// way, so upload it after layout and before drawing the quads.
void Font::layoutLine(std::u32string_view line, float x, float y, float px, std::vector<GlyphQuad>& out) {
    if (!loaded()) return;
    float pen = 0;
    for (std::size_t i = 0; i < line.size(); ++i) {
        const Glyph& g = glyph(line[i]);
        if (g.drawn)
            out.push_back({x + (pen + g.x0) * px, y + g.y0 * px, x + (pen + g.x1) * px, y + g.y1 * px, g.u0, g.v0, g.u1, g.v1});
        pen += g.advance;
        if (i + 1 < line.size())
            pen += stbtt_GetCodepointKernAdvance(&info_->font, static_cast<int>(line[i]), static_cast<int>(line[i + 1])) *
                   scale_ / kFieldPx;
    }
}

}  // namespace sc::render
