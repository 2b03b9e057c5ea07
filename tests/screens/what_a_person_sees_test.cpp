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
#include <QTest>

#include <gtest/gtest.h>

#include <cmath>

namespace zuvo::screens {
namespace {

using namespace zuvo::testing;
using namespace testing;

/// How far apart the cursor stands at the start and at the end of the field's text. When the
/// whole text is in view the field never scrolls, and that is the text's full width; when it
/// is not, the field scrolls to keep the cursor in view and the distance is shorter.
int shownTextWidth(QLineEdit* edit) {
    edit->setFocus();
    QTest::keyClick(edit, Qt::Key_Home);
    const int start = edit->inputMethodQuery(Qt::ImCursorRectangle).toRect().center().x();
    QTest::keyClick(edit, Qt::Key_End);
    const int end = edit->inputMethodQuery(Qt::ImCursorRectangle).toRect().center().x();
    return end - start;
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
    EXPECT_GE(shownTextWidth(edit), wide - 1) << "the field scrolled: its text is " << wide << " wide in a field of "
                                                << edit->width();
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
    const QString address = QString::fromStdString(testRecipientAddress());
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
