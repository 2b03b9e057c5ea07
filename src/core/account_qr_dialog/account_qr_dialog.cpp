/*
 * Turns text into a grid of QR modules, paints that grid as black squares on white, and shows it
 * for an account address in a dialog opened by an icon button. The widget and the off-screen
 * picture share one painting function, so both look the same. A click on the button starts the
 * dialog coroutine, which checks the address before it builds any widget; the code, the label and
 * the clipboard then all use the checked text rather than the raw input.
 */
#include "core/account_qr_dialog/account_qr_dialog.h"

#include "core/account_qr_dialog/address_check.h"
#include "platform/async/detach.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/icons.h"
#include "platform/ui/screen.h"
#include "platform/ui/snack_bar.h"
#include "platform/ui/theme.h"
#include "platform/ui/widgets.h"

#include <ZXing/BitMatrix.h>
#include <ZXing/MultiFormatWriter.h>

#include <QApplication>
#include <QClipboard>
#include <QDialog>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QVBoxLayout>

#include <cmath>

namespace zuvo::core {
namespace ui = platform::ui;

std::vector<std::vector<bool>> qrModules(const std::string& text) {
    // Level 1 of zxing's 0..8 scale is the QR code's level L; width and height 0 give one pixel
    // per module, and the smallest version is chosen for the text.
    const ZXing::BitMatrix matrix =
        ZXing::MultiFormatWriter(ZXing::BarcodeFormat::QRCode).setEccLevel(1).setMargin(0).encode(text, 0, 0);
    // Rows come first here, while the matrix is read column first, hence modules[y][x] from get(x,
    // y).
    std::vector<std::vector<bool>> modules(matrix.height(), std::vector<bool>(matrix.width()));
    for (int y = 0; y < matrix.height(); ++y) {
        for (int x = 0; x < matrix.width(); ++x) modules[y][x] = matrix.get(x, y);
    }
    return modules;
}

namespace {

void _paintModules(QPainter& painter, const std::vector<std::vector<bool>>& modules) {
    painter.fillRect(QRect(0, 0, AccountQrCode::kSize, AccountQrCode::kSize), Qt::white);
    const int count = static_cast<int>(modules.size());
    if (count == 0) return;
    const double span = AccountQrCode::kSize - 2 * AccountQrCode::kMargin;
    // Module i runs from edge(i) up to, not including, edge(i + 1). Rounding each edge, not one
    // module width, leaves no gaps or overlaps and stops the error from adding up. With 29 modules
    // the span of 200 gives about 6.9 pixels each: edges 10, 17, 24, 31, 38, 44, so widths are 7
    // or 6, and edge(29) is exactly 210.
    auto edge = [&](int i) { return AccountQrCode::kMargin + static_cast<int>(std::lround(i * span / count)); };
    for (int y = 0; y < count; ++y) {
        for (int x = 0; x < count; ++x) {
            if (!modules[y][x]) continue;
            // A QRect made from two points includes its bottom-right corner, so 1 is taken off to
            // end just before the next module.
            painter.fillRect(QRect(QPoint(edge(x), edge(y)), QPoint(edge(x + 1) - 1, edge(y + 1) - 1)), Qt::black);
        }
    }
}

} // namespace

// The text is encoded once here; repaints only draw the stored modules.
AccountQrCode::AccountQrCode(const std::string& text, QWidget* parent) : QWidget(parent), _modules(qrModules(text)) {
    setFixedSize(kSize, kSize);
}

QImage AccountQrCode::render(const std::string& text, qreal devicePixelRatio) {
    QImage image(QSize(kSize, kSize) * devicePixelRatio, QImage::Format_RGB32);
    // Set before the painter opens, so that painting stays in logical pixels: at ratio 2 the image
    // has 440 × 440 real pixels but is still drawn as 220 × 220.
    image.setDevicePixelRatio(devicePixelRatio);
    QPainter painter(&image);
    _paintModules(painter, qrModules(text));
    return image;
}

void AccountQrCode::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    _paintModules(painter, _modules);
}

QCoro::Task<> showAccountQrDialog(QString accountName, QString address, QWidget* context) {
    const auto accepted = validatedPublicAccountAddress(address.toStdString());
    if (!accepted) {
        ui::showSnackBar(context, "This account does not contain a valid public address.");
        co_return;
    }
    const QString shown = QString::fromStdString(*accepted);
    // Becomes null if the opener is destroyed while the dialog is open; copying still works then,
    // and only the message is left out.
    QPointer<QWidget> opener = context;

    // The dialog belongs to the screen (not the button, which a re-render may replace), so it
    // goes when the screen goes.
    QWidget* owner = context;
    // The search starts at the context itself and stops at the nearest screen; with none above it,
    // the context stays the owner.
    for (QWidget* w = context; w; w = w->parentWidget()) {
        if (qobject_cast<ui::Screen*>(w)) {
            owner = w;
            break;
        }
    }
    auto* dialog = new QDialog(owner);
    dialog->setWindowTitle(accountName);
    dialog->setObjectName("accountQrDialog");
    auto* column = new QVBoxLayout(dialog);
    column->setContentsMargins(24, 24, 24, 16);
    column->setSpacing(16);
    auto* title = ui::plainLabel(accountName, dialog);
    title->setProperty("dialogTitle", true);
    column->addWidget(title);

    auto* content = new QWidget(dialog);
    content->setMaximumWidth(320);
    auto* contentColumn = new QVBoxLayout(content);
    contentColumn->setContentsMargins(0, 0, 0, 0);
    contentColumn->setSpacing(12);
    auto* box = new QFrame(content);
    box->setObjectName("qrBox");
    // White is fixed rather than taken from the theme, so the code keeps its contrast on a dark
    // dialog.
    box->setStyleSheet("QFrame#qrBox { background: white; border-radius: 12px; }");
    auto* boxLayout = new QVBoxLayout(box);
    boxLayout->setContentsMargins(12, 12, 12, 12);
    boxLayout->addWidget(new AccountQrCode(*accepted, box), 0, Qt::AlignCenter);
    contentColumn->addWidget(box, 0, Qt::AlignHCenter);
    auto* text = ui::selectableLabel(shown, content);
    text->alignText(Qt::AlignCenter);
    contentColumn->addWidget(text);
    column->addWidget(content, 0, Qt::AlignHCenter);

    auto* actions = new QHBoxLayout;
    actions->addStretch(1);
    auto* copy = new ui::TextButton(ui::IconKind::copy, "Copy address", dialog);
    auto* done = new ui::FilledButton("Done", dialog);
    done->setDefault(true);
    actions->addWidget(copy);
    actions->addWidget(done);
    column->addLayout(actions);

    QObject::connect(copy, &QPushButton::clicked, dialog, [shown, accountName, opener] {
        QApplication::clipboard()->setText(shown);
        if (opener) ui::showSnackBar(opener, "Address copied: " + accountName);
    });
    QObject::connect(done, &QPushButton::clicked, dialog, &QDialog::accept);

    co_await ui::awaitDialog(dialog);
}

AccountQrButton::AccountQrButton(const QString& accountName, const QString& address, int iconSize, QWidget* parent)
    : QToolButton(parent), _accountName(accountName), _address(address) {
    setIcon(ui::icon(ui::IconKind::qrCode, ui::currentScheme().onSurfaceVariant));
    setIconSize(QSize(iconSize, iconSize));
    setToolTip("Show address QR code");
    setAccessibleName("Show address QR code");
    setAutoRaise(true);
    setCursor(Qt::PointingHandCursor);
    // Clicked, it takes the focus as a push button does (a tool button would only by Tab).
    setFocusPolicy(Qt::StrongFocus);
    // A slot cannot await, so the coroutine runs detached; it takes its own copies of the name and
    // address.
    connect(this, &QToolButton::clicked, this, [this] {
        platform::async::startDetached(showAccountQrDialog(_accountName, _address, this), "Address QR dialog");
    });
}

} // namespace zuvo::core
