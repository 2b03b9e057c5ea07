// The numbers the wallet runs with. Every other test injects its own settings and limits, so
// only this one sees the built-in values the program starts with.
#include "chain/best_block_signing_road.h"
#include "chain/phase6b/transaction_journal.h"
#include "core/main/amounts.h"
#include "core/main/pin_crypto.h"
#include "platform/keys/ss58.h"
#include "platform/settings/settings.h"
#include "platform/ui/snack_bar.h"
#include "screens/nelk/nelk_operations_screen.h"

#include <gtest/gtest.h>

#include <QUrl>

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

namespace {

using namespace std::chrono_literals;
using zuvo::platform::settings::Settings;

// Checks the built-in numbers against literals written out here, so changing a limit in the
// settings has to be repeated in this test to pass.
TEST(BuiltInSettings, EveryLimitIntervalAndCeilingIsTheWalletsOwn) {
    const Settings s = zuvo::platform::settings::builtIn();
    // Both durations convert to milliseconds on the way in, so rows written in seconds compare by
    // value: 20s becomes 20000 ms.
    struct Row {
        const char* what;
        std::chrono::milliseconds actual;
        std::chrono::milliseconds expected;
    };
    const std::vector<Row> limits{
        {"the node's readiness answer", s.nodeReadinessTimeout, 20s},
        {"a reviewed operation's confirmation window", s.operationDeadline, 180s},
        {"each phase of the metadata fetch", s.metadataFetchPhaseTimeout, 8s},
        {"the first-run splash", s.splashDuration, 3s},
        {"time away before the wallet locks", s.autoLockAfter, 60s},
        {"the step of the balance and staking polls", s.pollInterval, 2s},
        {"a snack bar", zuvo::platform::ui::SnackBarHost::kDuration, 4s},
    };
    // A non-fatal check: one wrong limit is reported under its label and the remaining rows are
    // still compared.
    for (const Row& row : limits) EXPECT_EQ(row.actual, row.expected) << row.what;

    // Compares addresses, so the settings must point at the shared clock that systemClock()
    // returns; another clock of the same type would fail.
    EXPECT_EQ(s.clock, &zuvo::platform::async::systemClock()) << "the real clock";
    // Counted in the smallest denomination: against the unit of 10^18 below, 5,000,000,000 is
    // 0.000000005 of one unit.
    EXPECT_EQ(zuvo::screens::NelkOperationsScreen::_approvedOperationFeeCeiling(), zuvo::core::Amount(5'000'000'000LL));
    EXPECT_EQ(zuvo::core::kZuvoUnit(), zuvo::core::Amount("1000000000000000000")) << "18 decimals";
    EXPECT_EQ(zuvo::platform::keys::ss58::kZuvoPrefix, 42);
    EXPECT_EQ(zuvo::chain::BestBlockSigningRoad::kEraPeriod, 64u);
    EXPECT_EQ(zuvo::core::PinCrypto::kRounds, 120'000u);
    EXPECT_EQ(zuvo::chain::phase6b::Phase6bTransactionJournal::kRetentionLimit, 100u);
}

// The endpoints depend on the build: with ZUVO_TEST_NODE_SETTINGS both are on the loopback
// address, otherwise on public hosts. The checks after the #endif hold for both builds.
TEST(BuiltInSettings, TheNetworkIsReachedOnlyOverSecureEndpoints) {
    const Settings s = zuvo::platform::settings::builtIn();
    EXPECT_EQ(s.expectedChainName, "ZUVO");
    const QUrl node(QString::fromStdString(s.nodeEndpoint));
    const QUrl gateway(QString::fromStdString(s.metadataGatewayOrigin));
#ifdef ZUVO_TEST_NODE_SETTINGS
    EXPECT_EQ(s.nodeEndpoint, "ws://127.0.0.1:9944");
    EXPECT_EQ(s.metadataGatewayOrigin, "https://127.0.0.1:9946");
    // The loopback gateway is reached over https too, so this build has to carry a certificate to
    // trust.
    EXPECT_FALSE(s.metadataGatewayTrustPem.empty());
#else
    EXPECT_EQ(s.nodeEndpoint, "wss://rpc.zuvo.network");
    EXPECT_EQ(node.scheme(), "wss");
    EXPECT_EQ(s.metadataGatewayOrigin, "https://ipfs.zuvo.network");
    EXPECT_TRUE(s.metadataGatewayTrustPem.empty()) << "the system's authorities, not a certificate of our own";
#endif
    // QUrl also counts a URL without a host as valid, hence the separate check on the host.
    EXPECT_TRUE(node.isValid() && !node.host().isEmpty());
    EXPECT_EQ(gateway.scheme(), "https");
    // The resolver appends "/ipfs/" and the CID to this origin, so even a bare "/" as its path is
    // refused here.
    EXPECT_TRUE(gateway.path().isEmpty() && !gateway.hasQuery() && gateway.userInfo().isEmpty());

    // The pinned digests have their exact forms: the genesis hash as 0x and 64 hex digits, the
    // SHA-256 digests as 64 lower-case hex digits.
    const auto lowerHex = [](const std::string& text) {
        // An empty text passes as well, so the sizes are checked separately: 66 is "0x" plus 64
        // digits.
        return text.find_first_not_of("0123456789abcdef") == std::string::npos;
    };
    EXPECT_EQ(s.approvedGenesisHash.size(), 66u);
    EXPECT_EQ(s.approvedGenesisHash.substr(0, 2), "0x");
    EXPECT_TRUE(lowerHex(s.approvedGenesisHash.substr(2)));
    for (const std::string* digest : {&s.approvedMetadataSha256, &s.approvedRuntimeCodeSha256}) {
        EXPECT_EQ(digest->size(), 64u);
        EXPECT_TRUE(lowerHex(*digest)) << *digest;
    }
    // Counts the entries; ApprovedNftMetadataTable in the chain tests compares each one with its
    // object.
    EXPECT_EQ(s.approvedNftMetadata.size(), 4u);
}

} // namespace
