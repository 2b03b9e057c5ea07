#pragma once

// The operations screen over the screens' rig: reaching it from Home, its fields, buttons and
// banner, and a rig that adds the state its reads and operations need: a loopback gateway for
// the approved metadata, reward pages and NFTs planted into the node's finalized state, and
// blocks for watched submissions.
#include "screens_rig.h"

#include "chain/phase6b/transaction_journal.h"
#include "platform/keys/ss58.h"
#include "platform/ui/banner.h"
#include "platform/ui/drop_down.h"
#include "platform/ui/navigator.h"
#include "platform/ui/tab_bar.h"
#include "platform/ui/widgets.h"
#include "screens/nelk/nelk_operations_screen.h"
#include "support/chain_state/chain_state.h"
#include "support/dev_node/watched_blocks.h"
#include "support/gateway/test_gateway.h"

#include <QDialog>
#include <QSslCertificate>

#include <gtest/gtest.h>

namespace zuvo::screens::testing {

inline constexpr const char* kOperations = "NELK NFTs and SecurityBudget rewards";

/// The operations screen when it is the top route.
inline NelkOperationsScreen* operations(ScreensRig& rig) {
    return qobject_cast<NelkOperationsScreen*>(rig.window().navigator().top());
}

/// Home's operations action, then the screen once it is on top.
inline NelkOperationsScreen* openOperations(ScreensRig& rig) {
    zuvo::testing::click(rig.button(kOperations));
    zuvo::testing::spinUntil([&] { return operations(rig) && operations(rig)->isVisible(); });
    zuvo::testing::settle();
    return operations(rig);
}

inline QLineEdit* field(ScreensRig& rig, const QString& label) {
    return zuvo::testing::findField(&rig.window(), label);
}

inline void chooseTab(ScreensRig& rig, const QString& tab) {
    zuvo::testing::click(rig.button(tab));
    zuvo::testing::settle();
}

/// Chooses a tab at the keyboard alone, as a person does: Tab onto the row (its current tab, its
/// one stop), then Right or Left to the tab. False when the focus did not end on it, chosen.
inline bool chooseTabAtTheKeyboard(ScreensRig& rig, const QString& tab) {
    auto* tabs = operations(rig)->findChild<platform::ui::TabBar*>();
    QAbstractButton* wanted = rig.button(tab);
    if (!tabs || !wanted || !zuvo::testing::tabTo(tabs->tab(tabs->currentIndex()))) return false;
    int at = -1;
    for (int i = 0; i < tabs->count(); ++i) {
        if (tabs->tab(i) == wanted) at = i;
    }
    while (at >= 0 && tabs->currentIndex() != at) {
        const int before = tabs->currentIndex();
        zuvo::testing::pressKey(at > before ? Qt::Key_Right : Qt::Key_Left);
        if (tabs->currentIndex() == before) return false;
    }
    zuvo::testing::settle();
    return zuvo::testing::focusedWidget() == wanted && wanted->isChecked();
}

/// Chooses the action in the drop-down as the user does: the box moved to it, then activated.
inline void chooseAction(ScreensRig& rig, NelkOperationsScreen::NftAction action) {
    auto* choice = operations(rig)->findChild<platform::ui::DropDown*>();
    ASSERT_NE(choice, nullptr);
    const int index = static_cast<int>(action);
    choice->box()->setCurrentIndex(index);
    emit choice->box()->activated(index);
    zuvo::testing::settle();
}

inline QString banner(ScreensRig& rig) {
    auto* shown = operations(rig)->findChild<platform::ui::Banner*>();
    return shown ? shown->message() : QString();
}

/// Presses a button and waits until its work has ended.
inline void press(ScreensRig& rig, const QString& button) {
    zuvo::testing::click(rig.button(button));
    ASSERT_TRUE(zuvo::testing::spinUntil([&] { return !operations(rig)->busy(); }, 20'000));
    zuvo::testing::settle();
}

/// The rig with a gateway serving the approved metadata objects to the wallet (whose settings
/// trust the gateway's certificate), the test account active, and blocks for watched
/// submissions.
class OperationsRig : public ::testing::Test {
protected:
    OperationsRig() {
        rig.settings.metadataGatewayOrigin = gateway.origin();
        rig.settings.metadataGatewayTrustPem = gateway.trust().caCertificates().front().toPem().toStdString();
        for (const auto& [cid, binding] : rig.settings.approvedNftMetadata) {
            gateway.serve("/ipfs/" + cid, zuvo::testing::GatewayResponse::body(object(cid)));
        }
        rig.addTestAccount();
        blocks = zuvo::testing::makeBlocksForWatches(rig.node);
    }

    static std::string object(const std::string& cid) {
        return zuvo::testing::readFileText(zuvo::testing::sourceDir() / "assets" / "nft_metadata" / (cid + ".json"));
    }
    std::string firstCid() const { return rig.settings.approvedNftMetadata.begin()->first; }
    static std::array<uint8_t, 32> keyOf(const std::string& address) {
        return platform::keys::ss58::decode(address).publicKey;
    }
    static std::array<uint8_t, 32> filled(uint8_t byte) {
        std::array<uint8_t, 32> key{};
        key.fill(byte);
        return key;
    }

    /// Starts the wallet and opens the operations screen.
    void open() {
        rig.startAndWaitForBalance();
        ASSERT_NE(openOperations(rig), nullptr);
    }
    NelkOperationsScreen* screen() { return operations(rig); }
    QString snapshotText(const char* name) {
        auto* text = screen()->findChild<platform::ui::SelectableText*>(name);
        return text && text->isVisible() ? text->text() : QString();
    }

    /// The journal's records as the store holds them now.
    std::vector<chain::phase6b::TransactionLifecycleRecord> journal() const {
        const auto text = rig.store.peek(std::string(chain::phase6b::Phase6bTransactionJournal::kRecordName));
        if (!text || text->empty()) return {};
        return chain::phase6b::TransactionLifecycleCodec::decode(*text);
    }

    /// Fills the Rewards tab.
    void fillReward(const std::string& era, const std::string& validator, const std::string& page) {
        chooseTab(rig, "Rewards");
        zuvo::testing::typeInto(field(rig, "Completed era"), QString::fromStdString(era));
        zuvo::testing::typeInto(field(rig, "Historical validator"), QString::fromStdString(validator));
        zuvo::testing::typeInto(field(rig, "Exposure page"), QString::fromStdString(page));
    }

    /// The review dialog once it is open, or null.
    static QDialog* reviewDialog(int limitMs = 20'000) {
        QDialog* found = nullptr;
        zuvo::testing::spinUntil(
            [&] {
                found = zuvo::testing::openDialog();
                return found && found->windowTitle() == NelkOperationsScreen::kReviewTitle;
            },
            limitMs);
        return found && found->windowTitle() == NelkOperationsScreen::kReviewTitle ? found : nullptr;
    }
    static QString reviewTextOf(QDialog* dialog) {
        auto* text = dialog->findChild<platform::ui::SelectableText*>("reviewText");
        return text ? text->text() : QString();
    }

    zuvo::testing::TestGateway gateway;
    ScreensRig rig;
    std::shared_ptr<zuvo::testing::WatchedBlocks> blocks;
};

} // namespace zuvo::screens::testing
