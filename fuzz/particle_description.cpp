// A particle description (".plist") as a damaged or careless asset may hold it: parsing never
// crashes, and an emitter made from what parsed runs a few seconds within its particle limit.
#include <string>

#include "FuzzSupport.h"
#include "engine/Director.h"
#include "engine/Log.h"
#include "engine/Particles.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool quiet = [] {
        engine::Log::setSink([](std::string_view) {});
        fuzz::silenceXmlErrors();
        return true;
    }();
    (void)quiet;
    auto config = engine::ParticleConfig::parse(std::string(fuzz::textOf(data, size)));
    if (!config) {
        return 0;
    }
    fuzz::require(config->maxParticles >= 0, "particle limit is not negative");
    // The emitter, not the image: no file is read for the texture.
    config->texture.clear();
    auto system = engine::ParticleSystem::createWithConfig(*config);
    fuzz::require(system != nullptr, "a parsed description makes an emitter");
    for (int frame = 0; frame < 180; ++frame) {
        system->update(1.0f / 60);
        fuzz::require(system->particleCount() <= static_cast<std::size_t>(config->maxParticles),
                      "never more particles than the limit");
    }
    return 0;
}
