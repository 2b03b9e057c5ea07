#pragma once

#include "core/main/wallet_account.h"
#include "platform/async/clock.h"
#include "platform/store/secure_store.h"

#include <QCoroTask>
#include <QObject>

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace zuvo::core {

/// The app-wide account store: the accounts in creation order, the active account, the
/// recovery phrases used in this run and the phrases waiting to be shown once. `changed()` is
/// emitted at the points each operation names.
class AccountManager : public QObject {
    Q_OBJECT

public:
    explicit AccountManager(platform::store::SecureStore& store,
                            platform::async::Clock& clock = platform::async::systemClock(), QObject* parent = nullptr);

    /// Reads "accounts_list" (a JSON array of account objects; anything else fails) and
    /// "active_account_id"; the active account is the one with that id, else the first. Notifies.
    QCoro::Task<> loadAccounts();

    /// A copy of the list; later changes do not show in it.
    std::vector<WalletAccount> accounts() const { return _accounts; }
    const std::optional<WalletAccount>& activeAccount() const noexcept { return _active; }

    /// Writes the list, then the active id (none deletes it). Does not notify.
    QCoro::Task<> saveAccounts();

    /// A new account from the phrase (trimmed), or from a new 12-word phrase when none or blank
    /// is given. Its phrase record is written before the list, and the account becomes active
    /// and waits for its phrase to be revealed. Its id is the current time in milliseconds, or
    /// one more than the largest id so far when that is not later. Notifies. When a write fails
    /// the account is not kept in memory (unless the store already lists it) and the failure
    /// passes on.
    QCoro::Task<WalletAccount> addAccount(std::string name, std::optional<std::string> phrase);

    /// Makes the listed account active and saves; an id not listed is a StateError. Notifies.
    /// A failed save leaves the active account as the store holds it, notifies and passes on.
    QCoro::Task<> setActive(std::string id);

    /// Removes the account, its phrase record, cached phrase and waiting reveal; the first
    /// remaining account becomes active when the active one goes. Notifies. A failed list save
    /// keeps the account (memory as the store holds it), notifies and passes on.
    QCoro::Task<> deleteAccount(std::string id);

    /// The account's phrase from the cache, else from its record (trimmed; blank counts as none).
    QCoro::Task<std::optional<std::string>> loadMnemonicForAccount(std::string id);

    /// Caches and writes the trimmed phrase; with `reveal` it also waits to be shown. Notifies
    /// after the write succeeded.
    QCoro::Task<> storeMnemonicForAccount(std::string id, std::string phrase, bool reveal);

    // The one-time reveal of a phrase on the Accounts screen.
    void markMnemonicForReveal(const std::string& id, std::string phrase);
    std::optional<std::string> getPendingRevealMnemonic(const std::string& id) const;
    void clearPendingRevealForAccount(const std::string& id);
    void clearAllPendingRevealMnemonics();

signals:
    void changed();

private:
    /// The list and the active id as the store held them before a change.
    struct Snapshot {
        std::vector<WalletAccount> accounts;
        std::optional<std::string> activeId;
    };
    Snapshot _snapshot() const;
    bool _isListed(const std::string& id) const;
    /// `saveAccounts`, but when a write fails memory is set back to what the store holds (the
    /// list before the change, when it was not written, and the old active account), observers
    /// are told, and the failure passes on.
    QCoro::Task<> _saveOrRollBack(Snapshot before);

    /// The next account id: now in milliseconds, but always above every existing id.
    std::string _nextAccountId() const;

    platform::store::SecureStore& _store;
    platform::async::Clock& _clock;
    std::vector<WalletAccount> _accounts;
    std::optional<WalletAccount> _active;
    std::map<std::string, std::string> _mnemonicCache;
    std::map<std::string, std::string> _pendingReveals;
};

} // namespace zuvo::core
