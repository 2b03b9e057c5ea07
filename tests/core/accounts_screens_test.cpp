/*
 * Drives the Accounts and Add Account screens as a user would, by mouse and by keyboard, inside a
 * wallet harness with a fake secure store and a fake device authentication. A test starts the
 * wallet, makes accounts through the AccountManager, pushes a screen and then compares what is
 * shown with what the manager and the store hold. Screens react asynchronously and draw their
 * cards anew, so the tests wait with `spinUntil` or `settle` and look widgets up again instead of
 * keeping pointers. The keyboard fixture builds on the same base with three accounts and an active
 * window.
 */
#include "core/main/account_manager.h"
#include "core/main/accounts_screen.h"
#include "core/main/add_account_screen.h"
#include "core/main/key_store.h"
#include "platform/keys/account_key_pair.h"
#include "platform/keys/bip39.h"
#include "platform/ui/navigator.h"
#include "platform/ui/scaffold.h"
#include "platform/ui/widgets.h"

#include "support/wallet/wallet_harness.h"

#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QTextDocument>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

namespace zuvo::core {
namespace {

using namespace std::chrono_literals;
using namespace zuvo::testing;
using Answer = FakeDeviceAuthScript::Answer;

/// The wallet unlocked at a stub home page, with accounts made through the manager.
class AccountsTest : public ::testing::Test {
protected:
    // Device authentication succeeds unless a test says otherwise. A test that wants a refusal
    // puts it in `answers`; once that one is used up, this default applies again.
    void SetUp() override {
        wallet.storeWithPin("2580");
        wallet.auth->defaultAnswer = Answer::verified;
    }
    // Kept out of SetUp so that a test can first put records in the store for the wallet to load.
    // The ASSERT leaves only this helper, not the test that called it.
    void start() {
        wallet.start();
        ASSERT_NE(wallet.waitFor<StubHomeScreen>(), nullptr);
        settle();
    }
    AccountManager& accounts() { return wallet.app().scope().get<AccountManager>(); }
    // Without a phrase the manager makes one itself. A new account's phrase waits to be revealed,
    // so the waiting list is cleared here; otherwise the Accounts screen would open with the
    // phrase already on the card.
    WalletAccount add(const std::string& name, std::optional<std::string> phrase = std::nullopt) {
        auto account = runTask(accounts().addAccount(name, phrase));
        accounts().clearAllPendingRevealMnemonics();
        return account;
    }
    // Gives null when the Accounts screen is not the one on show after the push, which is why
    // callers assert on the result.
    AccountsScreen* openAccounts() {
        wallet.navigator().push(new AccountsScreen);
        settle();
        return wallet.shown<AccountsScreen>();
    }
    /// The card of the account named `name` on the Accounts screen.
    QWidget* card(const QString& name) {
        // Searches afresh on each call, because a redraw replaces the cards and an older pointer
        // may no longer be the card on show. The visibility check passes over cards of a screen
        // that lies hidden beneath another. Null means no visible card carries the name.
        for (QWidget* c : wallet.app().findChildren<QWidget*>("accountCard")) {
            if (c->isVisible() && hasLabel(c, name)) return c;
        }
        return nullptr;
    }
    // The order is that of the manager's list, not the position on the screen: this tells which
    // stored accounts have a card. A card whose account the manager no longer knows would not
    // appear here.
    QStringList cardNames() {
        QStringList names;
        for (const auto& a : accounts().accounts()) {
            if (card(QString::fromStdString(a.name))) names << QString::fromStdString(a.name);
        }
        return names;
    }

    WalletHarness wallet;
};

TEST_F(AccountsTest, OnlyTheActiveCardHasTheRevealActionAndTheCheckMark) {
    start();
    add("First");
    add("Second");
    ASSERT_NE(openAccounts(), nullptr);
    // The account added last is the active one, so "Second" is expected to carry the mark and the
    // reveal action, while "First" has just the three actions that both cards share.
    QWidget* first = card("First");
    QWidget* second = card("Second");
    ASSERT_TRUE(first && second);
    for (const char* action : {"Copy address", "Show address QR code", "Delete account"}) {
        EXPECT_NE(findButton(first, action), nullptr) << action;
        EXPECT_NE(findButton(second, action), nullptr) << action;
    }
    EXPECT_EQ(findButton(first, "Show mnemonic (requires PIN/biometric)"), nullptr);
    EXPECT_NE(findButton(second, "Show mnemonic (requires PIN/biometric)"), nullptr);
    EXPECT_EQ(first->findChild<QLabel*>("activeMark"), nullptr);
    EXPECT_NE(second->findChild<QLabel*>("activeMark"), nullptr);
    EXPECT_TRUE(hasLabel(second, QString::fromStdString(accounts().accounts()[1].address)));
    saveScreenshot(&wallet.app(), "core_accounts");

    // Copying is tried on the card that is not active: it must give that card's own address, not
    // the active account's.
    click(findButton(first, "Copy address"));
    EXPECT_EQ(QApplication::clipboard()->text().toStdString(), accounts().accounts()[0].address);
    EXPECT_EQ(wallet.lastSnackBar(), "Address copied: First");
}

/// Whether Qt draws the label's text character for character rather than as markup.
bool drawnLiterally(const QLabel* label) {
    // With AutoText, Qt itself decides by looking at the text, so such a label is literal only
    // while its text does not resemble markup. A name with a bold tag in it therefore needs
    // PlainText.
    return label->textFormat() == Qt::PlainText ||
           (label->textFormat() == Qt::AutoText && !Qt::mightBeRichText(label->text()));
}

/// Every label under `root` that holds `part`, each drawn literally; false when there is none.
bool showsLiterally(const QWidget* root, const QString& part) {
    // The result says only whether a matching label exists. A label that would draw its text as
    // markup is reported by the EXPECT, and the loop goes on to the rest. Text that was escaped
    // before it reached the label does not contain `part` as typed, so it counts as not found.
    int found = 0;
    for (const QLabel* label : root->findChildren<QLabel*>()) {
        if (!label->text().contains(part)) continue;
        ++found;
        EXPECT_TRUE(drawnLiterally(label)) << label->text().toStdString();
    }
    return found > 0;
}

TEST_F(AccountsTest, AMarkupNameIsShownLiterallyOnTheCardTheDialogsAndTheSnackBar) {
    // A name that Qt takes for markup: an AutoText label would draw a bold x and treat the image
    // tag as a picture to load, instead of showing the characters.
    const QString name = "<b>x</b><img src=/etc/passwd>";
    start();
    add(name.toStdString());
    ASSERT_NE(openAccounts(), nullptr);
    QWidget* named = card(name);
    ASSERT_NE(named, nullptr);
    EXPECT_TRUE(showsLiterally(named, name));

    click(findButton(named, "Copy address"));
    EXPECT_EQ(wallet.lastSnackBar(), "Address copied: " + name);
    EXPECT_TRUE(showsLiterally(&wallet.app().snackBars(), name));

    click(findButton(named, "Show address QR code"));
    QDialog* dialog = nullptr;
    ASSERT_TRUE(spinUntil([&] { return (dialog = openDialog()) != nullptr; }));
    EXPECT_EQ(dialog->windowTitle(), name);
    EXPECT_TRUE(showsLiterally(dialog, name));
    click(findButton(dialog, "Done"));
    // The first dialog must be gone before the next click, or `openDialog` could hand back the old
    // one in place of the delete dialog.
    ASSERT_TRUE(spinUntil([&] { return openDialog() == nullptr; }));

    click(findButton(named, "Delete account"));
    ASSERT_TRUE(spinUntil([&] { return (dialog = openDialog()) != nullptr; }));
    EXPECT_TRUE(showsLiterally(dialog, "Delete \"" + name + "\" from this device?"));
    saveScreenshot(dialog, "core_delete_dialog_markup_name");
    click(findButton(dialog, "Cancel"));
    settle();
}

TEST_F(AccountsTest, RevealingShowsThePhraseOnceAndCopyingClearsIt) {
    start();
    // The phrase is made here so that the test knows the exact words to look for. `add` also drops
    // the waiting reveal, so the card must not show them until they are asked for.
    const std::string phrase = platform::keys::bip39::generatePhrase();
    add("Savings", phrase);
    ASSERT_NE(openAccounts(), nullptr);
    EXPECT_FALSE(hasLabel(&wallet.app(), QString::fromStdString(phrase)));

    click(findButton(card("Savings"), "Show mnemonic (requires PIN/biometric)"));
    // The reveal redraws the card, so it is looked up on each turn, and the null check covers a
    // moment in which there is none.
    ASSERT_TRUE(spinUntil([&] { return card("Savings") && hasLabel(card("Savings"), "Mnemonic (save now, shown only once):"); }));
    EXPECT_EQ(wallet.auth->reasons.back(), "Authenticate to view seed phrase");
    EXPECT_TRUE(hasLabel(card("Savings"), QString::fromStdString(phrase)));
    EXPECT_EQ(wallet.lastSnackBar(), "Mnemonic revealed for \"Savings\". Save it securely.");
    saveScreenshot(&wallet.app(), "core_accounts_phrase_revealed");

    click(findButton(card("Savings"), "Copy seed phrase"));
    EXPECT_EQ(QApplication::clipboard()->text().toStdString(), phrase);
    EXPECT_EQ(wallet.lastSnackBar(), "Mnemonic copied for \"Savings\". Keep it safe!");
    settle();
    // Copying ends the reveal in both places: the block leaves the card and the manager forgets
    // the waiting phrase, so a later redraw cannot bring it back.
    EXPECT_FALSE(hasLabel(card("Savings"), QString::fromStdString(phrase)));
    EXPECT_FALSE(accounts().getPendingRevealMnemonic(accounts().accounts()[0].id));
}

TEST_F(AccountsTest, LeavingTheScreenForgetsAWaitingPhrase) {
    start();
    add("Savings");
    const std::string id = accounts().accounts()[0].id;
    ASSERT_NE(openAccounts(), nullptr);
    click(findButton(card("Savings"), "Show mnemonic (requires PIN/biometric)"));
    // Waits on the manager, not on the label, because the waiting phrase is the state that leaving
    // the screen has to clear.
    ASSERT_TRUE(spinUntil([&] { return accounts().getPendingRevealMnemonic(id).has_value(); }));
    wallet.navigator().pop();
    // Checked straight after the pop with no settling in between, so the phrase must be dropped as
    // part of leaving and not at some later event.
    EXPECT_FALSE(accounts().getPendingRevealMnemonic(id));
    ASSERT_NE(openAccounts(), nullptr);
    EXPECT_FALSE(hasLabel(card("Savings"), "Mnemonic (save now, shown only once):"));
}

TEST_F(AccountsTest, AnAccountWithoutAPhraseRecordSaysSoAndARefusalSaysNothing) {
    // The account is put in the store before the wallet starts, and no phrase record goes with it.
    // An account added through the manager would have one.
    wallet.store.put("accounts_list",
                     R"([{"id":"1700000000000","name":"Old","address":"5EFQkQMHHNi3m8b4eQFSmKTQ4P6VAAdxWWARaJoemYE2yVQZ"}])");
    start();
    ASSERT_NE(openAccounts(), nullptr);
    // One refusal by the device makes the wallet fall back on its own prompt, and cancelling that
    // is the user's refusal. The second click finds `answers` used up, gets the default
    // `verified`, and so reaches the missing record.
    wallet.auth->answers = {Answer::refused};
    click(findButton(card("Old"), "Show mnemonic (requires PIN/biometric)"));
    QDialog* prompt = nullptr;
    ASSERT_TRUE(spinUntil([&] { return (prompt = openDialog()) != nullptr; }));
    click(findButton(prompt, "Cancel"));
    settle();
    EXPECT_TRUE(wallet.snackBars().isEmpty()) << "a refusal is silent";

    click(findButton(card("Old"), "Show mnemonic (requires PIN/biometric)"));
    ASSERT_TRUE(spinUntil([&] { return !wallet.snackBars().isEmpty(); }));
    EXPECT_EQ(wallet.lastSnackBar(), "No mnemonic stored for this account on this device.");
    settle();
    EXPECT_FALSE(hasLabel(card("Old"), "Mnemonic (save now, shown only once):"));
}

TEST_F(AccountsTest, TheDeleteDialogAsksFirstAndOnlyDeleteDeletes) {
    start();
    add("First");
    add("Second");
    add("Third");
    ASSERT_NE(openAccounts(), nullptr);
    ASSERT_EQ(accounts().activeAccount()->name, "Third");

    enum class Answer2 { cancel, dismiss, confirm };
    // Runs one round of the delete dialog for the named card and checks its wording each time.
    // `dismiss` rejects the dialog without pressing a button. The ASSERT inside returns from the
    // lambda alone, so the test itself carries on after a failure there.
    auto ask = [&](const QString& name, Answer2 answer) {
        click(findButton(card(name), "Delete account"));
        QDialog* dialog = nullptr;
        ASSERT_TRUE(spinUntil([&] { return (dialog = openDialog()) != nullptr; }));
        EXPECT_EQ(dialog->windowTitle(), "Delete account");
        EXPECT_TRUE(hasLabel(dialog, "Delete \"" + name +
                                         "\" from this device?\n\nThis does NOT delete the account on-chain. If you "
                                         "don't have its mnemonic backed up, you may lose access."));
        if (answer == Answer2::cancel) click(findButton(dialog, "Cancel"));
        if (answer == Answer2::dismiss) dialog->reject();
        if (answer == Answer2::confirm) {
            saveScreenshot(dialog, "core_delete_account_dialog");
            click(findButton(dialog, "Delete"));
        }
        settle();
    };

    ask("Second", Answer2::cancel);
    ask("Second", Answer2::dismiss);
    EXPECT_EQ(accounts().accounts().size(), 3u);
    EXPECT_TRUE(wallet.snackBars().isEmpty());

    // The id is read before the deletion, since afterwards index 1 belongs to "Third". It is
    // needed to check that the phrase record went with the account.
    const std::string secondId = accounts().accounts()[1].id;
    ask("Second", Answer2::confirm);
    ASSERT_TRUE(spinUntil([&] { return wallet.lastSnackBar() == "Deleted account \"Second\""; }));
    settle();
    EXPECT_EQ(cardNames(), (QStringList{"First", "Third"}));
    EXPECT_EQ(accounts().activeAccount()->name, "Third") << "deleting another account keeps the active one";
    EXPECT_FALSE(wallet.store.peek("acc_mnemonic_" + secondId));

    // "Third" is the active account, so this deletion also has to pick a new active one. With
    // "Second" already gone, the list holds just "First".
    ask("Third", Answer2::confirm);
    ASSERT_TRUE(spinUntil([&] { return wallet.lastSnackBar() == "Deleted account \"Third\""; }));
    EXPECT_EQ(accounts().activeAccount()->name, "First") << "the first remaining account becomes active";
    ask("First", Answer2::confirm);
    ASSERT_TRUE(spinUntil([&] { return wallet.lastSnackBar() == "Deleted account \"First\""; }));
    settle();
    EXPECT_TRUE(accounts().accounts().empty());
    EXPECT_FALSE(accounts().activeAccount());
    // After the last deletion the record stays in the store as an empty list; it is not removed.
    EXPECT_EQ(wallet.store.peek("accounts_list"), "[]");
}

TEST_F(AccountsTest, ATapSelectsAndADoubleTapSelectsAndGoesBack) {
    start();
    add("First");
    add("Second");
    ASSERT_NE(openAccounts(), nullptr);
    // The click is aimed near the top edge of the card and not at one of its buttons. A single tap
    // takes effect only once the double-tap time has passed, hence the wait.
    QTest::mouseClick(card("First"), Qt::LeftButton, {}, QPoint(200, 10));
    ASSERT_TRUE(spinUntil([&] { return accounts().activeAccount()->name == "First"; }));
    settle();
    EXPECT_NE(wallet.shown<AccountsScreen>(), nullptr) << "a single tap stays";
    EXPECT_NE(card("First")->findChild<QLabel*>("activeMark"), nullptr);

    QWidget* second = card("Second");
    QTest::mouseDClick(second, Qt::LeftButton, {}, QPoint(200, 10));
    ASSERT_TRUE(spinUntil([&] { return wallet.shown<AccountsScreen>() == nullptr; }));
    EXPECT_EQ(accounts().activeAccount()->name, "Second");
    // Only the home page is left on the navigator: the double tap has closed the Accounts screen
    // as well as selecting the card.
    EXPECT_EQ(wallet.navigator().depth(), 1);
    EXPECT_EQ(wallet.store.peek("active_account_id"), accounts().activeAccount()->id);
}

TEST_F(AccountsTest, AFailedSelectOrDeleteShowsTheErrorAndTheCardsAsStored) {
    start();
    add("First");
    add("Second");
    ASSERT_NE(openAccounts(), nullptr);

    // Selecting has to write the active id. With that write failing, the manager must stay on
    // "Second" and the mark must not move, so that the screen agrees with what the store still
    // holds.
    wallet.store.failWritesOf("active_account_id");
    QTest::mouseClick(card("First"), Qt::LeftButton, {}, QPoint(200, 10));
    ASSERT_TRUE(spinUntil([&] { return wallet.lastSnackBar().startsWith("Failed to select account: "); }))
        << wallet.lastSnackBar().toStdString();
    settle();
    EXPECT_EQ(accounts().activeAccount()->name, "Second");
    EXPECT_NE(card("Second")->findChild<QLabel*>("activeMark"), nullptr);
    EXPECT_EQ(card("First")->findChild<QLabel*>("activeMark"), nullptr);

    // Deleting has to write the shortened list. When that fails, the account stays in the manager
    // and keeps its card, even though the user confirmed.
    wallet.store.failWritesOf("accounts_list");
    click(findButton(card("First"), "Delete account"));
    QDialog* dialog = nullptr;
    ASSERT_TRUE(spinUntil([&] { return (dialog = openDialog()) != nullptr; }));
    click(findButton(dialog, "Delete"));
    ASSERT_TRUE(spinUntil([&] { return wallet.lastSnackBar().startsWith("Failed to delete account: "); }))
        << wallet.lastSnackBar().toStdString();
    settle();
    EXPECT_EQ(cardNames(), (QStringList{"First", "Second"}));
}

// ---- Add account ----

class AddAccountTest : public AccountsTest {
protected:
    AddAccountScreen* openAdd() {
        wallet.navigator().push(new AddAccountScreen);
        settle();
        return wallet.shown<AddAccountScreen>();
    }
    // Clicks only when the switch is not yet in the wanted state, so calling it twice with the
    // same value changes nothing. Settling afterwards gives the import field time to appear or go.
    // The ASSERT leaves this helper only.
    void setImport(AddAccountScreen* screen, bool on) {
        auto* toggle = screen->findChild<platform::ui::ToggleSwitch*>();
        ASSERT_NE(toggle, nullptr);
        if (toggle->isChecked() != on) QTest::mouseClick(toggle, Qt::LeftButton);
        settle();
    }
};

// Makes a valid phrase that is the same on each run. Byte i is seed + 31 * i cut to eight bits:
// with seed 3 the bytes go 3, 34, 65, and byte 9 is 282 - 256 = 26. In BIP39, 16 bytes give 12
// words, 20 give 15, 24 give 18, 28 give 21 and 32 give 24.
std::string phraseOf(size_t bytes, uint8_t seed) {
    std::vector<uint8_t> entropy(bytes);
    for (size_t i = 0; i < bytes; ++i) entropy[i] = static_cast<uint8_t>(seed + 31 * i);
    return platform::keys::bip39::entropyToPhrase(entropy);
}

TEST_F(AddAccountTest, TheInputsAreCheckedInOrder) {
    start();
    const std::string valid = phraseOf(16, 3);
    auto words = QString::fromStdString(valid).split(' ');
    // The twelfth word holds the last 7 bits of entropy and the 4 checksum bits, so changing it
    // normally breaks the checksum. By chance about one swap in sixteen would still pass, which
    // the ASSERT below rules out. The entropy is fixed, so the outcome does not vary between runs.
    QString wrongChecksum = words.mid(0, 11).join(' ') + ' ' + (words[11] == "abandon" ? "ability" : "abandon");
    ASSERT_FALSE(platform::keys::bip39::isValidPhrase(wrongChecksum.toStdString()));
    // Both variants hold the right words and fail on form alone: one has two blanks after the
    // first word, the other a capital first letter. Import trims the ends of a phrase but does not
    // tidy up its inside.
    QString doubleSpace = QString::fromStdString(valid).replace(words[0] + ' ', words[0] + "  ");
    QString capital = QString::fromStdString(valid);
    capital[0] = capital[0].toUpper();

    struct Case {
        QString name;
        bool import;
        QString phrase;
        QString message;
    };
    // Rows follow the order of the checks: name, then an empty phrase, then a phrase that is not
    // valid. The second row breaks two rules at once, and the message about the name must win.
    const std::vector<Case> cases{
        {"   ", false, "", "Please enter a name"},
        {"   ", true, "not checked before the name", "Please enter a name"},
        {"Imported", true, "   ", "Please paste a mnemonic to import."},
        {"Imported", true, wrongChecksum, "Imported mnemonic is not a valid BIP39 phrase."},
        {"Imported", true, doubleSpace, "Imported mnemonic is not a valid BIP39 phrase."},
        {"Imported", true, capital, "Imported mnemonic is not a valid BIP39 phrase."},
        {"Imported", true, "abandon abandon abandon", "Imported mnemonic is not a valid BIP39 phrase."},
    };
    // One screen serves all the rows, so each refusal must leave the form usable for the next.
    // That is why the button's state and text are checked every time round.
    auto* screen = openAdd();
    ASSERT_NE(screen, nullptr);
    auto* button = findButton(screen, "Create Account");
    for (const auto& c : cases) {
        // Forgets the store calls made so far, so the empty list checked below speaks for this row
        // alone.
        wallet.store.clearCalls();
        typeInto(findField(screen, "Account Name"), c.name);
        setImport(screen, c.import);
        if (c.import) typeInto(findTextArea(screen, "12/24-word mnemonic"), c.phrase);
        click(button);
        settle();
        EXPECT_EQ(wallet.lastSnackBar(), c.message) << c.phrase.toStdString();
        EXPECT_TRUE(wallet.store.calls().empty()) << "nothing is stored";
        EXPECT_TRUE(button->isEnabled());
        EXPECT_EQ(button->text(), "Create Account");
    }
    EXPECT_TRUE(accounts().accounts().empty());
}

TEST_F(AddAccountTest, LongerValidPhrasesImportWithTheirOwnAddress) {
    start();
    // Lengths that the field's label does not mention: 15, 18 and 21 words. The byte count is also
    // the seed, so the three phrases differ from their first byte on.
    for (size_t bytes : {20u, 24u, 28u}) {
        const std::string phrase = phraseOf(bytes, static_cast<uint8_t>(bytes));
        auto* screen = openAdd();
        ASSERT_NE(screen, nullptr);
        typeInto(findField(screen, "Account Name"), "  Words " + QString::number(bytes) + " ");
        setImport(screen, true);
        // Blanks and a line break around the phrase, and blanks around the name above, must be
        // trimmed. The stored record and the address are compared with the bare phrase.
        typeInto(findTextArea(screen, "12/24-word mnemonic"), "\n " + QString::fromStdString(phrase) + "  ");
        click(findButton(screen, "Create Account"));
        ASSERT_TRUE(spinUntil([&] { return wallet.shown<AddAccountScreen>() == nullptr; }));
        const auto active = accounts().activeAccount();
        ASSERT_TRUE(active);
        EXPECT_EQ(active->name, "Words " + std::to_string(bytes));
        EXPECT_EQ(active->address, platform::keys::AccountKeyPair::fromPhrase(phrase).address());
        EXPECT_EQ(wallet.store.peek("acc_mnemonic_" + active->id), phrase);
        EXPECT_NE(qobject_cast<StubHomeScreen*>(wallet.navigator().top()), nullptr) << "home replaced the screen";
        // The new account's phrase is waiting to be shown; it is dropped so that each round begins
        // with nothing waiting.
        accounts().clearAllPendingRevealMnemonics();
    }
}

// The import field shows at least two lines, grows with what is typed to four, then scrolls.
TEST_F(AddAccountTest, TheImportFieldShowsTwoLinesAndGrowsToFour) {
    start();
    auto* screen = openAdd();
    ASSERT_NE(screen, nullptr);
    setImport(screen, true);
    QPlainTextEdit* area = findTextArea(screen, "12/24-word mnemonic");
    ASSERT_NE(area, nullptr);
    // Counts whole lines that fit: the viewport height less the document margin above and below,
    // divided by the line spacing and cut to an integer. With a margin of 4, a spacing of 17 and a
    // viewport of 42, that is (42 - 8) / 17 = 2. It settles first, because the field changes its
    // height after the text does.
    const auto shownLines = [&] {
        settle();
        const double inside = area->viewport()->height() - 2 * area->document()->documentMargin();
        return static_cast<int>(inside / area->fontMetrics().lineSpacing());
    };
    // A maximum above zero means there is text outside the view.
    const auto scrolls = [&] { return area->verticalScrollBar()->maximum() > 0; };

    EXPECT_EQ(shownLines(), 2) << "empty";
    EXPECT_FALSE(scrolls());
    typeInto(area, "one\ntwo");
    EXPECT_EQ(shownLines(), 2);
    EXPECT_FALSE(scrolls());
    const int twoLines = area->height();
    typeInto(area, "one\ntwo\nthree");
    EXPECT_EQ(shownLines(), 3);
    EXPECT_FALSE(scrolls());
    EXPECT_GT(area->height(), twoLines);
    typeInto(area, "one\ntwo\nthree\nfour");
    EXPECT_EQ(shownLines(), 4);
    EXPECT_FALSE(scrolls());
    const int fourLines = area->height();
    typeInto(area, "one\ntwo\nthree\nfour\nfive\nsix");
    EXPECT_EQ(shownLines(), 4);
    EXPECT_EQ(area->height(), fourLines) << "no taller than four lines";
    EXPECT_TRUE(scrolls());

    // A 24-word phrase pasted on one line wraps, and every word is in view.
    typeInto(area, QString::fromStdString(phraseOf(32, 9)));
    settle();
    // The 24 words take up more than one line by wrapping, yet nothing may be left to scroll to,
    // so the whole phrase can be compared with the paper it came from.
    EXPECT_FALSE(scrolls());
    saveScreenshot(&wallet.app(), "core_add_account_import_phrase");
}

TEST_F(AddAccountTest, ANewPhraseIsMadeWhenNotImportingAndTurningImportOffForgetsThePaste) {
    start();
    auto* screen = openAdd();
    ASSERT_NE(screen, nullptr);
    EXPECT_TRUE(hasLabel(screen, "A new mnemonic will be generated in the background when you create this account.\n\n"
                                 "On the Accounts screen, you will see the mnemonic under your new account to save it. "
                                 "After that, it will not be displayed again."));
    saveScreenshot(&wallet.app(), "core_add_account");
    setImport(screen, true);
    EXPECT_TRUE(hasLabel(screen, "Paste your existing 12/24-word mnemonic here."));
    typeInto(findTextArea(screen, "12/24-word mnemonic"), "some pasted words");
    saveScreenshot(&wallet.app(), "core_add_account_import");
    // Off and on again: the field must come back empty, so a phrase pasted earlier cannot be
    // imported later by accident.
    setImport(screen, false);
    setImport(screen, true);
    EXPECT_TRUE(findTextArea(screen, "12/24-word mnemonic")->toPlainText().isEmpty());
    setImport(screen, false);

    typeInto(findField(screen, "Account Name"), "Daily");
    auto* button = findButton(screen, "Create Account");
    click(button);
    // Checked right after the click, while the account is still being made. The disabled button
    // takes no second click, so one press cannot turn into two accounts.
    EXPECT_EQ(button->text(), "Saving...");
    EXPECT_FALSE(button->isEnabled());
    ASSERT_TRUE(spinUntil([&] { return wallet.shown<AddAccountScreen>() == nullptr; }));
    const auto active = accounts().activeAccount();
    ASSERT_TRUE(active);
    // Creating an account leaves its phrase waiting in the manager, from where the Accounts screen
    // shows it once. Twelve words come from 16 bytes of entropy.
    const auto phrase = accounts().getPendingRevealMnemonic(active->id);
    ASSERT_TRUE(phrase);
    EXPECT_EQ(QString::fromStdString(*phrase).split(' ').size(), 12);
    EXPECT_TRUE(platform::keys::bip39::isValidPhrase(*phrase));
}

TEST_F(AddAccountTest, AFailureShowsTheErrorAndKeepsTheInputs) {
    start();
    auto* screen = openAdd();
    ASSERT_NE(screen, nullptr);
    wallet.store.failWritesOf("accounts_list");
    typeInto(findField(screen, "Account Name"), "Daily");
    auto* button = findButton(screen, "Create Account");
    click(button);
    // The button is disabled while saving, so its being enabled again marks the end of the
    // attempt. The pointer stays good because a failure keeps the same screen open, as checked
    // below.
    ASSERT_TRUE(spinUntil([&] { return button->isEnabled(); }));
    EXPECT_TRUE(wallet.lastSnackBar().startsWith("Failed to add account: ")) << wallet.lastSnackBar().toStdString();
    EXPECT_EQ(wallet.shown<AddAccountScreen>(), screen);
    EXPECT_EQ(findField(screen, "Account Name")->text(), "Daily");
}

TEST_F(AccountsTest, ThePhrasesPinPromptNamesTheRevealAndAStoreThatFailsAfterItSaysSo) {
    const std::string id = "1700000000000";
    wallet.store.put("accounts_list",
                     R"([{"id":"1700000000000","name":"Old","address":"5EFQkQMHHNi3m8b4eQFSmKTQ4P6VAAdxWWARaJoemYE2yVQZ"}])");
    wallet.store.put("acc_mnemonic_" + id, platform::keys::bip39::generatePhrase());
    start();
    ASSERT_NE(openAccounts(), nullptr);
    // The device refuses, so the PIN is asked; the phrase's record cannot be read after it (its
    // folder was taken away under the running wallet).
    wallet.auth->answers = {Answer::refused};
    // Fails only reads of this one phrase record. Failing reads in general could stop the PIN
    // check itself, and the test would never get as far as the error after it.
    wallet.store.failWhen(
        [&](const FakeSecureStore::Call& call) { return call.kind == FakeSecureStore::Call::Kind::Read && call.key == "acc_mnemonic_" + id; });
    click(findButton(card("Old"), "Show mnemonic (requires PIN/biometric)"));
    // The prompt must name the reveal as its reason, so the user knows what the PIN is being asked
    // for.
    EXPECT_EQ(answerPinAtTheKeyboard("2580"), "Authenticate to view seed phrase");
    ASSERT_TRUE(spinUntil([&] { return !wallet.snackBars().isEmpty(); }));
    EXPECT_TRUE(wallet.lastSnackBar().startsWith("Failed to show mnemonic: ")) << wallet.lastSnackBar().toStdString();
    EXPECT_TRUE(wallet.lastSnackBar().contains(QString::fromStdString("acc_mnemonic_" + id)))
        << "the store's own text follows: " << wallet.lastSnackBar().toStdString();
    settle();
    EXPECT_FALSE(hasLabel(card("Old"), "Mnemonic (save now, shown only once):"));
    saveScreenshot(&wallet.app(), "core_accounts_reveal_store_failed");
}

TEST_F(AddAccountTest, AtTheKeyboardAFailedCreateLeavesTheFocusOnItsButton) {
    start();
    auto* screen = openAdd();
    ASSERT_NE(screen, nullptr);
    ASSERT_TRUE(activate(&wallet.app()));
    // The name field has the focus as soon as the screen opens; the typing below relies on it, as
    // nothing is clicked first.
    ASSERT_TRUE(spinUntil([&] { return focusedWidget() == findField(screen, "Account Name"); }))
        << describeWidget(focusedWidget());
    wallet.store.failWritesOf("accounts_list");
    typeKeys("Daily");
    auto* button = findButton(screen, "Create Account");
    ASSERT_TRUE(tabTo(button)) << describeWidget(focusedWidget());
    pressKey(Qt::Key_Space);
    // Waits for the message and for the enabled button together, so the test does not depend on
    // which of the two comes first.
    ASSERT_TRUE(spinUntil([&] { return !wallet.snackBars().isEmpty() && button->isEnabled(); }));
    EXPECT_TRUE(wallet.lastSnackBar().startsWith("Failed to add account: ")) << wallet.lastSnackBar().toStdString();
    settle();
    // Qt takes the focus away from a widget that is disabled, and the button is disabled while
    // saving. The screen therefore has to give the focus back, or the next Space would go to
    // another control.
    EXPECT_EQ(focusedWidget(), button) << describeWidget(focusedWidget());
}

// ---- Accounts at the keyboard ----

/// The Accounts screen with three accounts (the last one active), its window active.
class AccountsKeyboardTest : public AccountsTest {
protected:
    // The base SetUp comes first, since it stores the PIN that `start` relies on. The window must
    // be active for key presses and focus to work. A failed ASSERT here makes GoogleTest skip the
    // test body.
    void SetUp() override {
        AccountsTest::SetUp();
        start();
        add("First");
        add("Second");
        add("Third");
        ASSERT_NE(openAccounts(), nullptr);
        ASSERT_TRUE(activate(&wallet.app()));
    }
    // Works only while the Accounts screen is the one on show.
    QWidget* backArrow() { return wallet.shown<AccountsScreen>()->findChild<platform::ui::AppBar*>()->backButton(); }
    /// Waits for the next redraw to settle and the focus to rest on `expected`.
    bool focusSettlesOn(const std::function<QWidget*()>& expected) {
        // Takes a function and not a widget because a redraw replaces the cards: the target is
        // looked up again on each turn. The null test matters, since with no target and no focus
        // the two null pointers would otherwise count as a match.
        return spinUntil([&] { return expected() != nullptr && focusedWidget() == expected(); });
    }
};

TEST_F(AccountsKeyboardTest, EachCardIsAStopWithARingBeforeItsButtonsAndSpaceOrEnterSelectsIt) {
    // Starting from the back arrow fixes where the cycle begins, so the positions compared below
    // run down the page.
    ASSERT_TRUE(tabTo(backArrow())) << describeWidget(focusedWidget());
    const std::vector<FocusStop> stops = tabCycle();
    expectInViewWithRings(stops);
    std::vector<QWidget*> order;
    for (const FocusStop& stop : stops) order.push_back(stop.widget);
    // Gives the position in the Tab order, or `order.size()` for a widget that Tab does not reach.
    // Such a widget would seem to come after everything else, which is why the cards are first
    // checked to be stops at all.
    const auto at = [&](const QWidget* w) { return std::find(order.begin(), order.end(), w) - order.begin(); };
    for (const char* name : {"First", "Second", "Third"}) {
        SCOPED_TRACE(name);
        QWidget* named = card(name);
        ASSERT_NE(named, nullptr);
        ASSERT_LT(at(named), static_cast<long>(order.size())) << "the card is no stop of Tab";
        for (QAbstractButton* button : named->findChildren<QAbstractButton*>()) {
            EXPECT_LT(at(named), at(button)) << "its button " << describeWidget(button) << " comes before it";
        }
    }

    // From the back arrow down the page: the cards, then "Add Account".
    QWidget* add = findButton(&wallet.app(), "Add Account");
    for (QAbstractButton* button : card("Third")->findChildren<QAbstractButton*>()) {
        EXPECT_LT(at(button), at(add)) << describeWidget(button) << " comes after \"Add Account\"";
    }
    // Makes the comparisons above mean something: were "Add Account" no stop, its position would
    // be the end and each button would count as standing before it.
    EXPECT_LT(at(add), static_cast<long>(order.size()));

    // Space on a card does what a tap does; so does Enter. The screen stays, the card keeps the focus.
    for (const auto& press : {std::pair{"First", Qt::Key_Space}, std::pair{"Second", Qt::Key_Return}}) {
        const char* name = press.first;
        const Qt::Key key = press.second;
        SCOPED_TRACE(name);
        ASSERT_TRUE(tabTo(card(name))) << describeWidget(focusedWidget());
        pressKey(key);
        // Waits for the manager and the store to agree, so the key press has been saved and not
        // merely shown.
        ASSERT_TRUE(spinUntil([&] {
            return accounts().activeAccount()->name == name &&
                   wallet.store.peek("active_account_id") == accounts().activeAccount()->id;
        }));
        settle();
        ASSERT_TRUE(focusSettlesOn([&] { return card(name); })) << describeWidget(focusedWidget());
        EXPECT_NE(card(name)->findChild<QLabel*>("activeMark"), nullptr);
        // Home and Accounts make two pages. A key press taken for a double tap would close
        // Accounts and leave one.
        EXPECT_EQ(wallet.navigator().depth(), 2) << "a key is a single tap, not a double one";
    }
    saveScreenshot(&wallet.app(), "core_accounts_focused_card");
}

TEST_F(AccountsKeyboardTest, TheScreenOpensOnTheCardWhosePhraseWaitsElseOnTheActiveOne) {
    // Opened from Home: the active card, not the back arrow.
    ASSERT_TRUE(focusSettlesOn([&] { return card("Third"); })) << describeWidget(focusedWidget());
    wallet.navigator().pop();
    settle();

    // Opened to show a new account's phrase once: its card, where Space selects rather than leaves.
    const WalletAccount second = accounts().accounts()[1];
    // Marks the phrase on a card that is not the active one, so this tells apart a screen that
    // opens on the waiting phrase from one that opens on the active card.
    accounts().markMnemonicForReveal(second.id, "a phrase waiting to be saved");
    ASSERT_NE(openAccounts(), nullptr);
    ASSERT_TRUE(focusSettlesOn([&] { return card("Second"); })) << describeWidget(focusedWidget());
    EXPECT_TRUE(hasLabel(card("Second"), "a phrase waiting to be saved"));
    saveScreenshot(&wallet.app(), "core_accounts_opened_on_the_waiting_phrase");
    pressKey(Qt::Key_Space);
    ASSERT_TRUE(spinUntil([&] { return wallet.store.peek("active_account_id") == second.id; }));
    settle();
    EXPECT_EQ(wallet.navigator().depth(), 2);
    EXPECT_TRUE(hasLabel(card("Second"), "a phrase waiting to be saved"));
    wallet.navigator().pop();
    settle();

    // Phrases waiting on two cards (an account added from Accounts, whose earlier screen is still
    // open beneath): the active one's, which Home opened the screen for.
    const WalletAccount third = accounts().accounts()[2];
    // The Space above made "Second" active, so "Third" is selected again before its phrase is
    // marked.
    runTask(accounts().setActive(third.id));
    // This older phrase waits on the first card. A screen that simply took the topmost waiting
    // card would land on "First" and fail the check below.
    accounts().markMnemonicForReveal(accounts().accounts()[0].id, "an older phrase still waiting");
    accounts().markMnemonicForReveal(third.id, "the new account's phrase");
    ASSERT_NE(openAccounts(), nullptr);
    ASSERT_TRUE(focusSettlesOn([&] { return card("Third"); })) << describeWidget(focusedWidget());
}

TEST_F(AccountsKeyboardTest, AfterARedrawTheFocusIsOnTheSameControlOfTheCardOrTheNextNeverTheBackArrow) {
    // Gives back a function that finds the button anew on each call, in the form `focusSettlesOn`
    // takes. Calling it at once, as the `tabTo` lines do, gives the button of the moment.
    const auto control = [&](const char* name, const char* button) -> std::function<QWidget*()> {
        return [this, name, button]() -> QWidget* { return card(name) ? findButton(card(name), button) : nullptr; };
    };
    // Confirms by keyboard alone. It waits until the focus is inside the dialog, since keys
    // pressed sooner would still go to the page. After the dialog has closed, the window is made
    // active again so that the focus checks that follow can work.
    const auto confirmDelete = [&] {
        QDialog* dialog = nullptr;
        ASSERT_TRUE(spinUntil([&] { return (dialog = openDialog()) != nullptr && dialog->isAncestorOf(focusedWidget()); }))
            << describeWidget(focusedWidget());
        ASSERT_TRUE(tabTo(findButton(dialog, "Delete"))) << describeWidget(focusedWidget());
        pressKey(Qt::Key_Space);
        ASSERT_TRUE(spinUntil([&] { return openDialog() == nullptr; }));
        giveActivationBack();
    };
    // The account was added without a phrase of the test's own, so the words to look for are read
    // back through the manager.
    const auto stored = runTask(accounts().loadMnemonicForAccount(accounts().activeAccount()->id));
    ASSERT_TRUE(stored);
    const std::string phrase = *stored;

    // The phrase shown: the focus stays on "Show mnemonic" of the redrawn card.
    ASSERT_TRUE(tabTo(control("Third", "Show mnemonic (requires PIN/biometric)")())) << describeWidget(focusedWidget());
    pressKey(Qt::Key_Space);
    ASSERT_TRUE(spinUntil([&] { return card("Third") && hasLabel(card("Third"), QString::fromStdString(phrase)); }));
    ASSERT_TRUE(focusSettlesOn(control("Third", "Show mnemonic (requires PIN/biometric)")))
        << describeWidget(focusedWidget());

    // One more Space shows it again, and never leaves the screen with it.
    pressKey(Qt::Key_Space);
    // Settling gives a mistaken double tap time to close the screen before the depth is checked.
    // Two quick presses of Space must not count as one.
    settle();
    EXPECT_EQ(wallet.navigator().depth(), 2);
    ASSERT_TRUE(hasLabel(card("Third"), QString::fromStdString(phrase)));

    // The phrase copied: its button is gone with the block, the card has the focus.
    ASSERT_TRUE(tabTo(control("Third", "Copy seed phrase")())) << describeWidget(focusedWidget());
    pressKey(Qt::Key_Space);
    ASSERT_TRUE(spinUntil([&] { return !hasLabel(card("Third"), QString::fromStdString(phrase)); }));
    ASSERT_TRUE(focusSettlesOn([&] { return card("Third"); })) << describeWidget(focusedWidget());

    // An account deleted: the same control of the next card has the focus; the last one
    // deleted, "Add Account".
    ASSERT_TRUE(tabTo(control("First", "Delete account")())) << describeWidget(focusedWidget());
    pressKey(Qt::Key_Space);
    confirmDelete();
    ASSERT_TRUE(spinUntil([&] { return card("First") == nullptr; }));
    ASSERT_TRUE(focusSettlesOn(control("Second", "Delete account"))) << describeWidget(focusedWidget());
    ASSERT_TRUE(tabTo(control("Third", "Delete account")())) << describeWidget(focusedWidget());
    pressKey(Qt::Key_Space);
    confirmDelete();
    ASSERT_TRUE(spinUntil([&] { return card("Third") == nullptr; }));
    ASSERT_TRUE(focusSettlesOn([&] { return findButton(&wallet.app(), "Add Account"); }))
        << describeWidget(focusedWidget());
    EXPECT_NE(focusedWidget(), backArrow());
    EXPECT_EQ(wallet.navigator().depth(), 2);
}

/// Whether `widget` and `cover` (a control floating over the page) share any pixel.
bool coveredBy(const QWidget* widget, const QWidget* cover) {
    // The two widgets have different parents, so both are mapped to the window before they are
    // compared; they must be in the same window. Touching edges do not count: a box on rows 300 to
    // 339 is clear of a button that starts at row 340, but shares pixels with one that starts at
    // 339.
    const QWidget* window = widget->window();
    const QRect place(widget->mapTo(window, QPoint(0, 0)), widget->size());
    return place.intersects(QRect(cover->mapTo(window, QPoint(0, 0)), cover->size()));
}

TEST_F(AccountsKeyboardTest, ACardAndItsPhraseBelowTheViewAreBroughtIntoViewWithTheFocus) {
    // More accounts than the window holds, the active one last, as after adding one: its card
    // and the phrase shown on it stand below the view unless the screen brings them up.
    for (const char* name : {"Fourth", "Fifth", "Sixth", "Seventh"}) add(name);
    // Leaves the screen that SetUp opened, so that the next opening has to find the active card
    // among all seven.
    wallet.navigator().pop();
    settle();
    const WalletAccount last = accounts().accounts().back();
    // A function, because each reveal or reopening brings a new card with a new box. It needs the
    // card of "Seventh" to be on show.
    const auto phraseBox = [&] { return card("Seventh")->findChild<QWidget*>("phraseBox"); };
    const auto stored = runTask(accounts().loadMnemonicForAccount(last.id));
    ASSERT_TRUE(stored);
    const QString phrase = QString::fromStdString(*stored);

    // Opened on the active card, which is in view.
    ASSERT_NE(openAccounts(), nullptr);
    ASSERT_TRUE(focusSettlesOn([&] { return card("Seventh"); })) << describeWidget(focusedWidget());
    EXPECT_TRUE(inView(card("Seventh")));
    // Guards the test itself: if the first and the last card were both in view, nothing would need
    // to scroll and the checks below would pass without proving anything.
    EXPECT_FALSE(inView(card("First"))) << "the window holds every card: nothing is tested";

    // The phrase revealed at the keyboard: under "Show mnemonic", which keeps the focus, both in view.
    const auto reveal = [&] { return findButton(card("Seventh"), "Show mnemonic (requires PIN/biometric)"); };
    auto* bar = wallet.shown<AccountsScreen>()->findChild<QScrollArea*>()->verticalScrollBar();
    // Scrolls to the top, so the button and the phrase can only be in view if the keyboard brought
    // them there.
    bar->setValue(bar->minimum());
    ASSERT_TRUE(tabTo(reveal())) << describeWidget(focusedWidget());
    pressKey(Qt::Key_Space);
    ASSERT_TRUE(spinUntil([&] { return hasLabel(card("Seventh"), phrase); }));
    ASSERT_TRUE(focusSettlesOn(reveal)) << describeWidget(focusedWidget());
    // The focus can be back on the button before the scrolling is done, so the layout settles
    // before positions are measured.
    settle();
    QWidget* add = findButton(&wallet.app(), "Add Account");
    EXPECT_TRUE(inView(reveal())) << "the focused button left the view";
    EXPECT_TRUE(inView(phraseBox())) << "the phrase is cut off below the view";
    EXPECT_FALSE(coveredBy(phraseBox(), add)) << "the phrase is under \"Add Account\"";
    saveScreenshot(&wallet.app(), "core_accounts_phrase_revealed_below");
    // Tab leads on to its copy button, which stays clear of "Add Account" too.
    bar->setValue(bar->minimum());
    ASSERT_TRUE(tabTo(findButton(card("Seventh"), "Copy seed phrase"))) << describeWidget(focusedWidget());
    EXPECT_TRUE(inView(focusedWidget()));
    EXPECT_FALSE(coveredBy(focusedWidget(), add)) << "\"Copy seed phrase\" is under \"Add Account\"";

    // Opened again to show a new account's phrase once: its card with the phrase, in view.
    wallet.navigator().pop();
    settle();
    // This time the phrase is waiting before the screen opens, so it is part of the first drawing
    // and the opening scroll has to take the taller card into account.
    accounts().markMnemonicForReveal(last.id, *stored);
    ASSERT_NE(openAccounts(), nullptr);
    ASSERT_TRUE(focusSettlesOn([&] { return card("Seventh"); })) << describeWidget(focusedWidget());
    EXPECT_TRUE(inView(card("Seventh")));
    EXPECT_TRUE(inView(phraseBox()));
    EXPECT_FALSE(coveredBy(phraseBox(), findButton(&wallet.app(), "Add Account")));
}

// Seven accounts, more than the window holds: whichever way the keyboard comes onto the cards
// (Tab from the back arrow, Shift+Tab from "Add Account", Tab along a card), the card it lands on
// is wholly in view, clear of "Add Account", before the next key.
TEST_F(AccountsKeyboardTest, WithMoreCardsThanTheViewHoldsEveryRoadOntoACardShowsTheWholeCard) {
    for (const char* name : {"Fourth", "Fifth", "Sixth", "Seventh"}) add(name);
    // Opening the screen anew puts the focus on the active card, the seventh, at the foot of the
    // list. The steps below start from there.
    wallet.navigator().pop();
    settle();
    ASSERT_NE(openAccounts(), nullptr);
    ASSERT_TRUE(focusSettlesOn([&] { return card("Seventh"); })) << describeWidget(focusedWidget());
    auto* area = wallet.shown<AccountsScreen>()->findChild<QScrollArea*>();
    QScrollBar* bar = area->verticalScrollBar();
    QWidget* add = findButton(&wallet.app(), "Add Account");
    ASSERT_FALSE(inView(card("First"))) << "the window holds every card: nothing is tested";

    // Opened at the foot of the list: "Add Account", the back arrow, then the first card.
    ASSERT_TRUE(tabTo(add)) << describeWidget(focusedWidget());
    pressKey(Qt::Key_Tab);
    // Tab wraps round from "Add Account" to the back arrow. The list is still scrolled to its
    // foot, so the next Tab has to bring the first card down into view.
    ASSERT_EQ(focusedWidget(), backArrow()) << describeWidget(focusedWidget());
    pressKey(Qt::Key_Tab);
    settle();
    ASSERT_EQ(focusedWidget(), card("First")) << describeWidget(focusedWidget());
    EXPECT_TRUE(inView(card("First"))) << "Tab from the back arrow left the first card above the view";
    saveScreenshot(&wallet.app(), "core_accounts_tab_from_the_back_arrow");

    // The view at the top: Shift+Tab from "Add Account" onto the last card's last button.
    ASSERT_TRUE(tabTo(add)) << describeWidget(focusedWidget());
    // Moved only after the focus is on "Add Account", because tabbing there passes the cards and
    // scrolls the list by itself.
    bar->setValue(bar->minimum());
    settle();
    pressKey(Qt::Key_Tab, Qt::ShiftModifier);
    settle();
    ASSERT_EQ(focusedWidget(), findButton(card("Seventh"), "Delete account")) << describeWidget(focusedWidget());
    EXPECT_TRUE(inView(card("Seventh"))) << "Shift+Tab from \"Add Account\" left the last card below the view";
    EXPECT_FALSE(coveredBy(card("Seventh"), add));

    // A card's button reached with its name scrolled off the top: the whole card comes into view.
    QWidget* third = card("Third");
    ASSERT_TRUE(tabTo(findButton(third, "Show address QR code"))) << describeWidget(focusedWidget());
    // Puts the top of the view 24 pixels below the top of the card: for a card at 400 in the list
    // the bar goes to 424. The card's name is cut off while its buttons stay in view, so bringing
    // only the focused button into view would change nothing.
    bar->setValue(third->mapTo(area->widget(), QPoint(0, 0)).y() + 24);
    settle();
    ASSERT_FALSE(inView(third)) << "the card's name is still in view: nothing is tested";
    // Moves from one button to another of the same card. The focus does not come onto the card
    // from outside here, and the whole card must still be shown.
    pressKey(Qt::Key_Tab, Qt::ShiftModifier);
    settle();
    ASSERT_EQ(focusedWidget(), findButton(third, "Copy address")) << describeWidget(focusedWidget());
    EXPECT_TRUE(inView(third)) << "only the button came into view; the card's name is cut off";

    // Every stop, both ways round, from the back arrow and from the first card.
    for (QWidget* start : {backArrow(), card("First")}) {
        for (const TabWay way : {TabWay::forwards, TabWay::backwards}) {
            SCOPED_TRACE(describeWidget(start) + (way == TabWay::forwards ? ", Tab" : ", Shift+Tab"));
            ASSERT_TRUE(tabTo(start)) << describeWidget(focusedWidget());
            const std::vector<FocusStop> stops = tabCycle(way, 80);
            // A card and its three buttons make four stops, so seven cards give 28. The back
            // arrow, "Add Account" and the active card's reveal button take the round past that; a
            // smaller number would mean it was cut short.
            EXPECT_GT(stops.size(), 7u * 4);
            expectInViewWithRings(stops);
        }
    }
}

// A click gives the focus to what it clicked, wherever the focus was before: six accounts, the
// focus on the delete button of the fifth card, the view wheeled to the top, then a click on the
// first card's copy or QR icon (its dialog closed again), or on the first card itself. The clicked
// control has the focus, in view with its ring, and Space acts on it: it never asks to delete the
// fifth account.
TEST_F(AccountsKeyboardTest, AClickGivesTheFocusToWhatItClickedAndSpaceActsOnThat) {
    // Six accounts put the fifth card well below the first, so its delete button is out of view
    // once the list is back at the top.
    for (const char* name : {"Fourth", "Fifth", "Sixth"}) add(name);
    wallet.navigator().pop();
    settle();
    ASSERT_NE(openAccounts(), nullptr);
    ASSERT_TRUE(focusSettlesOn([&] { return card("Sixth"); })) << describeWidget(focusedWidget());
    auto* area = wallet.shown<AccountsScreen>()->findChild<QScrollArea*>();
    const std::string firstAddress = accounts().accounts().front().address;

    // One thing to click and what should follow. Widget and point are functions, because a
    // selected card is drawn anew and the widget found before the click may not be the one that
    // has the focus afterwards.
    struct Row {
        const char* what;
        /// What is clicked, and where.
        std::function<QWidget*()> clicked;
        std::function<QPoint(QWidget*)> at;
        /// The title of the dialog that the click and Space open on it, if they open one.
        const char* dialogTitle;
        /// What Space did on it, given how many snack bars were shown before.
        std::function<void(size_t snackBarsBefore)> expectSpaceActedOnIt;
    };
    // Closes the dialog that a click or Space opened, which must be the one titled `title`.
    const auto closeDialogTitled = [&](const char* title) {
        // Comparing the title also tells whose dialog opened: the QR dialog bears the account's
        // name, while the delete dialog is titled "Delete account". Afterwards the window gets its
        // activation back, so that focus and keys work again.
        QDialog* dialog = nullptr;
        ASSERT_TRUE(spinUntil([&] { return (dialog = openDialog()) != nullptr; })) << "no dialog opened";
        EXPECT_EQ(dialog->windowTitle().toStdString(), title);
        dialog->reject();
        ASSERT_TRUE(spinUntil([&] { return openDialog() == nullptr; }));
        giveActivationBack();
    };
    const std::vector<Row> rows{
        {"the first card's copy icon", [&] { return findButton(card("First"), "Copy address"); },
         [](QWidget* w) { return w->rect().center(); }, nullptr,
         [&](size_t snackBarsBefore) {
             EXPECT_EQ(QApplication::clipboard()->text().toStdString(), firstAddress);
             EXPECT_EQ(wallet.lastSnackBar(), "Address copied: First");
             // The click has already shown the same message, so the text alone proves nothing
             // about Space. The number of snack bars must have grown as well.
             EXPECT_GT(wallet.snackBars().size(), snackBarsBefore) << "Space copied nothing";
         }},
        {"the first card's QR icon", [&] { return findButton(card("First"), "Show address QR code"); },
         [](QWidget* w) { return w->rect().center(); }, "First", [](size_t) {}},
        {"the first card, away from its controls", [&] { return card("First"); },
         [](QWidget* w) { return QPoint(w->width() / 2, 5); }, nullptr,
         [&](size_t) {
             ASSERT_TRUE(spinUntil([&] { return wallet.store.peek("active_account_id") == accounts().accounts().front().id; }));
             EXPECT_EQ(accounts().activeAccount()->name, "First");
         }},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        QWidget* held = findButton(card("Fifth"), "Delete account");
        ASSERT_TRUE(tabTo(held)) << describeWidget(focusedWidget());
        // The wheel moves the list but not the focus, which leaves the delete button focused out
        // of sight. The three checks that follow make sure of exactly that state.
        wheel(area->viewport(), -20);
        ASSERT_EQ(area->verticalScrollBar()->value(), 0) << "the wheel did not reach the top";
        ASSERT_FALSE(inView(held)) << "the fifth card's delete button is still in view: nothing is tested";
        ASSERT_EQ(focusedWidget(), held);

        // Emptied before the click and again before Space, so an address found later was put there
        // by the latest step and not by an earlier one.
        QApplication::clipboard()->clear();
        clickInWindow(row.clicked(), row.at(row.clicked()));
        if (row.dialogTitle) closeDialogTitled(row.dialogTitle);
        // A card is selected by its single tap (after the double-tap time) and drawn anew.
        ASSERT_TRUE(focusSettlesOn(row.clicked)) << describeWidget(focusedWidget());
        settle();
        EXPECT_TRUE(inView(row.clicked())) << "the clicked control is not wholly in view";
        EXPECT_TRUE(showsRingNow(row.clicked())) << "the clicked control shows no ring";

        QApplication::clipboard()->clear();
        // Taken after the click has settled, so that only a message caused by Space can raise the
        // number.
        const auto snackBars = wallet.snackBars().size();
        pressKey(Qt::Key_Space);
        settle();
        if (row.dialogTitle) {
            closeDialogTitled(row.dialogTitle);
        } else {
            EXPECT_EQ(openDialog(), nullptr) << "Space acted on the control the click did not touch";
            // Closes a stray dialog after the failure has been recorded, so that it does not
            // disturb the rows that follow.
            if (QDialog* dialog = openDialog()) dialog->reject();
        }
        ASSERT_TRUE(spinUntil([&] { return row.clicked() && focusedWidget() == row.clicked(); }));
        row.expectSpaceActedOnIt(snackBars);
        // No account has been deleted, neither by Space nor by the click, and the screen is still
        // open above Home.
        EXPECT_EQ(accounts().accounts().size(), 6u);
        EXPECT_EQ(wallet.navigator().depth(), 2);
    }
    saveScreenshot(&wallet.app(), "core_accounts_clicked_card");
}

// A card taller than the view (its phrase shown, in a low window): the phrase under "Show
// mnemonic" comes into view with the button that keeps the focus, as much of the card below the
// button as fits.
TEST_F(AccountsKeyboardTest, InALowWindowThePhraseComesIntoViewUnderItsButton) {
    // The window is made so low that the card with its phrase cannot fit the view. The screen then
    // has to choose which part to show.
    wallet.app().resize(420, 360);
    settle();
    const auto stored = runTask(accounts().loadMnemonicForAccount(accounts().activeAccount()->id));
    ASSERT_TRUE(stored);
    const QString phrase = QString::fromStdString(*stored);
    const auto reveal = [&] { return findButton(card("Third"), "Show mnemonic (requires PIN/biometric)"); };
    ASSERT_TRUE(tabTo(reveal())) << describeWidget(focusedWidget());
    pressKey(Qt::Key_Space);
    ASSERT_TRUE(spinUntil([&] { return card("Third") && hasLabel(card("Third"), phrase); }));
    ASSERT_TRUE(focusSettlesOn(reveal)) << describeWidget(focusedWidget());
    settle();
    // Being in view means wholly in view, which this card cannot be. So the button and the phrase
    // box are checked one by one, and this line makes sure that the low window really is too low
    // for the card.
    ASSERT_FALSE(inView(card("Third"))) << "the card fits the view: nothing is tested";
    // Looked up only after the redraw has settled, since the card that held the focus before the
    // reveal has been replaced.
    QWidget* box = card("Third")->findChild<QWidget*>("phraseBox");
    EXPECT_TRUE(inView(reveal())) << "the focused button left the view";
    EXPECT_TRUE(inView(box)) << "the phrase is out of view under its button";
    EXPECT_FALSE(coveredBy(box, findButton(&wallet.app(), "Add Account"))) << "the phrase is under \"Add Account\"";
    saveScreenshot(&wallet.app(), "core_accounts_phrase_in_a_low_window");
}

} // namespace
} // namespace zuvo::core
