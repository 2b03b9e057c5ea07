// Decoding a block's event list (System.Events) of 10,000 records and turning each record into
// JSON. The records cycle through every event of every pallet, each once with its options absent
// and lists empty and once with them filled, behind extrinsic phases, with a topic on every
// seventh record.
//
// The EventsFile benchmarks read a System.Events value (raw SCALE bytes) from the file that
// ZUVO_EVENTS_FILE names and write each record's JSON as compact text, as the journal and the
// review dialog store and show it. `bench_events --write-transfer-events=FILE` writes such a file
// of 10,000 Balances.Transfer records.
#include "generated/variant_samples.h"
#include "support/events/event_list.h"

#include "generated/zuvo/types/frame_system/event_record/event_record.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>
#include <vector>

namespace {

using namespace zuvo::generated;
namespace er = types::frame_system::event_record;
namespace re = types::zuvo_runtime::runtime_event;
using zuvo::generated::testing::Fill;
using zuvo::generated::testing::forEachVariant;
using zuvo::generated::testing::sample;

// Walks two levels of alternatives: the outer pass visits each pallet's wrapper in RuntimeEvent,
// the inner one each event of that pallet. Two samples are stored per event, lean then full, so
// the result holds twice as many entries as there are events.
std::vector<re::RuntimeEvent> _everyEvent() {
    std::vector<re::RuntimeEvent> events;
    // type_identity hands over the type alone, so no P has to be built to learn what its value0
    // holds.
    forEachVariant<re::RuntimeEvent>([&]<class P>(std::type_identity<P>) {
        using PalletEvent = decltype(P::value0);
        forEachVariant<PalletEvent>([&]<class V>(std::type_identity<V>) {
            for (const Fill fill : {Fill::lean, Fill::full}) {
                // in_place_type picks the alternative by its type V instead of leaving the choice
                // to a conversion from the sample; P then wraps it as the outer alternative.
                events.push_back(P{PalletEvent(std::in_place_type<V>, sample<V>(fill))});
            }
        });
    });
    return events;
}

// Builds the input from the index alone, with no random source, so the benchmarks that call it
// with the same count measure the same list.
scale::Bytes _eventList(size_t count) {
    const std::vector<re::RuntimeEvent> events = _everyEvent();
    er::EventRecords records;
    records.reserve(count);
    for (size_t i = 0; i < count; ++i) {
        std::vector<types::primitive_types::h256::H256> topics;
        // Records 0, 7, 14 and so on get one topic of 32 equal bytes, the low byte of i: record
        // 259 (7 * 37) gets 259 - 256 = 3 in each byte.
        if (i % 7 == 0) topics.emplace_back(scale::Bytes(32, static_cast<uint8_t>(i)));
        // Integer division puts 20 records in a row under one extrinsic: 0 to 19 give index 0, and
        // record 9,999 gives 499. The event is copied because later rounds of the cycle use it
        // again, while topics is moved since it belongs to this record.
        records.push_back({types::frame_system::phase::ApplyExtrinsic{static_cast<uint32_t>(i / 20)},
                           events[i % events.size()], std::move(topics)});
    }
    return er::EventRecordsCodec.encode(records);
}

constexpr size_t kRecords = 10'000;

void DecodeEventList(benchmark::State& state) {
    // The list is encoded before the loop, so building it stays out of the time.
    const scale::Bytes bytes = _eventList(kRecords);
    for (auto _ : state) {
        // The records are freed at the end of the loop body, so the figure covers their release as
        // well as the decoding.
        auto records = er::EventRecordsCodec.decode(bytes);
        benchmark::DoNotOptimize(records.data());
    }
    // The library divides these totals by the measured time, so they must cover all iterations: 3
    // iterations make 30,000 items.
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * kRecords));
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes.size()));
    // A plain counter is shown as it stands, so this is the size of one list and must not be
    // multiplied by the iterations.
    state.counters["listBytes"] = static_cast<double>(bytes.size());
}
BENCHMARK(DecodeEventList)->Unit(benchmark::kMillisecond);

void DecodeEventListToJson(benchmark::State& state) {
    const scale::Bytes bytes = _eventList(kRecords);
    for (auto _ : state) {
        // Decoding is repeated inside the timed loop, so this figure includes it; compare with
        // DecodeEventList to see what the JSON adds.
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

void DecodeEventListToJsonText(benchmark::State& state) {
    const scale::Bytes bytes = _eventList(kRecords);
    for (auto _ : state) {
        const auto records = er::EventRecordsCodec.decode(bytes);
        for (const auto& record : records) {
            // Asks the record for its text directly, where DecodeEventListToJson stops at the JSON
            // value and never makes text of it.
            const std::string text = record.toJsonText();
            benchmark::DoNotOptimize(text.data());
        }
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * kRecords));
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes.size()));
}
BENCHMARK(DecodeEventListToJsonText)->Unit(benchmark::kMillisecond);

/// The bytes of the file ZUVO_EVENTS_FILE names; empty without one.
scale::Bytes _eventsFile() {
    const char* path = std::getenv("ZUVO_EVENTS_FILE");
    // A variable set to nothing counts as unset, so both cases reach the callers as empty bytes.
    if (path == nullptr || *path == '\0') return {};
    std::ifstream file(path, std::ios::binary);
    // The buffer iterators take raw bytes, whitespace included. A file that did not open ends at
    // once and gives an empty result, which the callers handle like a missing variable.
    return scale::Bytes(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

// Shared body of the two text benchmarks, which differ only in writeRecord: it takes one record
// and returns its text. Decoding is inside the timed loop for both, so their difference is the
// cost of the writing.
template <class WriteRecord>
void eventsFileToText(benchmark::State& state, WriteRecord writeRecord) {
    const scale::Bytes bytes = _eventsFile();
    if (bytes.empty()) {
        // SkipWithError only marks the run as failed and does not leave the function, so the
        // return is needed to keep empty bytes away from the decoder.
        state.SkipWithError("ZUVO_EVENTS_FILE names no event list");
        return;
    }
    size_t records = 0;
    size_t textBytes = 0;
    for (auto _ : state) {
        const auto list = er::EventRecordsCodec.decode(bytes);
        records = list.size();
        // Reset per iteration so that textBytes ends as the size of one pass. With 10,000 records
        // and 5 iterations the records counter shows 10,000, while the items processed are 50,000.
        textBytes = 0;
        for (const auto& record : list) {
            const std::string text = writeRecord(record);
            textBytes += text.size();
            benchmark::DoNotOptimize(text.data());
        }
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * records));
    state.counters["records"] = static_cast<double>(records);
    state.counters["textBytes"] = static_cast<double>(textBytes);
}

void EventsFileToJsonText(benchmark::State& state) {
    eventsFileToText(state, [](const er::EventRecord& record) { return record.toJsonText(); });
}
BENCHMARK(EventsFileToJsonText)->Unit(benchmark::kMillisecond);

/// The same text through the value tree, as it was written before the direct writer.
void EventsFileToJsonTextViaTree(benchmark::State& state) {
    eventsFileToText(state, [](const er::EventRecord& record) { return json::toCompact(record.toJson()); });
}
BENCHMARK(EventsFileToJsonTextViaTree)->Unit(benchmark::kMillisecond);

// Decodes the same file without writing text, the baseline to subtract from the two text
// benchmarks.
void EventsFileDecode(benchmark::State& state) {
    const scale::Bytes bytes = _eventsFile();
    if (bytes.empty()) {
        state.SkipWithError("ZUVO_EVENTS_FILE names no event list");
        return;
    }
    size_t records = 0;
    for (auto _ : state) {
        const auto list = er::EventRecordsCodec.decode(bytes);
        records = list.size();
        benchmark::DoNotOptimize(list.data());
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * records));
}
BENCHMARK(EventsFileDecode)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    constexpr std::string_view kWrite = "--write-transfer-events=";
    for (int i = 1; i < argc; ++i) {
        // Compares just the prefix, so the rest of the argument is the path:
        // "--write-transfer-events=ev.bin" leaves "ev.bin". Other arguments are passed over here
        // and left for the benchmark library.
        if (std::strncmp(argv[i], kWrite.data(), kWrite.size()) != 0) continue;
        const scale::Bytes bytes = er::EventRecordsCodec.encode(zuvo::testing::events::transfers(kRecords));
        std::ofstream file(argv[i] + kWrite.size(), std::ios::binary);
        file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        // A stream that failed to open stays failed through the write, so this test catches a bad
        // path too.
        if (!file) {
            std::cerr << "cannot write " << (argv[i] + kWrite.size()) << "\n";
            return 1;
        }
        // Writing the file ends the program; no benchmark runs in this mode.
        return 0;
    }
    // Initialize takes the flags it knows out of argv, so it must come before the check, which
    // treats what remains as an error.
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
