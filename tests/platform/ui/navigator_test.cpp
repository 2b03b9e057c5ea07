/*
 * Checks how a Navigator's stack of screens behaves as routes are pushed, replaced, popped or
 * cleared, and what becomes of coroutines waiting on them. A removed page stops being shown inside
 * the call but is deleted only later, so tests look right after the call, then run settle() and
 * look again through a QPointer. The coroutine tests suspend in pushForResult or awaitDialog, end
 * the route or dialog, and read the outcome from a variable that the resumed coroutine fills.
 */
#include "platform/ui/dialogs.h"
#include "platform/ui/navigator.h"
#include "platform/ui/screen.h"
#include "platform/ui/screen_slot.h"

#include "support/test_support.h"
#include "support/ui/ui_test_support.h"

#include <QCoroTask>
#include <QDialog>
#include <QPushButton>
#include <QLineEdit>
#include <QApplication>
#include <QPointer>

#include <gtest/gtest.h>

#include <optional>

namespace zuvo::platform::ui {
namespace {

using zuvo::testing::runTask;
using zuvo::testing::settle;
using zuvo::testing::TestWindow;

class NavigatorTest : public ::testing::Test {
protected:
    // A Qt widget is visible only while its window is, so the visibility and focus checks need the
    // window shown before any push.
    void SetUp() override { window.show(); }
    TestWindow window;
    // Bound to the window's own navigator, so it must stay declared after `window`, which is
    // constructed first.
    Navigator& nav = window.navigator();
};

TEST_F(NavigatorTest, RemovedRoutesAreGoneAtOnceAndDeletedOnlyLater) {
    auto* first = new Screen;
    auto* second = new Screen;
    nav.push(first);
    EXPECT_FALSE(nav.canPop());
    nav.push(second);
    EXPECT_TRUE(nav.canPop());
    EXPECT_EQ(nav.top(), second);
    EXPECT_TRUE(second->isVisible());
    EXPECT_FALSE(first->isVisible());

    // A QPointer turns null when its object is destroyed, which lets the test see the deletion
    // without touching freed memory.
    QPointer<Screen> replaced = second;
    auto* third = new Screen;
    nav.replace(third);
    ASSERT_TRUE(replaced) << "a replaced page must not be deleted inside the call";
    EXPECT_FALSE(replaced->isShown());
    // The replacement takes the place of `second` only: `first` and `third` make two routes.
    EXPECT_EQ(nav.depth(), 2);
    EXPECT_EQ(nav.top(), third);
    settle();
    EXPECT_FALSE(replaced);

    QPointer<Screen> under = first;
    QPointer<Screen> over = third;
    auto* only = new Screen;
    nav.removeAllAndPush(only);
    // Both routes were dropped by one call, the covered one as well as the top one, and neither
    // may be deleted before the event loop turns.
    ASSERT_TRUE(under && over);
    EXPECT_FALSE(under->isShown());
    EXPECT_FALSE(over->isShown());
    EXPECT_EQ(nav.depth(), 1);
    EXPECT_FALSE(nav.canPop());
    nav.pop();
    EXPECT_EQ(nav.top(), only) << "the last route is never popped";
    settle();
    EXPECT_FALSE(under);
    EXPECT_FALSE(over);
}

TEST_F(NavigatorTest, APopGivesTheFocusBackToTheControlThatHadItWhenTheRouteWasPushed) {
    auto* first = new Screen;
    auto* opener = new QPushButton("Open", first);
    auto* other = new QPushButton("Other", first);
    other->move(0, 40);
    nav.push(first);
    // hasFocus() is true only in the active window, so without this the focus checks would fail
    // whatever the navigator did.
    QApplication::setActiveWindow(&window);
    opener->setFocus();
    ASSERT_TRUE(opener->hasFocus());

    auto* second = new Screen;
    auto* field = new QLineEdit(second);
    nav.push(second);
    field->setFocus();
    ASSERT_TRUE(field->hasFocus());
    // As when a dialog of the route closed it: the focus is on no control of the page.
    field->clearFocus();
    nav.pop();
    EXPECT_TRUE(opener->hasFocus()) << "the focus is on " << (QApplication::focusWidget() ? QApplication::focusWidget()->metaObject()->className() : "nothing");

    // A replaced route keeps what the route below it remembered.
    other->setFocus();
    // The focus on `other` is remembered at this push. The replace swaps the pushed page while
    // `first` stays covered, so it must not overwrite that memory with a control of the page going
    // away.
    nav.push(new Screen);
    nav.replace(new Screen);
    nav.pop();
    EXPECT_TRUE(other->hasFocus());
}

TEST_F(NavigatorTest, PushForResultGivesThePopResultOrNullWhenTakenAway) {
    nav.push(new Screen);
    std::optional<QVariant> answer;
    // The lambda captures nothing: a coroutine's parameters are kept in its frame, while captures
    // would live in the lambda object. The references must still outlive the task.
    auto waitFor = [](Navigator& n, Screen* page, std::optional<QVariant>& out) -> QCoro::Task<> {
        out = co_await n.pushForResult(page);
    };
    // A QCoro task starts running at once, so the page is already pushed when this returns and the
    // pop below has a route to answer.
    auto task = waitFor(nav, new Screen, answer);
    EXPECT_FALSE(answer);
    nav.pop(QVariant(true));
    ASSERT_TRUE(answer);
    EXPECT_EQ(*answer, QVariant(true));

    answer.reset();
    auto again = waitFor(nav, new Screen, answer);
    nav.replace(new Screen);
    ASSERT_TRUE(answer);
    // Two levels of empty: the optional is filled because the await ended, and the invalid
    // QVariant inside it says that no result was given.
    EXPECT_FALSE(answer->isValid());
}

TEST_F(NavigatorTest, InnerScreensOfARemovedRouteAreGoneAndTheirDialogsAnswerDismissed) {
    auto* page = new Screen;
    auto* slot = new ScreenSlot(page);
    auto* inner = new Screen;
    slot->setContent(inner);
    nav.push(page);

    // The continuation checks the guard first, as every screen does.
    struct Seen {
        std::optional<int> code;
        std::optional<bool> shownAfter;
    } seen;
    auto ask = [](Screen* screen, Seen& out) -> QCoro::Task<> {
        // Taken before the await, so that the continuation can ask about the screen without
        // touching it.
        auto shown = screen->shownGuard();
        auto* dialog = new QDialog(screen);
        out.code = co_await awaitDialog(dialog);
        out.shownAfter = shown();
    };
    auto task = ask(inner, seen);
    settle();
    ASSERT_FALSE(seen.code);
    ASSERT_NE(zuvo::testing::openDialog(), nullptr);

    nav.removeAllAndPush(new Screen);
    // No settle() comes before this: the dialog's answer arrives inside removeAllAndPush, and by
    // then the inner screen must already count as gone.
    ASSERT_TRUE(seen.code);
    EXPECT_EQ(*seen.code, QDialog::Rejected);
    EXPECT_EQ(seen.shownAfter, false);
    EXPECT_FALSE(inner->isShown());
    settle();
    EXPECT_EQ(zuvo::testing::openDialog(), nullptr);
}

TEST_F(NavigatorTest, ADialogDestroyedWithoutAnAnswerAnswersDismissed) {
    // Deleted with its parent or at exit, a dialog never finishes: whoever awaits it (a review
    // before signing among them) must hear "dismissed", never "accepted".
    auto* page = new Screen;
    nav.push(page);
    auto* dialog = new QDialog(page);
    // QDialog::Rejected is 0, so a plain int starting at 0 could not tell "dismissed" from "not
    // answered yet".
    std::optional<int> code;
    auto ask = [](QDialog* d, std::optional<int>& out) -> QCoro::Task<> { out = co_await awaitDialog(d); };
    auto task = ask(dialog, code);
    settle();
    ASSERT_FALSE(code);
    delete dialog;
    settle();
    ASSERT_TRUE(code);
    EXPECT_EQ(*code, QDialog::Rejected);
}

TEST_F(NavigatorTest, AnAcceptedDialogCanBeReadAfterTheAwaitAndIsDeletedLater) {
    auto* page = new Screen;
    nav.push(page);
    QPointer<QDialog> dialog = new QDialog(page);
    dialog->setObjectName("kept");
    auto ask = [](QDialog* d) -> QCoro::Task<QString> {
        const int code = co_await awaitDialog(d);
        // Reads the dialog after its answer, which works only because awaitDialog leaves the
        // deletion to a later turn.
        co_return code == QDialog::Accepted ? d->objectName() : QString();
    };
    QString name;
    // This one captures by reference, so `run`, `name` and `dialog` must all stay alive until the
    // task ends; here they share the test's scope.
    auto run = [&]() -> QCoro::Task<> { name = co_await ask(dialog); };
    auto task = run();
    dialog->accept();
    EXPECT_EQ(name, "kept");
    settle();
    EXPECT_FALSE(dialog);
}

TEST_F(NavigatorTest, AGuardOutlivesItsScreen) {
    auto* page = new Screen;
    nav.push(page);
    ShownGuard guard = page->shownGuard();
    EXPECT_TRUE(guard());
    nav.replace(new Screen);
    EXPECT_FALSE(guard());
    settle();
    // The page has been deleted by now and `page` dangles, so only the guard may be used.
    EXPECT_FALSE(guard());
}

TEST_F(NavigatorTest, SwitchingASlotMarksTheOldContentGone) {
    auto* page = new Screen;
    auto* slot = new ScreenSlot(page);
    nav.push(page);
    QPointer<Screen> a = new Screen;
    slot->setContent(a);
    slot->setContent(new Screen);
    // Replaced content follows the rule for routes: not shown at once, deleted later.
    ASSERT_TRUE(a);
    EXPECT_FALSE(a->isShown());
    EXPECT_TRUE(slot->content()->isShown());
    settle();
    EXPECT_FALSE(a);
}

} // namespace
} // namespace zuvo::platform::ui
