#include "engine/Label.h"
#include "engine/Director.h"
#include "engine/Json.h"
#include "engine/Log.h"
#include "engine/Renderer.h"

#include <SDL_ttf.h>

#include <algorithm>
#include <cmath>
#include <filesystem>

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
    setString(text);
    return texture_ != nullptr;
}

void LabelAtlas::setString(const std::string& text) {
    text_ = text;
    setContentSize({float(itemWidth_) * float(text_.size()), float(itemHeight_)});
}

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
    int columns = (texture_ && itemWidth_ > 0) ? std::max(1, texture_->pixelWidth() / itemWidth_) : 1;
    int col = index % columns, row = index / columns;
    return {float(col * itemWidth_), float(row * itemHeight_), float(itemWidth_), float(itemHeight_)};
}

void LabelAtlas::draw(Renderer& renderer, const Affine& world) {
    if (!texture_ || itemWidth_ <= 0 || itemHeight_ <= 0)
        return;
    auto indices = glyphIndices();
    for (std::size_t i = 0; i < indices.size(); ++i) {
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
    return s.size() >= suf.size() && s.compare(s.size() - suf.size(), suf.size(), suf) == 0;
}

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

} // namespace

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
    render();
    return true;
}

void LabelTTF::setString(const std::string& text) {
    if (text == text_)
        return;
    text_ = text;
    render();
}

void LabelTTF::render() {
    Size box = dimensions_;
    if (text_.empty()) {
        setTexture(nullptr);
        setContentSize(box);
        return;
    }
    auto path = resolveFontFile(fontName_, text_);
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
    TTF_SetFontWrappedAlign(font, align);
    SDL_Color white{255, 255, 255, 255};
    SDL_Surface* text =
        TTF_RenderUTF8_Blended_Wrapped(font, text_.c_str(), white, Uint32(std::max(0.0f, box.width)));
    if (!text) {
        setTexture(nullptr);
        return;
    }
    if (box.width > 0 && box.height > 0) {
        // Fixed box: text aligned horizontally, centred vertically, clipped to the box.
        SDL_Surface* framed =
            SDL_CreateRGBSurfaceWithFormat(0, int(box.width), int(box.height), 32, SDL_PIXELFORMAT_RGBA32);
        if (framed) {
            SDL_FillRect(framed, nullptr, SDL_MapRGBA(framed->format, 0, 0, 0, 0));
            SDL_SetSurfaceBlendMode(text, SDL_BLENDMODE_NONE);
            int x = alignment_ == TextAlignment::Left    ? 0
                    : alignment_ == TextAlignment::Right ? framed->w - text->w
                                                         : (framed->w - text->w) / 2;
            SDL_Rect dst{x, (framed->h - text->h) / 2, text->w, text->h};
            SDL_BlitSurface(text, nullptr, framed, &dst);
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
