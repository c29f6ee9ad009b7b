/*
 * Draws text in two ways. LabelAtlas maps each byte of its text to an equal-sized cell of one
 * image and draws the cells one by one. LabelTTF chooses a font file to suit the text, breaks
 * lines to the box width, and has SDL_ttf render everything into a single texture, so its cost
 * falls on text changes, not on drawing. Line breaking goes from decoded characters to unbreakable
 * pieces to measured lines.
 */
#include "engine/Label.h"
#include "engine/Director.h"
#include "engine/Json.h"
#include "engine/Log.h"
#include "engine/Renderer.h"

#include <SDL_ttf.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

namespace engine {

// --- LabelAtlas ----------------------------------------------------------------------------------

LabelAtlas::Ptr LabelAtlas::create(const std::string& text, const std::string& charMapFile, int itemWidth,
                                   int itemHeight, int firstChar) {
    auto l = makeNode<LabelAtlas>();
    l->initWithString(text, charMapFile, itemWidth, itemHeight, firstChar);
    return l;
}

bool LabelAtlas::initWithString(const std::string& text, const std::string& charMapFile, int itemWidth,
                                int itemHeight, int firstChar) {
    file_ = charMapFile;
    texture_ = Director::instance().textureCache().load(charMapFile);
    itemWidth_ = std::max(0, itemWidth);
    itemHeight_ = std::max(0, itemHeight);
    firstChar_ = firstChar;
    // Must follow the cell sizes, from which it works out the content size.
    setString(text);
    // False means the image did not load; the label still keeps its text and size, and draw does
    // nothing.
    return texture_ != nullptr;
}

void LabelAtlas::setString(const std::string& text) {
    text_ = text;
    setContentSize({float(itemWidth_) * float(text_.size()), float(itemHeight_)});
}

// One cell number per byte, or -1 where there is no cell. With firstChar 48, '7' (55) gives 7,
// while a space (32) gives -16 and so -1. Without a texture or a cell size, cells stays 0 and the
// upper limit is not applied.
std::vector<int> LabelAtlas::glyphIndices() const {
    int cells = 0;
    if (texture_ && itemWidth_ > 0 && itemHeight_ > 0)
        cells = (texture_->pixelWidth() / itemWidth_) * (texture_->pixelHeight() / itemHeight_);
    std::vector<int> out;
    out.reserve(text_.size());
    for (char ch : text_) {
        int idx = int(static_cast<unsigned char>(ch)) - firstChar_;
        out.push_back(idx >= 0 && (cells == 0 || idx < cells) ? idx : -1);
    }
    return out;
}

Rect LabelAtlas::glyphRect(int index) const {
    // Cells are numbered row by row. A 160 pixel wide image with 16 pixel cells has 10 columns, so
    // index 13 is column 3 of row 1. At least one column is assumed, which keeps the division
    // valid for an image narrower than a cell.
    int columns = (texture_ && itemWidth_ > 0) ? std::max(1, texture_->pixelWidth() / itemWidth_) : 1;
    int col = index % columns, row = index / columns;
    return {float(col * itemWidth_), float(row * itemHeight_), float(itemWidth_), float(itemHeight_)};
}

void LabelAtlas::draw(Renderer& renderer, const Affine& world) {
    if (!texture_ || itemWidth_ <= 0 || itemHeight_ <= 0)
        return;
    auto indices = glyphIndices();
    for (std::size_t i = 0; i < indices.size(); ++i) {
        // Nothing is drawn, but i still advances, so an unmapped character leaves a gap one cell
        // wide.
        if (indices[i] < 0)
            continue;
        Affine shift;
        shift.tx = float(i) * float(itemWidth_);
        renderer.drawTexture(*texture_, glyphRect(indices[i]), float(itemWidth_), float(itemHeight_),
                             world * shift, getColor(), getOpacity(), blend::alpha);
    }
}

void LabelAtlas::describe(Json& obj) const {
    Node::describe(obj);
    obj.set("text", text_);
    obj.set("image", file_);
}

// --- LabelTTF ------------------------------------------------------------------------------------

namespace {

bool hasCjk(const std::string& text) {
    // Any code point from U+2E80 on (CJK radicals, kana, ideographs, full-width forms) needs the CJK font.
    for (std::size_t i = 0; i < text.size(); ++i) {
        auto c = static_cast<unsigned char>(text[i]);
        // Smaller lead bytes start characters up to U+07FF at most, and continuation bytes are
        // smaller too, so both are passed over. E3 81 82 decodes to 0x3042, above the limit. For
        // four-byte characters the exact value is not needed, as all of them lie beyond it.
        if (c >= 0xE0) {
            unsigned cp = 0;
            if (c < 0xF0 && i + 2 < text.size())
                cp = ((c & 0x0Fu) << 12) | ((static_cast<unsigned char>(text[i + 1]) & 0x3Fu) << 6) |
                     (static_cast<unsigned char>(text[i + 2]) & 0x3Fu);
            else if (c >= 0xF0)
                cp = 0x10000;
            if (cp >= 0x2E80)
                return true;
        }
    }
    return false;
}

bool endsWith(const std::string& s, const char* suffix) {
    std::string suf(suffix);
    // The length test comes first because the subtraction would wrap around for a string shorter
    // than the suffix.
    return s.size() >= suf.size() && s.compare(s.size() - suf.size(), suf.size(), suf) == 0;
}

// Order is priority. Relative candidates go through the search directories, absolute ones are
// tested as they stand.
std::string firstExisting(std::initializer_list<std::string> candidates) {
    auto& files = Director::instance().files();
    for (const auto& c : candidates) {
        if (c.empty())
            continue;
        auto p = files.fullPathFor(c);
        if (!p.empty())
            return p;
    }
    return {};
}

// --- line breaking ---------------------------------------------------------------------------------------

// One UTF-8 character (its bytes) and its code point.
struct Glyph {
    std::string bytes;
    unsigned cp = 0;
};

std::vector<Glyph> decode(const std::string& text) {
    std::vector<Glyph> out;
    for (std::size_t i = 0; i < text.size();) {
        const auto c = static_cast<unsigned char>(text[i]);
        const std::size_t n = c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
        Glyph g{text.substr(i, n), c};
        if (n > 1) {
            // The mask keeps the payload bits of the lead byte: for n = 3 it is 0x0F, so E4 BD A0
            // starts with 4 and grows to 0x13D, then 0x4F60.
            g.cp = c & (0x7Fu >> n);
            for (std::size_t k = 1; k < n && i + k < text.size(); ++k)
                g.cp = (g.cp << 6) | (static_cast<unsigned char>(text[i + k]) & 0x3Fu);
        }
        out.push_back(std::move(g));
        i += n;
    }
    return out;
}

// Characters that form a piece of their own, so a line may break beside them unless punctuation
// forbids it. Hangul syllables (from U+AC00) and full-width forms count too.
bool isCjkCodePoint(unsigned cp) {
    return (cp >= 0x2E80 && cp <= 0x9FFF) || (cp >= 0xAC00 && cp <= 0xD7AF) ||
           (cp >= 0xF900 && cp <= 0xFAFF) || (cp >= 0xFE30 && cp <= 0xFE4F) ||
           (cp >= 0xFF00 && cp <= 0xFFEF) || cp >= 0x20000;
}

// May not begin a line.
bool isClosing(unsigned cp) {
    static const std::u32string closing = U"!),.:;?]}%\u00BB\u2019\u201D\u2026\u3001\u3002\u3009\u300B\u300D"
                                          U"\u300F\u3011\u3015\u3017\u301F\u30FC\uFF01\uFF09\uFF0C\uFF0E"
                                          U"\uFF1A\uFF1B\uFF1F\uFF3D\uFF5D\u3005\u309D\u309E\u30FD\u30FE";
    return closing.find(char32_t(cp)) != std::u32string::npos;
}

// May not end a line.
bool isOpening(unsigned cp) {
    static const std::u32string opening = U"([{\u00AB\u2018\u201C\u3008\u300A\u300C\u300E\u3010\u3014\u3016"
                                          U"\u301D\uFF08\uFF3B\uFF5B";
    return opening.find(char32_t(cp)) != std::u32string::npos;
}

// The text cut into pieces no line break may enter: a Latin word with its trailing spaces, one CJK character,
// punctuation glued to its neighbour as the rules ask.
std::vector<std::string> unbreakablePieces(const std::vector<Glyph>& glyphs) {
    std::vector<std::string> pieces;
    bool glueNext = false; // the last piece ended with opening punctuation
    for (std::size_t i = 0; i < glyphs.size(); ++i) {
        const Glyph& g = glyphs[i];
        const bool space = g.cp == ' ';
        const bool cjk = isCjkCodePoint(g.cp);
        // Closing punctuation and spaces attach to the piece before them, and whatever follows
        // opening punctuation attaches to that. "ab (c), d" becomes "ab ", "(c), " and "d".
        bool joins = !pieces.empty() && (glueNext || isClosing(g.cp) || space);
        if (!joins && !pieces.empty() && !cjk && i > 0) {
            // Latin after Latin (no space between) stays in the word.
            const Glyph& prev = glyphs[i - 1];
            joins = prev.cp != ' ' && !isCjkCodePoint(prev.cp);
        }
        if (joins)
            pieces.back() += g.bytes;
        else
            pieces.push_back(g.bytes);
        glueNext = isOpening(g.cp);
    }
    return pieces;
}

std::string trimSpaces(std::string s) {
    while (!s.empty() && s.back() == ' ')
        s.pop_back();
    std::size_t lead = 0;
    while (lead < s.size() && s[lead] == ' ')
        ++lead;
    return s.substr(lead);
}

} // namespace

// Fills lines greedily, one paragraph at a time; width is in the units measure returns. Pieces
// carry their trailing spaces to keep words apart, but lines are measured and stored trimmed. With
// one unit per character and width 5, "ab cd ef" gives "ab cd", exactly 5 wide, then "ef".
std::vector<std::string> LabelTTF::breakLines(const std::string& text, float width,
                                              const std::function<float(const std::string&)>& measure) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    // The bound includes size(), so empty text, or text ending in a newline, still yields its last
    // empty line.
    while (start <= text.size()) {
        // Without a further newline find returns npos, which min turns into the end of the text.
        const std::size_t end = std::min(text.find('\n', start), text.size());
        const std::string paragraph = text.substr(start, end - start);
        std::string line;
        auto flush = [&] {
            lines.push_back(trimSpaces(line));
            line.clear();
        };
        for (const std::string& piece : unbreakablePieces(decode(paragraph))) {
            const std::string joined = line + piece;
            if (line.empty() || measure(trimSpaces(joined)) <= width) {
                // An empty line takes its first piece even when that is too wide, since a fresh
                // line would offer no more room; the split below handles the excess. Trailing
                // spaces shrink to one.
                line = line.empty() ? trimSpaces(piece) + (piece.back() == ' ' ? " " : "") : joined;
            } else {
                flush();
                line = piece;
                while (!line.empty() && line.front() == ' ')
                    line.erase(0, 1);
            }
            // A piece wider than the whole line (a long word) goes character by character.
            if (measure(trimSpaces(line)) > width && decode(trimSpaces(line)).size() > 1) {
                std::string part;
                for (const Glyph& g : decode(trimSpaces(line))) {
                    // The test for an empty part puts at least one character on each line, even if
                    // width is less than that character. With one unit per character and width 3,
                    // abcdefgh stores abc and def and leaves gh in line.
                    if (!part.empty() && measure(part + g.bytes) > width) {
                        lines.push_back(part);
                        part.clear();
                    }
                    part += g.bytes;
                }
                line = part;
            }
        }
        // Runs for an empty paragraph as well, so two newlines in a row leave a blank line.
        flush();
        if (end >= text.size())
            break;
        start = end + 1;
    }
    return lines;
}

// Each step falls through when its files are not found. Text with CJK characters overrides the
// requested name; next comes a name that is itself a font file, then DejaVu Sans, bold if the name
// says so. An empty result means that even the last fallback is absent.
std::string LabelTTF::resolveFontFile(const std::string& fontName, const std::string& text) {
    if (hasCjk(text)) {
        auto p = firstExisting({"fonts/NotoSansCJK-Regular.ttc",
                                "/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc",
                                "/usr/share/opentype/noto/NotoSansCJK-Regular.ttc"});
        if (!p.empty())
            return p;
    }
    std::string lower = fontName;
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return char(std::tolower(c)); });
    if (endsWith(lower, ".ttf") || endsWith(lower, ".ttc") || endsWith(lower, ".otf")) {
        // Uses the name as given, not the lowercase copy, because file systems may distinguish
        // case.
        auto p = firstExisting({fontName, "fonts/" + fontName});
        if (!p.empty())
            return p;
    }
    if (lower.find("bold") != std::string::npos) {
        auto p = firstExisting(
            {"fonts/DejaVuSans-Bold.ttf", "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf"});
        if (!p.empty())
            return p;
    }
    return firstExisting({"fonts/DejaVuSans.ttf", "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"});
}

LabelTTF::Ptr LabelTTF::create(const std::string& text, const std::string& fontName, float fontSize) {
    return create(text, fontName, fontSize, Size{}, TextAlignment::Center);
}

LabelTTF::Ptr LabelTTF::create(const std::string& text, const std::string& fontName, float fontSize,
                               Size dimensions, TextAlignment alignment) {
    auto l = makeNode<LabelTTF>();
    l->initWithString(text, fontName, fontSize, dimensions, alignment);
    return l;
}

bool LabelTTF::initWithString(const std::string& text, const std::string& fontName, float fontSize,
                              Size dimensions, TextAlignment alignment) {
    text_ = text;
    fontName_ = fontName;
    fontSize_ = fontSize;
    dimensions_ = dimensions;
    alignment_ = alignment;
    // Reads the fields set above, so it has to come last.
    render();
    return true;
}

void LabelTTF::setString(const std::string& text) {
    // Rendering builds a new texture, so unchanged text stops here.
    if (text == text_)
        return;
    text_ = text;
    render();
}

void LabelTTF::render() {
    Size box = dimensions_;
    if (text_.empty()) {
        setTexture(nullptr);
        // Empty text still takes up its box.
        setContentSize(box);
        return;
    }
    auto path = resolveFontFile(fontName_, text_);
    // Point sizes are whole and at least 1: 12.5 opens the font at 13.
    TTF_Font* font = path.empty()
                         ? nullptr
                         : Director::instance().fonts().get(path, std::max(1, int(std::lround(fontSize_))));
    if (!font) {
        log("font not found: %s", fontName_.c_str());
        setTexture(nullptr);
        return;
    }
    int align = alignment_ == TextAlignment::Left    ? TTF_WRAPPED_ALIGN_LEFT
                : alignment_ == TextAlignment::Right ? TTF_WRAPPED_ALIGN_RIGHT
                                                     : TTF_WRAPPED_ALIGN_CENTER;
    // The cache shares one font among labels, so the alignment another label left on it has to be
    // overwritten before rendering.
    TTF_SetFontWrappedAlign(font, align);
    SDL_Color white{255, 255, 255, 255};
    std::string shown = text_;
    if (box.width > 0) {
        // Our own breaks (CJK rules); the renderer then only follows the newlines.
        const auto lines = breakLines(text_, box.width, [font](const std::string& piece) {
            int w = 0, h = 0;
            // A failed measurement counts as zero width and so causes no break.
            return TTF_SizeUTF8(font, piece.c_str(), &w, &h) == 0 ? float(w) : 0.0f;
        });
        shown.clear();
        // Newlines go between lines, not after the last; an empty line is sent as a single space.
        for (std::size_t i = 0; i < lines.size(); ++i)
            shown += (i ? "\n" : "") + (lines[i].empty() ? std::string(" ") : lines[i]);
    }
    // A wrap length of 0 makes SDL_ttf break at newlines only, so the lines chosen above stay as
    // they are.
    SDL_Surface* text = TTF_RenderUTF8_Blended_Wrapped(font, shown.c_str(), white, 0);
    if (!text) {
        setTexture(nullptr);
        return;
    }
    // With only a width given this is skipped, and the texture is just as large as the rendered
    // text.
    if (box.width > 0 && box.height > 0) {
        // Fixed box: text aligned horizontally, centred vertically, clipped to the box.
        SDL_Surface* framed =
            SDL_CreateRGBSurfaceWithFormat(0, int(box.width), int(box.height), 32, SDL_PIXELFORMAT_RGBA32);
        // If the frame cannot be created, the unframed text is used.
        if (framed) {
            SDL_FillRect(framed, nullptr, SDL_MapRGBA(framed->format, 0, 0, 0, 0));
            // Blending onto the clear surface would scale the colour by alpha and darken the soft
            // edges; this mode copies colour and alpha unchanged.
            SDL_SetSurfaceBlendMode(text, SDL_BLENDMODE_NONE);
            // Text wider than the box gives a negative offset, and the blit clips it: 140 pixels
            // centred in 100 start at -20 and lose 20 on each side.
            int x = alignment_ == TextAlignment::Left    ? 0
                    : alignment_ == TextAlignment::Right ? framed->w - text->w
                                                         : (framed->w - text->w) / 2;
            SDL_Rect dst{x, (framed->h - text->h) / 2, text->w, text->h};
            SDL_BlitSurface(text, nullptr, framed, &dst);
            // Its pixels are now in framed, which takes over the name text so that the code below
            // handles both cases alike.
            SDL_FreeSurface(text);
            text = framed;
        }
    }
    setTexture(Texture::fromSurface(text, "text:" + text_));
}

void LabelTTF::describe(Json& obj) const {
    Node::describe(obj);
    obj.set("text", text_);
    obj.set("font", fontName_);
    obj.set("fontSize", fontSize_);
}

} // namespace engine
