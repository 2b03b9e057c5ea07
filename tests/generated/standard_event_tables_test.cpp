// The Event enums of the standard pallets and the small enums their fields carry: every variant's
// index, name, JSON field keys and encoded length, lean and full, and the first index past each
// enum.
#include "generated_test_support.h"
#include "variant_samples.h"

#include "generated/zuvo/types/frame_support/traits/tokens/misc/balance_status/balance_status.h"
#include "generated/zuvo/types/frame_system/pallet/event/event.h"
#include "generated/zuvo/types/pallet_assets/pallet/event/event.h"
#include "generated/zuvo/types/pallet_balances/pallet/event/event.h"
#include "generated/zuvo/types/pallet_grandpa/pallet/event/event.h"
#include "generated/zuvo/types/pallet_multisig/pallet/event/event.h"
#include "generated/zuvo/types/pallet_nfts/pallet/event/event.h"
#include "generated/zuvo/types/pallet_proxy/pallet/event/event.h"
#include "generated/zuvo/types/pallet_session/historical/pallet/event/event.h"
#include "generated/zuvo/types/pallet_session/pallet/event/event.h"
#include "generated/zuvo/types/pallet_staking/pallet/pallet/event/event.h"
#include "generated/zuvo/types/pallet_sudo/pallet/event/event.h"
#include "generated/zuvo/types/pallet_transaction_payment/pallet/event/event.h"
#include "generated/zuvo/types/pallet_vesting/pallet/event/event.h"

#include <vector>

namespace standard_event_tables_test {

using namespace zuvo::generated;
using namespace zuvo::generated::testing;
using namespace zuvo::generated::types;

namespace {

/// A pallet event variant: its name, its encoded length lean and full (index byte included) and
/// the JSON keys of its fields in wire order, space-separated (empty for a unit variant).
struct EventRow {
    // Compared by position and not looked up: row n is held against sample n, so the rows must
    // stay in the order in which variantSamples gives the variants. The name also labels every
    // failure message for the row.
    std::string_view name;
    // Size of the smallest sample: options absent, lists and byte strings empty, compacts one byte
    // long. It equals fullBytes where every field has a fixed width.
    size_t leanBytes;
    size_t fullBytes;
    // Matched as one whole string, so a missing, extra, renamed or reordered key fails the row.
    // Separate the keys with exactly one space and leave none at the ends.
    std::string_view keys;
};

// Joins the keys in the map's own iteration order. Rows such as "from to amount" are not
// alphabetical, so the comparison holds only while the JSON map iterates in the order in which the
// fields were put in.
std::string keysOf(const json::Value& fields) {
    std::string out;
    // The separator goes in front of each key but the first, so no trailing space can upset the
    // exact comparison. An empty map gives an empty string.
    for (const auto& [key, value] : fields.asMap()) out += (out.empty() ? "" : " ") + key;
    return out;
}

/// The variant table of a pallet's `Event` enum, and the JSON field keys of every variant.
template <class E>
void expectPalletEvents(const engine::Codec<E>& codec, std::span<const EventRow> rows) {
    // The shared table check knows nothing of JSON keys, so the name and the two lengths are
    // copied out of each row and the keys are compared separately below.
    std::vector<VariantBytes> sizes;
    for (const auto& row : rows) sizes.push_back({row.name, row.leanBytes, row.fullBytes});
    expectVariantTable(codec, "Event", sizes);

    // Only the full sample is turned into JSON. An optional field is then present when its key is
    // looked for, and the lean samples count for the lengths alone.
    const auto samples = variantSamples<E>();
    // Bounded by both lengths, because the samples and the rows are separate lists. If one of them
    // gains a variant before the other, the loop stops at the shorter one and does not index past
    // its end.
    for (size_t at = 0; at < samples.size() && at < rows.size(); ++at) {
        const EventRow& row = rows[at];
        // Kept in a named local because the next line takes a reference into it. Chaining the
        // calls on a temporary would leave that reference dangling.
        const json::Value json = samples[at].full.toJson();
        // An event's JSON is a map whose first entry has the field map, or null, as its value. For
        // Transfer that value is the map with from, to and amount. The map must not be empty,
        // since begin() is dereferenced without a check.
        const json::Value& fields = json.asMap().begin()->second;
        if (row.keys.empty()) {
            // A unit variant such as CodeUpdated has null here, not an empty map. An empty key
            // list in a row therefore asks for null.
            EXPECT_TRUE(fields.isNull()) << row.name;
        } else if (!fields.isMap()) {
            // Checked before keysOf, which calls asMap and needs a map. The failure is not fatal,
            // so the remaining rows are still compared.
            ADD_FAILURE() << row.name << ": the fields are no map";
        } else {
            EXPECT_EQ(keysOf(fields), row.keys) << row.name;
        }
    }
}

TEST(SystemEvents, EveryVariant) {
    // Dispatch info: 4 bytes lean, 30 full (two 14-byte compacts); dispatch error 1 lean, 2 full.
    const EventRow rows[] = {
        {"ExtrinsicSuccess", 5, 31, "dispatchInfo"},
        {"ExtrinsicFailed", 6, 33, "dispatchError dispatchInfo"},
        {"CodeUpdated", 1, 1, ""},
        {"NewAccount", 33, 33, "account"},
        {"KilledAccount", 33, 33, "account"},
        {"Remarked", 65, 65, "sender hash"},
        {"UpgradeAuthorized", 34, 34, "codeHash checkVersion"},
        {"RejectedInvalidAuthorizedUpgrade", 34, 35, "codeHash error"},
    };
    // With the index byte, ExtrinsicFailed is 1 + 1 + 4 = 6 bytes lean and 1 + 2 + 30 = 33 full.
    // RejectedInvalidAuthorizedUpgrade holds a 32-byte hash and the error, so it grows only from
    // 34 to 35.
    expectPalletEvents(frame_system::pallet::event::EventCodec, rows);
}

// Every field here has a fixed width, so the lean and full lengths agree in each row. A difference
// between the two would mean that a field had become compact, optional or variable in length.
TEST(BalancesEvents, EveryVariant) {
    // An account is 32 bytes and an amount 16, so Endowed is 1 + 32 + 16 = 49 and Transfer 1 + 64
    // + 16 = 81. ReserveRepatriated adds one status byte to reach 82. Upgraded and
    // TotalIssuanceForced are both 33, the first from one account and the second from two amounts,
    // so only the keys tell them apart.
    const EventRow rows[] = {
        {"Endowed", 49, 49, "account freeBalance"},
        {"DustLost", 49, 49, "account amount"},
        {"Transfer", 81, 81, "from to amount"},
        {"BalanceSet", 49, 49, "who free"},
        {"Reserved", 49, 49, "who amount"},
        {"Unreserved", 49, 49, "who amount"},
        {"ReserveRepatriated", 82, 82, "from to amount destinationStatus"},
        {"Deposit", 49, 49, "who amount"},
        {"Withdraw", 49, 49, "who amount"},
        {"Slashed", 49, 49, "who amount"},
        {"Minted", 49, 49, "who amount"},
        {"Burned", 49, 49, "who amount"},
        {"Suspended", 49, 49, "who amount"},
        {"Restored", 49, 49, "who amount"},
        {"Upgraded", 33, 33, "who"},
        {"Issued", 17, 17, "amount"},
        {"Rescinded", 17, 17, "amount"},
        {"Locked", 49, 49, "who amount"},
        {"Unlocked", 49, 49, "who amount"},
        {"Frozen", 49, 49, "who amount"},
        {"Thawed", 49, 49, "who amount"},
        {"TotalIssuanceForced", 33, 33, "old new"},
    };
    expectPalletEvents(pallet_balances::pallet::event::EventCodec, rows);
}

TEST(TransactionPaymentEvents, EveryVariant) {
    // One account and two 16-byte amounts: 1 + 32 + 16 + 16 = 65.
    const EventRow rows[] = {{"TransactionFeePaid", 65, 65, "who actualFee tip"}};
    expectPalletEvents(pallet_transaction_payment::pallet::event::EventCodec, rows);
}

TEST(SudoEvents, EveryVariant) {
    // A dispatch result is 1 byte when Ok, 1 + the error when Err.
    const EventRow rows[] = {
        {"Sudid", 2, 4, "sudoResult"},
        {"KeyChanged", 34, 66, "old new"},
        {"KeyRemoved", 1, 1, ""},
        {"SudoAsDone", 2, 4, "sudoResult"},
    };
    // Sudid is 1 + 1 = 2 bytes with an Ok result and 1 + 1 + 2 = 4 with a two-byte error. In
    // KeyChanged only the old key is optional: 1 + 1 + 32 = 34 when it is absent, 1 + 33 + 32 = 66
    // when it is present.
    expectPalletEvents(pallet_sudo::pallet::event::EventCodec, rows);
}

TEST(SessionEvents, EveryVariant) {
    // The session index is a fixed four-byte integer, not a compact, which is why NewSession stays
    // at 5 bytes in both samples.
    const EventRow rows[] = {
        {"NewSession", 5, 5, "sessionIndex"},
        {"NewQueued", 1, 1, ""},
        {"ValidatorDisabled", 33, 33, "validator"},
        {"ValidatorReenabled", 33, 33, "validator"},
    };
    expectPalletEvents(pallet_session::pallet::event::EventCodec, rows);
}

TEST(HistoricalEvents, EveryVariant) {
    // Both fields are plain four-byte indexes. The two variants have the same length, so their
    // names and keys are what separates them.
    const EventRow rows[] = {
        {"RootStored", 5, 5, "index"},
        {"RootsPruned", 5, 5, "upTo"},
    };
    expectPalletEvents(pallet_session::historical::pallet::event::EventCodec, rows);
}

TEST(GrandpaEvents, EveryVariant) {
    // 1 + the compact count + 40 per authority.
    const EventRow rows[] = {
        {"NewAuthorities", 2, 82, "authoritySet"},
        {"Paused", 1, 1, ""},
        {"Resumed", 1, 1, ""},
    };
    // An empty authority list still writes its count byte, hence 1 + 1 = 2. The full sample has
    // two authorities: 1 + 1 + 2 * 40 = 82. The count fits in one compact byte for both.
    expectPalletEvents(pallet_grandpa::pallet::event::EventCodec, rows);
}

TEST(VestingEvents, EveryVariant) {
    // VestingCreated ends in a four-byte index (1 + 32 + 4 = 37), whereas VestingUpdated ends in a
    // 16-byte amount (1 + 32 + 16 = 49).
    const EventRow rows[] = {
        {"VestingCreated", 37, 37, "account scheduleIndex"},
        {"VestingUpdated", 49, 49, "account unvested"},
        {"VestingCompleted", 33, 33, "account"},
    };
    expectPalletEvents(pallet_vesting::pallet::event::EventCodec, rows);
}

TEST(StakingEvents, EveryVariant) {
    // The samples' destinations are `Staked` and `None` (50 bytes both); validator preferences
    // are 2 bytes lean and 15 full (a 14-byte compact commission).
    const EventRow rows[] = {
        {"EraPaid", 37, 37, "eraIndex validatorPayout remainder"},
        {"Rewarded", 50, 50, "stash dest amount"},
        {"Slashed", 49, 49, "staker amount"},
        {"SlashReported", 41, 41, "validator fraction slashEra"},
        {"OldSlashingReportDiscarded", 5, 5, "sessionIndex"},
        {"StakersElected", 1, 1, ""},
        {"Bonded", 49, 49, "stash amount"},
        {"Unbonded", 49, 49, "stash amount"},
        {"Withdrawn", 49, 49, "stash amount"},
        {"Kicked", 65, 65, "nominator stash"},
        {"StakingElectionFailed", 1, 1, ""},
        {"Chilled", 33, 33, "stash"},
        {"PayoutStarted", 42, 46, "eraIndex validatorStash page next"},
        {"ValidatorPrefsSet", 35, 48, "stash prefs"},
        {"SnapshotVotersSizeExceeded", 5, 5, "size"},
        {"SnapshotTargetsSizeExceeded", 5, 5, "size"},
        {"ForceEra", 2, 2, "mode"},
        {"ControllerBatchDeprecated", 5, 5, "failures"},
        {"CurrencyMigrated", 49, 49, "stash forceWithdraw"},
    };
    // PayoutStarted ends in an optional page number: 1 + 4 + 32 + 4 + 1 = 42 bytes when it is
    // absent and 46 when its four bytes follow. ValidatorPrefsSet is 1 + 32 + 2 = 35 lean and 1 +
    // 32 + 15 = 48 full. In every other row the lean and full lengths agree.
    expectPalletEvents(pallet_staking::pallet::pallet::event::EventCodec, rows);
}

TEST(MultisigEvents, EveryVariant) {
    // NewMultisig is 1 + 3 * 32 = 97 bytes, and the eight-byte timepoint brings MultisigApproval
    // to 105. MultisigExecuted adds a dispatch result of one byte when Ok or three with the error,
    // giving 106 and 108. DepositPoked also comes to 97, but from two 32-byte values and two
    // 16-byte amounts.
    const EventRow rows[] = {
        {"NewMultisig", 97, 97, "approving multisig callHash"},
        {"MultisigApproval", 105, 105, "approving timepoint multisig callHash"},
        {"MultisigExecuted", 106, 108, "approving timepoint multisig callHash result"},
        {"MultisigCancelled", 105, 105, "cancelling timepoint multisig callHash"},
        {"DepositPoked", 97, 97, "who callHash oldDeposit newDeposit"},
    };
    expectPalletEvents(pallet_multisig::pallet::event::EventCodec, rows);
}

TEST(ProxyEvents, EveryVariant) {
    // PureCreated has a two-byte disambiguation index (1 + 64 + 1 + 2 = 68) and ProxyAdded a
    // four-byte delay (1 + 64 + 1 + 4 = 70). The proxy type and the deposit kind take one byte
    // each, so DepositPoked is 1 + 32 + 1 + 16 + 16 = 66.
    const EventRow rows[] = {
        {"ProxyExecuted", 2, 4, "result"},
        {"PureCreated", 68, 68, "pure who proxyType disambiguationIndex"},
        {"PureKilled", 68, 68, "pure spawner proxyType disambiguationIndex"},
        {"Announced", 97, 97, "real proxy callHash"},
        {"ProxyAdded", 70, 70, "delegator delegatee proxyType delay"},
        {"ProxyRemoved", 70, 70, "delegator delegatee proxyType delay"},
        {"DepositPoked", 66, 66, "who kind oldDeposit newDeposit"},
    };
    expectPalletEvents(pallet_proxy::pallet::event::EventCodec, rows);
}

TEST(AssetsEvents, EveryVariant) {
    // Full byte strings are 64 bytes behind a two-byte length.
    const EventRow rows[] = {
        {"Created", 69, 69, "assetId creator owner"},
        {"Issued", 53, 53, "assetId owner amount"},
        {"Transferred", 85, 85, "assetId from to amount"},
        {"Burned", 53, 53, "assetId owner balance"},
        {"TeamChanged", 101, 101, "assetId issuer admin freezer"},
        {"OwnerChanged", 37, 37, "assetId owner"},
        {"Frozen", 37, 37, "assetId who"},
        {"Thawed", 37, 37, "assetId who"},
        {"AssetFrozen", 5, 5, "assetId"},
        {"AssetThawed", 5, 5, "assetId"},
        {"AccountsDestroyed", 13, 13, "assetId accountsDestroyed accountsRemaining"},
        {"ApprovalsDestroyed", 13, 13, "assetId approvalsDestroyed approvalsRemaining"},
        {"DestructionStarted", 5, 5, "assetId"},
        {"Destroyed", 5, 5, "assetId"},
        {"ForceCreated", 37, 37, "assetId owner"},
        {"MetadataSet", 9, 139, "assetId name symbol decimals isFrozen"},
        {"MetadataCleared", 5, 5, "assetId"},
        {"ApprovedTransfer", 85, 85, "assetId source delegate amount"},
        {"ApprovalCancelled", 69, 69, "assetId owner delegate"},
        {"TransferredApproved", 117, 117, "assetId owner delegate destination amount"},
        {"AssetStatusChanged", 5, 5, "assetId"},
        {"AssetMinBalanceChanged", 21, 21, "assetId newMinBalance"},
        {"Touched", 69, 69, "assetId who depositor"},
        {"Blocked", 37, 37, "assetId who"},
        {"Deposited", 53, 53, "assetId who amount"},
        {"Withdrawn", 53, 53, "assetId who amount"},
    };
    // The asset id takes four fixed bytes, so Issued is 1 + 4 + 32 + 16 = 53. MetadataSet is the
    // one row that varies: two empty strings give 1 + 4 + 1 + 1 + 1 + 1 = 9, and two full ones 1 +
    // 4 + 66 + 66 + 1 + 1 = 139.
    expectPalletEvents(pallet_assets::pallet::event::EventCodec, rows);
}

TEST(NftsEvents, EveryVariant) {
    // Full samples: options present, byte strings of 64 bytes (66 with their length), two items,
    // namespaces `Account` (33), pallet attributes `TransferDisabled` (1, lean `UsedToClaim` 5).
    const EventRow rows[] = {
        {"Created", 69, 69, "collection creator owner"},
        {"ForceCreated", 37, 37, "collection owner"},
        {"Destroyed", 5, 5, "collection"},
        {"Issued", 41, 41, "collection item owner"},
        {"Transferred", 73, 73, "collection item from to"},
        {"Burned", 41, 41, "collection item owner"},
        {"ItemTransferLocked", 9, 9, "collection item"},
        {"ItemTransferUnlocked", 9, 9, "collection item"},
        {"ItemPropertiesLocked", 11, 11, "collection item lockMetadata lockAttributes"},
        {"CollectionLocked", 5, 5, "collection"},
        {"OwnerChanged", 37, 37, "collection newOwner"},
        {"TeamChanged", 8, 104, "collection issuer admin freezer"},
        {"TransferApproved", 74, 78, "collection item owner delegate deadline"},
        {"ApprovalCancelled", 73, 73, "collection item owner delegate"},
        {"AllApprovalsCancelled", 41, 41, "collection item owner"},
        {"CollectionConfigChanged", 5, 5, "collection"},
        {"CollectionMetadataSet", 6, 71, "collection data"},
        {"CollectionMetadataCleared", 5, 5, "collection"},
        {"ItemMetadataSet", 10, 75, "collection item data"},
        {"ItemMetadataCleared", 9, 9, "collection item"},
        {"Redeposited", 6, 14, "collection successfulItems"},
        {"AttributeSet", 9, 175, "collection maybeItem key value namespace"},
        {"AttributeCleared", 8, 109, "collection maybeItem key namespace"},
        {"ItemAttributesApprovalAdded", 41, 41, "collection item delegate"},
        {"ItemAttributesApprovalRemoved", 41, 41, "collection item delegate"},
        {"OwnershipAcceptanceChanged", 34, 38, "who maybeCollection"},
        {"CollectionMaxSupplySet", 9, 9, "collection maxSupply"},
        {"CollectionMintSettingsUpdated", 5, 5, "collection"},
        {"NextCollectionIdIncremented", 2, 6, "nextId"},
        {"ItemPriceSet", 26, 58, "collection item price whitelistedBuyer"},
        {"ItemPriceRemoved", 9, 9, "collection item"},
        {"ItemBought", 89, 89, "collection item price seller buyer"},
        {"TipSent", 89, 89, "collection item sender receiver amount"},
        {"SwapCreated", 19, 40, "offeredCollection offeredItem desiredCollection desiredItem price deadline"},
        {"SwapCancelled", 19, 40, "offeredCollection offeredItem desiredCollection desiredItem price deadline"},
        {"SwapClaimed", 86, 103,
         "sentCollection sentItem sentItemOwner receivedCollection receivedItem receivedItemOwner price deadline"},
        {"PreSignedAttributesSet", 10, 42, "collection item namespace"},
        {"PalletAttributeSet", 12, 77, "collection item attribute value"},
        {"CollectionRetirementStarted", 5, 5, "collection"},
        {"CollectionRetirementProgress", 10, 10, "collection removed phase"},
        {"AttributeCountReconciled", 9, 9, "collection discrepancy"},
        {"DelegateCleanupProgress", 46, 46, "collection item delegate removed complete"},
    };
    // AttributeSet shows most of the variable parts at once: lean 1 + 4 + 1 + 1 + 1 + 1 = 9, full
    // 1 + 4 + 5 + 66 + 66 + 33 = 175. In PalletAttributeSet the attribute shrinks from 5 bytes to
    // 1 while the rest grows: 1 + 4 + 1 + 5 + 1 = 12 against 1 + 4 + 5 + 1 + 66 = 77. A swap's
    // price is 17 bytes behind its option byte, so SwapClaimed goes from 86 to 103.
    expectPalletEvents(pallet_nfts::pallet::event::EventCodec, rows);
}

// These two enums are fields inside the events above. They go straight to expectVariantTable
// because there are no key lists to compare, and the enum's own name is passed in place of
// "Event".
TEST(NftsFieldEnums, EveryVariant) {
    namespace an = pallet_nfts::types::attribute_namespace;
    namespace pa = pallet_nfts::types::pallet_attributes;
    // A variant without a payload is just its index byte. Account adds a 32-byte account to it,
    // which is the 33 counted for the namespaces in the event rows.
    const VariantBytes namespaces[] = {
        {"Pallet", 1, 1}, {"CollectionOwner", 1, 1}, {"ItemOwner", 1, 1}, {"Account", 33, 33}};
    expectVariantTable(an::AttributeNamespaceCodec, "AttributeNamespace", namespaces);
    // UsedToClaim carries a four-byte value and TransferDisabled nothing. The first variant is
    // thus the longer one, and a full event sample can hold a shorter attribute than a lean one.
    const VariantBytes attributes[] = {{"UsedToClaim", 5, 5}, {"TransferDisabled", 1, 1}};
    expectVariantTable(pa::PalletAttributesCodec, "PalletAttributes", attributes);
}

TEST(FieldCLikeEnums, ValuesNamesAndFirstBadIndex) {
    using frame_support::traits::tokens::misc::balance_status::BalanceStatus;
    using pallet_proxy::deposit_kind::DepositKind;
    using pallet_staking::forcing::Forcing;
    using zuvo_runtime::proxy_type::ProxyType;
    // The last argument is the number of variants, which is also the first index that must be
    // refused. BalanceStatus uses 0 and 1, so 2 is out of range. Adding a variant to one of these
    // enums means raising its number here.
    expectCLikeEnum(frame_support::traits::tokens::misc::balance_status::BalanceStatusCodec, "BalanceStatus", 2);
    expectCLikeEnum(pallet_staking::forcing::ForcingCodec, "Forcing", 4);
    expectCLikeEnum(zuvo_runtime::proxy_type::ProxyTypeCodec, "ProxyType", 5);
    expectCLikeEnum(pallet_proxy::deposit_kind::DepositKindCodec, "DepositKind", 2);

    // Holds the two spellings of one enum value. The text form has the type name and the
    // lower-case enumerator, as in BalanceStatus.free, whereas the JSON form is the capitalised
    // variant name as a quoted string.
    struct Name {
        std::string text;
        std::string json;
    };
    // The first of each pair is computed by the engine and the second is the literal it has to
    // equal. Swapping them would still compile, but would turn the meaning of the loop's variables
    // around.
    const std::pair<Name, Name> cases[] = {
        {{engine::textForm(BalanceStatus::free), jsonText(engine::toJson(BalanceStatus::free))},
         {"BalanceStatus.free", R"("Free")"}},
        {{engine::textForm(BalanceStatus::reserved), jsonText(engine::toJson(BalanceStatus::reserved))},
         {"BalanceStatus.reserved", R"("Reserved")"}},
        {{engine::textForm(Forcing::notForcing), jsonText(engine::toJson(Forcing::notForcing))},
         {"Forcing.notForcing", R"("NotForcing")"}},
        {{engine::textForm(Forcing::forceAlways), jsonText(engine::toJson(Forcing::forceAlways))},
         {"Forcing.forceAlways", R"("ForceAlways")"}},
        {{engine::textForm(ProxyType::auditOnly), jsonText(engine::toJson(ProxyType::auditOnly))},
         {"ProxyType.auditOnly", R"("AuditOnly")"}},
        {{engine::textForm(ProxyType::community), jsonText(engine::toJson(ProxyType::community))},
         {"ProxyType.community", R"("Community")"}},
        {{engine::textForm(DepositKind::proxies), jsonText(engine::toJson(DepositKind::proxies))},
         {"DepositKind.proxies", R"("Proxies")"}},
        {{engine::textForm(DepositKind::announcements), jsonText(engine::toJson(DepositKind::announcements))},
         {"DepositKind.announcements", R"("Announcements")"}},
    };
    for (const auto& [got, want] : cases) {
        EXPECT_EQ(got.text, want.text);
        // The JSON text alone does not say which enum it came from, so the expected text form is
        // added to the message.
        EXPECT_EQ(got.json, want.json) << want.text;
    }
    // The table above covers two values each of ProxyType and Forcing. These checks take the other
    // three and the other two, so all five and all four variants have their names checked.
    EXPECT_EQ(engine::variantName(ProxyType::presale), "Presale");
    EXPECT_EQ(engine::variantName(ProxyType::ecosystem), "Ecosystem");
    EXPECT_EQ(engine::variantName(ProxyType::liquidity), "Liquidity");
    EXPECT_EQ(engine::variantName(Forcing::forceNew), "ForceNew");
    EXPECT_EQ(engine::variantName(Forcing::forceNone), "ForceNone");
}

TEST(Timepoint, EightBytesHeightThenIndex) {
    namespace tp = pallet_multisig::timepoint;
    // Both integers are little-endian and four bytes wide: 64000000 is 0x64 = 100 and 02000000 is
    // 2. The two literals are joined by the compiler and split only to show the field boundary.
    const auto point = expectRoundTrip(tp::TimepointCodec, "64000000" "02000000");
    EXPECT_EQ(point.height, 100u);
    EXPECT_EQ(point.index, 2u);
    // These are the eight bytes by which MultisigApproval exceeds NewMultisig in the multisig
    // table.
    EXPECT_EQ(tp::TimepointCodec.sizeHint(point), 8u);
    EXPECT_EQ(jsonText(point.toJson()), R"({"height":100,"index":2})");
    // The same two numbers in swapped places. The test uses different values so that swapped
    // fields, or an equality that ignores their position, would show.
    EXPECT_FALSE(point == tp::TimepointCodec.decode(bytesOf("02000000" "64000000")));
}

} // namespace

} // namespace standard_event_tables_test
