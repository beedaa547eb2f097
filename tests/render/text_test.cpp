// Text without a window: UTF-8 decoding (malformed input included), and the shipped font's
// distance-field glyphs, their metrics and the box for what the font lacks.
#include <gtest/gtest.h>

#include "render/text.h"

using sc::render::decodeUtf8;
using sc::render::Font;

TEST(Utf8, DecodesEveryLengthAndReplacesWhatIsMalformed) {
    struct Case {
        const char* bytes;
        std::u32string code;
    };
    const Case cases[] = {
        {"Level 1", U"Level 1"},
        {"caf\xC3\xA9", U"caf\u00E9"},                       // two bytes
        {"\xD0\x96\xE2\x82\xAC", U"\u0416\u20AC"},          // two and three bytes
        {"\xF0\x9F\x8E\xAE!", U"\U0001F3AE!"},              // four bytes
        {"a\xC3", U"a\uFFFD"},                              // cut short at the end
        {"\xC3(", U"\uFFFD("},                              // a continuation missing
        {"\xC0\xAF", U"\uFFFD\uFFFD"},                      // an overlong slash
        {"\xED\xA0\x80", U"\uFFFD\uFFFD\uFFFD"},            // a surrogate
        {"\xF4\x90\x80\x80", U"\uFFFD\uFFFD\uFFFD\uFFFD"},  // beyond U+10FFFF
        {"\x80z", U"\uFFFDz"},                              // a stray continuation
    };
    for (auto& c : cases) EXPECT_EQ(decodeUtf8(c.bytes), c.code) << c.bytes;
}

struct ShippedFont : ::testing::Test {
    Font font;
    void SetUp() override { ASSERT_TRUE(font.load(std::string(SC_CONTENT_DIR) + "/fonts/DejaVuSans.ttf")); }
};

TEST_F(ShippedFont, WidthsGrowWithSizeAndLettersBeyondAsciiHaveGlyphs) {
    const std::u32string word = decodeUtf8("Niveau terminé, Уровень");
    const float small = font.lineWidth(word, 20), big = font.lineWidth(word, 80);
    EXPECT_GT(small, 100);
    EXPECT_NEAR(big, small * 4, small * 0.01f) << "one field, scaled";
    for (char32_t cp : {U'é', U'Ж', U'€'}) EXPECT_TRUE(font.hasGlyph(cp)) << static_cast<unsigned>(cp);
    EXPECT_FALSE(font.hasGlyph(U'\U0001F3AE'));
    EXPECT_GT(font.ascent(40), 25);
    EXPECT_GT(font.descent(40), 5);
}

TEST_F(ShippedFont, GlyphsAreDistanceFieldsInTheAtlasAndLackingOnesDrawAsABox) {
    std::vector<sc::render::GlyphQuad> quads;
    const int before = font.atlasVersion();
    font.layoutLine(U"I \U0001F3AE", 100, 50, 40, quads);
    ASSERT_EQ(quads.size(), 2u) << "the space draws nothing, the missing glyph draws the font's box";
    EXPECT_GT(font.atlasVersion(), before);
    // The I's quad: above the baseline, and its middle column is inside the outline (over 128)
    // while the padding around it falls to the outside.
    const auto& q = quads[0];
    EXPECT_GT(q.y1, 50 + 20);
    EXPECT_LT(q.x0, q.x1);
    const auto& atlas = font.atlas();
    const int n = Font::kAtlasSize;
    const int cx = static_cast<int>((q.u0 + q.u1) / 2 * n), top = static_cast<int>(q.v1 * n), bottom = static_cast<int>(q.v0 * n);
    EXPECT_GT(atlas[static_cast<std::size_t>((top + bottom) / 2 * n + cx)], 128);
    EXPECT_LT(atlas[static_cast<std::size_t>((top + 1) * n + cx)], 128);
    // The same glyph again comes from the atlas, not a new field.
    const int after = font.atlasVersion();
    quads.clear();
    font.layoutLine(U"II", 0, 0, 12, quads);
    EXPECT_EQ(font.atlasVersion(), after);
}
