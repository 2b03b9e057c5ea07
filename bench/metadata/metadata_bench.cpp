// The metadata work of the runtime guard on real metadata of a large runtime (kusama V14,
// about 440 kB): decoding plus SHA-256, and the whole metadata inspection.
#include "chain/zuvo_nelk_compatibility.h"
#include "platform/crypto/crypto.h"
#include "platform/hex/hex.h"
#include "platform/metadata/metadata_decoder.h"

#include <benchmark/benchmark.h>

#include <fstream>
#include <iterator>
#include <vector>

namespace {

const std::vector<uint8_t>& _kusama() {
    static const std::vector<uint8_t> bytes = [] {
        std::ifstream in(std::string(ZUVO_SHARED_DIR) + "/fixtures/metadata/kusama-v14.scale", std::ios::binary);
        return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }();
    return bytes;
}

void BM_DecodeAndSha256(benchmark::State& state) {
    const auto& bytes = _kusama();
    for (auto _ : state) {
        auto metadata = zuvo::platform::metadata::MetadataDecoder::decode(bytes);
        auto digest = zuvo::platform::crypto::sha256(bytes);
        benchmark::DoNotOptimize(metadata);
        benchmark::DoNotOptimize(digest);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes.size()));
}
BENCHMARK(BM_DecodeAndSha256)->Unit(benchmark::kMillisecond);

// Decoding, the digest check and the call and storage tables of every pallet; kusama then fails
// the required surface at its first missing pallet, as a foreign runtime does.
void BM_InspectMetadata(benchmark::State& state) {
    const auto& bytes = _kusama();
    const std::string digest = zuvo::platform::hex::encodeBare(zuvo::platform::crypto::sha256(bytes));
    for (auto _ : state) {
        try {
            benchmark::DoNotOptimize(zuvo::chain::ZuvoNelkRuntimeGuard::inspectMetadata(bytes, digest));
        } catch (const zuvo::chain::ZuvoNelkCompatibilityException&) {
        }
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes.size()));
}
BENCHMARK(BM_InspectMetadata)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
