/*
 * Tests how the account manager keeps its account list, active account and recovery phrases in
 * step with a secure store. The store is a fake that logs each call and can be told to fail, so
 * the tests check the order of writes as well as the values left behind. The list is one JSON
 * record, the active id a second, and each phrase has a record of its own under the account's id.
 * Many tests compare memory with the store after a change and count the change signals. Accounts
 * must be loaded before a change is tried on stored data, because the manager works on its copy in
 * memory.
 */
#include "core/main/account_manager.h"
#include "core_test_support.h"
#include "platform/errors/errors.h"
#include "platform/keys/bip39.h"
#include "support/fake_clock.h"
#include "support/store/fake_secure_store.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

#include <QSignalSpy>

using namespace zuvo::core;
using zuvo::testing::FakeClock;
using zuvo::testing::FakeSecureStore;
using zuvo::testing::kAddressA;
using zuvo::testing::kAddressB;
using zuvo::testing::kPhraseA;
using zuvo::testing::kPhraseB;
using zuvo::testing::runTask;
using Kind = FakeSecureStore::Call::Kind;
using namespace std::chrono_literals;

namespace {

// Some tests compare the saved list with this text, so spacing and member order have to be just
// what the manager writes.
constexpr const char* kTwoAccounts =
    R"([{"id":"100","name":"Main","address":"addr-100"},{"id":"200","name":"Spare","address":"addr-200"}])";

// Keeps the order of the list, which matters because the first account is the fallback for the
// active one.
std::vector<std::string> idsOf(const std::vector<WalletAccount>& accounts) {
    std::vector<std::string> ids;
    for (const auto& a : accounts) ids.push_back(a.id);
    return ids;
}

/// Keys of the writes and removals, in order.
std::vector<std::string> changesOf(const FakeSecureStore& store) {
    // Reads are left out, so a test of the write order does not depend on how often the manager
    // reads.
    std::vector<std::string> keys;
    for (const auto& call : store.calls()) {
        if (call.kind != Kind::Read) keys.push_back(call.key);
    }
    return keys;
}

class AccountManagerTest : public ::testing::Test {
protected:
    // New ids come from this clock, so the first account added in a test gets the id
    // "1700000000000" unless a larger id is already listed.
    void SetUp() override { clock.setUtc(std::chrono::system_clock::time_point(1'700'000'000'000ms)); }

    FakeSecureStore store;
    FakeClock clock;
};

} // namespace

// The stored active id counts only if the list contains it: with accounts 100 and 200, "200" picks
// 200, while "300" or no record at all picks 100. Without accounts there is no active one,
// whatever the record says.
TEST_F(AccountManagerTest, LoadPicksTheNamedActiveAccountElseTheFirst) {
    struct Case {
        const char* name;
        std::optional<std::string> list;
        std::optional<std::string> activeId;
        std::vector<std::string> ids;
        std::optional<std::string> active;
    };
    const std::vector<Case> cases = {
        {"no list", std::nullopt, "100", {}, std::nullopt},
        {"empty list", "[]", "100", {}, std::nullopt},
        {"named", kTwoAccounts, "200", {"100", "200"}, "200"},
        {"named account not listed", kTwoAccounts, "300", {"100", "200"}, "100"},
        {"no active record", kTwoAccounts, std::nullopt, {"100", "200"}, "100"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FakeSecureStore records;
        if (c.list) records.put("accounts_list", *c.list);
        if (c.activeId) records.put("active_account_id", *c.activeId);
        AccountManager accounts(records, clock);
        QSignalSpy changed(&accounts, &AccountManager::changed);
        runTask(accounts.loadAccounts());
        EXPECT_EQ(idsOf(accounts.accounts()), c.ids);
        EXPECT_EQ(accounts.activeAccount() ? std::optional(accounts.activeAccount()->id) : std::nullopt, c.active);
        // Loading notifies exactly once, even if it finds nothing.
        EXPECT_EQ(changed.count(), 1);
        EXPECT_TRUE(changesOf(records).empty());  // the choice is not written back
    }
    FakeSecureStore one{{"accounts_list", kTwoAccounts}};
    AccountManager accounts(one, clock);
    runTask(accounts.loadAccounts());
    EXPECT_EQ(accounts.accounts()[1], (WalletAccount{"200", "Spare", "addr-200"}));
}

// Covers text that is no JSON, a list that is no array, an entry that is no object, a missing
// member, and members that are a number or null. One bad entry fails the whole load, and the
// record is left as it was, so it is not replaced by an empty list.
TEST_F(AccountManagerTest, AMalformedListFailsTheLoad) {
    const std::vector<std::string> lists = {
        "not json",
        R"({"id":"1","name":"a","address":"b"})",
        R"(["x"])",
        R"([{"id":"1","name":"a"}])",
        R"([{"id":1,"name":"a","address":"b"}])",
        R"([{"id":"1","name":null,"address":"b"}])",
    };
    for (const auto& list : lists) {
        FakeSecureStore records{{"accounts_list", list}};
        AccountManager accounts(records, clock);
        EXPECT_THROW(runTask(accounts.loadAccounts()), zuvo::platform::errors::FormatError) << list;
        EXPECT_TRUE(changesOf(records).empty());
    }
    FakeSecureStore broken;
    // Here the record cannot be read at all. The test asks only for the general error type, since
    // this is not a matter of format.
    broken.failEverything();
    AccountManager accounts(broken, clock);
    EXPECT_THROW(runTask(accounts.loadAccounts()), zuvo::platform::errors::Error);
}

// The order of the three writes is the point. With the phrase stored first, a failure at any later
// step cannot leave a listed account without its phrase.
TEST_F(AccountManagerTest, AddStoresThePhraseFirstThenListsTheAccountAsActive) {
    AccountManager accounts(store, clock);
    runTask(accounts.loadAccounts());
    const auto before = accounts.accounts();
    QSignalSpy changed(&accounts, &AccountManager::changed);
    store.clearCalls();

    // The blanks and the line break around the phrase are removed before it is used: the address
    // is the one of the plain phrase, and the stored record holds the plain phrase too.
    const WalletAccount added = runTask(accounts.addAccount("Main", std::string("  ") + kPhraseA + "\n"));
    EXPECT_EQ(added, (WalletAccount{"1700000000000", "Main", kAddressA}));
    EXPECT_EQ(changesOf(store),
              (std::vector<std::string>{"acc_mnemonic_1700000000000", "accounts_list", "active_account_id"}));
    EXPECT_EQ(store.peek("acc_mnemonic_1700000000000"), kPhraseA);
    EXPECT_EQ(store.peek("accounts_list"),
              std::string(R"([{"id":"1700000000000","name":"Main","address":")") + kAddressA + R"("}])");
    EXPECT_EQ(store.peek("active_account_id"), "1700000000000");
    EXPECT_EQ(accounts.activeAccount(), added);
    // A phrase just added also waits to be shown once to the user.
    EXPECT_EQ(accounts.getPendingRevealMnemonic(added.id), kPhraseA);
    // Three records were written, yet observers hear of the change only once.
    EXPECT_EQ(changed.count(), 1);
    EXPECT_TRUE(before.empty());  // a copy taken earlier does not change

    // The phrase is served from the cache.
    store.clearCalls();
    EXPECT_EQ(runTask(accounts.loadMnemonicForAccount(added.id)), kPhraseA);
    EXPECT_EQ(store.readCount(), 0u);
}

// A missing phrase and one of blanks alone are treated alike: a new one is made instead of the
// call being refused.
TEST_F(AccountManagerTest, WithoutAPhraseANewTwelveWordPhraseIsMade) {
    AccountManager accounts(store, clock);
    for (const std::optional<std::string>& phrase : {std::optional<std::string>(), std::optional<std::string>(" \t ")}) {
        const WalletAccount added = runTask(accounts.addAccount("New", phrase));
        const auto stored = store.peek("acc_mnemonic_" + added.id);
        ASSERT_TRUE(stored.has_value());
        EXPECT_TRUE(zuvo::platform::keys::bip39::isValidPhrase(*stored));
        // Twelve words with one space between each pair make 11 spaces, so this also rules out
        // spaces at either end.
        EXPECT_EQ(std::count(stored->begin(), stored->end(), ' '), 11);
    }
}

// A new id is the clock's milliseconds or the largest numeric id plus one, whichever is greater.
// Ids that are not numbers do not take part.
TEST_F(AccountManagerTest, NewIdsNeverRepeatAnExistingId) {
    store.put("accounts_list", R"([{"id":"1700000000500","name":"Later","address":"x"},)"
                               R"({"id":"99999999999999999999999","name":"Odd","address":"y"},)"
                               R"({"id":"imported","name":"Text","address":"z"}])");
    AccountManager accounts(store, clock);
    runTask(accounts.loadAccounts());
    const auto first = runTask(accounts.addAccount("A", std::string(kPhraseA)));
    // The long row of nines plus one. The number does not fit into 64 bits, so the sum must not
    // pass through an ordinary integer.
    EXPECT_EQ(first.id, "100000000000000000000000");
    const auto second = runTask(accounts.addAccount("B", std::string(kPhraseB)));  // same millisecond
    EXPECT_EQ(second.id, "100000000000000000000001");
    EXPECT_EQ(second.address, kAddressB);

    // With only older ids the clock decides; two accounts in one millisecond still differ.
    FakeSecureStore fresh{{"accounts_list", R"([{"id":"5","name":"Old","address":"x"},{"id":"0099","name":"Z","address":"y"}])"}};
    // The largest listed id is 99, written "0099", so the clock's value is far ahead and is used
    // as it is.
    AccountManager others(fresh, clock);
    runTask(others.loadAccounts());
    // The same phrase is added three times here and accepted each time; only the ids have to
    // differ.
    EXPECT_EQ(runTask(others.addAccount("A", std::string(kPhraseA))).id, "1700000000000");
    EXPECT_EQ(runTask(others.addAccount("B", std::string(kPhraseA))).id, "1700000000001");
    // After five seconds the clock reads 1700000005000, which is more than the last id plus one,
    // 1700000000002, so the clock decides again.
    clock.advance(5000ms);
    EXPECT_EQ(runTask(others.addAccount("C", std::string(kPhraseA))).id, "1700000005000");
}

// The phrase is the first write of an add. If it fails, nothing after it may happen: list and
// active account stay as they were, and no signal is sent.
TEST_F(AccountManagerTest, AFailedPhraseWriteListsNoAccount) {
    store.put("accounts_list", kTwoAccounts);
    AccountManager accounts(store, clock);
    runTask(accounts.loadAccounts());
    store.failWritesOf("acc_mnemonic_1700000000000");
    QSignalSpy changed(&accounts, &AccountManager::changed);
    EXPECT_THROW(runTask(accounts.addAccount("Main", std::string(kPhraseA))), zuvo::platform::errors::Error);
    EXPECT_EQ(idsOf(accounts.accounts()), (std::vector<std::string>{"100", "200"}));
    EXPECT_EQ(accounts.activeAccount()->id, "100");
    EXPECT_EQ(changed.count(), 0);

    // A later save does not list it either.
    store.failWhen({});
    // Selecting an account saves the list from memory, so an account left there by the failed add
    // would turn up in the record now.
    runTask(accounts.setActive("200"));
    EXPECT_EQ(store.peek("accounts_list"), kTwoAccounts);
}

// A change takes more than one write, so a failure can leave it half done in the store. The
// manager must then hold what a fresh manager would load from the same records, and observers must
// hear of it although the call throws.
TEST_F(AccountManagerTest, AFailedSaveLeavesMemoryAsTheStoreHoldsItAndNotifies) {
    struct Case {
        const char* name;
        const char* failingKey;
        std::function<QCoro::Task<>(AccountManager&)> change;
    };
    // addAccount returns the new account, while the table holds tasks without a result, so this
    // coroutine awaits the add and drops the value. The other two changes fit as they are.
    const auto add = [](AccountManager& a) -> QCoro::Task<> {
        auto adding = a.addAccount("New", std::string(kPhraseA));
        co_await std::move(adding);
    };
    const auto select = [](AccountManager& a) { return a.setActive("200"); };
    const auto remove = [](AccountManager& a) { return a.deleteAccount("100"); };
    const std::vector<Case> cases = {
        {"select, list write fails", "accounts_list", select},
        {"select, active id write fails", "active_account_id", select},
        {"delete, list write fails", "accounts_list", remove},
        {"delete, active id write fails", "active_account_id", remove},
        {"add, list write fails", "accounts_list", add},
        {"add, active id write fails", "active_account_id", add},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FakeSecureStore records{{"accounts_list", kTwoAccounts}, {"active_account_id", "100"}};
        AccountManager accounts(records, clock);
        runTask(accounts.loadAccounts());
        QSignalSpy changed(&accounts, &AccountManager::changed);
        records.failWritesOf(c.failingKey);
        EXPECT_THROW(runTask(c.change(accounts)), zuvo::platform::errors::Error);
        records.failWhen({});

        // The second manager shows what the store really holds. If an add fails at the active id,
        // for example, the list already has three accounts while the active record still says
        // "100", and the first manager must report just that.
        AccountManager reloaded(records, clock);
        runTask(reloaded.loadAccounts());
        EXPECT_EQ(idsOf(accounts.accounts()), idsOf(reloaded.accounts()));
        ASSERT_TRUE(accounts.activeAccount());
        EXPECT_EQ(accounts.activeAccount()->id, reloaded.activeAccount()->id);
        // At least one signal is asked for, not exactly one, as the number may depend on the step
        // that failed.
        EXPECT_GE(changed.count(), 1);
        // An added account the store lists after all (only its active id failed) is offered
        // for its one-time reveal like any other.
        for (const auto& listed : reloaded.accounts()) {
            // The two accounts from the start are passed over. What is left is an added account,
            // which exists only where the list write succeeded and the active id write failed.
            if (listed.id == "100" || listed.id == "200") continue;
            EXPECT_EQ(accounts.getPendingRevealMnemonic(listed.id), std::string(kPhraseA)) << listed.id;
        }
    }
}

// The first try stores the phrase but not the list, so no account may appear in memory. The second
// try must then list one account, not two.
TEST_F(AccountManagerTest, AnAddRetriedAfterAFailedListWriteListsTheAccountOnceAndOffersItsPhrase) {
    AccountManager accounts(store, clock);
    runTask(accounts.loadAccounts());
    store.failWritesOf("accounts_list");
    EXPECT_THROW(runTask(accounts.addAccount("Main", std::string(kPhraseA))), zuvo::platform::errors::Error);
    EXPECT_TRUE(accounts.accounts().empty());
    EXPECT_FALSE(accounts.activeAccount());

    store.failWhen({});
    const WalletAccount added = runTask(accounts.addAccount("Main", std::string(kPhraseA)));
    // The id is taken from the result instead of being written out, so the test does not settle
    // whether the retry uses the first id again.
    EXPECT_EQ(idsOf(accounts.accounts()), std::vector<std::string>{added.id});
    EXPECT_EQ(accounts.activeAccount()->id, added.id);
    EXPECT_EQ(accounts.getPendingRevealMnemonic(added.id), std::string(kPhraseA));
}

// An unknown id is refused before anything is written or announced. No active record is stored at
// first, so account 100 is active only as the first in the list.
TEST_F(AccountManagerTest, SetActiveSavesAndRejectsAnUnlistedId) {
    store.put("accounts_list", kTwoAccounts);
    AccountManager accounts(store, clock);
    runTask(accounts.loadAccounts());
    QSignalSpy changed(&accounts, &AccountManager::changed);
    store.clearCalls();

    EXPECT_THROW(runTask(accounts.setActive("300")), zuvo::platform::errors::StateError);
    EXPECT_TRUE(changesOf(store).empty());
    EXPECT_EQ(accounts.activeAccount()->id, "100");
    EXPECT_EQ(changed.count(), 0);

    runTask(accounts.setActive("200"));
    EXPECT_EQ(accounts.activeAccount()->id, "200");
    EXPECT_EQ(store.peek("active_account_id"), "200");
    EXPECT_EQ(changed.count(), 1);
}

// Removing the active account makes the first remaining one active, and removing another leaves
// the choice alone. Once the last is gone, the active record is removed while the list stays as an
// empty array.
TEST_F(AccountManagerTest, DeleteFallsBackToTheFirstRemainingAccount) {
    struct Case {
        const char* name;
        std::string activeBefore;
        std::vector<std::string> deleted;
        std::optional<std::string> activeAfter;
        std::string listAfter;
    };
    const std::vector<Case> cases = {
        {"the active account", "100", {"100"}, "200", R"([{"id":"200","name":"Spare","address":"addr-200"}])"},
        {"another account", "200", {"100"}, "200", R"([{"id":"200","name":"Spare","address":"addr-200"}])"},
        {"an account not listed", "200", {"300"}, "200", kTwoAccounts},
        {"every account", "200", {"200", "100"}, std::nullopt, "[]"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FakeSecureStore records{{"accounts_list", kTwoAccounts},
                                {"active_account_id", c.activeBefore},
                                {"acc_mnemonic_100", kPhraseA},
                                {"acc_mnemonic_200", kPhraseB}};
        AccountManager accounts(records, clock);
        runTask(accounts.loadAccounts());
        // Puts the phrase into the cache, and the next line into the waiting reveals, so that the
        // deletion has something to clear in both places.
        runTask(accounts.loadMnemonicForAccount("100"));
        accounts.markMnemonicForReveal("100", kPhraseA);
        // Created only after the setup, because marking a phrase for reveal sends the same signal
        // and would spoil the count.
        QSignalSpy changed(&accounts, &AccountManager::changed);

        for (const auto& id : c.deleted) runTask(accounts.deleteAccount(id));
        EXPECT_EQ(accounts.activeAccount() ? std::optional(accounts.activeAccount()->id) : std::nullopt, c.activeAfter);
        EXPECT_EQ(records.peek("accounts_list"), c.listAfter);
        EXPECT_EQ(records.peek("active_account_id"), c.activeAfter);
        // One signal for each deletion, even for the id that is not listed and changes nothing in
        // the list.
        EXPECT_EQ(changed.count(), static_cast<int>(c.deleted.size()));
        for (const auto& id : c.deleted) EXPECT_EQ(records.peek("acc_mnemonic_" + id), std::nullopt);
        if (std::find(c.deleted.begin(), c.deleted.end(), "100") != c.deleted.end()) {
            // Neither the cache nor a waiting reveal keeps the phrase of a deleted account.
            EXPECT_EQ(accounts.getPendingRevealMnemonic("100"), std::nullopt);
            // The stored record is gone as well, so getting nothing here shows that the cache was
            // cleared too; a cached phrase would still be returned.
            EXPECT_EQ(runTask(accounts.loadMnemonicForAccount("100")), std::nullopt);
        }
    }
}

// Blanks around a phrase are removed both when it is read and when it is stored. A record of
// blanks alone counts as no phrase.
TEST_F(AccountManagerTest, PhrasesAreTrimmedAndBlankRecordsReadAsNone) {
    store.put("acc_mnemonic_1", "\n  " + std::string(kPhraseA) + "  ");
    store.put("acc_mnemonic_2", " \t\n ");
    AccountManager accounts(store, clock);

    EXPECT_EQ(runTask(accounts.loadMnemonicForAccount("1")), kPhraseA);
    EXPECT_EQ(runTask(accounts.loadMnemonicForAccount("1")), kPhraseA);
    // The cache hands out copies: a third load still finds the phrase.
    EXPECT_EQ(runTask(accounts.loadMnemonicForAccount("1")), kPhraseA);
    EXPECT_EQ(runTask(accounts.loadMnemonicForAccount("2")), std::nullopt);
    EXPECT_EQ(runTask(accounts.loadMnemonicForAccount("2")), std::nullopt);
    EXPECT_EQ(runTask(accounts.loadMnemonicForAccount("3")), std::nullopt);
    // One read for "1", two for "2" and one for "3" make 4, so finding nothing is not remembered
    // and the store is asked again the next time.
    EXPECT_EQ(store.readCount(), 4u);  // "1" once, then from the cache; nothing cached for "2"

    QSignalSpy changed(&accounts, &AccountManager::changed);
    // The last argument decides whether the phrase is also offered for a reveal. With false it is
    // only stored and cached, but observers are still told.
    runTask(accounts.storeMnemonicForAccount("4", std::string(" ") + kPhraseB + " ", false));
    EXPECT_EQ(store.peek("acc_mnemonic_4"), kPhraseB);
    EXPECT_EQ(accounts.getPendingRevealMnemonic("4"), std::nullopt);
    EXPECT_EQ(changed.count(), 1);

    // A failed write keeps the cached phrase but neither marks a reveal nor notifies.
    store.failWritesOf("acc_mnemonic_5");
    // A reveal is asked for here, yet the mark is set only once the write has succeeded.
    EXPECT_THROW(runTask(accounts.storeMnemonicForAccount("5", kPhraseB, true)), zuvo::platform::errors::Error);
    EXPECT_EQ(accounts.getPendingRevealMnemonic("5"), std::nullopt);
    EXPECT_EQ(changed.count(), 1);
    // The store has no record for "5", so this answer can only come from the cache.
    EXPECT_EQ(runTask(accounts.loadMnemonicForAccount("5")), kPhraseB);
}

// Waiting reveals live in memory alone, at most one phrase for each account, and each call that
// touches them notifies whether or not it changed anything.
TEST_F(AccountManagerTest, PendingRevealsNotifyOnEveryChange) {
    AccountManager accounts(store, clock);
    QSignalSpy changed(&accounts, &AccountManager::changed);
    accounts.markMnemonicForReveal("1", kPhraseA);
    // Marking the same account again replaces its phrase, as the lookup below shows.
    accounts.markMnemonicForReveal("1", kPhraseB);
    accounts.markMnemonicForReveal("2", kPhraseA);
    EXPECT_EQ(accounts.getPendingRevealMnemonic("1"), kPhraseB);
    accounts.clearPendingRevealForAccount("1");
    accounts.clearPendingRevealForAccount("1");  // nothing waiting: still notifies
    EXPECT_EQ(accounts.getPendingRevealMnemonic("1"), std::nullopt);
    EXPECT_EQ(accounts.getPendingRevealMnemonic("2"), kPhraseA);
    accounts.clearAllPendingRevealMnemonics();
    EXPECT_EQ(accounts.getPendingRevealMnemonic("2"), std::nullopt);
    // Three marks, two clears of one account and one clear of all make 6.
    EXPECT_EQ(changed.count(), 6);
    // Not even a read may reach the store, so a phrase waiting for its reveal leaves no trace
    // there.
    EXPECT_TRUE(store.calls().empty());
}

// The list is saved as text, and other tests compare that text, so the members have to come out as
// id, name and address each time.
TEST(WalletAccount, JsonKeepsItsMemberOrder) {
    const WalletAccount account{"1", "Ünïcode \"name\"", "addr"};
    EXPECT_EQ(zuvo::platform::json::toCompact(account.toJson()), R"({"id":"1","name":"Ünïcode \"name\"","address":"addr"})");
    // Reading the written form back must give an equal account, so the escaping is undone in full.
    EXPECT_EQ(WalletAccount::fromJson(account.toJson()), account);
}
