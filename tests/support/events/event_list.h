#pragma once

#include "generated/zuvo/types/frame_system/event_record/event_record.h"
#include "generated/zuvo/types/sp_runtime/dispatch_error/dispatch_error.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace zuvo::testing::events {

using RuntimeEvent = generated::types::zuvo_runtime::runtime_event::RuntimeEvent;
using EventRecord = generated::types::frame_system::event_record::EventRecord;
using EventRecords = generated::types::frame_system::event_record::EventRecords;
using DispatchError = generated::types::sp_runtime::dispatch_error::DispatchError;

/// System.ExtrinsicSuccess with a small normal-class weight.
RuntimeEvent extrinsicSuccess();
/// System.ExtrinsicFailed with `error`.
RuntimeEvent extrinsicFailed(DispatchError error);
/// Sudo.Sudid with Ok, or Err(error).
RuntimeEvent sudid(const DispatchError* error = nullptr);
/// Balances.Deposit of `amount` to the account of 32 `who` bytes: an event with fields.
RuntimeEvent deposit(uint8_t who, uint64_t amount);

/// DispatchError::Module of the pallet at `index` with four error bytes.
DispatchError moduleError(uint8_t index, std::array<uint8_t, 4> error);
DispatchError badOrigin();

EventRecord applyExtrinsic(uint32_t index, RuntimeEvent event);
EventRecord initialization(RuntimeEvent event);
EventRecord finalization(RuntimeEvent event);

/// `count` Balances.Transfer records (88 bytes each), one per extrinsic of a run of blocks: the
/// accounts and amounts change with the index, the amounts from a few units up to u128 values
/// above 2^64 on every 97th record.
EventRecords transfers(size_t count);

/// The SCALE bytes of the list as a storage value: "0x" + hex, as a node serves System.Events.
std::string eventListHex(const EventRecords& records);

} // namespace zuvo::testing::events
