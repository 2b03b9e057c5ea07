/*
 * Builds a wallet from the harness's public fields and runs its start-up to completion. Fields
 * read by services() must be set, and a PIN stored, before start() for start-up to see them; the
 * app accessors need start() first.
 */
#include "support/wallet/wallet_harness.h"

#include "core/main/key_store.h"
#include "core/main/start_up.h"

#include <QLabel>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace zuvo::testing {

void StubHomeScreen::build() {
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel("Stub home", this));
}

WalletHarness::WalletHarness() : makeHome([] { return new StubHomeScreen; }) {}

WalletHarness::~WalletHarness() {
    // Destroys the app while the clock and store it points to still exist, then lets queued work
    // run before they go.
    _app.reset();
    settle();
}

core::WalletServices WalletHarness::services() {
    core::WalletServices s;
    s.store = storeOverride ? storeOverride : &store;
    s.authenticators = platformAuthenticator ? platform::auth::makePlatformAuthenticator : fakeAuthenticatorFactory(auth);
    // Looks makeHome up at each call, so a later replacement still takes effect.
    s.makeHome = [this] { return makeHome(); };
    if (adjustSettings) adjustSettings(s.settings);
    // Set after adjustSettings, so a clock chosen there is overwritten.
    s.settings.clock = clockOverride ? clockOverride : &clock;
    return s;
}

void WalletHarness::start() {
    _app = runTask(core::startWallet(services(), registerConnection));
    _app->resize(420, 760);
    _app->show();
    settle();
}

QString WalletHarness::lastSnackBar() const {
    const auto& all = _app->snackBars().history();
    return all.isEmpty() ? QString() : all.back();
}

void WalletHarness::storeWithPin(const std::string& pin) {
    // Writes to the fake store even when storeOverride is set.
    core::KeyStore keys(store);
    runTask(keys.setupPin(pin));
    store.put("has_seen_splash", "true");
    store.clearCalls();
}

} // namespace zuvo::testing
