/*
 * Builds a whole wallet window for screen tests and drives it against a test node, an in-memory
 * store and a fake clock. A test first prepares accounts, PIN and settings, then starts the rig,
 * which creates the key store, account manager and services around those same fakes and pushes the
 * home screen. After that the helpers look up widgets by text or object name and spin the event
 * loop until the expected state shows. Teardown removes the screens before the objects they use.
 */
#include "screens_rig.h"

#include "core/main/wallet_services.h"
#include "platform/crypto/crypto.h"
#include "platform/hex/hex.h"
#include "platform/rpc/websocket_rpc_client.h"
#include "platform/ui/app_scope.h"
#include "platform/ui/navigator.h"
#include "platform/ui/theme.h"
#include "support/metadata/metadata_builder.h"

#include <QApplication>
#include <QLabel>

#include <gtest/gtest.h>

namespace zuvo::screens::testing {
namespace json = platform::json;
using namespace zuvo::testing;

// The title is checked again after the wait because a timeout can leave another dialog in `found`;
// that case must give null, not the wrong dialog.
QDialog* waitForDialog(const QString& title, int limitMs) {
    QDialog* found = nullptr;
    spinUntil([&] { return (found = openDialog()) != nullptr && found->windowTitle() == title; }, limitMs);
    return found != nullptr && found->windowTitle() == title ? found : nullptr;
}

std::string hashOf(const platform::scale::Bytes& extrinsic) {
    return platform::hex::encode(platform::crypto::blake2b256(extrinsic));
}

LogCapture::LogCapture() {
    _active = this;
    _previous = qInstallMessageHandler(&LogCapture::_handle);
}

// The earlier handler is restored before `_active` is cleared, so new messages stop coming here
// first. Captures share one static pointer, so only one should live at a time.
LogCapture::~LogCapture() {
    qInstallMessageHandler(_previous);
    _active = nullptr;
}

QStringList LogCapture::lines() const {
    std::lock_guard lock(_mutex);
    return _lines;
}

// Searches the copy that `lines()` makes, so the mutex is not held during the search and logging
// can go on meanwhile.
bool LogCapture::anyContains(const QString& part) const {
    for (const QString& line : lines()) {
        if (line.contains(part)) return true;
    }
    return false;
}

// Qt calls this on whichever thread logs, hence the lock around the append. It is released before
// forwarding, so the previous handler never runs while the mutex is held.
void LogCapture::_handle(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    if (!_active) return;
    {
        std::lock_guard lock(_active->_mutex);
        _active->_lines << message;
    }
    if (_active->_previous) _active->_previous(type, context, message);
}

ScreensRig::ScreensRig() {
    serveWalletRuntime(node);
    // Multiplying first matters with integers: one unit times 3, halved, is 1.5 units, whereas `(3
    // / 2)` would be 1. The default text in `startAndWaitForBalance` relies on this amount.
    setFreeBalance(node, testAccountAddress(), oneZuvo() * 3 / 2);
    settings = platform::settings::builtIn();
    settings.nodeEndpoint = node.url();
    // The approved genesis hash comes from the node itself, so it matches the chain the wallet
    // will meet. A test that wants a mismatch changes `settings` before `start`, which hands them
    // to the services.
    settings.approvedGenesisHash = node.genesisHash();
    settings.approvedMetadataSha256 = metadata::zuvoRuntimeMetadataSha256();
    settings.approvedRuntimeCodeSha256 = testRuntimeCodeSha256();
    settings.clock = &clock;
    auth->defaultAnswer = FakeDeviceAuthScript::Answer::verified;
}

// Without a `start` there is no window, and the loop is skipped. Otherwise each of the 12 rounds
// moves the clock by one poll interval and lets woken work run, while the window's scope and the
// node still exist.
ScreensRig::~ScreensRig() {
    if (_window) {
        // The screens go first, then the connection, whatever it is doing.
        _window->navigator().clear();
        // Polls waiting on the fake clock wake up, find their screen gone and end.
        for (int i = 0; i < 12; ++i) {
            clock.advance(settings.pollInterval);
            settle();
        }
    }
    _window.reset();
    settle();
}

// The full list is written again on each call, so records added earlier stay. Adding "1" and then
// "2" stores both and leaves "1" active; a phrase for "2" goes under `acc_mnemonic_2`. With no
// phrase, no such key is written.
void ScreensRig::addAccount(const std::string& id, const std::string& name, const std::string& address,
                            std::optional<std::string> phrase) {
    _accounts.push_back(json::Map{{"id", id}, {"name", name}, {"address", address}});
    store.put("accounts_list", json::toCompact(json::Value(_accounts)));
    if (_accounts.size() == 1) store.put("active_account_id", id);
    if (phrase) store.put("acc_mnemonic_" + id, *phrase);
}

// A temporary key store does the setup, and only what it writes to `store` outlives it. The key
// store made in `start` works on that same store.
void ScreensRig::setUpPin(const std::string& pin) {
    core::KeyStore keys(store);
    runTask(keys.setupPin(pin));
}

void ScreensRig::refuseAuthentication() {
    setUpPin(kPin);
    auth->defaultAnswer = Answer::refused;
}

// "Disconnected." counts as unsettled just like "Connecting...", so the wait goes on through both.
// A failed assertion leaves only this function; the calling test continues unless it checks for
// fatal failures.
void ScreensRig::startAndWaitForConnection() {
    start();
    ASSERT_TRUE(zuvo::testing::spinUntil(
        [&] { return connectionRow() != "Connecting..." && connectionRow() != "Disconnected."; }));
}

void ScreensRig::start() {
    // The wallet's own look, as the root of the screen tree sets it.
    platform::ui::applyTheme(*qobject_cast<QApplication*>(QCoreApplication::instance()));
    _window = std::make_unique<TestWindow>(clock);
    auto& scope = _window->scope();
    auto& keys = scope.provide(std::make_unique<core::KeyStore>(store));
    // Key store and accounts are loaded to the end before the home screen is pushed, so its first
    // build finds them ready.
    runTask(keys.init());
    auto& accounts = scope.provide(std::make_unique<core::AccountManager>(store, clock));
    runTask(accounts.loadAccounts());
    // The lambdas capture `this` and read `settings` and `node` when they run, so the rig must
    // outlive the scope. `clientsMade` goes up once per client requested, which lets a test count
    // reconnects.
    scope.provideLazy<chain::ZuvoWalletProvider>([this] {
        return std::make_unique<chain::ZuvoWalletProvider>(settings, [this](const std::string& uri) {
            ++clientsMade;
            return std::shared_ptr<platform::rpc::RpcProvider>(
                platform::rpc::WebSocketRpcClient::create(uri, node.clientOptions()));
        });
    });
    core::WalletServices services;
    services.store = &store;
    services.authenticators = fakeAuthenticatorFactory(auth);
    services.settings = settings;
    scope.provide(std::make_unique<core::WalletServices>(std::move(services)));
    // Drops the store calls made while loading, so the record a test inspects begins with the home
    // screen.
    store.clearCalls();
    _window->navigator().push(new WalletHomeScreen);
    _window->show();
    settle();
}

// The balance text can appear after the first read while the second is still under way. Waiting
// for two storage requests and an enabled refresh button keeps that late read out of the test's
// own steps.
void ScreensRig::startAndWaitForBalance(const QString& balance) {
    start();
    ASSERT_TRUE(spinUntil([&] { return balanceText() == balance; }, 20'000))
        << "balance shown: " << balanceText().toStdString();
    // Both start-up reads (the first build's and then the start flow's) have ended.
    ASSERT_TRUE(spinUntil([&] {
        return node.count("state_getStorage") >= 2 && button("Refresh balance") && button("Refresh balance")->isEnabled();
    }));
    settle();
}

// Needs `start` to have run, since the scope belongs to the window; `connection` has the same
// precondition.
core::AccountManager& ScreensRig::accounts() {
    return _window->scope().get<core::AccountManager>();
}

chain::ZuvoWalletProvider& ScreensRig::connection() {
    return _window->scope().get<chain::ZuvoWalletProvider>();
}

// Goes through all routes because the home screen may lie beneath another one. `send` and
// `staking` look only at the top, so they give null once something else covers their screen.
WalletHomeScreen* ScreensRig::home() {
    for (auto* screen : _window->navigator().routes()) {
        if (auto* found = qobject_cast<WalletHomeScreen*>(screen)) return found;
    }
    return nullptr;
}

SendScreen* ScreensRig::send() {
    return qobject_cast<SendScreen*>(_window->navigator().top());
}

StakingScreen* ScreensRig::staking() {
    return qobject_cast<StakingScreen*>(_window->navigator().top());
}

QAbstractButton* ScreensRig::button(const QString& textOrTooltip) {
    return findButton(_window.get(), textOrTooltip);
}

// The result of the wait is not asserted: if the screen does not come to the top in time, the
// return value is null, so callers should check it.
SendScreen* ScreensRig::openSend() {
    click(button("Send Funds"));
    spinUntil([&] { return send() != nullptr && send()->isVisible(); });
    settle();
    return send();
}

StakingScreen* ScreensRig::openStaking() {
    click(button("Staking"));
    spinUntil([&] { return staking() != nullptr && staking()->isVisible(); });
    settle();
    return staking();
}

// Fields are found by label across the window, so the send screen must already be open, as after
// `openSend`.
void ScreensRig::fillSend(const QString& recipient, const QString& amount) {
    typeInto(findField(_window.get(), SendScreen::kRecipientLabel), recipient);
    typeInto(findField(_window.get(), SendScreen::kAmountLabel), amount);
}

// Compares whole entries, case included: "Sent" does not match an entry reading "Sent 1 ZUVO".
bool ScreensRig::waitForSnackBar(const QString& text, int limitMs) {
    return spinUntil([&] { return snackBars().contains(text); }, limitMs);
}

bool ScreensRig::waitForLabel(const QString& text, int limitMs) {
    return spinUntil([&] { return hasLabel(_window.get(), text); }, limitMs);
}

// Gives an empty string while the home screen or its label is missing, so waits can poll it
// without null checks. The lookup depends on the object name `connectionState`, which must stay
// the same in the screen; `balanceText` depends on `balance` likewise.
QString ScreensRig::connectionRow() {
    auto* row = home() ? home()->findChild<QLabel*>("connectionState") : nullptr;
    return row ? row->text() : QString();
}

QString ScreensRig::balanceText() {
    auto* label = home() ? home()->findChild<QLabel*>("balance") : nullptr;
    return label ? label->text() : QString();
}

} // namespace zuvo::screens::testing
