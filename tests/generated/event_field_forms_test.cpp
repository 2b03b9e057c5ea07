// Every event of every pallet, field by field: the rows of data/event_field_forms.txt give each
// variant's fields with their runtime types and values that tell them apart, and the fixture's
// own writer (field_forms.h) gives the bytes each is read from, the bytes it is written back as
// and its JSON tree. Each row is decoded behind its pallet index, compared with that tree kind by
// kind (an arbitrary-precision integer is not a number, a flag is true or false), written as text
// and re-encoded. The C-like enums of the events are held to their JSON names, value by value.
#include "field_forms.h"
#include "generated_test_support.h"
#include "variant_samples.h"

#include "generated/zuvo/types/frame_system/dispatch_event_info/dispatch_event_info.h"
#include "generated/zuvo/types/frame_system/event_record/event_record.h"
#include "generated/zuvo/types/pallet_ai_predictions/dispute_reason/dispute_reason.h"
#include "generated/zuvo/types/pallet_ai_predictions/model_onboarding_settings/model_onboarding_settings.h"
#include "generated/zuvo/types/pallet_ai_predictions/pallet/error/error.h"
#include "generated/zuvo/types/pallet_ai_predictions/prediction_domain/prediction_domain.h"
#include "generated/zuvo/types/pallet_ai_predictions/prediction_outcome/prediction_outcome.h"
#include "generated/zuvo/types/pallet_ai_predictions/prediction_outcome_side/prediction_outcome_side.h"
#include "generated/zuvo/types/pallet_ai_predictions/settlement_outcome/settlement_outcome.h"
#include "generated/zuvo/types/pallet_reward_reserve/activation_rejection/activation_rejection.h"
#include "generated/zuvo/types/pallet_reward_reserve/fee_routing_configuration/fee_routing_configuration.h"
#include "generated/zuvo/types/pallet_reward_reserve/fee_routing_failure/fee_routing_failure.h"
#include "generated/zuvo/types/pallet_reward_reserve/funding_source/funding_source.h"
#include "generated/zuvo/types/pallet_reward_reserve/liability_cancellation_reason/liability_cancellation_reason.h"
#include "generated/zuvo/types/pallet_security_budget/pallet/allocation_failure_reason/allocation_failure_reason.h"
#include "generated/zuvo/types/pallet_security_budget/pallet/era_skip_reason/era_skip_reason.h"
#include "generated/zuvo/types/pallet_security_budget/pallet/issuance_limit/issuance_limit.h"
#include "generated/zuvo/types/pallet_security_budget/pallet/tip_fallback_reason/tip_fallback_reason.h"
#include "generated/zuvo/types/pallet_security_budget/pallet/treasury_source/treasury_source.h"
#include "generated/zuvo/types/zuvo_nelk_custody_governance/custody_category/custody_category.h"
#include "generated/zuvo/types/zuvo_runtime/runtime_event/runtime_event.h"
#include "generated/zuvo/types/zuvo_validator_security/observation/observation_kind/observation_kind.h"
#include "generated/zuvo/types/zuvo_validator_security/observation/observation_source/observation_source.h"

#include <cctype>
#include <map>
#include <set>

namespace event_field_forms_test {

using namespace zuvo::generated;
using namespace zuvo::generated::testing;
using namespace zuvo::generated::types;
namespace ff = zuvo::generated::testing::field_forms;
namespace re = zuvo_runtime::runtime_event;
namespace hex = zuvo::platform::hex;

namespace {

// The file is read on the first call and kept for the rest of the run, so references and pointers
// into the map stay valid across tests.
const std::map<std::string, ff::Section>& sections() {
    static const auto all = ff::readSections(ZUVO_SOURCE_DIR "/tests/generated/data/event_field_forms.txt");
    return all;
}

// Finds a section and checks that it has the form the caller is about to read. A missing label or
// wrong kind is recorded as a failure that does not stop the test, so callers must return when
// they get a null pointer.
const ff::Section* section(const std::string& label, ff::Section::Kind kind) {
    const auto found = sections().find(label);
    if (found == sections().end()) {
        ADD_FAILURE() << "no section " << label;
        return nullptr;
    }
    if (found->second.kind != kind) {
        ADD_FAILURE() << "section " << label << " is of another kind";
        return nullptr;
    }
    return &found->second;
}

/// Decodes `input` with `codec`: the whole input is read, the JSON tree is `json` kind by kind,
/// the text written straight from the value is the tree's compact text, the value re-encodes to
/// `canonical` in exactly `sizeHint` bytes, and `canonical` decodes to an equal value with an
/// equal hash. Not a template over rows, so that the checks compile once per type.
template <class T>
void expectForms(const engine::Codec<T>& codec, const scale::Bytes& input, const scale::Bytes& canonical,
                 const json::Value& json) {
    // Optional, because the value is made inside the try block and used after it, and a failed
    // decode must leave with a message and no value.
    std::optional<T> value;
    // The input is a named reader so that its position can be checked afterwards. Decoding
    // straight from the bytes would not show whether some were left over.
    scale::ByteInput in(input);
    try {
        value.emplace(codec.decode(in));
    } catch (const std::exception& e) {
        ADD_FAILURE() << "decoding " << hex::encodeBare(input) << " failed: " << e.what();
        return;
    }
    EXPECT_TRUE(in.atEnd()) << in.remaining() << " bytes left";
    // Both trees go through typedText, where a big integer carries a trailing n: 63n differs from
    // 63 although a plain number comparison might not tell them apart.
    EXPECT_EQ(ff::typedText(codec.toJson(*value)), ff::typedText(json));
    // The text made directly from the value is compared with the text of the fixture's tree, so
    // the direct writer is held to the same result without going through the codec's own tree.
    EXPECT_EQ(codec.toJsonText(*value), json::toCompact(json));
    // Compared as hex, so that a mismatch prints readable bytes. The canonical bytes can differ
    // from the input: a flag read from 05 is written back as 01.
    EXPECT_EQ(hex::encodeBare(codec.encode(*value)), hex::encodeBare(canonical));
    EXPECT_EQ(codec.sizeHint(*value), canonical.size());
    try {
        // The second decode starts from the canonical bytes, so a value read from an unusual flag
        // byte must equal the one read from the normal form, with the same hash.
        const T again = codec.decode(canonical);
        EXPECT_TRUE(again == *value);
        EXPECT_EQ(codec.hashCode(again), codec.hashCode(*value));
    } catch (const std::exception& e) {
        ADD_FAILURE() << "decoding the re-encoded bytes failed: " << e.what();
    }
}

/// The rows of an event section, each as a runtime event behind the section's pallet index and
/// under its pallet key.
void expectPalletRows(const std::string& label) {
    // The label only finds the section. The index byte and the JSON key both come from the section
    // itself, and the rows hold the event without its pallet.
    const ff::Section* s = section(label, ff::Section::Kind::events);
    if (s == nullptr) return;
    EXPECT_FALSE(s->rows.empty()) << label;
    for (const ff::Row& row : s->rows) {
        // Names the line in the data file, so a failing row can be found there directly.
        SCOPED_TRACE("event_field_forms.txt:" + std::to_string(row.line) + " " + s->typeName + "." + row.variantName);
        scale::Bytes input{static_cast<uint8_t>(s->palletIndex)};
        // Copied while the input holds nothing but the index byte. The two then grow apart, one
        // with the bytes to read and one with the bytes to write back.
        scale::Bytes canonical = input;
        input.insert(input.end(), row.value.input.begin(), row.value.input.end());
        canonical.insert(canonical.end(), row.value.canonical.begin(), row.value.canonical.end());
        // The wrapper's JSON is a map with one key, the pallet's name, around the tree of the row.
        expectForms(re::RuntimeEventCodec, input, canonical, json::Map{{s->typeName, row.value.json}});
    }
}

// For values that stand on their own: no index byte is put in front and no key around the JSON.
// The section's type name is compared with the one given, so that a label cannot be paired with
// the wrong codec unnoticed.
template <class T>
void expectValueRows(const std::string& label, const engine::Codec<T>& codec, std::string_view typeName) {
    const ff::Section* s = section(label, ff::Section::Kind::values);
    if (s == nullptr) return;
    EXPECT_EQ(s->typeName, typeName);
    EXPECT_FALSE(s->rows.empty()) << label;
    for (const ff::Row& row : s->rows) {
        SCOPED_TRACE("event_field_forms.txt:" + std::to_string(row.line));
        expectForms(codec, row.value.input, row.value.canonical, row.value.json);
    }
}

/// The values of the C-like enum E are the section's JSON names in index order, each with its
/// text form "<Enum>.<name with a lower-case first letter>".
template <class E>
void expectEnumNames(const std::string& name) {
    // The names in the section are the whole expectation, and their position is the index. A value
    // added to the enum needs its name at the same place in the data file.
    const ff::Section* s = section(name, ff::Section::Kind::enumNames);
    if (s == nullptr) return;
    EXPECT_EQ(engine::enumName<E>(), name);
    const auto values = engine::values<E>();
    // Fatal, because the loop uses the same position in both lists and would read past the shorter
    // one. It leaves only this helper, and the test that called it goes on.
    ASSERT_EQ(values.size(), s->names.size()) << name;
    for (size_t i = 0; i < values.size(); ++i) {
        const std::string& json = s->names[i];
        std::string member = json;
        // Only the first letter changes, so CannotCreateHold becomes cannotCreateHold. The cast to
        // unsigned char is needed because tolower is undefined for negative values other than EOF.
        member[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(member[0])));
        EXPECT_EQ(engine::codecIndex(values[i]), i) << json;
        EXPECT_EQ(engine::variantName(values[i]), json) << name << " at " << i;
        EXPECT_EQ(jsonText(engine::toJson(values[i])), "\"" + json + "\"") << name << " at " << i;
        EXPECT_EQ(engine::textForm(values[i]), name + "." + member) << name << " at " << i;
    }
}

// Guards the data file itself: the row tests can only check what has a row, so this one compares
// the rows with the types in both directions. It first gathers the variant indices seen for each
// pallet and then walks the pallets of RuntimeEvent.
TEST(EventFieldForms, EveryEventOfEveryPalletHasARowUnderItsPalletIndex) {
    std::map<std::string, std::pair<int, std::set<int>>> rows;  // pallet -> index, variant indices
    for (const auto& [label, s] : sections()) {
        if (s.kind != ff::Section::Kind::events) continue;
        // Creates the entry on first sight, with index 0 and no variants. Sections are merged by
        // pallet name, so a pallet whose events are split over several sections is judged as one.
        auto& [index, variants] = rows[s.typeName];
        // Zero counts as not set yet, which lets the first section of a pallet fill in its index.
        if (index != 0 && index != s.palletIndex) ADD_FAILURE() << s.typeName << " under two indices";
        index = s.palletIndex;
        for (const auto& row : s.rows) variants.insert(row.variantIndex);
    }
    size_t pallets = 0;
    // The type identity passes each pallet wrapper as a type only, so no event has to be built to
    // look at its name, its index and its list of events.
    forEachVariant<re::RuntimeEvent>([&]<class P>(std::type_identity<P>) {
        ++pallets;
        const auto found = rows.find(std::string(P::variantName));
        if (found == rows.end()) {
            ADD_FAILURE() << "no rows for " << P::variantName;
            // Leaves the lambda for this pallet only, and the others are still checked.
            return;
        }
        EXPECT_EQ(found->second.first, P::codecIndex) << P::variantName;
        std::set<int> all;
        // Takes the number of events from the inner variant and expects their indices to run from
        // 0 without a gap. A pallet with 3 events needs rows for 0, 1 and 2, and an enum with a
        // gap would need another way to list them.
        for (int i = 0; i < static_cast<int>(std::variant_size_v<typename decltype(P::value0)::Variant>); ++i) all.insert(i);
        EXPECT_EQ(found->second.second, all) << P::variantName;
    });
    // Catches the opposite mistake, rows under a name that is no pallet of the runtime event,
    // which the walk above would not visit.
    EXPECT_EQ(rows.size(), pallets);
}

// Event records are read with their own codec and not behind a pallet index, so these are value
// rows.
TEST(EventFieldForms, RecordsPhasesAndTopics) {
    expectValueRows("Records", frame_system::event_record::EventRecordCodec, "EventRecord");
}

// The error enum is held to the names in the section called Error, which must also be the enum's
// own name, since the helper compares the two.
TEST(EventFieldForms, DispatchInfoAndTheAiPredictionsErrorNames) {
    expectValueRows("DispatchInfo", frame_system::dispatch_event_info::DispatchEventInfoCodec, "DispatchEventInfo");
    expectEnumNames<pallet_ai_predictions::pallet::error::Error>("Error");
}

TEST(EventFieldForms, SystemEvents) {
    expectPalletRows("System");
}

TEST(EventFieldForms, BalancesEvents) {
    expectPalletRows("Balances");
}

TEST(EventFieldForms, StakingEvents) {
    expectPalletRows("Staking");
}

// These sections share one test. The section label is not part of the trace, but each row names
// its type and its line in the data file.
TEST(EventFieldForms, TransactionPaymentSudoSessionHistoricalGrandpaVestingEvents) {
    for (const char* label : {"TransactionPayment", "Sudo", "Session", "Historical", "Grandpa", "Vesting"}) {
        expectPalletRows(label);
    }
}

TEST(EventFieldForms, MultisigAndProxyEvents) {
    expectPalletRows("Multisig");
    expectPalletRows("Proxy");
}

TEST(EventFieldForms, AssetsEvents) {
    expectPalletRows("Assets");
}

// The events of this pallet are split over two labels, this one and the next. Each can fail by
// itself, while the check for missing rows merges sections by pallet name.
TEST(EventFieldForms, NftsEventsOfCollectionsItemsApprovalsAndMetadata) {
    expectPalletRows("NftsI");
}

TEST(EventFieldForms, NftsEventsOfAttributesPricesSwapsAndRetirement) {
    expectPalletRows("NftsII");
}

// Read as complete runtime events: no index byte is added here, so each row has to bring its own
// pallet.
TEST(EventFieldForms, ChainPalletWorkedExamples) {
    expectValueRows("ChainExamples", re::RuntimeEventCodec, "RuntimeEvent");
}

// The label is shorter than the pallet's name. The JSON key does not suffer, since it is taken
// from the section's type name.
TEST(EventFieldForms, AllocatorEvents) {
    expectPalletRows("Allocator");
}

TEST(EventFieldForms, ValidatorSecurityEvents) {
    expectPalletRows("ValidatorSecurity");
    namespace observation = zuvo_validator_security::observation;
    // The event rows show only the values that they happen to use. Checking the enum by name
    // covers the rest of its values as well.
    expectEnumNames<observation::observation_kind::ObservationKind>("ObservationKind");
    expectEnumNames<observation::observation_source::ObservationSource>("ObservationSource");
}

TEST(EventFieldForms, FounderCustodyEvents) {
    expectPalletRows("FounderCustody");
    expectEnumNames<zuvo_nelk_custody_governance::custody_category::CustodyCategory>("CustodyCategory");
}

TEST(EventFieldForms, ZuvoWorldsEvents) {
    expectPalletRows("ZuvoWorlds");
}

TEST(EventFieldForms, EquivocationPenaltiesEvents) {
    expectPalletRows("EquivocationPenalties");
}

// No event rows here, only the enums and the settings record of this pallet. Its events follow in
// a test of their own, so a wrong name shows up apart from a wrong event.
TEST(EventFieldForms, AiPredictionsReasonsAndSettings) {
    namespace ai = pallet_ai_predictions;
    expectEnumNames<ai::dispute_reason::DisputeReason>("DisputeReason");
    expectEnumNames<ai::prediction_domain::PredictionDomain>("PredictionDomain");
    expectEnumNames<ai::prediction_outcome::PredictionOutcome>("PredictionOutcome");
    expectEnumNames<ai::prediction_outcome_side::PredictionOutcomeSide>("PredictionOutcomeSide");
    expectEnumNames<ai::settlement_outcome::SettlementOutcome>("SettlementOutcome");
    expectValueRows("AiSettings", ai::model_onboarding_settings::ModelOnboardingSettingsCodec, "ModelOnboardingSettings");
}

TEST(EventFieldForms, AiPredictionsEvents) {
    expectPalletRows("AiPredictions");
}

TEST(EventFieldForms, RewardReserveReasonsAndFeeSplit) {
    namespace reserve = pallet_reward_reserve;
    expectEnumNames<reserve::activation_rejection::ActivationRejection>("ActivationRejection");
    expectEnumNames<reserve::fee_routing_failure::FeeRoutingFailure>("FeeRoutingFailure");
    expectEnumNames<reserve::funding_source::FundingSource>("FundingSource");
    expectEnumNames<reserve::liability_cancellation_reason::LiabilityCancellationReason>("LiabilityCancellationReason");
    // The split is checked as a bare record here, apart from the event that carries it.
    expectValueRows("FeeSplit", reserve::fee_routing_configuration::FeeRoutingConfigurationCodec, "FeeRoutingConfiguration");
}

TEST(EventFieldForms, RewardReserveEvents) {
    expectPalletRows("RewardReserve");
}

// The enums come first, so a renamed reason is reported by its own name and index before the event
// rows that contain it.
TEST(EventFieldForms, SecurityBudgetEventsAndReasons) {
    namespace budget = pallet_security_budget::pallet;
    expectEnumNames<budget::allocation_failure_reason::AllocationFailureReason>("AllocationFailureReason");
    expectEnumNames<budget::era_skip_reason::EraSkipReason>("EraSkipReason");
    expectEnumNames<budget::issuance_limit::IssuanceLimit>("IssuanceLimit");
    expectEnumNames<budget::tip_fallback_reason::TipFallbackReason>("TipFallbackReason");
    expectEnumNames<budget::treasury_source::TreasurySource>("TreasurySource");
    expectPalletRows("SecurityBudget");
}

TEST(EventFieldForms, IssuanceCapEvents) {
    expectPalletRows("IssuanceCap");
}

TEST(EventFieldForms, AmmEvents) {
    expectPalletRows("Amm");
}

/// Two events that differ in one field only, at every kind of field the events carry: they are
/// not equal and their hash codes differ too, since a hash is made of every field equality
/// compares, byte arrays and lists by their content.
TEST(EventFieldForms, EqualityAndHashFollowEveryFieldKind) {
    // Two values in the fixture's notation and a few words on where they differ, which are printed
    // when a check fails.
    struct Pair {
        const char* what;
        std::string a;
        std::string b;
    };
    // In this notation the number after # is the index byte of a variant, and braces hold the
    // fields in wire order. Here acct:01 is a 32-byte account that counts up from 01, and
    // fixed:22*31.01 is 31 bytes of 22 and then 01, so the first pair differs in its 32nd byte
    // alone. The integers above 2^63 and 2^64 differ by one, which a conversion to floating point
    // would lose.
    const Pair pairs[] = {
        {"the last byte of an account", "Balances#2(Transfer#2{from=acct:01 to=fixed:22*31.01 amount=u128:5})",
         "Balances#2(Transfer#2{from=acct:01 to=fixed:22*31.02 amount=u128:5})"},
        {"a u128 above 2^64", "Balances#2(Issued#15{amount=u128:2^100+1})", "Balances#2(Issued#15{amount=u128:2^100+2})"},
        {"a u64 above 2^63", "AiPredictions#12(PredictionTokenFrozen#16{tokenId=u64:2^63+1})",
         "AiPredictions#12(PredictionTokenFrozen#16{tokenId=u64:2^63+2})"},
        {"the content of a byte sequence", "Assets#16(MetadataSet#15{assetId=u32:7 name=bytes:4142 symbol=bytes: decimals=u8:12 isFrozen=bool:00})",
         "Assets#16(MetadataSet#15{assetId=u32:7 name=bytes:4143 symbol=bytes: decimals=u8:12 isFrozen=bool:00})"},
        {"a list's element", "Nfts#17(Redeposited#20{collection=u32:3 successfulItems=vec(u32:1 u32:2)})",
         "Nfts#17(Redeposited#20{collection=u32:3 successfulItems=vec(u32:1 u32:3)})"},
        {"the account inside an option", "Nfts#17(TeamChanged#11{collection=u32:3 issuer=some:01(acct:01) admin=none freezer=none})",
         "Nfts#17(TeamChanged#11{collection=u32:3 issuer=some:01(acct:02) admin=none freezer=none})"},
        {"which option holds the account", "Nfts#17(TeamChanged#11{collection=u32:3 issuer=some:01(acct:01) admin=none freezer=none})",
         "Nfts#17(TeamChanged#11{collection=u32:3 issuer=none admin=some:01(acct:01) freezer=none})"},
        {"an option present or absent", "Staking#10(PayoutStarted#12{eraIndex=u32:7 validatorStash=acct:01 page=u32:0 next=some:01(u32:0)})",
         "Staking#10(PayoutStarted#12{eraIndex=u32:7 validatorStash=acct:01 page=u32:0 next=none})"},
        {"which flag is set", "AiPredictions#12(DisputeBondAdjudicated#43{disputeId=u64:1 accepted=bool:01 fraudulent=bool:00 evidenceHash=acct:01})",
         "AiPredictions#12(DisputeBondAdjudicated#43{disputeId=u64:1 accepted=bool:00 fraudulent=bool:01 evidenceHash=acct:01})"},
        {"an error byte inside a dispatch result", "Sudo#4(Sudid#0{sudoResult=Err#1(Module#3({index=u8:12 error=fixed:02000000}))})",
         "Sudo#4(Sudid#0{sudoResult=Err#1(Module#3({index=u8:12 error=fixed:02000001}))})"},
        {"the account of a nested enum", "Staking#10(Rewarded#1{stash=acct:01 dest=Account#3(acct:21) amount=u128:5})",
         "Staking#10(Rewarded#1{stash=acct:01 dest=Account#3(fixed:21*31.22) amount=u128:5})"},
        {"a C-like enum value", "SecurityBudget#20(EraSkipped#2{era=u32:7 reason=enum:01:NoEligibleValidators})",
         "SecurityBudget#20(EraSkipped#2{era=u32:7 reason=enum:02:NoFundedBudget})"},
        {"the order of a pair", "ValidatorSecurity#21(ObservationStored#0{identityKey=acct:01 observationKey=acct:21 record={version=u8:1 "
                                "kind=enum:01:Grandpa offender=acct:41 sessionIndex=u32:7 babeSlot=none grandpaCoordinate=pairnull:01(u64:1 u64:2) "
                                "proofHash=acct:61 observedAt=u32:9 source=enum:00:LocalUnsignedValidation}})",
         "ValidatorSecurity#21(ObservationStored#0{identityKey=acct:01 observationKey=acct:21 record={version=u8:1 "
         "kind=enum:01:Grandpa offender=acct:41 sessionIndex=u32:7 babeSlot=none grandpaCoordinate=pairnull:01(u64:2 u64:1) "
         "proofHash=acct:61 observedAt=u32:9 source=enum:00:LocalUnsignedValidation}})"},
        {"the second value of a pair", "Grandpa#8(NewAuthorities#0{authoritySet=vec(pair(acct:91 u64:1))})",
         "Grandpa#8(NewAuthorities#0{authoritySet=vec(pair(acct:91 u64:2))})"},
        {"an asset of a pool", "Amm#24(Notice#0{event=PoolCreated#0{pool={asset0=Native#0 asset1=Registered#1(u32:7)} creator=acct:01 custodyAccount=acct:21}})",
         "Amm#24(Notice#0{event=PoolCreated#0{pool={asset0=Native#0 asset1=Registered#1(u32:8)} creator=acct:01 custodyAccount=acct:21}})"},
    };
    for (const auto& p : pairs) {
        // Only the input bytes are used, so the events compared come from the decoder and not from
        // the fixture.
        const auto a = re::RuntimeEventCodec.decode(ff::buildValue(p.a).input);
        const auto b = re::RuntimeEventCodec.decode(ff::buildValue(p.b).input);
        EXPECT_FALSE(a == b) << p.what;
        // Unequal hashes are more than a hash has to promise. For these fixed pairs a match would
        // most likely mean that a field is left out, so a change to the way hashes are combined
        // has to keep them apart.
        EXPECT_NE(a.hashCode(), b.hashCode()) << p.what;
    }
}

/// The fixture's own writer, on forms whose bytes and JSON are known by heart.
TEST(EventFieldForms, TheFixtureWriterItself) {
    // The notation, the bytes to read, the bytes to write back and the JSON with its kinds marked.
    // This pins the writer down by itself, since the row tests take its output as the truth.
    struct Case {
        std::string value;
        std::string input;
        std::string canonical;
        std::string typed;
    };
    // The compact rows sit at the edges of the forms: 63 * 4 = 252 is fc, 16383 * 4 + 1 = 65533 is
    // fdff little-endian, and 2^30 no longer fits four bytes, so 03 and the plain number follow. A
    // sequence of 64 bytes starts with 64 * 4 + 1 = 257, written 0101. The rows bool:05 and
    // some:02 are the ones whose two byte columns differ.
    const Case cases[] = {
        {"u32:2^31+1", "01000080", "01000080", "2147483649"},
        {"u64:2^63+1", "0100000000000080", "0100000000000080", "9223372036854775809n"},
        {"u128:2^64", "00000000000000000100000000000000", "00000000000000000100000000000000", "18446744073709551616n"},
        {"compact:63", "fc", "fc", "63n"},
        {"compact:16383", "fdff", "fdff", "16383n"},
        {"compact:2^30-1", "feffffff", "feffffff", "1073741823n"},
        {"compact:2^30", "0300000040", "0300000040", "1073741824n"},
        {"bool:05", "05", "01", "true"},
        {"bytes:61*64", "0101" + repeatHex("61", 64), "0101" + repeatHex("61", 64), numbersJson(0x61, 64)},
        {"some:02(u16:258)", "020201", "010201", "258"},
        {"pairnull:none", "00", "00", "[null,null]"},
        {"enum:03:ForceAlways", "03", "03", "\"ForceAlways\""},
        {"Err#1(Token#7(enum:09:Blocked))", "010709", "010709", R"({"Err":{"Token":"Blocked"}})"},
        {"{a=bool:00 b=vec(u8:1 u8:255)}", "00" "08" "01ff", "00" "08" "01ff", R"({"a":false,"b":[1,255]})"},
    };
    for (const auto& c : cases) {
        const ff::Built b = ff::buildValue(c.value);
        EXPECT_EQ(hex::encodeBare(b.input), c.input) << c.value;
        EXPECT_EQ(hex::encodeBare(b.canonical), c.canonical) << c.value;
        // The trailing n marks a big integer, so 2^31+1 as a u32 prints without it and compact 63
        // prints with it.
        EXPECT_EQ(ff::typedText(b.json), c.typed) << c.value;
    }
    // An account counts up by one from its first byte and wraps at 256: it starts at fe, which is
    // 254, and the last of its 32 bytes is 254 + 31 - 256 = 29, or 1d. Neighbouring bytes thus
    // differ, so a shifted or reversed account would be noticed.
    const ff::Built account = ff::buildValue("acct:fe");
    EXPECT_EQ(account.input.front(), 0xfe);
    EXPECT_EQ(account.input.back(), 0x1d);
    EXPECT_EQ(account.input.size(), 32u);
}

} // namespace

} // namespace event_field_forms_test
