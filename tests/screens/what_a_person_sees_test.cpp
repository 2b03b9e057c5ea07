// What a person sees at the window's default size: every field where an address is typed shows
// a whole address, and Send's field captions read clearly against what lies behind them.
#include "nelk_operations_rig.h"
#include "screens_rig.h"

#include "core/main/zuvo_wallet_app.h"
#include "platform/ui/navigator.h"
#include "platform/ui/scaffold.h"
#include "support/dev_node/staking_chain.h"

#include <QApplication>
#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QStyle>
#include <QStyleOptionFrame>
#include <QTest>

#include <gtest/gtest.h>

#include <cmath>

namespace zuvo::screens {
namespace {

using namespace zuvo::testing;
using namespace testing;

/// The width a line edit has for its text: its contents as the style lays them out inside the
/// border and padding, less its text margins and the two pixels it keeps on either side.
int textArea(const QLineEdit* edit) {
    QStyleOptionFrame option;
    option.initFrom(edit);
    option.rect = edit->rect();
    option.lineWidth = edit->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, edit);
    const QRect contents =
        edit->style()->subElementRect(QStyle::SE_LineEditContents, &option, edit).marginsRemoved(edit->textMargins());
    return contents.width() - 2 * 2;
}

/// Types `address` into the field labelled `label` and checks that all of it is in view.
void expectWholeAddressInView(ScreensRig& rig, const QString& label, const QString& address) {
    SCOPED_TRACE(label.toStdString());
    ASSERT_EQ(address.size(), 48);
    QLineEdit* edit = findField(&rig.window(), label);
    ASSERT_NE(edit, nullptr);
    typeInto(edit, address);
    settle();
    const int wide = QFontMetrics(edit->font()).horizontalAdvance(address);
    EXPECT_LT(wide, textArea(edit)) << "a field " << edit->width() << " wide";
    // Not drawn so small that it no longer reads.
    EXPECT_GE(edit->font().pointSizeF(), QApplication::font().pointSizeF() * 0.75);
}

class SeenTest : public ::testing::Test {
protected:
    void SetUp() override {
        setValidators(rig.node, testValidatorAddresses(1));
        rig.addTestAccount();
        rig.startAndWaitForBalance();
        rig.window().resize(core::ZuvoWalletApp::kDefaultSize);
        settle();
    }
    void back() {
        click(rig.window().navigator().top()->findChild<platform::ui::AppBar*>()->backButton());
        ASSERT_TRUE(spinUntil([&] { return rig.window().navigator().depth() == 1; }));
        settle();
    }

    ScreensRig rig;
};

TEST_F(SeenTest, EveryAddressFieldShowsAWholeAddressAtTheDefaultWindowSize) {
    // A real address, and one of the wider ones: many capitals (the development chain's
    // well-known first account).
    const QString address = "5GrwvaEF5zXb26Fz9rcQpDWS57CtERHpNehXCPcNoHGKutQY";
    ASSERT_NE(rig.openSend(), nullptr);
    expectWholeAddressInView(rig, SendScreen::kRecipientLabel, address);
    typeInto(findField(&rig.window(), SendScreen::kAmountLabel), "0.25");
    saveScreenshot(&rig.window(), "send_whole_address");
    back();

    ASSERT_NE(rig.openStaking(), nullptr);
    expectWholeAddressInView(rig, StakingScreen::kValidatorLabel, address);
    back();

    ASSERT_NE(openOperations(rig), nullptr);
    chooseTab(rig, "NFT actions");
    chooseAction(rig, NelkOperationsScreen::NftAction::setPrice);
    expectWholeAddressInView(rig, "Whitelisted buyer (optional)", address);
    saveScreenshot(&rig.window(), "operations_whole_buyer_address");
    chooseTab(rig, "Rewards");
    expectWholeAddressInView(rig, "Historical validator", address);
}

/// The WCAG contrast ratio of two colours (1 to 21).
double contrast(const QColor& a, const QColor& b) {
    auto luminance = [](const QColor& c) {
        auto channel = [](double v) { return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
        return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) + 0.0722 * channel(c.blueF());
    };
    const double la = luminance(a), lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

/// The least contrast between `label`'s text colour and any pixel behind its text, as the window
/// draws it with the label's text left out.
double leastContrastBehind(QWidget* window, QLabel* label) {
    const QColor ink = label->palette().color(label->foregroundRole());
    const QString text = label->text();
    const QString style = label->styleSheet();
    label->setStyleSheet("color: transparent;");
    settle();
    const QImage behind = window->grab(QRect(label->mapTo(window, QPoint(0, 0)), label->size())).toImage();
    label->setStyleSheet(style);
    settle();
    double least = 21;
    for (int y = 0; y < behind.height(); ++y) {
        for (int x = 0; x < behind.width(); ++x) least = std::min(least, contrast(ink, behind.pixelColor(x, y)));
    }
    return least;
}

TEST_F(SeenTest, SendsFieldCaptionsReadClearlyOverTheBackgroundPicture) {
    ASSERT_NE(rig.openSend(), nullptr);
    int captions = 0;
    for (QLabel* label : rig.send()->findChildren<QLabel*>()) {
        if (!label->property("fieldCaption").toBool() || !label->isVisible()) continue;
        ++captions;
        // WCAG's least contrast for body text, over every pixel behind it.
        EXPECT_GE(leastContrastBehind(&rig.window(), label), 4.5) << label->text().toStdString();
    }
    EXPECT_EQ(captions, 2) << "Recipient Address and Amount (ZUVO)";
    saveScreenshot(&rig.window(), "send_captions");
}

} // namespace
} // namespace zuvo::screens
