/*
 * Carries one intent from authentication to an outcome read from the chain, or to a record left
 * for verification. submit drives the steps in order: authenticate, probe, sign, journal, send,
 * wait; status handlers then work beside it on the same shared submission. Both sides change the
 * record through one write queue, which journals a change before memory shows it. The record is
 * journalled as submitting before the send, so a timeout after that is recorded as
 * unknownNeedsVerification and not as failed. After a restart hydrateDuplicateGuard has to load
 * the journal, or earlier unresolved records would not block a repeat.
 */
#include "chain/phase6b/transaction_runner.h"

#include "chain/fee_query.h"
#include "chain/hash_bytes.h"
#include "chain/phase6b/dispatch_event_decoder.h"
#include "chain/phase6b/transaction_finalization_policy.h"
#include "chain/phase6b/redaction.h"
#include "chain/phase6b/utc_time.h"
#include "platform/async/completion.h"
#include "platform/async/serial_queue.h"
#include "platform/async/timeout.h"
#include "platform/crypto/crypto.h"
#include "platform/hex/hex.h"
#include "platform/rpc/rpc_reply.h"
#include "platform/rpc/subscription.h"
#include "platform/rpc/transaction_status.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <set>
#include <string_view>

namespace zuvo::chain::phase6b {

namespace json = platform::json;
namespace async = platform::async;
namespace rpc = platform::rpc;
using platform::errors::StateError;
using platform::errors::TimeoutError;
using State = TransactionLifecycleState;
using Record = TransactionLifecycleRecord;

namespace {

constexpr std::string_view kDeadlineExpired = "The transaction confirmation deadline expired.";
constexpr std::string_view kMalformedBlock = "Inclusion block response is malformed.";
constexpr std::string_view kMalformedEvent = "An event of the extrinsic does not have the runtime's event form.";
// Goes into the submitting record as its mortalityPeriod. The sign callback is not given this
// value, so a change here alters the record and not the extrinsic that is signed.
constexpr int64_t kMortalityPeriod = 64;

/// The intent keys of the submissions running in this process.
std::set<std::string>& _processActiveIntents() {
    // One set serves all runner objects of the process, so a second runner cannot get a submission
    // past the check in submit.
    static std::set<std::string> active;
    return active;
}

/// Whether this process has already ended the records a crash left before submission.
bool& _crashLeftoversResolved() {
    // Becomes true when the pass in hydrateDuplicateGuard has run to its end;
    // forgetCrashLeftoverPass clears it, and the next hydration may then repeat the pass.
    static bool resolved = false;
    return resolved;
}

/// Holds an intent key in the active set for the life of one submit.
struct _ActiveIntent {
    std::string key;
    // Erasing in the destructor covers a normal return as well as an exception. A key left behind
    // would refuse later submissions of other intents too, because submit needs the whole set to
    // be empty.
    ~_ActiveIntent() { _processActiveIntents().erase(key); }
};

/// The working state of one submission, shared by the main flow, the status intake and the
/// handlers, which may outlive the submit that made it.
struct _Submission {
    std::shared_ptr<Phase6bTransactionJournal> journal;
    std::shared_ptr<DuplicateSubmissionGuard> guard;
    std::shared_ptr<rpc::RpcProvider> provider;
    std::shared_ptr<generated::zuvo::Zuvo> api;
    // Not owned. Handlers can outlive submit and still ask for the time left, so the clock has to
    // outlive them as well.
    async::Clock* clock = nullptr;
    async::Clock::Duration window{};
    Phase6bTransactionRunner::OnUpdate onUpdate;
    Phase6bTransactionRunner::VerifyPostState verifyPostState;
    std::optional<TransactionFinalizationPolicy> policy;

    // After construction this changes only in _writeNow, once the journal has taken the new
    // record, so it does not run ahead of the journal.
    Record current;
    async::Completion<Record> completion;
    /// Woken when the completion is set, for the main flow's wait.
    std::shared_ptr<async::Completion<void>> waker;
    std::shared_ptr<rpc::Subscription> subscription;
    // Kept apart from the write queue because a handler awaits its own writes. On a single queue
    // that write would stand behind the handler that is waiting for it, and neither could finish.
    async::SerialQueue statuses;
    /// Every change of the record is decided and written here, one after another.
    async::SerialQueue writes;
    // Tells handlers to stop at their next check. It can be true while the completion is still
    // unset, for example between the deadline and the last write in submit.
    bool closed = false;
    // Measured on the monotonic clock, so setting the wall clock does not move it. It is assigned
    // after the submitting record is journalled, before the first bounded call.
    std::chrono::steady_clock::time_point deadline{};
    std::string txHash;
    UtcTime submittedAt{};
    SignedZuvoExtrinsic extrinsic;

    explicit _Submission(Record first) : current(std::move(first)) {}

    bool done() const noexcept { return completion.isSet(); }
    bool stopped() const noexcept { return closed || done(); }
    void complete(const Record& record) {
        completion.setValue(record);
        _wake();
    }
    void fail(std::exception_ptr error) {
        completion.setError(std::move(error));
        _wake();
    }
    void _wake() {
        // Moving the pointer out empties the member, so a later call finds nothing to wake. It is
        // also empty while submit is not waiting yet; that case is covered by the done() check
        // before the wait.
        if (auto w = std::move(waker)) w->setValue();
    }
};
using SubmissionPtr = std::shared_ptr<_Submission>;

/// Picks the next record from the current one, or none to write nothing.
using Decide = std::function<std::optional<Record>(const Record&)>;

// The transition is worked out when the write's turn comes, from the record as it is then and not
// as it was when the write was queued. A transition the table forbids throws there and reaches
// whoever awaits the write.
Decide _to(State target, TransitionEvidence evidence = {}) {
    return [target, evidence](const Record& current) -> std::optional<Record> {
        return current.transitionTo(target, evidence);
    };
}

// Ignores the current record, so it suits only places where no other write can come in between:
// the submitting record before the watch exists, and the policy's result inside a finalized
// handler.
Decide _exactly(Record record) {
    return [record](const Record&) -> std::optional<Record> { return record; };
}

/// Journal first; only then the current record, the guard and the callback see the new record.
QCoro::Task<> _writeNow(SubmissionPtr s, Decide decide) {
    // Deciding inside the queued step means two writers cannot both act on the same old state. An
    // empty answer skips the journal, the guard and the callback alike.
    std::optional<Record> next = decide(s->current);
    if (!next) co_return;
    auto upsert = s->journal->upsert(*next);
    co_await std::move(upsert);
    // Reached only if the upsert did not throw. After a failed upsert the current record and the
    // guard still hold the previous state, and the callback has not reported a change that is not
    // stored.
    s->current = *next;
    s->guard->update(*next);
    if (s->onUpdate) s->onUpdate(*next);
}

// Awaiting the queued step passes a journal or transition error back to the caller, and lets
// callers read s->current right afterwards as the record just written.
QCoro::Task<> _write(SubmissionPtr s, Decide decide) {
    auto step = [s, decide = std::move(decide)]() { return _writeNow(s, decide); };
    auto queued = s->writes.run(std::move(step));
    co_await std::move(queued);
}

// Called by submit after the subscription arrives and by handlers before they act, since a status
// may be handled first. Whichever comes first moves submitting to submitted; the other finds a
// different state and writes nothing.
QCoro::Task<> _ensureSubmitted(SubmissionPtr s) {
    TransitionEvidence evidence;
    evidence.txHash = s->txHash;
    evidence.submittedAt = s->submittedAt;
    auto write = _write(s, [evidence](const Record& current) -> std::optional<Record> {
        if (current.state() != State::submitting) return std::nullopt;
        return current.transitionTo(State::submitted, evidence);
    });
    co_await std::move(write);
}

/// Cancels the watch, if there is one; never fails and tells the node once.
QCoro::Task<> _cancel(SubmissionPtr s) {
    auto subscription = s->subscription;
    if (!subscription) co_return;
    auto cancel = subscription->cancel();
    co_await std::move(cancel);
}

std::chrono::milliseconds _timeLeft(const _Submission& s) {
    // The cast drops fractions: 0.9 ms left becomes 0, which the callers treat as expired. After
    // the deadline the result is negative.
    return std::chrono::duration_cast<std::chrono::milliseconds>(s.deadline - s.clock->monotonicNow());
}

/// Runs what `start` gives within the time left before the deadline; with no time left it is
/// not started at all.
template <class T>
QCoro::Task<T> _boundedRpc(SubmissionPtr s, std::function<QCoro::Task<T>()> start) {
    // The time left is taken anew for each call, so the calls share one window. With a window of
    // 60 s and 45 s used, the next call gets 15 s, not 60 s.
    const auto left = _timeLeft(*s);
    if (left.count() <= 0) {
        // The error carries the whole confirmation window, not the zero or negative remainder.
        throw TimeoutError(std::chrono::duration_cast<std::chrono::microseconds>(s->window),
                           std::string(kDeadlineExpired));
    }
    auto bounded = async::withTimeout(start(), left, std::string(kDeadlineExpired), *s->clock);
    if constexpr (std::is_void_v<T>) {
        co_await std::move(bounded);
    } else {
        co_return co_await std::move(bounded);
    }
}

QCoro::Task<rpc::SubscriptionReply> _awaitArrival(std::shared_ptr<async::Completion<rpc::SubscriptionReply>> arrival) {
    co_return co_await *arrival;
}

/// Submits and hands the reply over. A subscription that arrives once the main flow has given
/// up on it is cancelled at once, so the node is told to stop the watch.
QCoro::Task<> _submitAndWatch(SubmissionPtr s, std::string extrinsicHex,
                              std::shared_ptr<async::Completion<rpc::SubscriptionReply>> arrival) {
    std::optional<rpc::SubscriptionReply> reply;
    // A coroutine may not co_await inside a catch block, so the error is stored here and dealt
    // with after it. The same pattern recurs wherever a failure must be followed by a journal
    // write.
    std::exception_ptr error;
    try {
        auto submit = s->provider->submitAndWatchExtrinsic(std::move(extrinsicHex));
        reply = co_await std::move(submit);
    } catch (...) {
        error = std::current_exception();
    }
    if (error) {
        // submit does not await this task, so the arrival is the one way an error here can reach
        // it.
        arrival->setError(error);
        co_return;
    }
    // closed can already be true here if the wait for the arrival ran out of time. s->subscription
    // was not set in that case, so _cancel would find nothing to cancel and this reply holds the
    // only handle.
    if (s->closed && reply->subscription) {
        auto cancel = reply->subscription->cancel();
        co_await std::move(cancel);
    }
    arrival->setValue(std::move(*reply));
}

// --- Evidence -----------------------------------------------------------------------------------

std::string _textOf(const json::Value& value) {
    return value.isString() ? value.asString() : jsonTextForm(value);
}

// Empty means null, {}, [] or "". The number 0 and the value false are not empty and so go on to
// the form check of the caller.
bool _emptyValue(const json::Value& value) {
    if (value.isNull()) return true;
    if (value.isMap()) return value.asMap().empty();
    if (value.isList()) return value.asList().empty();
    if (value.isString()) return value.asString().empty();
    return false;
}

/// The block's number, whether it holds the extrinsic, and the extrinsic's events and outcome.
QCoro::Task<_ExtrinsicEvidence> _evidenceAt(SubmissionPtr s, json::Value statusValue) {
    const std::string blockHash = _textOf(statusValue);
    const std::string unreadable = "Unable to read inclusion block " + blockHash + ".";
    // The events are read at this hash: anything but 32 bytes names no block.
    std::vector<uint8_t> hashBytesOfBlock;
    try {
        hashBytesOfBlock = hashBytes(blockHash);
    } catch (const platform::errors::FormatError&) {
        throw StateError(unreadable);
    }
    if (hashBytesOfBlock.size() != 32) throw StateError(unreadable);

    std::function<QCoro::Task<rpc::RpcReply>()> readBlock = [s, blockHash] {
        return s->provider->request("chain_getBlock", json::List{json::Value(blockHash)});
    };
    auto blockRead = _boundedRpc(s, std::move(readBlock));
    const rpc::RpcReply reply = co_await std::move(blockRead);
    // An error reply and a missing block both end up here. The throw takes the handler to
    // _statusFailure, which leaves the record for verification.
    if (reply.hasError() || !reply.result.isMap()) throw StateError(unreadable);
    const json::Value* block = reply.result.find("block");
    if (!block || !block->isMap()) throw StateError(std::string(kMalformedBlock));
    const json::Value* header = block->find("header");
    const json::Value* extrinsics = block->find("extrinsics");
    if (!header || !header->isMap() || !extrinsics || !extrinsics->isList()) {
        throw StateError(std::string(kMalformedBlock));
    }
    const BigInt number = _rpcInteger(header->find("number"));
    _ExtrinsicEvidence evidence;
    evidence.block = BlockReference(number, blockHash);

    std::optional<uint32_t> index;
    const auto& list = extrinsics->asList();
    // The position matters, not just the presence: events name their extrinsic by its index in
    // this list. The search stops at the first match.
    for (size_t i = 0; i < list.size(); ++i) {
        const std::vector<uint8_t> bytes = hashBytes(_textOf(list[i]));
        // Equal bytes settle the match without hashing. Otherwise the hash of the listed bytes is
        // compared with the hash that was journalled before sending.
        if (bytes == s->extrinsic.bytes ||
            platform::hex::sameHash(platform::hex::encode(platform::crypto::blake2b256(bytes)), s->txHash)) {
            index = static_cast<uint32_t>(i);
            break;
        }
    }
    // The block was read but does not hold the extrinsic. found stays false, and both callers then
    // end the submission as unknownNeedsVerification.
    if (!index) co_return evidence;

    generated::zuvo::BlockHash at{};
    // Relies on the length check above, which let only 32 bytes through.
    std::copy(hashBytesOfBlock.begin(), hashBytesOfBlock.end(), at.begin());
    using EventRecords = generated::types::frame_system::event_record::EventRecords;
    std::function<QCoro::Task<EventRecords>()> readEvents = [s, at] { return s->api->query.system.events(at); };
    auto eventsRead = _boundedRpc(s, std::move(readEvents));
    const EventRecords records = co_await std::move(eventsRead);

    namespace phase = generated::types::frame_system::phase;
    for (const auto& record : records) {
        // An event belongs to the extrinsic if its phase is ApplyExtrinsic with the same index.
        // With the extrinsic at position 2, events of ApplyExtrinsic(2) are kept, while those of
        // position 1 or of another phase are skipped.
        const auto* apply = record.phase.getIf<phase::ApplyExtrinsic>();
        if (!apply || apply->value0 != *index) continue;
        const json::Value event = record.event.toJson();
        // The expected form is two nested objects with one member each, such as {"System":
        // {"ExtrinsicSuccess": fields}}: the outer name is the pallet, the inner one the event.
        // Another form throws, because skipping it could hide the event that tells the outcome.
        if (!event.isMap() || event.asMap().size() != 1) throw StateError(std::string(kMalformedEvent));
        const auto& [pallet, value] = *event.asMap().begin();
        // A pallet with nothing under it names no event and is passed over, unlike a malformed
        // one, which throws.
        if (_emptyValue(value)) continue;
        if (!value.isMap() || value.asMap().size() != 1) throw StateError(std::string(kMalformedEvent));
        const auto& [name, fields] = *value.asMap().begin();
        // The fields are reduced before they enter the evidence, so the journal and the callback
        // receive the reduced form.
        evidence.events.emplace_back(pallet, name, _safeMap(_safeFields(fields)));
    }
    // Set after the events have been read in full. If a read or a form check throws, no evidence
    // is returned at all.
    evidence.found = true;
    evidence.dispatchResult = DispatchEventDecoder::decode(evidence.events);
    co_return evidence;
}

// --- Statuses -----------------------------------------------------------------------------------

QCoro::Task<> _endUnknown(SubmissionPtr s) {
    // The write comes before closed and the completion on purpose. If it throws, the submission is
    // still open, and _statusFailure can try again or pass the error on.
    auto write = _write(s, _to(State::unknownNeedsVerification));
    co_await std::move(write);
    s->closed = true;
    s->complete(s->current);
    auto cancel = _cancel(s);
    co_await std::move(cancel);
}

// Ends a submission whose final record is already written. The completion is set before the cancel
// is awaited, so submit can wake without waiting for the node to answer the cancel.
QCoro::Task<> _closeWith(SubmissionPtr s) {
    s->closed = true;
    s->complete(s->current);
    auto cancel = _cancel(s);
    co_await std::move(cancel);
}

QCoro::Task<PostStateVerification> _boundedVerify(SubmissionPtr s, Record record) {
    // The state check runs inside the same confirmation window as the chain reads, so a slow check
    // cannot extend the submission beyond its deadline.
    std::function<QCoro::Task<PostStateVerification>()> start = [s, record] { return s->verifyPostState(record); };
    auto bounded = _boundedRpc(s, std::move(start));
    co_return co_await std::move(bounded);
}

QCoro::Task<> _onInBlock(SubmissionPtr s, json::Value blockHash) {
    auto read = _evidenceAt(s, std::move(blockHash));
    const _ExtrinsicEvidence evidence = co_await std::move(read);
    // Submit may have given up while the block was being read. Evidence that arrives after that
    // must not start new transitions.
    if (s->stopped()) co_return;
    if (!evidence.found) {
        auto end = _endUnknown(s);
        co_await std::move(end);
        co_return;
    }
    TransitionEvidence found;
    found.inclusionBlock = evidence.block;
    found.relevantEvents = evidence.events;
    auto write = _write(s, [found](const Record& current) -> std::optional<Record> {
        // The first inBlock status moves the record. A repeated one finds inBlock or a later state
        // and writes nothing, so the inclusion block recorded first is kept.
        if (current.state() != State::submitted) return std::nullopt;
        return current.transitionTo(State::inBlock, found);
    });
    co_await std::move(write);
}

QCoro::Task<> _onFinalized(SubmissionPtr s, json::Value blockHash) {
    auto read = _evidenceAt(s, std::move(blockHash));
    const _ExtrinsicEvidence evidence = co_await std::move(read);
    if (s->stopped()) co_return;
    if (!evidence.found) {
        auto end = _endUnknown(s);
        co_await std::move(end);
        co_return;
    }
    TransitionEvidence finality;
    finality.finalityBlock = evidence.block;
    finality.relevantEvents = evidence.events;
    finality.dispatchResult = evidence.dispatchResult;
    finality.decodedModuleError = evidence.dispatchResult.moduleError();
    // Coming from inBlock, the inclusion block is left out of the evidence, and an empty member
    // keeps the value the record already has. The events are replaced by those read at the
    // finalized block.
    auto write = _write(s, [finality](const Record& current) -> std::optional<Record> {
        TransitionEvidence e = finality;
        // Found in its first block here: that block is also the inclusion block.
        if (current.state() == State::submitted) e.inclusionBlock = e.finalityBlock;
        return current.transitionTo(State::finalized, e);
    });
    co_await std::move(write);

    // Finality says where the extrinsic ended up, not whether its call worked. The record is
    // therefore journalled as finalized first and moved on by a second write, which gives onUpdate
    // two calls.
    switch (evidence.dispatchResult.status()) {
    case DispatchResultStatus::failure: {
        auto failed = _write(s, _to(State::failed));
        co_await std::move(failed);
        break;
    }
    case DispatchResultStatus::unknown: {
        auto unknown = _write(s, _to(State::unknownNeedsVerification));
        co_await std::move(unknown);
        break;
    }
    case DispatchResultStatus::success: {
        Phase6bTransactionRunner::VerifyPostState bounded = [s](Record record) { return _boundedVerify(s, record); };
        // s->current is the finalized record here, as its write was awaited above. A successful
        // dispatch alone is not yet success: the policy picks the resulting record, with the state
        // check at its disposal.
        auto resolve = s->policy->resolveSuccessfulDispatch(s->current, bounded);
        const Record resolved = co_await std::move(resolve);
        auto written = _write(s, _exactly(resolved));
        co_await std::move(written);
        break;
    }
    }
    auto close = _closeWith(s);
    co_await std::move(close);
}

QCoro::Task<> _onInvalid(SubmissionPtr s) {
    // From a block the wallet itself read, "invalid" does not prove that nothing happened: that
    // stays for a person to verify, and keeps the intent blocked. Only from submitted is it failed.
    auto write = _write(s, [](const Record& current) -> std::optional<Record> {
        return current.transitionTo(current.state() == State::inBlock ? State::unknownNeedsVerification : State::failed);
    });
    co_await std::move(write);
    auto close = _closeWith(s);
    co_await std::move(close);
}

std::string _lower(std::string text) {
    // The unsigned char parameter matters: std::tolower is undefined for negative values, which a
    // plain char can hold for bytes above 127.
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
    return text;
}

QCoro::Task<> _handleStatus(SubmissionPtr s, rpc::TransactionStatus status) {
    if (s->stopped()) co_return;
    const std::string type = _lower(status.type);
    // Neither status says anything about a block, so the record does not move for them. The step
    // to submitted is then left to submit itself.
    if (type == "ready" || type == "broadcast") co_return;
    auto ensure = _ensureSubmitted(s);
    co_await std::move(ensure);
    // Asked again because the write above was awaited, and submit may have closed the submission
    // in the meantime.
    if (s->stopped()) co_return;
    if (type == "inblock") {
        auto handle = _onInBlock(s, status.value);
        co_await std::move(handle);
    } else if (type == "finalized") {
        auto handle = _onFinalized(s, status.value);
        co_await std::move(handle);
    } else if (type == "invalid") {
        auto handle = _onInvalid(s);
        co_await std::move(handle);
    } else if (type == "dropped" || type == "usurped" || type == "retracted" || type == "finalitytimeout") {
        // None of these four proves that the extrinsic stays off the chain. Recording failed would
        // free the intent for a second submission, so the record is kept unresolved. A type not
        // listed here changes nothing beyond submitted.
        auto end = _endUnknown(s);
        co_await std::move(end);
    }
}

/// A handler failed: what may have reached the chain stays for verification.
QCoro::Task<> _statusFailure(SubmissionPtr s) {
    // If the outcome is already set, the failure came after it, and the outcome stands; what is
    // left to do is the cancel.
    if (!s->done()) {
        s->closed = true;
        std::exception_ptr error;
        try {
            // Brings a record that is still submitting to submitted first, because the next write
            // acts only on submitted, inBlock and finalized.
            auto ensure = _ensureSubmitted(s);
            co_await std::move(ensure);
            auto write = _write(s, [](const Record& current) -> std::optional<Record> {
                const State state = current.state();
                // A record in another state, such as failed or succeeded, already has its result
                // and is left as it is.
                if (state != State::submitted && state != State::inBlock && state != State::finalized) return std::nullopt;
                return current.transitionTo(State::unknownNeedsVerification);
            });
            co_await std::move(write);
        } catch (...) {
            error = std::current_exception();
        }
        // Callers of submit see an exception only if the journal write itself failed. Otherwise
        // they get the record, and the error that stopped the handler is not passed on.
        if (error) s->fail(error);
        else s->complete(s->current);
    }
    auto cancel = _cancel(s);
    co_await std::move(cancel);
}

QCoro::Task<> _handleOrFail(SubmissionPtr s, rpc::TransactionStatus status) {
    // Keeps a handler's exception from leaving the queued step, whose result the intake does not
    // await.
    bool failed = false;
    try {
        auto handle = _handleStatus(s, std::move(status));
        co_await std::move(handle);
    } catch (...) {
        failed = true;
    }
    if (failed) {
        auto failure = _statusFailure(s);
        co_await std::move(failure);
    }
}

/// Reads the watch's notices in order and queues one handler per status. Notices that carry an
/// error, and the end of the stream, are left to the deadline.
QCoro::Task<> _statusIntake(SubmissionPtr s, std::shared_ptr<rpc::Subscription> subscription) {
    while (true) {
        std::optional<rpc::SubscriptionNotice> notice;
        try {
            auto next = subscription->next();
            notice = co_await std::move(next);
        } catch (...) {
            co_return;
        }
        if (!notice) co_return;
        // Once the submission has stopped, notices are still read to the end of the stream but no
        // longer queued.
        if (s->stopped()) continue;
        if (notice->error || !notice->status) continue;
        auto step = [s, status = *notice->status]() { return _handleOrFail(s, status); };
        // Queued, not awaited: the handlers run one after another while the intake reads on.
        auto queued = s->statuses.run(std::move(step));
        (void)queued;
    }
}

QCoro::Task<> _drained(SubmissionPtr s) {
    // An empty step at the tail of the serial queue finishes only after the handlers queued before
    // it, so awaiting it waits for them.
    auto last = s->statuses.run([]() -> QCoro::Task<> { co_return; });
    co_await std::move(last);
}

QCoro::Task<> _waitForCompletionOrDeadline(SubmissionPtr s) {
    // Nothing is awaited between the done() check and storing the waker, so an outcome set by a
    // resumed handler is either seen here or finds the waker. The timer holds the waker itself and
    // wakes submit when time runs out.
    const auto left = _timeLeft(*s);
    if (s->done() || left.count() <= 0) co_return;
    auto waker = std::make_shared<async::Completion<void>>();
    s->waker = waker;
    async::TimerHandle timer = s->clock->callAfter(left, [waker] { waker->setValue(); });
    co_await *waker;
    timer.cancel();
}

QCoro::Task<Record> _awaitCompletion(SubmissionPtr s) {
    co_return co_await s->completion;
}

} // namespace

// --- Exceptions and the guard ------------------------------------------------------------------

DuplicateSubmissionException::DuplicateSubmissionException()
    : Error("", "A transaction for this intent is already active or needs verification.") {}

void DuplicateSubmissionGuard::register_(const TransactionLifecycleRecord& record) {
    // A held record that succeeded or failed no longer blocks and is replaced by the new one. An
    // unresolved one refuses the new submission, even if it is the very same record.
    const auto* held = find(record.intentKey());
    if (held && held->protectsAgainstDuplicate()) throw DuplicateSubmissionException();
    _records.insert_or_assign(record.intentKey(), record);
}

void DuplicateSubmissionGuard::update(const TransactionLifecycleRecord& record) {
    const auto* held = find(record.intentKey());
    // Stricter than register_: another id is refused even if the held record is resolved. An id
    // contains the creation time, so two attempts at one intent have different ids, and an attempt
    // may update only its own entry.
    if (held && held->id() != record.id()) throw DuplicateSubmissionException();
    _records.insert_or_assign(record.intentKey(), record);
}

void DuplicateSubmissionGuard::restore(const std::vector<TransactionLifecycleRecord>& records) {
    std::vector<std::string> order;
    std::map<std::string, std::vector<const TransactionLifecycleRecord*>> groups;
    for (const auto& record : records) {
        if (!record.protectsAgainstDuplicate()) continue;
        // Grouping shows whether one intent has several unresolved records. For records of the
        // intents B, A, B the order is B, A and the group of B has two entries, so the error names
        // B. Without the separate list the map would give the keys sorted.
        auto& group = groups[record.intentKey()];
        if (group.empty()) order.push_back(record.intentKey());
        group.push_back(&record);
    }
    for (const auto& key : order) {
        const auto& group = groups[key];
        if (group.size() > 1) {
            throw StateError("Multiple unresolved submissions exist for intent " + key +
                             ". Every record must be reconciled before retry.");
        }
        const auto* held = find(key);
        if (held && held->protectsAgainstDuplicate()) {
            if (held->id() != group.front()->id()) {
                throw StateError("In-memory and durable unresolved transaction records conflict.");
            }
            // The same record is already held in memory. It stays, since a running submission may
            // have moved it on after the journal was read.
            continue;
        }
        _records.insert_or_assign(key, *group.front());
    }
}

// Gives null for an unknown key. The pointer leads into the guard's own table, so a later update
// under the same key changes the record it shows.
const TransactionLifecycleRecord* DuplicateSubmissionGuard::find(const std::string& intentKey) const {
    auto it = _records.find(intentKey);
    return it == _records.end() ? nullptr : &it->second;
}

// --- Readers and the build gate ----------------------------------------------------------------

BigInt _rpcInteger(const json::Value* value) {
    return rpcInteger(value);
}

void requirePhase6bCallEnabledForBuild(const TransactionIntent& intent) {
    // The restriction concerns this one pallet; calls of other pallets pass unchecked. Within it,
    // a call has to be in the set to be submitted, so a new participant call must be added there.
    if (intent.pallet() != "AiPredictions") return;
    static const std::set<std::string, std::less<>> participantCalls{
        "stake_on_prediction_outcome_side", "unstake_from_prediction_outcome_side", "claim_prediction_market_payout"};
    if (!participantCalls.contains(intent.call())) {
        throw StateError("This production participant build cannot submit " + intent.call() + ".");
    }
}

// --- The runner ----------------------------------------------------------------------------------

Phase6bTransactionRunner::Phase6bTransactionRunner(std::shared_ptr<generated::zuvo::Zuvo> api,
                                                   std::shared_ptr<Phase6bTransactionJournal> journal,
                                                   std::shared_ptr<rpc::RpcProvider> provider,
                                                   const platform::settings::Settings& settings)
    : _api(std::move(api)), _journal(std::move(journal)), _provider(std::move(provider)), _settings(settings),
      _guard(std::make_shared<DuplicateSubmissionGuard>()) {}

std::vector<std::string> Phase6bTransactionRunner::activeIntents() {
    const auto& active = _processActiveIntents();
    return {active.begin(), active.end()};
}

void Phase6bTransactionRunner::forgetCrashLeftoverPass() { _crashLeftoversResolved() = false; }

QCoro::Task<> Phase6bTransactionRunner::hydrateDuplicateGuard() {
    const auto journal = _journal;
    const auto guard = _guard;
    // Leftovers are only what a previous process left: never while a submission runs here, and
    // never while another process may hold the store (its records there may be live).
    const bool resolveLeftovers =
        journal->storeHeldExclusively() && !_crashLeftoversResolved() && _processActiveIntents().empty();
    auto load = journal->load();
    std::vector<Record> records = co_await std::move(load);
    // The conditions are tested a second time because loading was awaited: a submission, or
    // another hydration, may have run meanwhile.
    if (resolveLeftovers && !_crashLeftoversResolved() && _processActiveIntents().empty()) {
        for (auto& record : records) {
            // These two states come before the submitting record, which is journalled ahead of the
            // send, so nothing was sent for them and failed is accurate. A leftover in submitting
            // or later may have reached the chain and stays unresolved.
            if (record.state() != State::awaitingAuthentication && record.state() != State::signing) continue;
            Record failed = record.transitionTo(State::failed);
            auto upsert = journal->upsert(failed);
            co_await std::move(upsert);
            // Puts the failed record into the list as well, so that restore below no longer counts
            // it as unresolved.
            record = failed;
        }
        // Set after the loop, so a journal error part of the way leaves the pass to be repeated by
        // the next hydration.
        _crashLeftoversResolved() = true;
    }
    guard->restore(records);
}

QCoro::Task<TransactionLifecycleRecord> Phase6bTransactionRunner::submit(TransactionIntent intent,
                                                                        Authenticate authenticate, Probe probe,
                                                                        Sign sign, OnUpdate onUpdate,
                                                                        VerifyPostState verifyPostState) {
    // 1. The build gate.
    requirePhase6bCallEnabledForBuild(intent);

    // 2. One submission at a time in the whole process.
    auto& active = _processActiveIntents();
    // The set must be empty, not merely lack this key, so a running submission of a different
    // intent also refuses this one.
    if (!active.empty()) throw DuplicateSubmissionException();
    active.insert(intent.key());
    const _ActiveIntent activeIntent{intent.key()};

    // 3. The first record, not journalled, registered with the guard.
    async::Clock* clock = _settings.clock;
    auto s = std::make_shared<_Submission>(Record::preparing(toUtcTime(clock->utcNow()), intent, true));
    s->journal = _journal;
    s->guard = _guard;
    s->provider = _provider;
    s->api = _api;
    s->clock = clock;
    s->policy.emplace(*clock);
    s->window = _settings.operationDeadline;
    s->onUpdate = std::move(onUpdate);
    s->verifyPostState = std::move(verifyPostState);
    // Comes before the first write: if an earlier record of the intent is unresolved, this throws
    // and the journal stays untouched.
    s->guard->register_(s->current);

    // 4. Journalled before the user is asked.
    auto awaiting = _write(s, _to(State::awaitingAuthentication));
    co_await std::move(awaiting);

    // 5. Authentication.
    std::exception_ptr failure;
    bool authenticated = false;
    try {
        auto asked = authenticate();
        authenticated = co_await std::move(asked);
    } catch (...) {
        failure = std::current_exception();
    }
    // A refusal and an error are both journalled as failed but end differently: a refusal returns
    // the failed record, an error is thrown again after the write.
    if (failure || !authenticated) {
        auto failed = _write(s, _to(State::failed));
        co_await std::move(failed);
        if (failure) std::rethrow_exception(failure);
        co_return s->current;
    }

    // 6. The runtime context, still awaiting authentication in the journal.
    std::optional<ZuvoSigningContext> context;
    try {
        auto proving = probe();
        context = co_await std::move(proving);
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        auto failed = _write(s, _to(State::failed));
        co_await std::move(failed);
        std::rethrow_exception(failure);
    }

    // 7–8. Signing, journalled first.
    auto signing = _write(s, _to(State::signing));
    co_await std::move(signing);
    try {
        auto signed_ = sign(*context);
        s->extrinsic = co_await std::move(signed_);
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        auto failed = _write(s, _to(State::failed));
        co_await std::move(failed);
        std::rethrow_exception(failure);
    }

    // 9–10. The hash and time, journalled in the submitting record before anything is sent.
    s->txHash = platform::hex::encode(platform::crypto::blake2b256(s->extrinsic.bytes));
    s->submittedAt = toUtcTime(clock->utcNow());
    // The nonce and the mortality reference are taken from the signed extrinsic, the genesis hash
    // from the probed context. A record that is found after a crash then carries what is needed to
    // look for the extrinsic.
    TransitionEvidence submission;
    submission.nonce = s->extrinsic.nonce;
    submission.genesisHash = context->genesisHash;
    submission.mortalityReferenceBlock = s->extrinsic.mortalityReferenceBlock;
    submission.mortalityPeriod = kMortalityPeriod;
    submission.txHash = s->txHash;
    submission.submittedAt = s->submittedAt;
    std::optional<Record> submitting;
    try {
        // Built outside the write queue, so evidence that breaks a record invariant is caught
        // while nothing has been sent, and failed is still a true result.
        submitting = s->current.transitionTo(State::submitting, submission);
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        auto failed = _write(s, _to(State::failed));
        co_await std::move(failed);
        std::rethrow_exception(failure);
    }
    // If this write throws, the exception leaves submit before the send. An extrinsic is not
    // handed to the node without its hash in the journal.
    auto journalled = _write(s, _exactly(*submitting));
    co_await std::move(journalled);

    // 11. The confirmation window starts now.
    s->deadline = clock->monotonicNow() + s->window;

    // 12. Submit and watch.
    std::exception_ptr stepError;
    try {
        // The send runs as a task of its own, and only the wait for its arrival is bounded. After
        // a timeout the send can still finish, which is why _submitAndWatch looks at closed.
        auto arrival = std::make_shared<async::Completion<rpc::SubscriptionReply>>();
        auto sending = _submitAndWatch(s, platform::hex::encode(s->extrinsic.bytes), arrival);
        (void)sending;
        std::function<QCoro::Task<rpc::SubscriptionReply>()> waitForIt = [arrival] { return _awaitArrival(arrival); };
        auto obtain = _boundedRpc(s, std::move(waitForIt));
        const rpc::SubscriptionReply reply = co_await std::move(obtain);
        // An error reply takes the same path as a timeout: the record becomes
        // unknownNeedsVerification and the error goes to the caller.
        if (reply.reply.hasError()) throw rpc::RpcCallError("author_submitAndWatchExtrinsic", *reply.reply.error);
        // Stored before the intake starts, so that the first handler to finish already finds
        // something to cancel.
        s->subscription = reply.subscription;
        auto intake = _statusIntake(s, reply.subscription);
        (void)intake;
        auto ensure = _ensureSubmitted(s);
        co_await std::move(ensure);
    } catch (...) {
        stepError = std::current_exception();
    }
    if (stepError) {
        // Set before the first await of this branch, so that handlers stop and a subscription that
        // arrives late is cancelled.
        s->closed = true;
        std::exception_ptr writeError;
        if (!s->done()) {
            try {
                auto unknown = _write(s, _to(State::unknownNeedsVerification));
                co_await std::move(unknown);
            } catch (...) {
                writeError = std::current_exception();
            }
        }
        auto cancel = _cancel(s);
        co_await std::move(cancel);
        // A failed journal write takes precedence over the original error, because the stored
        // record may then be behind what happened.
        std::rethrow_exception(writeError ? writeError : stepError);
    }

    // 13. Wait for the outcome or the deadline.
    auto waiting = _waitForCompletionOrDeadline(s);
    co_await std::move(waiting);

    // 14. The deadline passed: let queued handlers finish, then what is open stays unknown.
    if (!s->done()) {
        // Closing comes before draining: queued handlers that have not begun return at once, and
        // one that is reading a block stops after the read. One that is already past its checks
        // may still finish with a real outcome.
        s->closed = true;
        auto drained = _drained(s);
        co_await std::move(drained);
        // Checked again because a drained handler may have set the outcome, which must not be
        // overwritten with unknown.
        if (!s->done()) {
            try {
                auto unknown = _write(s, _to(State::unknownNeedsVerification));
                co_await std::move(unknown);
                s->complete(s->current);
            } catch (...) {
                s->fail(std::current_exception());
            }
        }
    }
    auto cancel = _cancel(s);
    co_await std::move(cancel);

    // 15. The outcome.
    auto outcome = _awaitCompletion(s);
    // Gives the final record, or throws the error that fail() stored when that record could not be
    // written.
    co_return co_await std::move(outcome);
}

} // namespace zuvo::chain::phase6b
