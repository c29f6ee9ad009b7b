// Text: a character-map label drawn from a strip of glyph images, and a label rendered from a font.
#pragma once

#include "engine/Sprite.h"

#include <functional>
#include <string>
#include <vector>

namespace engine {

// Glyph strip: cells of itemWidth x itemHeight, left to right then top to bottom. Character c uses cell
// (c - firstChar); characters outside the strip are drawn as blank cells.
class LabelAtlas : public Node {
public:
    using Ptr = std::shared_ptr<LabelAtlas>;
    static Ptr create(const std::string& text, const std::string& charMapFile, int itemWidth, int itemHeight,
                      int firstChar);
    LabelAtlas() = default;
    bool initWithString(const std::string& text, const std::string& charMapFile, int itemWidth,
                        int itemHeight, int firstChar);

    void setString(const std::string& text);
    const std::string& getString() const { return text_; }
    // Cell index of each character of the current text (-1 = outside the strip).
    std::vector<int> glyphIndices() const;
    // Source rectangle of a cell in the strip.
    Rect glyphRect(int index) const;

    void draw(Renderer& renderer, const Affine& nodeToWorld) override;
    const char* typeName() const override { return "LabelAtlas"; }
    void describe(Json& obj) const override;

private:
    std::string text_;
    std::string file_;
    std::shared_ptr<Texture> texture_;
    int itemWidth_ = 0, itemHeight_ = 0, firstChar_ = 0;
};

enum class TextAlignment { Left, Center, Right };

// Text in a font and point size, white by default (tinted with setColor). Font names map to bundled open
// fonts ("Helvetica" and other system names -> DejaVu Sans; text with CJK characters -> Noto Sans CJK);
// a name ending in .ttf/.ttc/.otf is looked up as a resource file first.
class LabelTTF : public Sprite {
public:
    using Ptr = std::shared_ptr<LabelTTF>;
    static Ptr create(const std::string& text, const std::string& fontName, float fontSize);
    // dimensions width > 0 wraps lines at that width; alignment applies to every line.
    static Ptr create(const std::string& text, const std::string& fontName, float fontSize, Size dimensions,
                      TextAlignment alignment);
    LabelTTF() = default;
    bool initWithString(const std::string& text, const std::string& fontName, float fontSize, Size dimensions,
                        TextAlignment alignment);

    void setString(const std::string& text);
    const std::string& getString() const { return text_; }
    const std::string& getFontName() const { return fontName_; }
    float getFontSize() const { return fontSize_; }

    // The lines a box of the width shows: broken at spaces and between CJK characters, never before
    // closing punctuation nor after opening punctuation, Latin words kept whole unless one alone is too
    // wide; '\n' always breaks. measure gives the width of a piece of text.
    static std::vector<std::string> breakLines(const std::string& text, float width,
                                               const std::function<float(const std::string&)>& measure);

    // Path of the font file used for a name and a text, or empty when none is found.
    static std::string resolveFontFile(const std::string& fontName, const std::string& text);

    const char* typeName() const override { return "LabelTTF"; }
    void describe(Json& obj) const override;

private:
    void render();
    std::string text_;
    std::string fontName_;
    float fontSize_ = 12;
    Size dimensions_;
    TextAlignment alignment_ = TextAlignment::Center;
};

} // namespace engine
