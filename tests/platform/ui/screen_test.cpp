/*
 * Checks when a Screen renders, when it counts as shown, and how an AppScope makes and destroys
 * its objects. The fixture puts a Counter in the window's scope; a change to it queues a render of
 * the screens that watch it, and that render runs only when settle() turns the event loop. One
 * helper screen counts its renders, the other swaps the content of a ScreenSlot, which makes the
 * moment of rendering visible to the tests.
 */
#include "platform/ui/app_scope.h"
#include "platform/ui/navigator.h"
#include "platform/ui/screen.h"
#include "platform/ui/screen_slot.h"

#include "support/test_support.h"
#include "support/ui/ui_test_support.h"

#include <QCoroTask>
#include <QObject>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace zuvo::platform::ui {
namespace {

using zuvo::testing::settle;
using zuvo::testing::TestWindow;

/// A change-notifying object like the wallet's stores.
class Counter : public QObject {
    Q_OBJECT
public:
    int value = 0;
    void bump() {
        ++value;
        emit changed();
    }
    /// Changes and notifies, then gives way before it completes, like a store write.
    QCoro::Task<> bumpAsync() {
        // The signal goes out before the awaiting caller continues, so watchers have already been
        // notified when the await ends.
        bump();
        co_return;
    }
signals:
    void changed();
};

class CountingScreen : public Screen {
public:
    // The count belongs to the test body, which a pushed screen can outlive, so a test must settle
    // queued renders before it returns.
    explicit CountingScreen(int& renders) : renders(renders) {}
    int& renders;

protected:
    // Subscribes without rendering, so the count starts at 0 and shows only renders caused by a
    // change.
    void build() override { watch<Counter>(); }
    void render() override { ++renders; }
};

/// Shows `first` until the counter moves, then `second`, re-evaluated on every render.
class SwitchingScreen : public Screen {
public:
    SwitchingScreen() : slot(new ScreenSlot(this)) {}
    ScreenSlot* slot;

protected:
    void build() override {
        watch<Counter>();
        // Fills the slot during the push, since the test reads its content before any turn of the
        // event loop.
        render();
    }
    void render() override {
        if (lookup<Counter>().value == 0) {
            if (!slot->content()) slot->setContent(new Screen);
        } else if (!switched) {
            // Switches once only: with the counter at 1 the second screen goes in, and a later
            // render at 2 leaves it there.
            switched = true;
            slot->setContent(new Screen);
        }
    }
    bool switched = false;
};

class ScreenTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Provided before any push because build() looks the Counter up. The scope owns it;
        // `counter` is a plain pointer that is valid as long as the window.
        counter = &window.scope().provide(std::make_unique<Counter>());
        window.show();
    }
    TestWindow window;
    Counter* counter = nullptr;
};

TEST_F(ScreenTest, NotificationsCoalesceIntoOneQueuedRender) {
    int renders = 0;
    window.navigator().push(new CountingScreen(renders));
    counter->bump();
    counter->bump();
    counter->bump();
    EXPECT_EQ(renders, 0) << "rendering waits for the event loop";
    settle();
    EXPECT_EQ(renders, 1);
    // A change after the render must queue a fresh one: three bumps and then one give two renders,
    // not one or four.
    counter->bump();
    settle();
    EXPECT_EQ(renders, 2);
}

TEST_F(ScreenTest, AContinuationAfterANotifyingAwaitStillFindsItselfShown) {
    auto* outer = new SwitchingScreen;
    window.navigator().push(outer);
    Screen* inner = outer->slot->content();
    std::optional<bool> shownAfterAwait;
    auto act = [](Screen* self, Counter* c, std::optional<bool>& out) -> QCoro::Task<> {
        auto shown = self->shownGuard();
        co_await c->bumpAsync();
        out = shown();
    };
    auto task = act(inner, counter, shownAfterAwait);
    // The task ran to its end with no turn of the event loop, so the render queued by bump() is
    // still waiting and `inner` is still in the slot. Rendering straight from the signal would
    // have removed it before the guard was asked.
    ASSERT_TRUE(shownAfterAwait);
    EXPECT_TRUE(*shownAfterAwait);
    settle();
    // Compares addresses only; `inner` may be deleted by now and must not be dereferenced.
    EXPECT_NE(outer->slot->content(), inner) << "the queued render switched the content";
}

TEST_F(ScreenTest, ARemovedScreenDoesNotRender) {
    int renders = 0;
    window.navigator().push(new CountingScreen(renders));
    counter->bump();
    // Removes the screen while its render is still queued; that render must be dropped.
    window.navigator().replace(new Screen);
    settle();
    EXPECT_EQ(renders, 0);
}

TEST_F(ScreenTest, AfterFirstFrameRunsOnceAfterTheScreenIsOnScreen) {
    auto* screen = new Screen;
    int calls = 0;
    screen->afterFirstFrame([&] { ++calls; });
    settle();
    EXPECT_EQ(calls, 0) << "not before it is shown";
    window.navigator().push(screen);
    EXPECT_EQ(calls, 0) << "not inside the push";
    settle();
    EXPECT_EQ(calls, 1);
    screen->afterFirstFrame([&] { ++calls; });
    settle();
    EXPECT_EQ(calls, 2) << "a late request runs on the next turn";

    auto* gone = new Screen;
    int goneCalls = 0;
    gone->afterFirstFrame([&] { ++goneCalls; });
    window.navigator().push(gone);
    // Pushed and popped within one turn, so the screen never reaches its first frame and its
    // callback must not run.
    window.navigator().pop();
    settle();
    EXPECT_EQ(goneCalls, 0);
}

TEST(ScreenShown, AScreenPutInsideAGoneOneIsNotShown) {
    // Whatever a removed screen still makes (a slot's new content, a part it builds late) is gone
    // with it: no continuation of it may touch state or start work.
    TestWindow window;
    auto* outer = new Screen;
    window.navigator().push(outer);
    window.navigator().push(new Screen);
    // Marks the screen gone without removing it, so it is still alive to be a parent below.
    outer->markGone();
    auto* late = new Screen(outer);
    EXPECT_FALSE(late->isShown());
    EXPECT_FALSE(late->shownGuard()());
    // A plain QWidget sits between the two screens, so looking at the direct parent alone would
    // miss the gone one further up.
    auto* deeper = new Screen(new QWidget(late));
    EXPECT_FALSE(deeper->isShown());
}

TEST(AppScopeTest, LazyObjectsAreMadeAtFirstLookupAndEverythingDiesInReverseOrder) {
    std::vector<std::string> log;
    struct Tracked {
        std::vector<std::string>& log;
        std::string name;
        ~Tracked() { log.push_back("~" + name); }
    };
    // Separate types, because the scope finds its objects by type.
    struct A : Tracked {};
    struct B : Tracked {};
    struct C : Tracked {};
    {
        AppScope scope;
        scope.provide(std::make_unique<A>(A{{log, "a"}}));
        scope.provide(std::make_unique<B>(B{{log, "b"}}));
        int made = 0;
        scope.provideLazy<C>([&] {
            ++made;
            return std::make_unique<C>(C{{log, "c"}});
        });
        EXPECT_FALSE(scope.isMade<C>());
        EXPECT_EQ(made, 0);
        C& first = scope.get<C>();
        // The second lookup must give the same object, with the factory run once.
        EXPECT_EQ(&first, &scope.get<C>());
        EXPECT_EQ(made, 1);
        EXPECT_THROW(scope.get<int>(), errors::StateError);
        // The temporaries copied into the scope were Tracked too and logged their own ends, so the
        // log is emptied to keep only what the scope destroys.
        log.clear();
    }
    EXPECT_EQ(log, (std::vector<std::string>{"~c", "~b", "~a"}));
}

} // namespace
} // namespace zuvo::platform::ui

#include "screen_test.moc"
