/*
 * Checks that a node reports the expected chain identity, offers the fee RPC and serves the
 * expected runtime metadata; the first stage that fails throws. The finalized head is read first,
 * because the runtime version and the metadata are then requested at that block. The replies
 * become one identity, compared as a whole, and only after it passes are the method list and the
 * metadata examined. The metadata step stands apart as a static method: it decodes the bytes,
 * compares their digest, then holds the call and storage names against the two required tables.
 */
#include "chain/zuvo_nelk_compatibility.h"

#include "chain/hash_bytes.h"
#include "platform/async/await_all.h"
#include "platform/hex/hex.h"
#include "platform/metadata/metadata_decoder.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <map>
#include <set>

namespace zuvo::chain {

namespace json = platform::json;
using platform::rpc::RpcReply;

namespace {

constexpr int64_t kMaxRpcInt = 2'147'483'647;

/// The text form of a JSON value: text as it is, numbers in decimal (a real number always with
/// a fraction or exponent, 15.0 reads "15.0"), lists and objects as compact JSON; absent or null
/// gives the empty text.
std::string _textForm(const json::Value* value) {
    if (value == nullptr || value->isNull()) return "";
    switch (value->kind()) {
    case json::Value::Kind::String: return value->asString();
    case json::Value::Kind::Bool: return value->asBool() ? "true" : "false";
    case json::Value::Kind::Int: return std::to_string(value->asInt());
    case json::Value::Kind::BigInt: return value->asBigInt().str();
    case json::Value::Kind::Double: {
        // to_chars without a format writes the shortest text that reads back as the same double,
        // so 15.0 comes out as "15". The added ".0" keeps it distinct from an integer: _rpcInt
        // refuses "15.0" at the dot. Infinities and NaN get no suffix.
        const double d = value->asDouble();
        char buf[64];
        const auto end = std::to_chars(buf, buf + sizeof buf, d).ptr;
        std::string text(buf, end);
        if (std::isfinite(d) && text.find_first_of(".e") == std::string::npos) text += ".0";
        return text;
    }
    default: return json::toCompact(*value);
    }
}

const std::string& _requiredString(const RpcReply& reply, std::string_view name) {
    // An error reply and a result of another JSON type fail alike, and the node's own error text
    // is not carried into the message.
    if (reply.hasError() || !reply.result.isString()) {
        throw ZuvoNelkCompatibilityException(std::string(name) + " returned an invalid response.");
    }
    // This is a reference, so the reply must outlive its use; verify() keeps its replies in locals
    // until it ends.
    return reply.result.asString();
}

const json::Map& _requiredMap(const RpcReply& reply, std::string_view name) {
    if (reply.hasError() || !reply.result.isMap()) {
        throw ZuvoNelkCompatibilityException(std::string(name) + " returned an invalid response.");
    }
    return reply.result.asMap();
}

/// A list of exactly one element gives that element; anything else is returned unchanged.
const json::Value* _singlePropertyValue(const json::Value* value) {
    // ["ZUVK"] thus reads as ZUVK. A list of two stays a list, and its compact JSON can neither
    // equal the expected symbol nor parse as a number.
    if (value != nullptr && value->isList() && value->asList().size() == 1) return &value->asList().front();
    return value;
}

std::string _singleProperty(const json::Value* value) {
    return _textForm(_singlePropertyValue(value));
}

/// Parses digits of the given base into a value no larger than kMaxRpcInt; false otherwise.
bool _parseBounded(std::string_view digits, int base, int64_t& out) {
    // Without this test an absent field, whose text form is empty, would parse as 0; a bare "0x"
    // or "+" is refused here too.
    if (digits.empty()) return false;
    int64_t v = 0;
    for (char c : digits) {
        int d;
        if (c >= '0' && c <= '9') d = c - '0';
        else if (base == 16 && c >= 'a' && c <= 'f') d = c - 'a' + 10;
        else if (base == 16 && c >= 'A' && c <= 'F') d = c - 'A' + 10;
        else return false;
        v = v * base + d;
        // Tested after each digit, so v is never above 2147483647 * 16 + 15 here and cannot
        // overflow int64_t however long the text is. "2147483648" fails on its last digit, where
        // 214748364 * 10 + 8 passes the limit by one.
        if (v > kMaxRpcInt) return false;
    }
    out = v;
    return true;
}

/// Metadata hex as the node sent it: one leading "0x" removed, an even number of hex digits.
std::vector<uint8_t> _decodeRpcHex(const std::string& text) {
    std::string_view rest(text);
    if (rest.starts_with("0x")) rest.remove_prefix(2);
    // `rest` serves only this length test; the whole text, prefix included, goes on to hashBytes.
    if (rest.size() % 2 != 0) throw ZuvoNelkCompatibilityException("metadata hex is malformed.");
    return hashBytes(text);
}

/// A JSON integer unchanged, with no range test (never narrowed); anything else through its text
/// form, as hex after "0x" or as decimal, non-negative and at most 2^31 - 1. Null means absent.
BigInt _rpcInt(const json::Value* value, std::string_view name) {
    // Size and sign are left for the identity comparison to judge: a JSON -5 passes here and is
    // later listed as a mismatch, while the text "-5" throws below.
    if (value != nullptr && value->isInteger()) return value->asBigInt();
    const std::string text = _textForm(value);
    std::string_view digits(text);
    int base = 10;
    // A sign and a hex prefix exclude each other: "0xf" gives 15, but "+0xf" is then read as
    // decimal and fails at the x.
    if (digits.starts_with("0x")) {
        digits.remove_prefix(2);
        base = 16;
    } else if (digits.starts_with("+")) {
        digits.remove_prefix(1);
    } else if (digits.starts_with("-")) {
        // Only zero may carry a minus sign; anything else is negative.
        digits.remove_prefix(1);
        // "-0" and "-000" go on as zeros and give 0. For "-5" or a lone "-" the digits become "-",
        // which _parseBounded refuses because it is no digit.
        if (digits.empty() || digits.find_first_not_of('0') != std::string_view::npos) digits = "-";
    }
    int64_t parsed = 0;
    if (!_parseBounded(digits, base, parsed)) {
        throw ZuvoNelkCompatibilityException(std::string(name) + " is missing or invalid.");
    }
    return BigInt(parsed);
}

// Goes through the pallets in table order and stops at the first one that is absent or incomplete.
// Names found beyond the required ones are ignored.
void _verifyRequiredSurface(std::string_view kind, const std::map<std::string, std::set<std::string>>& found,
                            const RequiredSurface& required) {
    for (const auto& [pallet, names] : required) {
        const auto it = found.find(pallet);
        if (it == found.end()) {
            throw ZuvoNelkCompatibilityException("required " + pallet + " pallet is absent from metadata.");
        }
        std::vector<std::string> missing;
        for (const std::string& name : names) {
            if (!it->second.contains(name)) missing.push_back(name);
        }
        if (missing.empty()) continue;
        // Sorted so that the message does not depend on the order in the table: Nfts without
        // set_price and buy_item is reported as "buy_item, set_price".
        std::sort(missing.begin(), missing.end());
        std::string list;
        for (const std::string& name : missing) list += (list.empty() ? "" : ", ") + name;
        throw ZuvoNelkCompatibilityException(pallet + " is missing required " + std::string(kind) +
                                             " entries: " + list + ".");
    }
}

} // namespace

// Names must match the metadata's spelling exactly, case included. A name added here makes the
// check refuse a runtime that lacks it.
const RequiredSurface& requiredCallSurface() {
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid.
    static const RequiredSurface surface{
        {"Balances", {"transfer_allow_death", "transfer_keep_alive"}},
        {"Staking", {"bond", "bond_extra", "nominate", "unbond", "withdraw_unbonded"}},
        {"AiPredictions",
         {"register_model", "approve_model", "suspend_model", "reject_model", "set_model_submitter",
          "submit_prediction", "tokenize_prediction", "validate_prediction", "close_prediction",
          "stake_on_prediction_outcome_side", "unstake_from_prediction_outcome_side", "propose_prediction_outcome",
          "finalize_prediction_outcome_after_dispute_window", "admin_finalize_prediction_outcome",
          "claim_prediction_market_payout"}},
        {"Nfts", {"set_price", "buy_item", "create_swap", "claim_swap"}},
        {"SecurityBudget", {"claim_reward_page"}},
        {"ZuvoNelkAssetAllocator", {"create_collection", "mint_item"}},
    };
    return surface;
}

// Same rules as for the calls, but matched against storage entry names, so a pallet such as
// Staking can stand in both tables with different names.
const RequiredSurface& requiredStorageSurface() {
    static const RequiredSurface surface{
        {"System", {"Account", "Number", "BlockHash", "Events"}},
        {"TransactionPayment", {"NextFeeMultiplier"}},
        {"Session", {"Validators"}},
        {"Staking",
         {"ValidatorCount", "Bonded", "MinValidatorBond", "Ledger", "Validators", "Nominators", "CurrentEra",
          "ActiveEra", "ErasValidatorReward", "ErasRewardPoints"}},
        {"AiPredictions",
         {"Models", "Predictions", "ModelOnboardingConfig", "PredictionTokens", "StakingConfig",
          "PredictionTokenSideStakes", "PredictionTokenSideTotals", "PredictionTokenSidePayoutClaims",
          "PredictionTokenMarketLocked", "PredictionTokenMarketAccounting"}},
        {"Nfts", {"Collection", "Item", "CollectionMetadataOf", "ItemMetadataOf", "ItemPriceOf", "PendingSwapOf"}},
        {"SecurityBudget",
         {"Active", "FirstEligibleEra", "EraBudgets", "EligibleValidatorPoints", "ClaimedPages", "ExpiredEras",
          "EraLiability", "StakingPaidTotal", "AllocationPaused"}},
        {"ZuvoNelkAssetAllocator", {"SchemaVersion", "NextCollectionId", "NextItemId", "NextCollectionCreator"}},
    };
    return surface;
}

void ZuvoNelkRuntimeIdentity::verify(std::string_view approvedGenesisHash) const {
    // Items carry the reported value, not the expected one: spec version 16 with address format 0
    // and the rest matching gives "(specVersion=16, ss58Prefix=0)".
    std::vector<std::string> items;
    // The expected values are constants here, except for the genesis hash, which the caller
    // supplies.
    if (chain != "ZUVO") items.push_back("chain=" + chain);
    if (!platform::hex::sameHash(genesisHash, approvedGenesisHash)) items.push_back("genesis=" + genesisHash);
    if (specName != "zuvo") items.push_back("specName=" + specName);
    if (specVersion != 15) items.push_back("specVersion=" + specVersion.str());
    if (transactionVersion != 1) items.push_back("transactionVersion=" + transactionVersion.str());
    if (tokenSymbol != "ZUVK") items.push_back("tokenSymbol=" + tokenSymbol);
    if (tokenDecimals != 18) items.push_back("tokenDecimals=" + tokenDecimals.str());
    if (ss58Format != 42) items.push_back("ss58Prefix=" + ss58Format.str());
    if (items.empty()) return;
    std::string list;
    for (const std::string& item : items) list += (list.empty() ? "" : ", ") + item;
    throw ZuvoNelkCompatibilityException("the connected network is unsupported (" + list + ").");
}

// Copies the two approved digests out of the settings, so the settings object need not outlive the
// guard.
ZuvoNelkRuntimeGuard::ZuvoNelkRuntimeGuard(std::shared_ptr<platform::rpc::RpcProvider> provider,
                                           const platform::settings::Settings& settings)
    : _provider(std::move(provider)), _approvedGenesisHash(settings.approvedGenesisHash),
      _approvedMetadataSha256(settings.approvedMetadataSha256) {}

QCoro::Task<ZuvoNelkCompatibilitySnapshot> ZuvoNelkRuntimeGuard::verify() const {
    // Everything the check needs lives in this frame, so a guard made for one call may go away.
    const auto provider = _provider;
    // Copied before the first suspension. After it the members must not be read, so a further
    // setting the check needs has to be copied here as well.
    const std::string approvedGenesisHash = _approvedGenesisHash;
    const std::string approvedMetadataSha256 = _approvedMetadataSha256;

    // 1. The finalized head.
    const RpcReply headReply = co_await provider->request("chain_getFinalizedHead", {});
    // Must be known before the batch below: two of its requests carry it, so version and metadata
    // describe the same block even if the chain finalizes more meanwhile.
    const std::string head = _requiredString(headReply, "chain_getFinalizedHead");

    // 2. Six reads side by side.
    std::vector<QCoro::Task<RpcReply>> requests;
    // The replies are picked by position further down, so the order of these calls fixes the
    // indices: 2 is the runtime version, 4 the metadata. A new request belongs at the end.
    requests.push_back(provider->request("system_chain", {}));
    requests.push_back(provider->request("chain_getBlockHash", {0}));
    requests.push_back(provider->request("state_getRuntimeVersion", {head}));
    requests.push_back(provider->request("system_properties", {}));
    requests.push_back(provider->request("state_getMetadata", {head}));
    requests.push_back(provider->request("rpc_methods", {}));
    const std::vector<RpcReply> replies = co_await platform::async::awaitAll(std::move(requests));

    // 3. Shapes.
    const json::Map& version = _requiredMap(replies[2], "state_getRuntimeVersion");
    const json::Map& properties = _requiredMap(replies[3], "system_properties");
    // The method list and the metadata reply are not tested for shape until their own steps, so an
    // identity mismatch is reported ahead of a malformed reply of either.
    const std::string& chainName = _requiredString(replies[0], "system_chain");
    const std::string& genesis = _requiredString(replies[1], "chain_getBlockHash(0)");

    // 4. Identity values, in table order.
    ZuvoNelkRuntimeIdentity identity;
    identity.chain = chainName;
    identity.genesisHash = genesis;
    // An absent name gives the empty text and ends up among the mismatches. An absent number
    // instead throws at once in _rpcInt, before the mismatches are gathered.
    identity.specName = _textForm(version.find("specName"));
    identity.specVersion = _rpcInt(version.find("specVersion"), "specVersion");
    identity.transactionVersion = _rpcInt(version.find("transactionVersion"), "transactionVersion");
    identity.tokenSymbol = _singleProperty(properties.find("tokenSymbol"));
    identity.tokenDecimals = _rpcInt(_singlePropertyValue(properties.find("tokenDecimals")), "tokenDecimals");
    // Unlike the two token properties, this one is not unwrapped: 42 is accepted, [42] is refused.
    identity.ss58Format = _rpcInt(properties.find("ss58Format"), "ss58Format");

    // 5. All identity mismatches at once.
    identity.verify(approvedGenesisHash);

    // 6. The fee RPC.
    const json::Map& methods = _requiredMap(replies[5], "rpc_methods");
    const json::Value* names = methods.find("methods");
    // A missing or non-list "methods" counts as not offering the RPC, so it gives the same message
    // as a list without the name.
    const bool hasFeeRpc = names != nullptr && names->isList() &&
                           std::any_of(names->asList().begin(), names->asList().end(), [](const json::Value& n) {
                               // The type test comes first so that entries of another type are
                               // skipped and asString is called on text alone.
                               return n.isString() && n.asString() == "payment_queryInfo";
                           });
    if (!hasFeeRpc) throw ZuvoNelkCompatibilityException("the node does not expose the required payment_queryInfo fee RPC.");

    // 7. The metadata.
    const std::vector<uint8_t> metadata = _decodeRpcHex(_requiredString(replies[4], "state_getMetadata"));
    ZuvoNelkMetadataSurface surface = inspectMetadata(metadata, approvedMetadataSha256);

    // Each failed stage throws, so a snapshot exists only for a node that passed them all.
    co_return ZuvoNelkCompatibilitySnapshot{head, std::move(identity), std::move(surface)};
}

// Uses no member and takes the digest as an argument, so it can run on stored bytes without a
// node. Decoding comes before the digest test, so an unsupported format is reported as such and
// not as a digest mismatch.
ZuvoNelkMetadataSurface ZuvoNelkRuntimeGuard::inspectMetadata(std::span<const uint8_t> bytes,
                                                              std::string_view approvedMetadataSha256) {
    namespace md = platform::metadata;
    // 1-2. Decoding, and the format version.
    std::optional<md::MetadataV14> decoded;
    // The optional lets the decoding happen inside the try while its result stays usable after it.
    // The version failure keeps its own message, other platform errors get one fixed text, and
    // exceptions outside that family pass through unchanged.
    try {
        decoded.emplace(md::MetadataDecoder::decode(bytes));
    } catch (const md::UnsupportedMetadataVersion& e) {
        throw ZuvoNelkCompatibilityException(e.message());
    } catch (const platform::errors::Error&) {
        throw ZuvoNelkCompatibilityException("metadata cannot be decoded with the supported V14 decoder.");
    }
    const md::MetadataV14& metadata = *decoded;

    // 3. The pinned digest of every byte received.
    const std::string digest = sha256Hex(bytes);
    // The digest covers the bytes as received, so a change anywhere in the metadata fails here,
    // even one that leaves the required names intact. The message shows the computed digest.
    if (!platform::hex::sameHash(digest, approvedMetadataSha256)) {
        throw ZuvoNelkCompatibilityException("metadata is stale or unreviewed (sha256=" + digest + ").");
    }

    // 4. Call and storage tables, pallet by pallet.
    std::map<std::string, std::set<std::string>> calls;
    // Both maps are filled for the whole metadata before anything is compared, so the pallets'
    // order in it does not matter.
    std::map<std::string, std::set<std::string>> storage;
    for (const md::Pallet& pallet : metadata.pallets()) {
        if (pallet.callType) {
            const auto* variants = metadata.variants(*pallet.callType);
            // Call names can be read only from a variant type, where each variant is one call. A
            // pallet with no call type is skipped and gets no entry in `calls`.
            if (variants == nullptr) {
                throw ZuvoNelkCompatibilityException(pallet.name + " calls are not encoded as a SCALE variant.");
            }
            auto& names = calls[pallet.name];
            for (const md::Variant& v : *variants) names.insert(v.name);
        }
        // Created even for a pallet without storage, which is then reported with its missing
        // entries and not as an absent pallet.
        auto& entries = storage[pallet.name];
        if (pallet.storage) {
            for (const md::StorageEntry& e : pallet.storage->entries) entries.insert(e.name);
        }
    }

    // 5. The required surface.
    _verifyRequiredSurface("call", calls, requiredCallSurface());
    // Runs after the call table, so a runtime that falls short in both is reported for its calls.
    _verifyRequiredSurface("storage", storage, requiredStorageSurface());
    return ZuvoNelkMetadataSurface{digest};
}

} // namespace zuvo::chain
