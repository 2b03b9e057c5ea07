// Where typing goes when a screen opens, and the focus as the user sees it on the screens.
#include "nelk_operations_rig.h"
#include "screens_rig.h"

#include "platform/ui/scaffold.h"

#include <QApplication>
#include <QLineEdit>
#include <QTest>

#include <gtest/gtest.h>

namespace zuvo::screens {
namespace {

using namespace zuvo::testing;
using namespace testing;

/// Whether the keyboard focus is in the field labelled `label` of the window, in time.
bool focusedOn(ScreensRig& rig, const QString& label) {
    QLineEdit* edit = findField(&rig.window(), label);
    return edit != nullptr && spinUntil([&] { return QApplication::focusWidget() == edit; });
}

void back(ScreensRig& rig, platform::ui::Screen* screen) {
    click(screen->findChild<platform::ui::AppBar*>()->backButton());
    ASSERT_TRUE(spinUntil([&] { return rig.window().navigator().depth() == 1; }));
    settle();
}

TEST(FocusOnOpen, SendStakingAndOperationsOpenWithTheirFirstFieldFocused) {
    ScreensRig rig;
    rig.addTestAccount();
    rig.startAndWaitForBalance();
    ASSERT_TRUE(activate(&rig.window()));

    SendScreen* send = rig.openSend();
    ASSERT_NE(send, nullptr);
    EXPECT_TRUE(focusedOn(rig, SendScreen::kRecipientLabel));
    // Tab moves on to the scan button beside it; its focus is plain to see.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    ASSERT_TRUE(spinUntil([&] { return QApplication::focusWidget() == rig.button("Scan recipient QR code"); }));
    saveScreenshot(&rig.window(), "send_focus_on_scan_button");
    rig.button("Send")->setFocus(Qt::TabFocusReason);
    settle();
    saveScreenshot(&rig.window(), "send_focus_on_send_button");
    back(rig, send);

    StakingScreen* staking = rig.openStaking();
    ASSERT_NE(staking, nullptr);
    EXPECT_TRUE(focusedOn(rig, StakingScreen::kBondAmountLabel));
    back(rig, staking);

    NelkOperationsScreen* operations = openOperations(rig);
    ASSERT_NE(operations, nullptr);
    EXPECT_TRUE(focusedOn(rig, "Collection"));
    rig.button("Read finalized NFT")->setFocus(Qt::TabFocusReason);
    settle();
    saveScreenshot(&rig.window(), "operations_focus_on_read_button");
}

} // namespace
} // namespace zuvo::screens
