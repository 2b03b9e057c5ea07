/*
 * Builds runtime events, dispatch errors and event records from the generated types, and encodes a
 * list of records as the hex text of a storage value. An event is made first, then wrapped in a
 * record that states its phase, and the finished list goes to eventListHex(). Nothing is shared
 * between calls, so equal arguments give equal bytes.
 */
#include "support/events/event_list.h"

#include "platform/hex/hex.h"

namespace zuvo::testing::events {
namespace types = generated::types;
namespace re = types::zuvo_runtime::runtime_event;
namespace sys = types::frame_system::pallet::event;
namespace ph = types::frame_system::phase;
namespace de = types::sp_runtime::dispatch_error;

namespace {

types::frame_system::dispatch_event_info::DispatchEventInfo _info() {
    types::frame_system::dispatch_event_info::DispatchEventInfo info{};
    info.weight.refTime = generated::engine::Compact(generated::engine::BigInt(1000));
    info.weight.proofSize = generated::engine::Compact(generated::engine::BigInt(10));
    return info;
}

} // namespace

RuntimeEvent extrinsicSuccess() {
    return re::System{sys::Event(sys::ExtrinsicSuccess{_info()})};
}

RuntimeEvent extrinsicFailed(DispatchError error) {
    return re::System{sys::Event(sys::ExtrinsicFailed{std::move(error), _info()})};
}

// A null `error`, the default, selects Ok; otherwise the result holds Err with the pointed-to
// error, which is only read.
RuntimeEvent sudid(const DispatchError* error) {
    namespace sudo = types::pallet_sudo::pallet::event;
    de::DispatchResult result = error ? de::DispatchResult::err(*error) : de::DispatchResult::ok();
    return re::Sudo{sudo::Event(sudo::Sudid{std::move(result)})};
}

RuntimeEvent deposit(uint8_t who, uint64_t amount) {
    namespace balances = types::pallet_balances::pallet::event;
    balances::Deposit event{};
    // Count and value in parentheses: deposit(1, ...) names the account made of 32 bytes 0x01.
    event.who = generated::engine::FixedBytes<32>(generated::engine::Bytes(32, who));
    event.amount = generated::engine::U128(generated::engine::BigInt(amount));
    return re::Balances{balances::Event(std::move(event))};
}

DispatchError moduleError(uint8_t index, std::array<uint8_t, 4> error) {
    return de::Module{types::sp_runtime::module_error::ModuleError{index, generated::engine::FixedBytes<4>(error)}};
}

DispatchError badOrigin() { return de::kBadOrigin; }

EventRecord applyExtrinsic(uint32_t index, RuntimeEvent event) {
    // The empty last field is the record's topic list, which still takes one byte when encoded.
    return EventRecord{ph::Phase(ph::ApplyExtrinsic{index}), std::move(event), {}};
}

EventRecord initialization(RuntimeEvent event) {
    return EventRecord{ph::Phase(ph::kInitialization), std::move(event), {}};
}

EventRecord finalization(RuntimeEvent event) {
    return EventRecord{ph::Phase(ph::kFinalization), std::move(event), {}};
}

EventRecords transfers(size_t count) {
    namespace balances = types::pallet_balances::pallet::event;
    using generated::engine::BigInt;
    EventRecords records;
    records.reserve(count);
    for (size_t i = 0; i < count; ++i) {
        generated::engine::Bytes from(32), to(32);
        for (size_t b = 0; b < 32; ++b) {
            // The cast keeps the low eight bits: record 1 starts with 7, 38 in `from` and 18, 35
            // in `to`. The account pairs repeat after 256 records.
            from[b] = static_cast<uint8_t>(i * 7 + b * 31);
            to[b] = static_cast<uint8_t>(i * 13 + b * 17 + 5);
        }
        // Record 1 carries 2,000,000,000,037. Record 97 also gets 2^(64+37); the shift never
        // passes 123, so the sum fits a u128.
        BigInt amount = BigInt(i + 1) * 1'000'000'000'000ULL + i * 37;
        if (i % 97 == 0) amount += BigInt(1) << (64 + i % 60);
        balances::Transfer event{};
        event.from = generated::engine::FixedBytes<32>(std::move(from));
        event.to = generated::engine::FixedBytes<32>(std::move(to));
        event.amount = generated::engine::U128(std::move(amount));
        // The extrinsic index starts again at 0 after 40 records, as in a new block: record 41 has
        // index 1.
        records.push_back(applyExtrinsic(static_cast<uint32_t>(i % 40), re::Balances{balances::Event(std::move(event))}));
    }
    return records;
}

std::string eventListHex(const EventRecords& records) {
    // The count is encoded before the records, so an empty list gives "0x00", not an empty value.
    return platform::hex::encode(types::frame_system::event_record::EventRecordsCodec.encode(records));
}

} // namespace zuvo::testing::events
