// The keyboard focus in a scroll column is always on a control in view, whatever brought it
// there: Tab or Shift+Tab from outside the column or inside it, a control focused by a redraw, a
// click on a control half in view, a dialog that handed the focus on, a route popped. A control
// on a card brings the whole card into view where it fits, clear of the column's foot. When the
// focus only comes back to the control that had it, the view stays where the person put it.
#include "platform/ui/drop_down.h"
#include "platform/ui/navigator.h"
#include "platform/ui/screen.h"
#include "platform/ui/theme.h"
#include "platform/ui/widgets.h"

#include "support/test_support.h"
#include "support/ui/ui_test_support.h"

#include <QApplication>
#include <QAbstractItemView>
#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QVBoxLayout>
#include <QWindow>

#include <gtest/gtest.h>

#include <functional>

namespace zuvo::platform::ui {
namespace {

using zuvo::testing::activate;
using zuvo::testing::clickInWindow;
using zuvo::testing::describeWidget;
using zuvo::testing::inView;
using zuvo::testing::settle;

/// A screen with a control above a scroll column and one below it; the column holds eight cards
/// of a title and two buttons, then a card taller than the view with a button at its foot, and
/// keeps 60 pixels at its foot clear for a floating control.
class FocusInViewTest : public ::testing::Test {
protected:
    static constexpr int kCards = 8;

    void SetUp() override {
        applyTheme(*qApp);
        auto* layout = new QVBoxLayout(screen);
        before = new FilledButton("Before", screen);
        layout->addWidget(before);
        column = new ScrollColumn(screen);
        column->keepClearAtFoot(60);
        column->column()->setSpacing(12);
        for (int i = 0; i < kCards; ++i) {
            auto* card = new Card(column->content());
            auto* rows = new QVBoxLayout(card);
            rows->addWidget(plainLabel(QString("Account %1").arg(i + 1), card));
            rows->addSpacing(24);
            auto* copy = new TextButton("Copy", card);
            auto* remove = new TextButton("Delete", card);
            rows->addWidget(copy);
            rows->addWidget(remove);
            column->column()->addWidget(card);
            cards.push_back(card);
            firsts.push_back(copy);
            lasts.push_back(remove);
        }
        tall = new Card(column->content());
        auto* tallRows = new QVBoxLayout(tall);
        tallRows->addSpacing(900);
        tallFoot = new TextButton("Reload", tall);
        tallRows->addWidget(tallFoot);
        column->column()->addWidget(tall);
        // Room under the last control for the floating one, as a page with one leaves.
        column->column()->addSpacing(60);
        layout->addWidget(column, 1);
        after = new FilledButton("After", screen);
        layout->addWidget(after);
        window.navigator().push(screen);
        window.resize(400, 560);
        window.show();
        ASSERT_TRUE(activate(&window));
        settle();
    }

    QScrollBar* bar() const { return column->findChild<QScrollArea*>()->verticalScrollBar(); }
    void scrollTo(int value) {
        bar()->setValue(value);
        settle();
    }
    /// Where `widget` stands in the column's content.
    int topOf(const QWidget* widget) const {
        return widget->mapTo(column->findChild<QScrollArea*>()->widget(), QPoint(0, 0)).y();
    }
    /// The scroll value that puts the top of `widget` `below` pixels above the viewport's foot.
    int showingOnlyTopOf(const QWidget* widget, int below) const {
        return topOf(widget) + below - column->findChild<QScrollArea*>()->viewport()->height();
    }

    zuvo::testing::TestWindow window;
    Screen* screen = new Screen;
    ScrollColumn* column = nullptr;
    QWidget* before = nullptr;
    QWidget* after = nullptr;
    std::vector<QWidget*> cards;
    std::vector<QAbstractButton*> firsts;
    std::vector<QAbstractButton*> lasts;
    QWidget* tall = nullptr;
    QWidget* tallFoot = nullptr;
};

TEST_F(FocusInViewTest, EveryRoadToAControlBringsItWithItsCardIntoView) {
    struct Road {
        const char* what;
        /// Puts the view and the focus where the road starts, then takes it.
        std::function<void()> take;
        /// Where the focus must be, and what must be wholly in view with it.
        std::function<QWidget*()> focus;
        std::function<QWidget*()> shown;
    };
    const std::vector<Road> roads{
        {"Tab from the control above, the view at the foot",
         [&] {
             scrollTo(bar()->maximum());
             before->setFocus(Qt::TabFocusReason);
             QTest::keyClick(before, Qt::Key_Tab);
         },
         [&] { return firsts.front(); }, [&] { return cards.front(); }},
        {"Shift+Tab from the control below, the view at the top",
         [&] {
             scrollTo(0);
             after->setFocus(Qt::TabFocusReason);
             QTest::keyClick(after, Qt::Key_Tab, Qt::ShiftModifier);
         },
         [&] { return tallFoot; }, [&] { return tallFoot; }},
        {"Tab inside the column onto the next card, only its top in view",
         [&] {
             lasts[2]->setFocus(Qt::TabFocusReason);
             scrollTo(showingOnlyTopOf(firsts[3], 70));
             ASSERT_FALSE(firsts[3]->visibleRegion().isEmpty()) << "the button is partly in view";
             ASSERT_FALSE(inView(cards[3]));
             QTest::keyClick(lasts[2], Qt::Key_Tab);
         },
         [&] { return firsts[3]; }, [&] { return cards[3]; }},
        {"Shift+Tab inside the column onto a card above the view",
         [&] {
             firsts[5]->setFocus(Qt::TabFocusReason);
             scrollTo(topOf(cards[5]));
             ASSERT_FALSE(inView(lasts[4]));
             QTest::keyClick(firsts[5], Qt::Key_Tab, Qt::ShiftModifier);
         },
         [&] { return lasts[4]; }, [&] { return cards[4]; }},
        {"a redraw focusing a control below the view",
         [&] {
             scrollTo(0);
             lasts[6]->setFocus(Qt::OtherFocusReason);
         },
         [&] { return lasts[6]; }, [&] { return cards[6]; }},
        {"a click on a button half in view",
         [&] {
             before->setFocus(Qt::TabFocusReason);
             scrollTo(showingOnlyTopOf(lasts[5], 14));
             clickInWindow(lasts[5], QPoint(lasts[5]->width() / 2, 5));
         },
         [&] { return lasts[5]; }, [&] { return cards[5]; }},
        {"a dialog that handed the focus on to a control below the view",
         [&] {
             auto* dialog = new QDialog(&window);
             dialog->show();
             ASSERT_TRUE(activate(dialog));
             // Meanwhile the page moved, and the window's focus went on to a control below the view.
             firsts[7]->setFocus(Qt::OtherFocusReason);
             scrollTo(0);
             ASSERT_FALSE(inView(cards[7]));
             dialog->close();
             delete dialog;
             ASSERT_TRUE(activate(&window));
         },
         [&] { return firsts[7]; }, [&] { return cards[7]; }},
    };
    for (const Road& road : roads) {
        SCOPED_TRACE(road.what);
        road.take();
        settle();
        ASSERT_EQ(QApplication::focusWidget(), road.focus()) << describeWidget(QApplication::focusWidget());
        EXPECT_TRUE(inView(road.focus())) << "the focused control is not wholly in view, clear of the foot";
        EXPECT_TRUE(inView(road.shown())) << "its card is not wholly in view";
    }
    EXPECT_FALSE(inView(tall)) << "the tall card does not fit: nothing is tested";
}

TEST_F(FocusInViewTest, AClickedButtonHalfInViewIsStillClicked) {
    int clicked = 0;
    QObject::connect(lasts[5], &QAbstractButton::clicked, [&] { ++clicked; });
    scrollTo(showingOnlyTopOf(lasts[5], 14));
    clickInWindow(lasts[5], QPoint(lasts[5]->width() / 2, 5));
    settle();
    EXPECT_EQ(clicked, 1) << "the page moved between the press and the release";
    EXPECT_TRUE(inView(cards[5]));
}

TEST_F(FocusInViewTest, AResultShownWhileTheColumnIsHiddenIsInViewWhenItIsShownAgain) {
    scrollTo(0);
    column->hide();
    column->bringIntoView(firsts[6], lasts[6]);
    EXPECT_EQ(bar()->value(), 0) << "nothing moves while hidden";
    column->show();
    settle();
    EXPECT_TRUE(inView(firsts[6]));
    EXPECT_TRUE(inView(lasts[6]));
}

// Going back: the control that opened a route has the focus again, in view, however far its
// column was scrolled while the route covered it; whether Qt hands the page its last focus first
// (the covering route had the focus) or not (a dialog of that route took it and closed).
TEST_F(FocusInViewTest, APopGivesTheFocusBackToItsControlInView) {
    for (const bool focusLeftTheRoute : {false, true}) {
        SCOPED_TRACE(focusLeftTheRoute ? "no control of the covering route has the focus" : "the covering route's button has it");
        firsts[0]->setFocus(Qt::TabFocusReason);
        settle();
        ASSERT_TRUE(inView(firsts[0]));
        auto* covering = new Screen;
        auto* field = new FilledButton("Send", covering);
        window.navigator().push(covering);
        field->setFocus(Qt::TabFocusReason);
        if (focusLeftTheRoute) field->clearFocus();
        settle();
        scrollTo(bar()->maximum());
        window.navigator().pop();
        settle();
        EXPECT_EQ(QApplication::focusWidget(), firsts[0]) << describeWidget(QApplication::focusWidget());
        EXPECT_TRUE(inView(firsts[0]));
        EXPECT_TRUE(inView(cards[0]));
    }
}

// A card taller than the view, of fields under their captions (a low window): each field the
// focus reaches comes into view with its caption, which tells the fields apart; the first one
// brings the card's top with it.
TEST(TallCardTest, AFieldComesIntoViewWithItsCaptionAndTheFirstWithTheCardsTop) {
    applyTheme(*qApp);
    zuvo::testing::TestWindow window;
    auto* screen = new Screen;
    auto* column = new ScrollColumn(screen);
    (new QVBoxLayout(screen))->addWidget(column);
    auto* card = new Card(column->content());
    auto* rows = new QVBoxLayout(card);
    rows->setContentsMargins(16, 16, 16, 16);
    rows->setSpacing(12);
    auto* choice = new DropDown("Approved NFT action", card);
    choice->setEntries({"setPrice", "createSwap"}, QString("createSwap"));
    rows->addWidget(choice);
    std::vector<QWidget*> fields{choice};
    for (const char* caption : {"Collection / send collection", "Item / send item", "Desired / receive collection",
                                "Desired / receive item", "Price", "Deadline"}) {
        fields.push_back(new TextField(caption, card));
        rows->addWidget(fields.back());
    }
    // The room a page leaves above its first card.
    column->column()->addSpacing(16);
    column->column()->addWidget(card);
    window.navigator().push(screen);
    window.resize(400, 300);
    window.show();
    ASSERT_TRUE(activate(&window));
    ASSERT_FALSE(inView(card)) << "the card fits the view: nothing is tested";
    QScrollBar* bar = column->findChild<QScrollArea*>()->verticalScrollBar();

    for (const bool down : {true, false}) {
        SCOPED_TRACE(down ? "Tab down the card" : "Shift+Tab up the card");
        const size_t start = down ? 0 : fields.size() - 1;
        fields[start]->setFocus(Qt::TabFocusReason);
        settle();
        for (size_t step = 0; step < fields.size(); ++step) {
            const size_t at = down ? step : fields.size() - 1 - step;
            SCOPED_TRACE(describeWidget(fields[at]));
            ASSERT_EQ(QApplication::focusWidget(), fields[at]->focusProxy()) << describeWidget(QApplication::focusWidget());
            EXPECT_TRUE(inView(fields[at])) << "the field came into view without its caption";
            if (at == 0) {
                EXPECT_EQ(bar->value(), bar->minimum()) << "the first field left the card's top above the view";
            }
            if (step + 1 < fields.size()) {
                zuvo::testing::pressKey(Qt::Key_Tab, down ? Qt::NoModifier : Qt::ShiftModifier);
                settle();
            }
        }
    }
}

// A result taller than the view, read with the keyboard: the column follows the cursor that a key
// moves (Down, Shift+Down, Ctrl+End, Ctrl+Home), so that every line can be read and selected;
// Ctrl+A selects everything and leaves the view where it is.
TEST(TallTextTest, TheColumnFollowsTheCursorThatAKeyMovesInTextTallerThanTheView) {
    applyTheme(*qApp);
    zuvo::testing::TestWindow window;
    auto* screen = new Screen;
    auto* column = new ScrollColumn(screen);
    (new QVBoxLayout(screen))->addWidget(column);
    QStringList lines;
    for (int i = 1; i <= 60; ++i) lines << QString("line %1 of the finalized NFT record").arg(i);
    auto* text = new SelectableText(lines.join('\n'), column->content());
    text->makeTabStop();
    column->column()->addWidget(text);
    window.navigator().push(screen);
    window.resize(400, 300);
    window.show();
    ASSERT_TRUE(activate(&window));
    auto* area = column->findChild<QScrollArea*>();
    QScrollBar* bar = area->verticalScrollBar();
    ASSERT_FALSE(inView(text)) << "the text fits the view: nothing is tested";
    const auto cursorInView = [&] {
        const QRect cursor = text->cursorRect();
        const QRect shown(text->viewport()->mapTo(area->viewport(), cursor.topLeft()), cursor.size());
        return area->viewport()->rect().contains(shown);
    };
    text->setFocus(Qt::TabFocusReason);
    settle();
    ASSERT_TRUE(cursorInView());

    struct Step {
        const char* what;
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        int times;
    };
    for (const Step& step : {Step{"Down, line by line", Qt::Key_Down, Qt::NoModifier, 30},
                             Step{"Shift+Down, selecting", Qt::Key_Down, Qt::ShiftModifier, 20},
                             Step{"Ctrl+End", Qt::Key_End, Qt::ControlModifier, 1},
                             Step{"Ctrl+Home", Qt::Key_Home, Qt::ControlModifier, 1}}) {
        SCOPED_TRACE(step.what);
        for (int i = 0; i < step.times; ++i) {
            QTest::keyClick(text, step.key, step.modifiers);
            ASSERT_TRUE(cursorInView()) << "after " << i + 1 << " presses the cursor is out of view";
        }
    }
    EXPECT_EQ(bar->value(), bar->minimum());
    // Ctrl+A takes the cursor to the end of the text, but the view stays.
    bar->setValue(bar->maximum() / 2);
    settle();
    QTest::keyClick(text, Qt::Key_A, Qt::ControlModifier);
    EXPECT_EQ(text->textCursor().selectedText().size(), text->toPlainText().size()) << "Ctrl+A selected not all";
    EXPECT_EQ(bar->value(), bar->maximum() / 2) << "Ctrl+A moved the view";
}

// The person put the view somewhere with the wheel (or put a control half in view and clicked
// it): when the focus only comes back to the control that had it (this window active again after
// another, a dialog closed, a drop-down's list closed), the view stays where they put it. The
// focus moved on by Tab is brought into view as ever.
TEST(ViewStaysTest, WhenTheFocusComesBackToItsControlTheViewStaysWhereThePersonPutIt) {
    applyTheme(*qApp);
    zuvo::testing::TestWindow window;
    auto* screen = new Screen;
    auto* layout = new QVBoxLayout(screen);
    auto* column = new ScrollColumn(screen);
    layout->addWidget(column);
    auto* above = new QWidget(column->content());
    above->setMinimumHeight(200);
    auto* choice = new DropDown("Approved NFT action", column->content());
    choice->setEntries({"setPrice", "buyItem", "createSwap", "claimSwap"}, QString("setPrice"));
    auto* next = new TextButton("Next", column->content());
    auto* below = new QWidget(column->content());
    below->setMinimumHeight(1600);
    for (QWidget* w : {above, static_cast<QWidget*>(choice), static_cast<QWidget*>(next), below}) column->column()->addWidget(w);
    window.navigator().push(screen);
    window.resize(400, 560);
    window.show();
    ASSERT_TRUE(activate(&window));
    QComboBox* box = choice->box();
    auto* area = column->findChild<QScrollArea*>();
    QScrollBar* bar = area->verticalScrollBar();
    const int boxTop = box->mapTo(area->widget(), QPoint(0, 0)).y();

    struct Road {
        const char* what;
        /// Puts the view away from the focused box, as the person does.
        std::function<void()> putTheView;
        /// Takes the focus away and gives it back to the box.
        std::function<void()> awayAndBack;
    };
    QWidget other;
    other.resize(200, 100);
    QDialog dialog(&window);
    auto* field = new QLineEdit(&dialog);
    (new QVBoxLayout(&dialog))->addWidget(field);
    const auto wheelAway = [&] {
        zuvo::testing::wheel(area->viewport(), 6);
        ASSERT_FALSE(inView(box)) << "the wheel left the box in view: nothing is tested";
    };
    const std::vector<Road> roads{
        {"another window active, then this one again", wheelAway,
         [&] {
             other.show();
             ASSERT_TRUE(activate(&other));
             ASSERT_NE(QApplication::focusWidget(), box);
             other.hide();
             ASSERT_TRUE(activate(&window));
         }},
        {"a dialog opened and closed", wheelAway,
         [&] {
             dialog.show();
             ASSERT_TRUE(activate(&dialog));
             ASSERT_EQ(QApplication::focusWidget(), field);
             dialog.hide();
             ASSERT_TRUE(activate(&window));
         }},
        {"the drop-down's list opened with a click on the box half in view, and closed",
         [&] {
             // Only the foot of the box shows at the top of the view.
             bar->setValue(boxTop + box->height() - 12);
             settle();
             ASSERT_FALSE(inView(box));
         },
         [&] {
             clickInWindow(box, QPoint(box->width() / 2, box->height() - 6));
             ASSERT_TRUE(zuvo::testing::spinUntil([&] { return box->view()->isVisible(); })) << "the list did not open";
             ASSERT_NE(QApplication::focusWidget(), box);
             QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
             ASSERT_TRUE(zuvo::testing::spinUntil([&] { return !box->view()->isVisible(); }));
         }},
    };
    for (const Road& road : roads) {
        SCOPED_TRACE(road.what);
        ASSERT_TRUE(activate(&window));
        next->setFocus(Qt::TabFocusReason);
        box->setFocus(Qt::TabFocusReason);
        settle();
        ASSERT_TRUE(inView(box));
        road.putTheView();
        const int put = bar->value();
        road.awayAndBack();
        settle(10);
        ASSERT_EQ(zuvo::testing::focusedWidget(), box) << describeWidget(zuvo::testing::focusedWidget());
        EXPECT_EQ(bar->value(), put) << "the view jumped back to the focused box";
    }

    // The focus moved on by Tab: that control comes into view.
    zuvo::testing::pressKey(Qt::Key_Tab);
    settle();
    ASSERT_EQ(zuvo::testing::focusedWidget(), next) << describeWidget(zuvo::testing::focusedWidget());
    EXPECT_TRUE(inView(next));
}

} // namespace
} // namespace zuvo::platform::ui
