#pragma once

#include "platform/ui/screen.h"

// moc cannot parse the coroutine headers; it does not need them.
#ifndef Q_MOC_RUN
#include <QCoroTask>
#endif

class QLabel;
class QWidget;

namespace zuvo::platform::ui {
class FilledButton;
class MultiLineField;
class SwitchTile;
class TextField;
}

namespace zuvo::core {

/// Creates an account with a new phrase, or imports an existing BIP39 phrase; then home.
class AddAccountScreen : public platform::ui::Screen {
    Q_OBJECT
public:
    AddAccountScreen() = default;

protected:
    void build() override;

private:
    QCoro::Task<> _create();
    void _setBusy(bool busy);
    void _showImport(bool on);

    bool _busy = false;
    platform::ui::TextField* _name = nullptr;
    platform::ui::SwitchTile* _import = nullptr;
    platform::ui::MultiLineField* _phrase = nullptr;
    QWidget* _importPart = nullptr;
    QWidget* _createPart = nullptr;
    platform::ui::FilledButton* _createButton = nullptr;
};

} // namespace zuvo::core
