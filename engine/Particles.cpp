/*
 * Turns an XML emitter description into a particle effect that runs as a scene node. Creating one
 * from a file reads the text, parses it through a cache keyed by that text, and copies the
 * resulting config into the node. From then on update() emits, ages and moves the particles and
 * draw() paints one textured quad for each, both working on the same particle list. Stopping ends
 * emission only: particles already live play out, and a system with a finite duration then leaves
 * its parent.
 */
#include "engine/Particles.h"
#include "engine/Director.h"
#include "engine/Json.h"
#include "engine/Log.h"
#include "engine/Renderer.h"

#include <libxml/parser.h>
#include <libxml/tree.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace engine {

namespace {

struct XmlDocFree {
    void operator()(xmlDoc* d) const { xmlFreeDoc(d); }
};

// Writes out only when the value starts with a number, so a missing or unreadable attribute leaves
// the config's default in place. Text after the number is ignored: "12px" gives 12. The success
// test compares pointers into v, so it comes before xmlFree.
bool attr(xmlNode* n, const char* name, float& out) {
    xmlChar* v = xmlGetProp(n, reinterpret_cast<const xmlChar*>(name));
    if (!v)
        return false;
    char* end = nullptr;
    float f = std::strtof(reinterpret_cast<const char*>(v), &end);
    bool ok = end != reinterpret_cast<const char*>(v);
    xmlFree(v);
    if (ok)
        out = f;
    return ok;
}

std::string attrText(xmlNode* n, const char* name) {
    xmlChar* v = xmlGetProp(n, reinterpret_cast<const xmlChar*>(name));
    if (!v)
        return {};
    std::string s(reinterpret_cast<const char*>(v));
    xmlFree(v);
    return s;
}

// Same contract as attr(), applied to the element's text: out is untouched unless a number was
// read.
bool content(xmlNode* n, float& out) {
    xmlChar* v = xmlNodeGetContent(n);
    if (!v)
        return false;
    char* end = nullptr;
    float f = std::strtof(reinterpret_cast<const char*>(v), &end);
    bool ok = end != reinterpret_cast<const char*>(v);
    xmlFree(v);
    if (ok)
        out = f;
    return ok;
}

void meanVar(xmlNode* n, MeanVar& mv) {
    attr(n, "mean", mv.mean);
    attr(n, "var", mv.var);
}

void color(xmlNode* n, Color4F& c) {
    attr(n, "r", c.r);
    attr(n, "g", c.g);
    attr(n, "b", c.b);
    attr(n, "a", c.a);
}

void vec(xmlNode* n, Vec2& v) {
    attr(n, "x", v.x);
    attr(n, "y", v.y);
}

bool is(xmlNode* n, const char* name) {
    return std::strcmp(reinterpret_cast<const char*>(n->name), name) == 0;
}

// std::clamp would let NaN through, and converting that to a byte in draw() is undefined. Infinity
// gives 0 too, not 1.
float clamp01(float v) {
    return std::isfinite(v) ? std::clamp(v, 0.0f, 1.0f) : 0.0f;
}

// More live particles than this is a broken description, not an effect.
constexpr int kMaxParticles = 10000;

} // namespace

std::optional<ParticleConfig> ParticleConfig::parse(const std::string& xml) {
    std::unique_ptr<xmlDoc, XmlDocFree> doc(
        xmlReadMemory(xml.data(), int(xml.size()), "emitter.plist", nullptr,
                      XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING));
    if (!doc) {
        log("particle description is not XML");
        return std::nullopt;
    }
    xmlNode* root = xmlDocGetRootElement(doc.get());
    if (!root || !is(root, "emitter")) {
        log("particle description has no <emitter> root");
        return std::nullopt;
    }
    // Starts from the defaults; child elements may come in any order, and unknown ones are
    // skipped.
    ParticleConfig c;
    c.texture = attrText(root, "texture");
    c.additive = attrText(root, "blend") == "additive";
    bool rateGiven = false;
    for (xmlNode* n = root->children; n; n = n->next) {
        if (n->type != XML_ELEMENT_NODE)
            continue;
        float f;
        // An unreadable number makes this test fail and fall through to the names below, which
        // don't match, so the default stays. Clamping happens as float because converting an
        // out-of-range float to int is undefined: 1e12 becomes 10000.
        if (is(n, "duration"))
            content(n, c.duration);
        else if (is(n, "maxParticles") && content(n, f) && std::isfinite(f))
            c.maxParticles = int(std::clamp(f, 0.0f, float(kMaxParticles)));
        else if (is(n, "emissionRate"))
            rateGiven = content(n, c.emissionRate);
        else if (is(n, "life"))
            meanVar(n, c.life);
        else if (is(n, "angle"))
            meanVar(n, c.angle);
        else if (is(n, "speed"))
            meanVar(n, c.speed);
        else if (is(n, "gravity"))
            vec(n, c.gravity);
        else if (is(n, "sourceVar"))
            vec(n, c.sourceVar);
        else if (is(n, "startSize"))
            meanVar(n, c.startSize);
        else if (is(n, "endSize"))
            meanVar(n, c.endSize);
        else if (is(n, "startSpin"))
            meanVar(n, c.startSpin);
        else if (is(n, "endSpin"))
            meanVar(n, c.endSpin);
        else if (is(n, "startColor"))
            color(n, c.startColor);
        else if (is(n, "startColorVar"))
            color(n, c.startColorVar);
        else if (is(n, "endColor"))
            color(n, c.endColor);
        else if (is(n, "endColorVar"))
            color(n, c.endColorVar);
    }
    // Done after the loop because life and maxParticles may follow any other element. The derived
    // rate keeps the system about full: 100 particles living 2 seconds need 50 a second.
    if (!rateGiven)
        c.emissionRate = c.life.mean > 0 ? float(c.maxParticles) / c.life.mean : float(c.maxParticles);
    return c;
}

std::optional<ParticleConfig> ParticleConfigCache::parse(const std::string& xml) {
    // A failed parse isn't stored, so the same bad text is parsed and logged again at each
    // request.
    if (auto it = parsed_.find(xml); it != parsed_.end())
        return it->second;
    auto config = ParticleConfig::parse(xml);
    if (config)
        parsed_.emplace(xml, *config);
    return config;
}

ParticleSystem::Ptr ParticleSystem::create(const std::string& plistFile) {
    auto text = Director::instance().files().readResource(plistFile);
    if (!text) {
        log("particle description not found: %s", plistFile.c_str());
        return nullptr;
    }
    auto config = Director::instance().particleConfigs().parse(*text);
    if (!config) {
        log("particle description unreadable: %s", plistFile.c_str());
        return nullptr;
    }
    auto p = createWithConfig(*config);
    if (p)
        p->setName(plistFile);
    return p;
}

ParticleSystem::Ptr ParticleSystem::createWithConfig(const ParticleConfig& config) {
    auto p = makeNode<ParticleSystem>();
    if (!p || !p->initWithConfig(config))
        return nullptr;
    return p;
}

bool ParticleSystem::initWithConfig(const ParticleConfig& config) {
    config_ = config;
    config_.maxParticles = std::clamp(config_.maxParticles, 0, kMaxParticles);
    // Written as a negation because every comparison with NaN is false, so "< 0" would miss it.
    if (!(config_.emissionRate >= 0)) // also NaN
        config_.emissionRate = config_.life.mean > 0 ? float(config_.maxParticles) / config_.life.mean : 0;
    texture_ = config_.texture.empty() ? nullptr : Director::instance().textureCache().load(config_.texture);
    rng_.seed(Director::instance().nextParticleSeed());
    particles_.reserve(std::size_t(std::max(0, config_.maxParticles)));
    // A negative duration means emitting without end; such a system stays attached even after
    // stopSystem().
    autoRemove_ = config_.duration >= 0;
    setAnchorPoint({0.5f, 0.5f});
    scheduleUpdate();
    return true;
}

void ParticleSystem::onEnter() {
    Node::onEnter();
}

void ParticleSystem::stopSystem() {
    active_ = false;
    emitCarry_ = 0;
}

// Restarts emission from time zero but doesn't reseed rng_, so the new run continues the random
// sequence and differs from the last.
void ParticleSystem::resetSystem() {
    active_ = true;
    elapsed_ = 0;
    emitCarry_ = 0;
    particles_.clear();
}

// Uniform around the mean: mean 90, var 10 gives 80 to 100. Each call advances rng_, even with var
// 0, so reordering the calls in emit() changes what a given seed produces.
float ParticleSystem::random(MeanVar mv) {
    std::uniform_real_distribution<float> u(-1.0f, 1.0f);
    return mv.mean + mv.var * u(rng_);
}

void ParticleSystem::emit() {
    Particle p;
    p.pos = {random({0, config_.sourceVar.x}), random({0, config_.sourceVar.y})};
    // The lower bound keeps the divisions by p.life below finite.
    p.life = std::max(0.0001f, random(config_.life));
    p.age = 0;
    float angle = random(config_.angle) * 0.017453292519943295f;
    float speed = random(config_.speed);
    p.vel = {std::cos(angle) * speed, std::sin(angle) * speed};
    p.size = std::max(0.0f, random(config_.startSize));
    // A negative mean end size keeps the starting size for the whole life. Otherwise the change is
    // spread over it: 10 to 30 in 2 seconds grows by 10 a second.
    float endSize = config_.endSize.mean < 0 ? p.size : std::max(0.0f, random(config_.endSize));
    p.deltaSize = (endSize - p.size) / p.life;
    p.spin = random(config_.startSpin);
    p.deltaSpin = (random(config_.endSpin) - p.spin) / p.life;
    auto col = [&](const Color4F& mean, const Color4F& var) {
        return Color4F{clamp01(random({mean.r, var.r})), clamp01(random({mean.g, var.g})),
                       clamp01(random({mean.b, var.b})), clamp01(random({mean.a, var.a}))};
    };
    Color4F start = col(config_.startColor, config_.startColorVar);
    Color4F end = col(config_.endColor, config_.endColorVar);
    p.color = start;
    p.deltaColor = {(end.r - start.r) / p.life, (end.g - start.g) / p.life, (end.b - start.b) / p.life,
                    (end.a - start.a) / p.life};
    particles_.push_back(p);
}

void ParticleSystem::update(float dt) {
    if (active_) {
        elapsed_ += dt;
        // The fraction of a particle left over waits for the next frame: 50 a second over 0.03 s
        // gives 1.5, so one is emitted and 0.5 carried.
        emitCarry_ += config_.emissionRate * dt;
        while (emitCarry_ >= 1 && int(particles_.size()) < config_.maxParticles) {
            emit();
            emitCarry_ -= 1;
        }
        // While the system is full the backlog is held to one particle; otherwise it would burst
        // out as soon as places came free.
        if (int(particles_.size()) >= config_.maxParticles)
            emitCarry_ = std::min(emitCarry_, 1.0f);
        // Checked after emitting, so even a duration of 0 emits for one frame.
        if (config_.duration >= 0 && elapsed_ >= config_.duration)
            stopSystem();
    }
    for (std::size_t i = 0; i < particles_.size();) {
        Particle& p = particles_[i];
        p.age += dt;
        if (p.age >= p.life) {
            // The last particle fills the gap and i stays put, so the moved one is still updated
            // this frame. This changes the drawing order.
            p = particles_.back();
            particles_.pop_back();
            continue;
        }
        p.vel += config_.gravity * dt;
        p.pos += p.vel * dt;
        p.size = std::max(0.0f, p.size + p.deltaSize * dt);
        p.spin += p.deltaSpin * dt;
        p.color.r += p.deltaColor.r * dt;
        p.color.g += p.deltaColor.g * dt;
        p.color.b += p.deltaColor.b * dt;
        p.color.a += p.deltaColor.a * dt;
        ++i;
    }
    if (!active_ && particles_.empty() && autoRemove_ && getParent()) {
        removeFromParent(true); // may destroy this node: nothing after this line
        return;
    }
}

void ParticleSystem::draw(Renderer& renderer, const Affine& world) {
    if (!texture_)
        return;
    Rect src{0, 0, float(texture_->pixelWidth()), float(texture_->pixelHeight())};
    BlendFunc bf = config_.additive ? blend::additive : blend::alpha;
    for (const auto& p : particles_) {
        if (p.size <= 0)
            continue;
        float rad = p.spin * 0.017453292519943295f;
        float cs = std::cos(rad), sn = std::sin(rad);
        // Centre at p.pos, clockwise spin, quad of p.size points.
        Affine local;
        // Clockwise rotation; the translation below puts the quad's centre (h, h) on p.pos. Size
        // 10 at (50, 20) with no spin gives a corner at (45, 15).
        local.a = cs;
        local.b = -sn;
        local.c = sn;
        local.d = cs;
        float h = p.size / 2;
        local.tx = p.pos.x - (local.a * h + local.c * h);
        local.ty = p.pos.y - (local.b * h + local.d * h);
        Color3B c{std::uint8_t(clamp01(p.color.r) * 255), std::uint8_t(clamp01(p.color.g) * 255),
                  std::uint8_t(clamp01(p.color.b) * 255)};
        // The node's opacity scales each particle's alpha: 0.5 at opacity 200 gives 100. The
        // node's own colour isn't used.
        auto alpha = std::uint8_t(clamp01(p.color.a) * float(getOpacity()));
        renderer.drawTexture(*texture_, src, p.size, p.size, world * local, c, alpha, bf);
    }
}

void ParticleSystem::describe(Json& obj) const {
    Node::describe(obj);
    obj.set("texture", config_.texture);
    obj.set("particles", particles_.size());
    obj.set("active", active_);
}

} // namespace engine
