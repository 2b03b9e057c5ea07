// Tabs under the app bar and the banner.
#include "platform/ui/banner.h"
#include "platform/ui/scaffold.h"
#include "platform/ui/screen.h"
#include "platform/ui/tab_bar.h"
#include "platform/ui/theme.h"
#include "platform/ui/widgets.h"

#include "support/ui/ui_test_support.h"

#include <QApplication>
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

// Tab and Shift+Tab enter the row at the chosen tab, however it was chosen and from either side;
// inside the row every tab is a stop, so the keyboard alone still reaches the others.
TEST(TabBarTest, TheRowIsEnteredAtTheChosenTabFromEitherSide) {
    applyTheme(*qApp);
    enum class Chosen { byMouse, inCode };
    struct Case {
        const char* what;
        Chosen how;
        zuvo::testing::TabWay way;
    };
    const std::vector<Case> cases{
        {"clicked, then Tab from the back arrow", Chosen::byMouse, zuvo::testing::TabWay::forwards},
        {"clicked, then Shift+Tab from the page", Chosen::byMouse, zuvo::testing::TabWay::backwards},
        {"chosen by the screen, then Tab from the back arrow", Chosen::inCode, zuvo::testing::TabWay::forwards},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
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
        QWidget* from = c.way == zuvo::testing::TabWay::forwards ? static_cast<QWidget*>(bar->backButton()) : body;
        from->setFocus(Qt::OtherFocusReason);
        settle();

        if (c.how == Chosen::byMouse) {
            click(tabs->tab(2));
        } else {
            tabs->setCurrentIndex(2);
        }
        settle();
        ASSERT_EQ(QApplication::focusWidget(), from) << "a click on a tab leaves the focus where it was";
        zuvo::testing::pressKey(Qt::Key_Tab, c.way == zuvo::testing::TabWay::forwards ? Qt::NoModifier : Qt::ShiftModifier);
        EXPECT_EQ(QApplication::focusWidget(), tabs->tab(2))
            << zuvo::testing::describeWidget(QApplication::focusWidget());
        // The others are reached from there.
        zuvo::testing::pressKey(Qt::Key_Tab, Qt::ShiftModifier);
        EXPECT_EQ(QApplication::focusWidget(), tabs->tab(1))
            << zuvo::testing::describeWidget(QApplication::focusWidget());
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
