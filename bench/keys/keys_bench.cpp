// Key derivation from a recovery phrase, sr25519 signing and verification.
#include "platform/keys/account_key_pair.h"

#include <benchmark/benchmark.h>

#include <vector>

using zuvo::platform::keys::AccountKeyPair;

namespace {

const char* const _phrase = "feed message abandon panda culture alarm wheat casual quick cereal dragon into";

std::vector<uint8_t> _message(size_t size) {
    std::vector<uint8_t> message(size);
    // The cast wraps at 256: 32 bytes run from 0 to 31, and 256 bytes hold each value exactly
    // once.
    for (size_t i = 0; i < size; ++i) message[i] = static_cast<uint8_t>(i);
    return message;
}

void KeyPairFromPhrase(benchmark::State& state) {
    for (auto _ : state) {
        // The derivation is the work measured here, so it sits inside the loop; Sign and Verify do
        // it once beforehand.
        auto pair = AccountKeyPair::fromPhrase(_phrase);
        benchmark::DoNotOptimize(pair.publicKey());
    }
}
BENCHMARK(KeyPairFromPhrase)->Unit(benchmark::kMillisecond);

void Sign(benchmark::State& state) {
    const auto pair = AccountKeyPair::fromPhrase(_phrase);
    // range(0) is the Arg given at registration, 32 or 256 bytes.
    const auto message = _message(static_cast<size_t>(state.range(0)));
    for (auto _ : state) {
        auto signature = pair.sign(message);
        benchmark::DoNotOptimize(signature);
    }
}
BENCHMARK(Sign)->Arg(32)->Arg(256)->Unit(benchmark::kMicrosecond);

void Verify(benchmark::State& state) {
    const auto pair = AccountKeyPair::fromPhrase(_phrase);
    const auto message = _message(static_cast<size_t>(state.range(0)));
    // Signed once outside the loop over the very message that is verified, so the figure is for a
    // matching signature and holds no signing time.
    const auto signature = pair.sign(message);
    for (auto _ : state) {
        bool ok = AccountKeyPair::verify(pair.publicKey(), message, signature);
        benchmark::DoNotOptimize(ok);
    }
}
BENCHMARK(Verify)->Arg(32)->Arg(256)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
