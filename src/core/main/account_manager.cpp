#include "core/main/account_manager.h"

#include "core/main/storage_keys.h"
#include "core/main/text.h"
#include "platform/errors/errors.h"
#include "platform/keys/account_key_pair.h"
#include "platform/keys/bip39.h"

#include <boost/multiprecision/cpp_int.hpp>

#include <algorithm>
#include <chrono>

namespace zuvo::core {

namespace json = platform::json;

AccountManager::AccountManager(platform::store::SecureStore& store, platform::async::Clock& clock, QObject* parent)
    : QObject(parent), _store(store), _clock(clock) {}

QCoro::Task<> AccountManager::loadAccounts() {
    // One read of both records: before the first screen, each read of the store is a keyring round trip.
    auto reading = _store.readMany({StorageKeys::accountsList, StorageKeys::activeAccountId});
    const auto records = co_await std::move(reading);
    // 1. The list, when there is one.
    if (const auto& listed = records.at(0)) {
        json::Value parsed;
        try {
            parsed = json::parse(*listed);
        } catch (const platform::errors::FormatError&) {
            // The parser's message quotes what it read last: a name or an address. A failed start
            // tells the cause on standard error and on screen, never the record itself.
            throw platform::errors::FormatError("The account list is not valid JSON.");
        }
        if (!parsed.isList()) throw platform::errors::FormatError("The account list is not a JSON array");
        std::vector<WalletAccount> accounts;
        for (const auto& element : parsed.asList()) accounts.push_back(WalletAccount::fromJson(element));
        _accounts = std::move(accounts);
    }

    // 2. and 3. The active account: the one named, else the first.
    const auto& activeId = records.at(1);
    _active.reset();
    if (!_accounts.empty()) {
        auto named = std::find_if(_accounts.begin(), _accounts.end(),
                                  [&](const WalletAccount& a) { return activeId && a.id == *activeId; });
        _active = named != _accounts.end() ? *named : _accounts.front();
    }
    emit changed();
}

QCoro::Task<> AccountManager::saveAccounts() {
    json::List list;
    for (const auto& account : _accounts) list.push_back(account.toJson());
    const std::string listText = json::toCompact(json::Value(std::move(list)));
    co_await _store.write(StorageKeys::accountsList, listText);
    std::optional<std::string> activeId;
    if (_active) activeId = _active->id;
    co_await _store.write(StorageKeys::activeAccountId, activeId);
}

AccountManager::Snapshot AccountManager::_snapshot() const {
    return Snapshot{_accounts, _active ? std::optional<std::string>(_active->id) : std::nullopt};
}

bool AccountManager::_isListed(const std::string& id) const {
    return std::any_of(_accounts.begin(), _accounts.end(), [&](const WalletAccount& a) { return a.id == id; });
}

QCoro::Task<> AccountManager::_saveOrRollBack(Snapshot before) {
    json::List list;
    for (const auto& account : _accounts) list.push_back(account.toJson());
    const std::string listText = json::toCompact(json::Value(std::move(list)));
    bool listWritten = false;
    try {
        co_await _store.write(StorageKeys::accountsList, listText);
        listWritten = true;
        std::optional<std::string> activeId;
        if (_active) activeId = _active->id;
        co_await _store.write(StorageKeys::activeAccountId, activeId);
    } catch (...) {
        // Memory follows what the store now holds: the old list when the list was not written,
        // and in every case the old active id, resolved as loading would resolve it.
        if (!listWritten) _accounts = std::move(before.accounts);
        _active.reset();
        if (!_accounts.empty()) {
            auto named = std::find_if(_accounts.begin(), _accounts.end(),
                                      [&](const WalletAccount& a) { return before.activeId && a.id == *before.activeId; });
            _active = named != _accounts.end() ? *named : _accounts.front();
        }
        emit changed();
        throw;
    }
}

std::string AccountManager::_nextAccountId() const {
    using boost::multiprecision::cpp_int;
    const auto now = std::chrono::duration_cast<std::chrono::milliseconds>(_clock.utcNow().time_since_epoch()).count();
    cpp_int next = now;
    for (const auto& account : _accounts) {
        const auto& id = account.id;
        if (id.empty() || !std::all_of(id.begin(), id.end(), [](char c) { return c >= '0' && c <= '9'; })) continue;
        const cpp_int existing = *json::parseDecimal(id);
        if (existing >= next) next = existing + 1;
    }
    return next.str();
}

QCoro::Task<WalletAccount> AccountManager::addAccount(std::string name, std::optional<std::string> phrase) {
    // 1. The phrase: the one given, or a new one.
    std::string words = phrase ? trimmed(*phrase) : std::string();
    if (words.empty()) words = platform::keys::bip39::generatePhrase();

    // 2. and 3. Its address and a fresh id.
    const std::string address = platform::keys::AccountKeyPair::fromPhrase(words).address();
    WalletAccount account{_nextAccountId(), std::move(name), address};

    // 4. The phrase record first: a listed account always has its phrase. Until the list holds
    //    the account, nothing of it stays in memory when a write fails.
    _mnemonicCache[account.id] = words;
    try {
        co_await _store.write(StorageKeys::accountMnemonicKey(account.id), words);
    } catch (...) {
        _mnemonicCache.erase(account.id);
        throw;
    }

    // 5. Then the list, with the new account active.
    const Snapshot before = _snapshot();
    _accounts.push_back(account);
    _active = account;
    try {
        auto saving = _saveOrRollBack(before);
        co_await std::move(saving);
    } catch (...) {
        // Listed all the same (only the active id was not written): its phrase is offered once.
        if (_isListed(account.id)) {
            _pendingReveals[account.id] = words;
        } else {
            _mnemonicCache.erase(account.id);
        }
        throw;
    }

    // 6. The phrase waits to be shown once.
    _pendingReveals[account.id] = words;
    emit changed();
    co_return account;
}

QCoro::Task<> AccountManager::setActive(std::string id) {
    auto found = std::find_if(_accounts.begin(), _accounts.end(), [&](const WalletAccount& a) { return a.id == id; });
    if (found == _accounts.end()) throw platform::errors::StateError("No account with id " + id);
    const Snapshot before = _snapshot();
    _active = *found;
    auto saving = _saveOrRollBack(before);
    co_await std::move(saving);
    emit changed();
}

QCoro::Task<> AccountManager::deleteAccount(std::string id) {
    // 1. and 2. Out of the list; the first remaining account takes over when the active one goes.
    const Snapshot before = _snapshot();
    std::erase_if(_accounts, [&](const WalletAccount& a) { return a.id == id; });
    if (_active && _active->id == id) {
        _active.reset();
        if (!_accounts.empty()) _active = _accounts.front();
    }
    // 3. The list.
    auto saving = _saveOrRollBack(before);
    co_await std::move(saving);
    // 5. The account is gone: nothing of its phrase stays in memory.
    _mnemonicCache.erase(id);
    _pendingReveals.erase(id);
    emit changed();
    // 4. Then its phrase record; a failure here reaches the caller with the account already gone.
    co_await _store.remove(StorageKeys::accountMnemonicKey(id));
}

QCoro::Task<std::optional<std::string>> AccountManager::loadMnemonicForAccount(std::string id) {
    if (auto cached = _mnemonicCache.find(id); cached != _mnemonicCache.end()) {
        // A copy: QCoro moves from an lvalue given to co_return, which would empty the cache.
        std::string phrase = cached->second;
        co_return phrase;
    }
    const auto stored = co_await _store.read(StorageKeys::accountMnemonicKey(id));
    if (!stored) co_return std::nullopt;
    std::string phrase = trimmed(*stored);
    if (phrase.empty()) co_return std::nullopt;
    _mnemonicCache[id] = phrase;
    co_return phrase;
}

QCoro::Task<> AccountManager::storeMnemonicForAccount(std::string id, std::string phrase, bool reveal) {
    const std::string words = trimmed(phrase);
    _mnemonicCache[id] = words;
    co_await _store.write(StorageKeys::accountMnemonicKey(id), words);
    if (reveal) _pendingReveals[id] = words;
    emit changed();
}

void AccountManager::markMnemonicForReveal(const std::string& id, std::string phrase) {
    _pendingReveals[id] = std::move(phrase);
    emit changed();
}

std::optional<std::string> AccountManager::getPendingRevealMnemonic(const std::string& id) const {
    auto found = _pendingReveals.find(id);
    if (found == _pendingReveals.end()) return std::nullopt;
    return found->second;
}

void AccountManager::clearPendingRevealForAccount(const std::string& id) {
    _pendingReveals.erase(id);
    emit changed();
}

void AccountManager::clearAllPendingRevealMnemonics() {
    _pendingReveals.clear();
    emit changed();
}

} // namespace zuvo::core
