/*
 * Checks the QR picture of an account address and the dialog that shows it. Pictures are read back
 * with ZXing and must give the same text, so a code that looks right but cannot be scanned fails.
 * The first test works on the rendered image alone. The other two run in a test window with a
 * Screen pushed on its navigator, which serves as the dialog's context, and they read the messages
 * from that window's snack bars.
 */
#include "core/account_qr_dialog/account_qr_dialog.h"

#include "platform/ui/screen.h"
#include "platform/ui/theme.h"

#include "support/test_support.h"
#include "support/ui/ui_test_support.h"

#include <ZXing/ReadBarcode.h>

#include <QApplication>
#include <QClipboard>
#include <QDialog>

#include <gtest/gtest.h>

namespace zuvo::core {
namespace {

using namespace zuvo::testing;

const std::string kAddress = "5EFQkQMHHNi3m8b4eQFSmKTQ4P6VAAdxWWARaJoemYE2yVQZ";

// ZXing's view only points at the pixels, so `gray` has to live until the read is done. The stride
// is passed because QImage pads each row to a multiple of four bytes.
ZXing::Result decode(const QImage& picture) {
    const QImage gray = picture.convertToFormat(QImage::Format_Grayscale8);
    const ZXing::ImageView view(gray.constBits(), gray.width(), gray.height(), ZXing::ImageFormat::Lum,
                                static_cast<int>(gray.bytesPerLine()));
    return ZXing::ReadBarcode(view, ZXing::DecodeHints().setFormats(ZXing::BarcodeFormat::QRCode));
}

TEST(AccountQrCodeTest, TheCodeIsLevelLOfTheSmallestVersionAndDecodesToTheAddress) {
    const auto modules = qrModules(kAddress);
    // 48 bytes at level L need version 3 (29 modules); version 2 holds only 32.
    EXPECT_EQ(modules.size(), 29u);

    const QImage picture = AccountQrCode::render(kAddress);
    EXPECT_EQ(picture.size(), QSize(220, 220));
    // The quiet margin is white all round, and modules are black on white.
    for (int i = 0; i < 220; ++i) {
        for (const QPoint p : {QPoint(i, 0), QPoint(i, 9), QPoint(0, i), QPoint(219, i), QPoint(i, 210)}) {
            ASSERT_EQ(picture.pixelColor(p), QColor(Qt::white)) << p.x() << "," << p.y();
        }
    }
    EXPECT_EQ(picture.pixelColor(10, 10), QColor(Qt::black)) << "the finder pattern starts at the margin";

    const auto result = decode(picture);
    ASSERT_TRUE(result.isValid());
    EXPECT_EQ(result.text(), kAddress);
    EXPECT_EQ(result.ecLevel(), "L");
}

class QrDialogTest : public ::testing::Test {
protected:
    void SetUp() override {
        platform::ui::applyTheme(*qApp);
        window.show();
        screen = new platform::ui::Screen;
        window.navigator().push(screen);
    }
    // Closes a dialog that a failed ASSERT left open, then lets pending events run while `window`
    // still exists.
    void TearDown() override {
        if (QDialog* d = openDialog()) d->reject();
        settle();
    }
    TestWindow window;
    platform::ui::Screen* screen = nullptr;
};

TEST_F(QrDialogTest, TheDialogShowsADecodableCodeCopiesAndStaysUntilDone) {
    auto* button = new AccountQrButton("Savings", QString::fromStdString("  " + kAddress + " "), 18, screen);
    button->show();
    EXPECT_EQ(button->iconSize(), QSize(18, 18));
    EXPECT_EQ(button->toolTip(), "Show address QR code");
    click(button);
    QDialog* dialog = nullptr;
    ASSERT_TRUE(spinUntil([&] { return (dialog = openDialog()) != nullptr; }));
    settle();
    EXPECT_EQ(dialog->windowTitle(), "Savings");
    EXPECT_TRUE(hasLabel(dialog, QString::fromStdString(kAddress))) << "the accepted (trimmed) address";

    auto* code = dialog->findChild<AccountQrCode*>();
    ASSERT_NE(code, nullptr);
    EXPECT_EQ(code->size(), QSize(220, 220));
    // Grabs the widget as the dialog paints it, so the drawing on screen is tested and not just
    // `render`.
    const auto result = decode(code->grab().toImage());
    ASSERT_TRUE(result.isValid());
    EXPECT_EQ(result.text(), kAddress);
    saveScreenshot(dialog, "core_account_qr_dialog");

    click(findButton(dialog, "Copy address"));
    EXPECT_EQ(QApplication::clipboard()->text().toStdString(), kAddress);
    EXPECT_EQ(window.snackBars().currentMessage(), "Address copied: Savings");
    settle();
    EXPECT_TRUE(dialog->isVisible()) << "copying leaves the dialog open";

    click(findButton(dialog, "Done"));
    settle();
    EXPECT_EQ(openDialog(), nullptr);
}

TEST_F(QrDialogTest, ARefusedAddressShowsAMessageAndNoDialog) {
    bool finished = false;
    // Context and flag are parameters, not captures: parameters are kept in the coroutine's frame,
    // captures only in the lambda object.
    auto run = [](QWidget* context, bool& done) -> QCoro::Task<> {
        // The blank sits inside the address, so trimming the ends cannot rescue it.
        co_await showAccountQrDialog("Broken", "5EFQkQMHHNi3m8b4 eQFSmKTQ4P6VAAdxWWARaJoemYE2yVQZ", context);
        done = true;
    };
    auto task = run(screen, finished);
    // No wait stands between the call and this check, so a refusal has to finish without the event
    // loop.
    EXPECT_TRUE(finished) << "completes at once";
    EXPECT_EQ(openDialog(), nullptr);
    EXPECT_EQ(window.snackBars().currentMessage(), "This account does not contain a valid public address.");
}

} // namespace
} // namespace zuvo::core
