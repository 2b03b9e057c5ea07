#pragma once

#include <QCoroTask>
#include <QString>

#include <optional>
#include <string>

namespace zuvo::platform::ui {
class Screen;
}

namespace zuvo::core {

/// The outcome of authenticating a sensitive action: `pin` is the PIN typed, present only when
/// the PIN path succeeded.
struct AuthResult {
    bool ok = false;
    std::optional<std::string> pin;
};

/// Device authentication first (with `reason` in the system prompt), the PIN prompt (which shows
/// the same reason) when that is refused or unavailable. A cancelled prompt is a silent refusal;
/// a wrong PIN shows "Invalid PIN". An error of the PIN check itself reaches the caller.
QCoro::Task<AuthResult> authenticateWalletForSensitiveAction(platform::ui::Screen* context, QString reason);

/// The "Enter PIN" dialog over `context`, with `reason` (what the PIN approves) under its title:
/// the trimmed text on "OK" (also when empty), none on "Cancel" or any other dismissal.
QCoro::Task<std::optional<std::string>> showPinPrompt(platform::ui::Screen* context, QString reason);

} // namespace zuvo::core
