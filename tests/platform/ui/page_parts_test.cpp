// Tabs under the app bar and the banner.
#include "platform/ui/banner.h"
#include "platform/ui/scaffold.h"
#include "platform/ui/screen.h"
#include "platform/ui/tab_bar.h"
#include "platform/ui/theme.h"
#include "platform/ui/widgets.h"

#include "support/ui/ui_test_support.h"

#include <QApplication>
#include <QKeySequence>
#include <QLabel>
#include <QSignalSpy>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace zuvo::platform::ui {
namespace {

using zuvo::testing::click;
using zuvo::testing::settle;

TEST(TabBarTest, OneTabIsChosenAtATimeAndAChangeIsToldOnce) {
    applyTheme(*qApp);
    auto* tabs = new TabBar({"NFT read", "NFT actions", "Rewards"});
    auto* bar = new AppBar("Operations");
    bar->setBottom(tabs);
    ZuvoScaffold scaffold(bar, new QLabel("Body"));
    scaffold.resize(420, 500);
    scaffold.show();
    settle();

    // Under the title row, across the bar's width.
    EXPECT_EQ(tabs->geometry().top(), AppBar::kBarHeight);
    EXPECT_EQ(tabs->width(), bar->width());
    EXPECT_EQ(bar->height(), AppBar::kBarHeight + tabs->height());

    QSignalSpy changes(tabs, &TabBar::currentChanged);
    EXPECT_EQ(tabs->currentIndex(), 0);
    click(zuvo::testing::findButton(&scaffold, "Rewards"));
    click(zuvo::testing::findButton(&scaffold, "Rewards"));  // the chosen tab again: stays chosen, no change
    ASSERT_EQ(changes.count(), 1);
    EXPECT_EQ(changes.at(0).at(0).toInt(), 2);
    EXPECT_EQ(tabs->currentIndex(), 2);
    for (int i = 0; i < tabs->count(); ++i) EXPECT_EQ(tabs->tab(i)->isChecked(), i == 2) << i;

    tabs->setCurrentIndex(3);
    tabs->setCurrentIndex(-1);
    EXPECT_EQ(tabs->currentIndex(), 2);
    EXPECT_EQ(changes.count(), 1);
    zuvo::testing::saveScreenshot(&scaffold, "ui_tabs");
}

// The row is one stop of Tab, its current tab, from either side, however that tab was chosen:
// Tab from it goes on into the page, Shift+Tab back to the control before the row. Left and Right
// (Home and End) choose the tab beside it (the first, the last) and have its page shown; a click
// gives the clicked tab the focus.
TEST(TabBarTest, TheRowIsOneStopOfTabAndTheArrowsChooseTheTab) {
    applyTheme(*qApp);
    using zuvo::testing::focusedWidget;
    using zuvo::testing::pressKey;
    enum class Chosen { byMouse, inCode };
    for (const Chosen how : {Chosen::byMouse, Chosen::inCode}) {
        SCOPED_TRACE(how == Chosen::byMouse ? "chosen with a click" : "chosen by the screen");
        zuvo::testing::TestWindow window;
        auto* screen = new Screen;
        auto* layout = new QVBoxLayout(screen);
        auto* bar = new AppBar("Operations", screen, AppBar::Back::always);
        auto* tabs = new TabBar({"NFT read", "NFT actions", "Rewards"});
        bar->setBottom(tabs);
        layout->addWidget(bar);
        auto* body = new FilledButton("Read finalized NFT", screen);
        layout->addWidget(body);
        window.navigator().push(screen);
        window.resize(420, 500);
        window.show();
        ASSERT_TRUE(zuvo::testing::activate(&window));
        QSignalSpy changes(tabs, &TabBar::currentChanged);
        QWidget* back = bar->backButton();
        back->setFocus(Qt::OtherFocusReason);
        settle();

        if (how == Chosen::byMouse) {
            zuvo::testing::clickInWindow(tabs->tab(1));
            settle();
            EXPECT_EQ(focusedWidget(), tabs->tab(1)) << "the click left the focus where it was";
            EXPECT_TRUE(zuvo::testing::showsRingNow(tabs->tab(1)));
        } else {
            tabs->setCurrentIndex(1);
            settle();
            EXPECT_EQ(focusedWidget(), back) << "a tab chosen by the screen took the focus";
        }
        ASSERT_EQ(tabs->currentIndex(), 1);

        // Forwards: the back arrow, the current tab, the page.
        back->setFocus(Qt::OtherFocusReason);
        pressKey(Qt::Key_Tab);
        EXPECT_EQ(focusedWidget(), tabs->tab(1)) << zuvo::testing::describeWidget(focusedWidget());
        pressKey(Qt::Key_Tab);
        EXPECT_EQ(focusedWidget(), body) << "Tab walked the row: " << zuvo::testing::describeWidget(focusedWidget());
        // Backwards: the page, the current tab, the back arrow.
        pressKey(Qt::Key_Tab, Qt::ShiftModifier);
        EXPECT_EQ(focusedWidget(), tabs->tab(1)) << zuvo::testing::describeWidget(focusedWidget());
        pressKey(Qt::Key_Tab, Qt::ShiftModifier);
        EXPECT_EQ(focusedWidget(), back) << "Shift+Tab walked the row: " << zuvo::testing::describeWidget(focusedWidget());

        // The keys of the row choose the tab, which takes the focus; at either end they stay.
        pressKey(Qt::Key_Tab);
        ASSERT_EQ(focusedWidget(), tabs->tab(1));
        const std::vector<std::pair<Qt::Key, int>> steps{{Qt::Key_Right, 2}, {Qt::Key_Right, 2}, {Qt::Key_Left, 1},
                                                         {Qt::Key_Home, 0},  {Qt::Key_Left, 0},  {Qt::Key_End, 2}};
        for (const auto& [key, index] : steps) {
            SCOPED_TRACE(QKeySequence(key).toString().toStdString());
            changes.clear();
            const int before = tabs->currentIndex();
            pressKey(key);
            EXPECT_EQ(tabs->currentIndex(), index);
            EXPECT_EQ(focusedWidget(), tabs->tab(index)) << zuvo::testing::describeWidget(focusedWidget());
            for (int i = 0; i < tabs->count(); ++i) EXPECT_EQ(tabs->tab(i)->isChecked(), i == index) << i;
            ASSERT_EQ(changes.count(), index == before ? 0 : 1) << "the page to show is told once per change";
            if (!changes.isEmpty()) {
                EXPECT_EQ(changes.at(0).at(0).toInt(), index);
            }
        }
        // And on from the tab the arrows chose, one stop still.
        pressKey(Qt::Key_Tab);
        EXPECT_EQ(focusedWidget(), body) << zuvo::testing::describeWidget(focusedWidget());
        pressKey(Qt::Key_Tab, Qt::ShiftModifier);
        EXPECT_EQ(focusedWidget(), tabs->tab(2)) << zuvo::testing::describeWidget(focusedWidget());
    }
}

TEST(BannerTest, ShowsPlainTextUntilDismissedAndHidesWithoutAMessage) {
    applyTheme(*qApp);
    QWidget page;
    auto* banner = new Banner(&page);
    page.resize(360, 200);
    page.show();
    settle();
    EXPECT_FALSE(banner->isVisible());
    EXPECT_TRUE(banner->message().isEmpty());

    // Text from a node is never read as markup.
    const QString text = "Stopped safely: Bad state: <b>NFT</b> item does not exist.";
    banner->setMessage(text);
    banner->resize(360, banner->sizeHint().height());
    settle();
    EXPECT_TRUE(banner->isVisible());
    EXPECT_EQ(banner->message(), text);
    EXPECT_TRUE(zuvo::testing::hasLabel(&page, text));

    QSignalSpy dismissed(banner, &Banner::dismissed);
    click(zuvo::testing::findButton(&page, "Dismiss"));
    EXPECT_EQ(dismissed.count(), 1);
    banner->setMessage(std::nullopt);
    EXPECT_FALSE(banner->isVisible());
    EXPECT_TRUE(banner->message().isEmpty());
}

} // namespace
} // namespace zuvo::platform::ui
