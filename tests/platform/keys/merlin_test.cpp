/*
 * Pins the Merlin transcript, the running hash state from which signature challenges and nonces
 * are drawn. Two tests replay vectors from the shared JSON file, appending labelled messages in
 * order and comparing the challenge bytes. The other two fork a generator off a transcript, key it
 * with a witness and random bytes, and check that its output depends on both, matches known
 * answers and leaves the transcript as it was.
 */
#include "platform/hex/hex.h"
#include "platform/json/json.h"
#include "platform/keys/merlin.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

using namespace zuvo::platform;
using zuvo::platform::keys::merlin::Transcript;

namespace {

// The static value is parsed on first use and lives until the program ends, so the returned
// reference and those taken from it stay valid in the tests.
const json::Map& _vectors() {
    static const json::Value root =
        json::parse(zuvo::testing::readFileText(zuvo::testing::sharedDir() / "vectors/merlin.json"));
    return root.asMap();
}

} // namespace

TEST(Merlin, SimpleTranscript) {
    const auto& v = _vectors().at("simple").asMap();
    Transcript t(v.at("transcript").asString());
    // Steps must be replayed in file order, because each append changes the state that the next
    // one starts from.
    for (const auto& step : v.at("steps").asList()) {
        t.appendMessage(step.asMap().at("append").asString(), step.asMap().at("message_utf8").asString());
    }
    const auto& challenge = v.at("challenge").asMap();
    // The buffer's size is the requested length, and Merlin frames that length into the
    // transcript. A longer buffer would therefore give different bytes, not just more of them.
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
        // Must come before the appends: it overwrites the buffer with this round's challenge,
        // which is then fed back in. Since each round builds on the last, comparing the final
        // challenge alone covers all 32.
        t.challengeBytes("challenge", challenge);
        t.appendMessage("bigdata", bigData);
        t.appendMessage("challengedata", challenge);
    }
    EXPECT_EQ(hex::encodeBare(challenge), v.at("expected").asString());
}

TEST(Merlin, WitnessGeneratorDependsOnWitnessAndRandomBytes) {
    Transcript t("test protocol");
    t.appendMessage("data", "public");
    // A one-element initialiser sets the first byte and leaves the rest zero, so each pair of
    // arrays differs in byte 0 only.
    const std::array<uint8_t, 32> witnessA{1}, witnessB{2}, random0{}, random1{1};
    auto draw = [&](const std::array<uint8_t, 32>& witness, const std::array<uint8_t, 32>& random) {
        std::vector<uint8_t> out(64);
        // Forks afresh from the same transcript state on each call, so outputs differ only through
        // the arguments. The witness is keyed in before finalize adds the random bytes, and only
        // the finished generator is drawn from.
        t.buildRng().rekeyWithWitnessBytes("w", witness).finalize(random).fillBytes(out);
        return out;
    };
    // Equal inputs must give equal output; otherwise the inequalities below would prove nothing.
    EXPECT_EQ(draw(witnessA, random0), draw(witnessA, random0));
    EXPECT_NE(draw(witnessA, random0), draw(witnessB, random0));
    EXPECT_NE(draw(witnessA, random0), draw(witnessA, random1));

    // Forking a generator leaves the transcript itself unchanged.
    Transcript untouched("test protocol");
    untouched.appendMessage("data", "public");
    std::vector<uint8_t> a(32), b(32);
    // Six generators have been forked from t by now, yet its challenge must equal that of a
    // transcript which was never forked.
    t.challengeBytes("c", a);
    untouched.challengeBytes("c", b);
    EXPECT_EQ(a, b);
}

// Answers worked out apart from the wallet, with a STROBE of its own checked on the two
// transcripts above: the witness is keyed in (overwriting the state) under its label, the random
// bytes under "rng", then the output length is framed. The long row crosses the rate both while
// keying and while drawing.
TEST(Merlin, WitnessGeneratorGivesItsKnownAnswers) {
    struct Case {
        size_t witnessLength;
        uint8_t randomFirst;
        size_t outputLength;
        const char* expected;
    };
    // The first row has the same inputs as draw(witnessA, random0) above, here with its bytes
    // pinned. In the second, 201 and 200 bytes both exceed the 166-byte STROBE rate, so a
    // permutation falls in the middle of each operation.
    const Case cases[] = {
        {32, 0, 64,
         "4afa48ea9ff85a545ae2e98c93f97b1278ab00b8925a85085fed3463e6d09bbc6c7e061bf93ffe14995750997d591cbd026e4562f45a"
         "45e1077c91b488159c2c"},
        {201, 1, 200,
         "3d061e371b1c122469267334aceb1a106259213d5ba82bac76c19892ef834c9ffba07c821ca17191bfdcf312e532d06f51ada24d9d76"
         "c3015626139f60343ff39bae0ab01840738abb85bd2664362f1498d2fac8766555aa08386291e69d5ce0e071d8cb2f7b6d1b9da92525"
         "d420c3a5fe3f0d32b026ce0b0f36543a93f85916068967e15c1a06ea96a3202b9e4b93d6250546c1ab52d88c53b8e7c4b6bed6cd4ef4"
         "db5754842c5fab0360771d9ce54cceff1d27e1b80b5e96f4a5cf39a511a15e134b1a8b5d6906"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.witnessLength);
        Transcript t("test protocol");
        t.appendMessage("data", "public");
        std::vector<uint8_t> witness(c.witnessLength, 0);
        // The other witness bytes stay zero, so a row needs only a length to describe its witness.
        witness[0] = 1;
        const std::array<uint8_t, 32> random{c.randomFirst};
        std::vector<uint8_t> out(c.outputLength);
        t.buildRng().rekeyWithWitnessBytes("w", witness).finalize(random).fillBytes(out);
        EXPECT_EQ(hex::encodeBare(out), c.expected);
    }
}
