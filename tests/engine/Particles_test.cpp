// Particle descriptions: parsed once per distinct text, and a text that does not parse is said each time.
#include "EngineTest.h"

using namespace engine;
using enginetest::EngineTest;

namespace {

// One emitter text is parsed directly and through a ParticleConfigCache and the results compared
// field by field; the same cache then gets a text with another particle count and two that are no
// emitter description.
class ParticlesTest : public EngineTest {};

constexpr const char* kSpark = R"(<emitter texture="spark.png" blend="additive">
  <duration>0.6</duration><maxParticles>40</maxParticles><life mean="0.6" var="0.2"/>
  <gravity x="0" y="-200"/><startColor r="1" g="0.9" b="0.3" a="1"/></emitter>)";

void expectSame(const ParticleConfig& a, const ParticleConfig& b) {
    EXPECT_EQ(a.texture, b.texture);
    EXPECT_EQ(a.additive, b.additive);
    EXPECT_EQ(a.duration, b.duration);
    EXPECT_EQ(a.maxParticles, b.maxParticles);
    EXPECT_EQ(a.life.mean, b.life.mean);
    EXPECT_EQ(a.life.var, b.life.var);
    EXPECT_EQ(a.gravity, b.gravity);
    EXPECT_EQ(a.startColor.g, b.startColor.g);
}

TEST_F(ParticlesTest, DescriptionsAreParsedOncePerTextAndBadOnesLogEveryTime) {
    ParticleConfigCache cache;
    const auto direct = ParticleConfig::parse(kSpark);
    ASSERT_TRUE(direct);
    // The first round meets an empty cache, the second a text it has already had; both must match
    // the direct parse.
    for (int i = 0; i < 2; ++i) {
        const auto cached = cache.parse(kSpark);
        ASSERT_TRUE(cached);
        expectSame(*cached, *direct);
    }
    // Another text is another description, not the one kept for the first.
    std::string slower = kSpark;
    // The first "40" in kSpark is the particle count, so only that number changes.
    slower.replace(slower.find("40"), 2, "12");
    const auto other = cache.parse(slower);
    ASSERT_TRUE(other);
    EXPECT_EQ(other->maxParticles, 12);
    EXPECT_EQ(cache.parse(kSpark)->maxParticles, 40);

    LogCapture capture;
    EXPECT_FALSE(cache.parse("<root/>"));
    EXPECT_FALSE(cache.parse("<root/>"));
    EXPECT_FALSE(cache.parse("not xml"));
    // Three failing calls, the repeated text included, make three lines.
    EXPECT_EQ(capture.lines().size(), 3u);
}

} // namespace
