#pragma once

#include "platform/ui/screen.h"

class QLabel;
class QVBoxLayout;

namespace zuvo::screens {

/// The home page: the active account's card with its address QR button and the "Accounts"
/// action. After its first frame it offers a freshly created account's phrase once, by opening
/// the Accounts screen.
class WalletHomeScreen : public platform::ui::Screen {
    Q_OBJECT
public:
    WalletHomeScreen() = default;

protected:
    void build() override;
    void render() override;

private:
    void _start();

    QWidget* _card = nullptr;
    QVBoxLayout* _cardLayout = nullptr;
    QWidget* _content = nullptr;
    bool _revealPushed = false;
};

} // namespace zuvo::screens
