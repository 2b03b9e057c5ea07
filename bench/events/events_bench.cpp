// Decoding a block's event list (System.Events) of 10,000 records and turning each record into
// JSON. The records cycle through every event of every pallet, each once with its options absent
// and lists empty and once with them filled, behind extrinsic phases, with a topic on every
// seventh record.
#include "generated/variant_samples.h"

#include "generated/zuvo/types/frame_system/event_record/event_record.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace {

using namespace zuvo::generated;
namespace er = types::frame_system::event_record;
namespace re = types::zuvo_runtime::runtime_event;
using zuvo::generated::testing::Fill;
using zuvo::generated::testing::forEachVariant;
using zuvo::generated::testing::sample;

std::vector<re::RuntimeEvent> _everyEvent() {
    std::vector<re::RuntimeEvent> events;
    forEachVariant<re::RuntimeEvent>([&]<class P>(std::type_identity<P>) {
        using PalletEvent = decltype(P::value0);
        forEachVariant<PalletEvent>([&]<class V>(std::type_identity<V>) {
            for (const Fill fill : {Fill::lean, Fill::full}) {
                events.push_back(P{PalletEvent(std::in_place_type<V>, sample<V>(fill))});
            }
        });
    });
    return events;
}

scale::Bytes _eventList(size_t count) {
    const std::vector<re::RuntimeEvent> events = _everyEvent();
    er::EventRecords records;
    records.reserve(count);
    for (size_t i = 0; i < count; ++i) {
        std::vector<types::primitive_types::h256::H256> topics;
        if (i % 7 == 0) topics.emplace_back(scale::Bytes(32, static_cast<uint8_t>(i)));
        records.push_back({types::frame_system::phase::ApplyExtrinsic{static_cast<uint32_t>(i / 20)},
                           events[i % events.size()], std::move(topics)});
    }
    return er::EventRecordsCodec.encode(records);
}

constexpr size_t kRecords = 10'000;

void DecodeEventList(benchmark::State& state) {
    const scale::Bytes bytes = _eventList(kRecords);
    for (auto _ : state) {
        auto records = er::EventRecordsCodec.decode(bytes);
        benchmark::DoNotOptimize(records.data());
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * kRecords));
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes.size()));
    state.counters["listBytes"] = static_cast<double>(bytes.size());
}
BENCHMARK(DecodeEventList)->Unit(benchmark::kMillisecond);

void DecodeEventListToJson(benchmark::State& state) {
    const scale::Bytes bytes = _eventList(kRecords);
    for (auto _ : state) {
        const auto records = er::EventRecordsCodec.decode(bytes);
        for (const auto& record : records) {
            auto json = record.toJson();
            benchmark::DoNotOptimize(json);
        }
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * kRecords));
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes.size()));
}
BENCHMARK(DecodeEventListToJson)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
