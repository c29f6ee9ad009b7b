// Particle effects described by the XML ".plist" format of engine/PARTICLES.md.
#pragma once

#include "engine/Node.h"
#include "engine/Texture.h"

#include <optional>
#include <random>
#include <string>
#include <unordered_map>
#include <vector>

namespace engine {

struct MeanVar {
    float mean = 0;
    float var = 0;
};

struct ParticleConfig {
    std::string texture;
    bool additive = false;
    float duration = 0.5f; // -1 = for ever
    int maxParticles = 50;
    float emissionRate = -1; // < 0: maxParticles / life.mean
    MeanVar life{1, 0};
    MeanVar angle{90, 0};
    MeanVar speed{100, 0};
    Vec2 gravity{0, 0};
    Vec2 sourceVar{0, 0};
    MeanVar startSize{16, 0};
    MeanVar endSize{-1, 0};
    MeanVar startSpin{0, 0};
    MeanVar endSpin{0, 0};
    Color4F startColor{1, 1, 1, 1};
    Color4F startColorVar{0, 0, 0, 0};
    Color4F endColor{1, 1, 1, 0};
    Color4F endColorVar{0, 0, 0, 0};

    // Parses the XML text; nullopt (with a log line) when it is not an <emitter> document.
    static std::optional<ParticleConfig> parse(const std::string& xml);
};

// Descriptions parsed once per distinct text: a board makes the same few effects again and again.
class ParticleConfigCache {
public:
    // What ParticleConfig::parse gives for the text; a text that does not parse is tried (and logged)
    // every time.
    std::optional<ParticleConfig> parse(const std::string& xml);
    void clear() { parsed_.clear(); }

private:
    std::unordered_map<std::string, ParticleConfig> parsed_;
};

class ParticleSystem : public Node {
public:
    using Ptr = std::shared_ptr<ParticleSystem>;
    // Null (logged) when the description cannot be read or parsed; a missing texture draws nothing.
    static Ptr create(const std::string& plistFile);
    static Ptr createWithConfig(const ParticleConfig& config);
    ParticleSystem() = default;
    bool initWithConfig(const ParticleConfig& config);

    // Default true for finite emitters: leave the parent once emission ended and the last particle died.
    void setAutoRemoveOnFinish(bool r) { autoRemove_ = r; }
    bool isAutoRemoveOnFinish() const { return autoRemove_; }
    void stopSystem();
    void resetSystem();
    bool isActive() const { return active_; }
    std::size_t particleCount() const { return particles_.size(); }
    const ParticleConfig& config() const { return config_; }
    // Re-seeds this system's own generator (runs are reproducible from the seed).
    void seed(std::uint32_t s) { rng_.seed(s); }

    void onEnter() override;
    void update(float dt) override;
    void draw(Renderer& renderer, const Affine& nodeToWorld) override;
    const char* typeName() const override { return "ParticleSystem"; }
    void describe(Json& obj) const override;

private:
    struct Particle {
        Vec2 pos, vel;
        float life, age;
        float size, deltaSize;
        float spin, deltaSpin;
        Color4F color, deltaColor;
    };
    float random(MeanVar mv);
    void emit();

    ParticleConfig config_;
    std::shared_ptr<Texture> texture_;
    std::vector<Particle> particles_;
    std::mt19937 rng_;
    float elapsed_ = 0;
    float emitCarry_ = 0;
    bool active_ = true;
    bool autoRemove_ = true;
};

} // namespace engine
