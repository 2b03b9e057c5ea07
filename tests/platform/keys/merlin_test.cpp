#include "platform/hex/hex.h"
#include "platform/json/json.h"
#include "platform/keys/merlin.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

using namespace zuvo::platform;
using zuvo::platform::keys::merlin::Transcript;

namespace {

const json::Map& _vectors() {
    static const json::Value root =
        json::parse(zuvo::testing::readFileText(zuvo::testing::sharedDir() / "vectors/merlin.json"));
    return root.asMap();
}

} // namespace

TEST(Merlin, SimpleTranscript) {
    const auto& v = _vectors().at("simple").asMap();
    Transcript t(v.at("transcript").asString());
    for (const auto& step : v.at("steps").asList()) {
        t.appendMessage(step.asMap().at("append").asString(), step.asMap().at("message_utf8").asString());
    }
    const auto& challenge = v.at("challenge").asMap();
    std::vector<uint8_t> out(static_cast<size_t>(challenge.at("length").asInt()));
    t.challengeBytes(challenge.at("label").asString(), out);
    EXPECT_EQ(hex::encodeBare(out), v.at("expected").asString());
}

// Crosses many STROBE block boundaries, with challenges fed back in.
TEST(Merlin, ComplexTranscript) {
    const auto& v = _vectors().at("complex").asMap();
    Transcript t(v.at("transcript").asString());
    t.appendMessage("step1", "some data");
    const std::vector<uint8_t> bigData(1024, 0x63);
    std::vector<uint8_t> challenge(32);
    for (int i = 0; i < 32; ++i) {
        t.challengeBytes("challenge", challenge);
        t.appendMessage("bigdata", bigData);
        t.appendMessage("challengedata", challenge);
    }
    EXPECT_EQ(hex::encodeBare(challenge), v.at("expected").asString());
}

TEST(Merlin, WitnessGeneratorDependsOnWitnessAndRandomBytes) {
    Transcript t("test protocol");
    t.appendMessage("data", "public");
    const std::array<uint8_t, 32> witnessA{1}, witnessB{2}, random0{}, random1{1};
    auto draw = [&](const std::array<uint8_t, 32>& witness, const std::array<uint8_t, 32>& random) {
        std::vector<uint8_t> out(64);
        t.buildRng().rekeyWithWitnessBytes("w", witness).finalize(random).fillBytes(out);
        return out;
    };
    EXPECT_EQ(draw(witnessA, random0), draw(witnessA, random0));
    EXPECT_NE(draw(witnessA, random0), draw(witnessB, random0));
    EXPECT_NE(draw(witnessA, random0), draw(witnessA, random1));

    // Forking a generator leaves the transcript itself unchanged.
    Transcript untouched("test protocol");
    untouched.appendMessage("data", "public");
    std::vector<uint8_t> a(32), b(32);
    t.challengeBytes("c", a);
    untouched.challengeBytes("c", b);
    EXPECT_EQ(a, b);
}
