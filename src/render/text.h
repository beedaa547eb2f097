// Text: the font baked once into one texture, and the quads of a line of text.
#pragma once

#include <epoxy/gl.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wall"
#pragma GCC diagnostic ignored "-Wextra"
#include <stb_truetype.h>
#pragma GCC diagnostic pop

namespace sc::render {

// ------------------------------------------------------------------------------ text

// ASCII glyphs of DejaVu Sans baked once into one texture.
class Font {
public:
    static constexpr float kBakedPx = 48;
    static constexpr int kSize = 1024;
    bool load(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        std::vector<unsigned char> ttf((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        if (ttf.empty()) return false;
        std::vector<unsigned char> bitmap(kSize * kSize);
        if (stbtt_BakeFontBitmap(ttf.data(), 0, kBakedPx, bitmap.data(), kSize, kSize, 32, 95, glyphs_) <= 0) return false;
        glGenTextures(1, &texture_);
        glBindTexture(GL_TEXTURE_2D, texture_);
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, kSize, kSize, 0, GL_RED, GL_UNSIGNED_BYTE, bitmap.data());
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        return true;
    }
    float width(const std::string& s, float px) const {
        float x = 0, y = 0;
        for (unsigned char ch : s) {
            if (ch < 32 || ch > 126) continue;
            stbtt_aligned_quad q;
            stbtt_GetBakedQuad(glyphs_, kSize, kSize, ch - 32, &x, &y, &q, 1);
        }
        return x * px / kBakedPx;
    }
    // Quads (x, y, u, v per corner, two triangles each) for a line whose baseline starts at x, y.
    void quads(const std::string& s, float x, float y, float px, std::vector<float>& out) const {
        const float k = px / kBakedPx;
        float cx = 0, cy = 0;
        for (unsigned char ch : s) {
            if (ch < 32 || ch > 126) continue;
            stbtt_aligned_quad q;
            stbtt_GetBakedQuad(glyphs_, kSize, kSize, ch - 32, &cx, &cy, &q, 1);
            // The baked font runs downwards; the screen runs upwards.
            const float x0 = x + q.x0 * k, x1 = x + q.x1 * k, y0 = y - q.y1 * k, y1 = y - q.y0 * k;
            const float corners[6][4] = {{x0, y0, q.s0, q.t1}, {x1, y0, q.s1, q.t1}, {x1, y1, q.s1, q.t0},
                                         {x0, y0, q.s0, q.t1}, {x1, y1, q.s1, q.t0}, {x0, y1, q.s0, q.t0}};
            for (auto& c : corners) out.insert(out.end(), {c[0], c[1], 0, c[2], c[3], 0});
        }
    }
    GLuint texture() const { return texture_; }

private:
    stbtt_bakedchar glyphs_[95];
    GLuint texture_ = 0;
};

}  // namespace sc::render
