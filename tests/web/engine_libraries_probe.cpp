// Prints what the engine's libraries make of the game's files, one line each, so that two builds of them
// (the machine's and the wasm32 one from scripts/build-wasm-libs) can be compared byte for byte: a PNG as
// the engine loads it (IMG_Load, then RGBA32), text drawn by SDL_ttf as a label draws it, and a document
// parsed and written again by libxml2 as the settings store does.
//   engine_libraries_probe [--png FILE] [--text FONT SIZE TEXT] [--xml TEXT] ...
#include <SDL.h>
#include <SDL_image.h>
#include <SDL_ttf.h>
#include <libxml/parser.h>
#include <libxml/tree.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

namespace {

struct SurfaceFree {
    void operator()(SDL_Surface* s) const { SDL_FreeSurface(s); }
};
using Surface = std::unique_ptr<SDL_Surface, SurfaceFree>;

// The pixels as RGBA32, row by row without the padding: FNV-1a over 64 bits.
std::string describe(Surface surface) {
    if (!surface)
        return std::string("failed: ") + SDL_GetError();
    if (surface->format->format != SDL_PIXELFORMAT_RGBA32)
        surface.reset(SDL_ConvertSurfaceFormat(surface.get(), SDL_PIXELFORMAT_RGBA32, 0));
    if (!surface)
        return std::string("failed to convert: ") + SDL_GetError();
    std::uint64_t hash = 0xcbf29ce484222325ull;
    const auto* pixels = static_cast<const unsigned char*>(surface->pixels);
    for (int y = 0; y < surface->h; ++y)
        for (int x = 0; x < surface->w * 4; ++x)
            hash = (hash ^ pixels[y * surface->pitch + x]) * 0x100000001b3ull;
    char line[64];
    std::snprintf(line, sizeof line, "%dx%d %016llx", surface->w, surface->h,
                  static_cast<unsigned long long>(hash));
    return line;
}

std::string text(const char* fontFile, int size, const char* utf8) {
    TTF_Font* font = TTF_OpenFont(fontFile, size);
    if (!font)
        return std::string("failed: ") + TTF_GetError();
    int w = 0, h = 0;
    TTF_SizeUTF8(font, utf8, &w, &h);
    const SDL_Color white{255, 255, 255, 255};
    std::string out = "size " + std::to_string(w) + "x" + std::to_string(h) + ", drawn " +
                      describe(Surface(TTF_RenderUTF8_Blended_Wrapped(font, utf8, white, 0)));
    TTF_CloseFont(font);
    return out;
}

std::string xml(const char* document) {
    xmlDocPtr doc = xmlReadMemory(document, int(std::strlen(document)), nullptr, "UTF-8", XML_PARSE_NONET);
    if (!doc)
        return "not a document";
    xmlNodePtr root = xmlDocGetRootElement(doc);
    if (root)
        xmlNewTextChild(root, nullptr, BAD_CAST "added", BAD_CAST "a & b < c");
    xmlChar* written = nullptr;
    int size = 0;
    xmlDocDumpMemory(doc, &written, &size);
    std::string out(reinterpret_cast<const char*>(written), size_t(size));
    xmlFree(written);
    xmlFreeDoc(doc);
    return out;
}

} // namespace

int main(int argc, char** argv) {
    SDL_SetMainReady();
    if (SDL_Init(0) != 0 || TTF_Init() != 0) {
        std::fprintf(stderr, "engine_libraries_probe: %s\n", SDL_GetError());
        return 1;
    }
    for (int i = 1; i < argc; ++i) {
        const std::string option = argv[i];
        if (option == "--png" && i + 1 < argc) {
            const char* file = argv[++i];
            const char* name = std::strrchr(file, '/');
            std::printf("png %s %s\n", name ? name + 1 : file, describe(Surface(IMG_Load(file))).c_str());
        } else if (option == "--text" && i + 3 < argc) {
            const char* font = argv[i + 1];
            const int size = std::atoi(argv[i + 2]);
            const char* utf8 = argv[i + 3];
            i += 3;
            std::printf("text %d \"%s\" %s\n", size, utf8, text(font, size, utf8).c_str());
        } else if (option == "--xml" && i + 1 < argc) {
            std::printf("xml %s", xml(argv[++i]).c_str());
        } else {
            std::fprintf(stderr, "engine_libraries_probe: unknown or incomplete '%s'\n", argv[i]);
            return 2;
        }
    }
    TTF_Quit();
    SDL_Quit();
    return 0;
}
