#pragma once

// moc cannot parse the coroutine headers; it does not need them.
#ifndef Q_MOC_RUN
#include <QCoroTask>
#endif
#include <QImage>
#include <QString>
#include <QToolButton>
#include <QWidget>

#include <string>
#include <vector>

namespace zuvo::core {

/// The modules of a QR code (ISO/IEC 18004) of `text`: error correction level L, the smallest
/// version that holds it; row by row, true for a dark module; no quiet zone.
std::vector<std::vector<bool>> qrModules(const std::string& text);

/// A QR code of one text, 220 × 220 with a white quiet margin of 10 on each side: black modules
/// on white.
class AccountQrCode : public QWidget {
    Q_OBJECT
public:
    static constexpr int kSize = 220;
    static constexpr int kMargin = 10;

    explicit AccountQrCode(const std::string& text, QWidget* parent = nullptr);

    /// The code as a picture of `kSize` × `kSize` logical pixels.
    static QImage render(const std::string& text, qreal devicePixelRatio = 1.0);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::vector<std::vector<bool>> _modules;
};

/// Shows an account's address as a QR code in a dialog: "Copy address" copies it (the dialog
/// stays), "Done" closes. An address that fails the check shows a message and no dialog.
/// Completes when the dialog closes.
QCoro::Task<> showAccountQrDialog(QString accountName, QString address, QWidget* context);

/// An icon button with the QR-code icon that opens the address dialog of one account.
class AccountQrButton : public QToolButton {
    Q_OBJECT
public:
    AccountQrButton(const QString& accountName, const QString& address, int iconSize, QWidget* parent = nullptr);

    QString accountName() const { return _accountName; }
    QString address() const { return _address; }

private:
    QString _accountName;
    QString _address;
};

} // namespace zuvo::core
