#pragma once

#include "chain/zuvo_wallet_provider.h"
#include "core/main/account_manager.h"
#include "core/main/key_store.h"
#include "platform/settings/settings.h"
#include "screens/send/send_screen.h"
#include "screens/staking/staking_screen.h"
#include "screens/wallet_home_screen.h"
#include "support/auth/fake_device_authenticator.h"
#include "support/dev_node/funded_chain.h"
#include "support/fake_clock.h"
#include "support/node/test_node.h"
#include "support/store/fake_secure_store.h"
#include "support/test_support.h"
#include "support/ui/ui_test_support.h"

#include <QStringList>
#include <QThreadPool>
#include <QtGlobal>

#include <chrono>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

class QDialog;

namespace zuvo::screens::testing {

using zuvo::testing::BigInt;

/// The answers a test scripts for device authentication.
using Answer = zuvo::testing::FakeDeviceAuthScript::Answer;

/// The PIN the screen tests set up.
inline constexpr const char* kPin = "864209";

/// The open dialog titled `title`, once it is there (null if none came within `limitMs`).
QDialog* waitForDialog(const QString& title, int limitMs = 20'000);

/// An extrinsic's hash as the node gives it: Blake2b-256, hex.
std::string hashOf(const platform::scale::Bytes& extrinsic);

/// Every debug, warning and error line written while it lives.
class LogCapture {
public:
    LogCapture();
    ~LogCapture();
    QStringList lines() const;
    bool anyContains(const QString& part) const;

private:
    static void _handle(QtMsgType type, const QMessageLogContext& context, const QString& message);
    static inline LogCapture* _active = nullptr;
    QtMessageHandler _previous = nullptr;
    mutable std::mutex _mutex;
    QStringList _lines;
};

/// The Home and Send screens over the app-wide objects, against a test node that serves the
/// wallet's runtime and holds 1.5 ZUVO for account "1" (the test account). Poll intervals and
/// snack bars run on a fake clock; the node and the PIN work in real time.
class ScreensRig {
public:
    ScreensRig();
    ~ScreensRig();

    /// Adds an account record (and its phrase record when given) before `start`; the first one
    /// added is active.
    void addAccount(const std::string& id, const std::string& name, const std::string& address,
                    std::optional<std::string> phrase);
    void addTestAccount() { addAccount("1", "Main", zuvo::testing::testAccountAddress(), zuvo::testing::kTestAccountPhrase); }
    /// Sets up a PIN in the store before `start`.
    void setUpPin(const std::string& pin);
    /// Before `start`: a PIN (kPin) is set up and the person refuses every authentication.
    void refuseAuthentication();

    /// Makes the window with its app-wide objects, loads them, shows Home.
    void start();
    /// `start`, then waits until Home's connection row settled (connected or failed).
    void startAndWaitForConnection();
    /// `start`, then waits until Home shows the first balance.
    void startAndWaitForBalance(const QString& balance = "Balance: 1.5 ZUVO");

    /// Home's "Send Funds", then the Send screen once it is on top.
    SendScreen* openSend();
    /// Types into the Send screen's fields.
    void fillSend(const QString& recipient, const QString& amount);

    /// Home's "Staking", then the Staking screen once it is on top.
    StakingScreen* openStaking();

    zuvo::testing::TestWindow& window() { return *_window; }
    core::AccountManager& accounts();
    chain::ZuvoWalletProvider& connection();
    WalletHomeScreen* home();
    /// The top screen when it is the Send screen.
    SendScreen* send();
    /// The top screen when it is the Staking screen.
    StakingScreen* staking();
    QAbstractButton* button(const QString& textOrTooltip);

    QStringList snackBars() { return _window->snackBars().history(); }
    bool waitForSnackBar(const QString& text, int limitMs = 20'000);
    bool waitForLabel(const QString& text, int limitMs = 20'000);
    /// The text of Home's connection row.
    QString connectionRow();
    QString balanceText();

    /// Moves the fake clock in steps of `step` until `done` holds or `limit` passed on it. Each
    /// step waits until the wallet's real work has come to rest, so that a busy machine does not
    /// spend the fake time before the wallet waits on it; past the limit the real work still
    /// gets as long as it takes. `done` only looks: it runs no event loop of its own.
    template <class Pred>
    bool advanceUntil(Pred done, std::chrono::milliseconds step, std::chrono::milliseconds limit) {
        for (std::chrono::milliseconds passed{0}; passed <= limit; passed += step) {
            if (doneOrAtRest(done)) return true;
            clock.advance(step);
        }
        return zuvo::testing::spinUntil(done);
    }

    /// Runs the event loop until `done` holds (true) or the wallet waits on nothing but the fake
    /// clock (false): for 200 ms the node got no request, the loop never stopped long (no long
    /// computation ran on it) and no PIN was being worked out on the thread pool.
    template <class Pred>
    bool doneOrAtRest(Pred done) {
        using Steady = std::chrono::steady_clock;
        auto restSince = Steady::now();
        auto lastTurn = restSince;
        size_t requests = node.requests().size();
        bool finished = false;
        zuvo::testing::spinUntil([&] {
            if ((finished = done())) return true;
            const auto now = Steady::now();
            if (node.requests().size() != requests || now - lastTurn > std::chrono::milliseconds(50) ||
                QThreadPool::globalInstance()->activeThreadCount() > 0) {
                requests = node.requests().size();
                restSince = now;
            }
            lastTurn = now;
            return now - restSince >= std::chrono::milliseconds(200);
        });
        return finished;
    }

    /// Runs the event loop until the wallet waits on nothing but the fake clock.
    void waitUntilAtRest() {
        doneOrAtRest([] { return false; });
    }

    zuvo::testing::FakeClock clock;
    zuvo::testing::TestNode node;
    zuvo::testing::FakeSecureStore store;
    std::shared_ptr<zuvo::testing::FakeDeviceAuthScript> auth = std::make_shared<zuvo::testing::FakeDeviceAuthScript>();
    platform::settings::Settings settings;
    /// Clients the node connection made.
    int clientsMade = 0;

private:
    platform::json::List _accounts;
    std::unique_ptr<zuvo::testing::TestWindow> _window;
};

} // namespace zuvo::screens::testing
