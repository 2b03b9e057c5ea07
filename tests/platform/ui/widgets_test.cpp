#include "platform/ui/assets.h"
#include "platform/ui/drop_down.h"
#include "platform/ui/focus.h"
#include "platform/ui/scaffold.h"
#include "platform/ui/screen.h"
#include "platform/ui/snack_bar.h"
#include "platform/ui/tab_bar.h"
#include "platform/ui/theme.h"
#include "platform/ui/widgets.h"

#include "support/fake_clock.h"
#include "support/ui/ui_test_support.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QClipboard>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QTextBlock>
#include <QTextLayout>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QScrollArea>
#include <QTest>
#include <QScrollBar>
#include <QStackedWidget>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <numeric>

namespace zuvo::platform::ui {
namespace {

using namespace std::chrono_literals;
using zuvo::testing::settle;
using zuvo::testing::activate;
using zuvo::testing::pixelsChangedClearly;

TEST(SnackBarTest, AMessageStaysFourSecondsAndANewOneReplacesIt) {
    zuvo::testing::FakeClock clock;
    zuvo::testing::TestWindow window(clock);
    window.show();
    auto* screen = new Screen;
    window.navigator().push(screen);

    screen->showSnackBar("Invalid PIN");
    EXPECT_EQ(window.snackBars().currentMessage(), "Invalid PIN");
    EXPECT_TRUE(window.snackBars().isVisible());
    const QRect bar = window.snackBars().geometry();
    EXPECT_GE(bar.top(), window.height() / 2) << "at the foot of the window";
    EXPECT_EQ(bar.bottom(), window.height() - 12 - 1);

    clock.advance(3'999ms);
    EXPECT_EQ(window.snackBars().currentMessage(), "Invalid PIN");
    screen->showSnackBar("Address copied: Main");
    clock.advance(3'999ms);
    EXPECT_EQ(window.snackBars().currentMessage(), "Address copied: Main") << "the new message has its own 4 s";
    clock.advance(1ms);
    EXPECT_TRUE(window.snackBars().currentMessage().isEmpty());
    EXPECT_FALSE(window.snackBars().isVisible());
    EXPECT_EQ(window.snackBars().history(), (QStringList{"Invalid PIN", "Address copied: Main"}));
}

TEST(SnackBarTest, TheBarSitsAtTheFootOfTheWindowAsItIsWhenShownAndFollowsItsResizes) {
    zuvo::testing::FakeClock clock;
    zuvo::testing::TestWindow window(clock);
    window.show();
    auto* screen = new Screen;
    window.navigator().push(screen);
    auto expectAtTheFoot = [&](const char* when) {
        const QRect bar = window.snackBars().geometry();
        EXPECT_EQ(bar.bottom(), window.height() - 12 - 1) << when;
        EXPECT_EQ(bar.left(), 12) << when;
        EXPECT_EQ(bar.width(), window.width() - 24) << when;
    };

    // Resized while no message shows: the next message is placed for the new size.
    window.resize(window.width() + 40, window.height() + 120);
    settle();
    screen->showSnackBar("Address copied: Main");
    expectAtTheFoot("shown after a resize");

    window.resize(window.width() - 60, window.height() - 200);
    settle();
    expectAtTheFoot("resized while shown");
}

TEST(ThemeTest, TheSchemeIsATonalPaletteOfTheBlueSeed) {
    const auto scheme = ColorScheme::fromSeed(seedBlue());
    // Roles sit at their tones (CIE L*), and every role keeps the seed's blue hue.
    EXPECT_NEAR(lightnessOf(scheme.primary), 40, 1.0);
    EXPECT_NEAR(lightnessOf(scheme.onPrimary), 100, 1.0);
    EXPECT_NEAR(lightnessOf(scheme.primaryContainer), 90, 1.0);
    EXPECT_NEAR(lightnessOf(scheme.surface), 98, 1.0);
    EXPECT_NEAR(lightnessOf(scheme.onSurface), 10, 1.0);
    const double seedHue = TonalPalette::fromColor(seedBlue()).hue();
    for (const QColor& role : {scheme.primary, scheme.primaryContainer, scheme.secondary}) {
        EXPECT_NEAR(TonalPalette::fromColor(role).hue(), seedHue, 3.0) << role.name().toStdString();
    }
    EXPECT_GT(scheme.primary.blue(), scheme.primary.red());
    EXPECT_GT(scheme.primary.blue(), scheme.primary.green());

    // Tones darken monotonically from 100 to 0 and stay inside sRGB.
    const TonalPalette palette = TonalPalette::fromColor(seedBlue());
    double previous = 101;
    for (int tone = 100; tone >= 0; tone -= 10) {
        const double l = lightnessOf(palette.tone(tone));
        EXPECT_LT(l, previous);
        EXPECT_NEAR(l, tone, 1.0);
        previous = l;
    }
}

TEST(ScaffoldTest, TheFrameInsetsItsBodyAndPlacesTheBarIconAndFloatingButton) {
    applyTheme(*qApp);
    auto* body = new QLabel("Body");
    auto* bar = new AppBar("Accounts");
    auto* fab = new FloatingActionButton(IconKind::add, "Add Account");
    ZuvoScaffold scaffold(bar, body, fab);
    scaffold.resize(420, 760);
    scaffold.show();
    settle();

    EXPECT_EQ(body->geometry().left(), ZuvoScaffold::kBodyPadding);
    EXPECT_EQ(body->geometry().top(), bar->height() + ZuvoScaffold::kBodyPadding);
    EXPECT_EQ(scaffold.width() - body->geometry().right() - 1, ZuvoScaffold::kBodyPadding);
    EXPECT_EQ(scaffold.height() - body->geometry().bottom() - 1, ZuvoScaffold::kBodyPadding);

    auto* icon = bar->findChild<ImageLabel*>();
    ASSERT_NE(icon, nullptr);
    EXPECT_EQ(icon->size(), QSize(28, 28));
    EXPECT_FALSE(icon->pixmap().isNull()) << "the icon is installed beside the program";
    EXPECT_FALSE(assetPixmap(kBackgroundAsset).isNull());

    EXPECT_EQ(fab->geometry().right(), scaffold.width() - 16 - 1);
    EXPECT_EQ(fab->geometry().bottom(), scaffold.height() - 16 - 1);
    EXPECT_FALSE(bar->backButton()->isVisible()) << "no navigator to go back in";

    // The dark layer over the picture: the body's background is the picture darkened by a quarter.
    const QImage shot = scaffold.grab().toImage();
    const QColor corner = shot.pixelColor(scaffold.width() - 2, scaffold.height() / 2);
    const QImage picture = coverPixmap(assetPixmap(kBackgroundAsset), scaffold.size()).toImage();
    const QColor raw = picture.pixelColor(scaffold.width() - 2, scaffold.height() / 2);
    EXPECT_NEAR(corner.red(), raw.red() * 0.75, 3);
    EXPECT_NEAR(corner.blue(), raw.blue() * 0.75, 3);
    zuvo::testing::saveScreenshot(&scaffold, "ui_scaffold");
}

TEST(ButtonTest, AnAmpersandIsShownAsWrittenAndMakesNoShortcut) {
    QWidget root;
    FilledButton filled("Bond & Nominate", &root);
    TextButton flat("Terms & conditions", &root);
    FloatingActionButton fab(IconKind::add, "Add & name", &root);
    for (QAbstractButton* button : {static_cast<QAbstractButton*>(&filled), static_cast<QAbstractButton*>(&flat),
                                    static_cast<QAbstractButton*>(&fab)}) {
        SCOPED_TRACE(button->text().toStdString());
        EXPECT_TRUE(QKeySequence::mnemonic(button->text()).isEmpty());
    }
    filled.setText(buttonText("Submitting & waiting"));
    EXPECT_TRUE(QKeySequence::mnemonic(filled.text()).isEmpty());
}

TEST(LabelTest, MarkupInANameOrAnErrorIsShownAsWrittenTagsAndAll) {
    // Account names and error texts reach these labels: what looks like markup is text.
    const QString text = "<b>Main</b> &amp; <i>savings</i>";
    QWidget root;
    QLabel asWritten(&root);
    asWritten.setTextFormat(Qt::PlainText);
    asWritten.setText(text);
    QLabel* plain = plainLabel(text, &root);
    QLabel* bold = boldLabel(text, &root);
    QLabel boldAsWritten(&root);
    boldAsWritten.setTextFormat(Qt::PlainText);
    boldAsWritten.setFont(bold->font());
    boldAsWritten.setWordWrap(true);
    boldAsWritten.setText(text);
    EXPECT_EQ(plain->text(), text);
    EXPECT_EQ(plain->sizeHint(), asWritten.sizeHint());
    EXPECT_EQ(bold->sizeHint(), boldAsWritten.sizeHint());
}

TEST(DropDownTest, TheWheelNeverChangesTheChoice) {
    QScrollArea page;
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    auto* dropDown = new DropDown("Select validator", content);
    column->addWidget(dropDown);
    column->addSpacing(2000);
    page.setWidget(content);
    page.setWidgetResizable(true);
    page.resize(300, 300);
    page.show();
    dropDown->setEntries({"first", "second", "third"}, QString("first"));
    int chosen = 0;
    QObject::connect(dropDown, &DropDown::chosen, [&](const QString&) { ++chosen; });
    settle();

    dropDown->box()->setFocus();
    const QPoint at = dropDown->box()->rect().center();
    for (int i = 0; i < 3; ++i) {
        QWheelEvent wheel(at, dropDown->box()->mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                          Qt::NoScrollPhase, false);
        QApplication::sendEvent(dropDown->box(), &wheel);
    }
    settle();
    EXPECT_EQ(dropDown->shown(), std::optional<QString>("first"));
    EXPECT_EQ(chosen, 0);
}

// The list opens at the box's width, inside the window: below the box with every entry in view,
// or above it when the box sits low; long entries are cut, not widened past the card.
TEST(DropDownTest, TheListOpensInsideTheWindowWithEveryEntryInView) {
    applyTheme(*qApp);
    const QStringList validators{"5HZumKPzJ2D8DkSKCCc9XEmWtTfRPM8jUjZHR7wxsHMnUStY",
                                 "5CtkMQfwVwCaRUby68PGZosmrt1GXTzk9bBcYK41kitezQ8Q",
                                 "5DYGMWXU85XSPGMFRrHpyZvapWBReqqpPBCCJzwWPXMvE4V3"};
    for (const int spaceAbove : {300, 690}) {
        SCOPED_TRACE(spaceAbove);
        QWidget window;
        window.resize(420, 760);
        auto* column = new QVBoxLayout(&window);
        auto* card = new Card(&window);
        auto* cardColumn = new QVBoxLayout(card);
        cardColumn->setContentsMargins(16, 14, 16, 14);
        auto* dropDown = new DropDown("Select validator", card);
        cardColumn->addWidget(dropDown);
        column->addSpacing(spaceAbove);
        column->addWidget(card);
        column->addStretch(1);
        window.show();
        dropDown->setEntries(validators, validators.front());
        settle();

        QComboBox* box = dropDown->box();
        box->showPopup();
        settle(10);
        QWidget* popup = box->view()->window();
        ASSERT_NE(popup, &window);
        const QRect inWindow(window.mapToGlobal(QPoint(0, 0)), window.size());
        const QRect boxArea(box->mapToGlobal(QPoint(0, 0)), box->size());
        EXPECT_TRUE(inWindow.contains(popup->geometry())) << popup->geometry().x() << "," << popup->geometry().y() << " "
                                                           << popup->width() << "x" << popup->height();
        EXPECT_EQ(popup->width(), box->width());
        EXPECT_EQ(box->view()->verticalScrollBar()->maximum(), 0) << "every entry in view";
        EXPECT_GE(box->view()->viewport()->height(), 3 * box->view()->sizeHintForRow(0));
        EXPECT_FALSE(popup->geometry().intersects(boxArea)) << "the list leaves the box in sight";
        if (spaceAbove == 300) {
            EXPECT_GT(popup->y(), boxArea.top());
            zuvo::testing::saveScreenshotWithPopup(&window, popup, "ui_drop_down_open");
        } else {
            EXPECT_LT(popup->y(), boxArea.top()) << "no room below: above the box";
        }
        box->hidePopup();
    }
}

// An address too long for its line is broken into pieces of about equal length instead of a
// line and a few characters; copying gives the address whole, and so does text().
TEST(SelectableTextTest, ALongWordBreaksIntoEvenPiecesAndIsCopiedWhole) {
    const QString address = "5EPCUjPxiHAcNooYipQFWr9NmmXJKpNG5RhcntXwbtUySrgH";
    const QString text = "Signer: " + address + "\nTip: 0 ZUVK";
    SelectableText shown(text);
    shown.show();
    const int wide = QFontMetrics(shown.font()).horizontalAdvance(address);
    for (const int width : {wide * 9 / 10, wide * 6 / 10, wide / 3}) {
        SCOPED_TRACE(width);
        shown.resize(width, 100);
        settle();
        EXPECT_EQ(shown.text(), text);
        std::vector<int> pieces;  // the address's lines, in characters
        const QTextBlock block = shown.document()->firstBlock();
        for (int i = 0; i < block.layout()->lineCount(); ++i) {
            const QTextLine line = block.layout()->lineAt(i);
            QString part = block.text().mid(line.textStart(), line.textLength()).remove(QChar(0x200B));
            part = part.remove("Signer:").trimmed();
            if (!part.isEmpty()) pieces.push_back(static_cast<int>(part.size()));
        }
        ASSERT_GE(pieces.size(), 2u);
        EXPECT_LE(*std::max_element(pieces.begin(), pieces.end()) - *std::min_element(pieces.begin(), pieces.end()), 3);
        EXPECT_EQ(std::accumulate(pieces.begin(), pieces.end(), 0), address.size());

        shown.selectAll();
        shown.copy();
        EXPECT_EQ(QGuiApplication::clipboard()->text(), text);
    }
}

} // namespace
} // namespace zuvo::platform::ui

namespace zuvo::platform::ui {
namespace {

/// Pictures of a control without and with the keyboard focus.
struct FocusPictures {
    QImage resting;
    QImage focused;
};

FocusPictures pictureFocus(QWidget* widget) {
    widget->clearFocus();
    settle();
    FocusPictures pictures{widget->grab().toImage(), {}};
    widget->setFocus(Qt::TabFocusReason);
    settle();
    EXPECT_TRUE(widget->hasFocus());
    pictures.focused = widget->grab().toImage();
    return pictures;
}

/// Pixels of `picture` in the colour `ring`, or close to it.
int pixelsInColour(const QImage& picture, const QColor& ring) {
    int count = 0;
    for (int y = 0; y < picture.height(); ++y) {
        for (int x = 0; x < picture.width(); ++x) {
            const QColor pixel = picture.pixelColor(x, y);
            const int distance = std::max({std::abs(pixel.red() - ring.red()), std::abs(pixel.green() - ring.green()),
                                           std::abs(pixel.blue() - ring.blue())});
            if (distance <= 40) ++count;
        }
    }
    return count;
}

TEST(FocusTest, EveryControlThatTakesTheFocusShowsItClearly) {
    applyTheme(*qApp);
    QWidget window;
    window.setObjectName("focusWindow");
    window.setStyleSheet(QString("QWidget#focusWindow { background: %1; }").arg(currentScheme().surface.name()));
    auto* column = new QVBoxLayout(&window);
    auto* filled = new FilledButton("Read finalized NFT", &window);
    auto* flat = new TextButton("Cancel", &window);
    auto* outlined = new OutlinedButton("Reload", &window);
    auto* fab = new FloatingActionButton(IconKind::add, "Add account", &window);
    auto* icon = new IconButton(IconKind::qrCode, "Scan recipient QR code", 24, &window);
    auto* tabs = new TabBar({"NFT read", "NFT actions"}, &window);
    auto* tile = new SwitchTile("Import existing mnemonic", "On: use an existing seed phrase", &window);
    auto* choice = new DropDown("Select validator", &window);
    choice->setEntries({"5GrwvaEF5zXb26Fz9rcQpDWS57CtERHpNehXCPcNoHGKutQY"}, std::nullopt);
    auto* field = new TextField("Amount (ZUVO)", &window);
    auto* area = new MultiLineField("Mnemonic", 2, 4, &window);
    auto* text = new SelectableText("Verified metadata at finalized head 0x6c1f.", &window);
    text->makeTabStop();
    for (QWidget* w : std::initializer_list<QWidget*>{filled, flat, outlined, fab, icon, tabs, tile, choice, field, area, text}) {
        column->addWidget(w);
    }
    window.resize(420, 760);
    window.show();
    ASSERT_TRUE(activate(&window));

    struct Row {
        const char* what;
        QWidget* control;
        /// The colour of its ring: the primary colour, or on a button filled with a colour the
        /// colour of ink on that colour's container.
        QColor ring;
    };
    const QColor primary = currentScheme().primary;
    const QColor onFill = currentScheme().onPrimaryContainer;
    const std::vector<Row> rows{
        {"filled button", filled, onFill},
        {"text button", flat, primary},
        {"outlined button", outlined, primary},
        {"floating action button", fab, onFill},
        {"icon button", icon, primary},
        {"tab", tabs->tab(tabs->currentIndex()), primary},
        {"switch", tile->toggle(), primary},
        {"drop-down", choice->box(), primary},
        {"text field", field->edit(), primary},
        {"multi-line field", area->edit(), primary},
        {"selectable text that is a stop of Tab", text, primary},
    };
    for (const Row& row : rows) {
        ASSERT_NE(row.control->focusPolicy() & Qt::TabFocus, 0) << row.what << " cannot be reached with Tab";
        const QSize size = row.control->size();
        const int perimeter = 2 * (size.width() + size.height());
        const FocusPictures pictures = pictureFocus(row.control);
        // At least a line of one pixel all round the control, in a clearly different lightness:
        // a faint or dotted mark, or none, stays below it.
        EXPECT_GE(pixelsChangedClearly(pictures.resting, pictures.focused), perimeter)
            << row.what << " " << size.width() << "x" << size.height();
        // And it is the focus that draws it, in the ring's colour, not the rest: a ring shown at
        // rest and taken away by the focus changes as many pixels.
        EXPECT_GE(pixelsInColour(pictures.focused, row.ring) - pixelsInColour(pictures.resting, row.ring), perimeter / 2)
            << row.what << " " << size.width() << "x" << size.height();
    }
    icon->setFocus(Qt::TabFocusReason);
    settle();
    zuvo::testing::saveScreenshot(&window, "ui_focus_on_an_icon_button");
    filled->setFocus(Qt::TabFocusReason);
    settle();
    zuvo::testing::saveScreenshot(&window, "ui_focus_on_a_filled_button");
}

// A click on a switch's row, its text or the switch itself, toggles the switch and gives it the
// focus from wherever it was: Space then toggles it back and types nothing into the field that
// had the focus.
TEST(SwitchTileTest, AClickOnTheRowTogglesTheSwitchAndGivesItTheFocus) {
    applyTheme(*qApp);
    QWidget window;
    auto* column = new QVBoxLayout(&window);
    auto* field = new TextField("Account Name", &window);
    auto* tile = new SwitchTile("Import existing mnemonic", "On: use an existing seed phrase", &window);
    column->addWidget(field);
    column->addWidget(tile);
    window.resize(420, 240);
    window.show();
    ASSERT_TRUE(activate(&window));
    struct Row {
        const char* what;
        QWidget* clicked;
        QPoint at;
    };
    for (const Row& row : {Row{"the row's text", tile, QPoint(24, tile->height() / 2)},
                           Row{"the switch", tile->toggle(), tile->toggle()->rect().center()}}) {
        SCOPED_TRACE(row.what);
        const bool before = tile->isChecked();
        field->edit()->setFocus(Qt::TabFocusReason);
        settle();
        zuvo::testing::clickInWindow(row.clicked, row.at);
        settle();
        EXPECT_NE(tile->isChecked(), before) << "the click did not toggle the switch";
        ASSERT_EQ(QApplication::focusWidget(), tile->toggle()) << zuvo::testing::describeWidget(QApplication::focusWidget());
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
        EXPECT_EQ(tile->isChecked(), before) << "Space did not toggle the clicked switch back";
        EXPECT_EQ(field->text(), "") << "Space went into the field the click left";
    }
}

} // namespace
} // namespace zuvo::platform::ui

namespace zuvo::platform::ui {
namespace {

// A button that rests while its action runs keeps the focus from the next control, and has it
// back when the action ends where a person sees it. Out of sight by then (another page chosen,
// scrolled out of view), the focus goes to the first control of the screen in sight, never to the
// back arrow, and never stays parked where no ring shows.
TEST(KeepingFocusTest, TheFocusComesBackToTheButtonInSightElseToTheFirstControlInSight) {
    applyTheme(*qApp);
    enum class Back { button, otherPage, foot };
    struct Case {
        const char* what;
        /// Done while the button rests; `pages` shows the button's page at 0.
        std::function<void(QStackedWidget* pages, ScrollColumn* column)> meanwhile;
        Back focus;
    };
    const std::vector<Case> cases{
        {"nothing happened", [](auto*, auto*) {}, Back::button},
        {"another page shown", [](QStackedWidget* pages, auto*) { pages->setCurrentIndex(1); }, Back::otherPage},
        {"another page shown and this one again", [](QStackedWidget* pages, auto*) {
             pages->setCurrentIndex(1);
             pages->setCurrentIndex(0);
         }, Back::button},
        {"scrolled out of view", [](auto*, ScrollColumn* column) {
             auto* bar = column->findChild<QScrollArea*>()->verticalScrollBar();
             bar->setValue(bar->maximum());
         }, Back::foot},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        zuvo::testing::TestWindow window;
        auto* screen = new Screen;
        auto* layout = new QVBoxLayout(screen);
        auto* bar = new AppBar("Operations", screen, AppBar::Back::always);
        layout->addWidget(bar);
        auto* pages = new QStackedWidget(screen);
        layout->addWidget(pages);
        auto* column = new ScrollColumn(pages);
        auto* button = new FilledButton("Inspect finalized eligibility", column->content());
        auto* below = new QWidget(column->content());
        below->setMinimumHeight(3000);
        QWidget* foot = new TextButton("Dismiss", column->content());
        column->column()->addWidget(button);
        column->column()->addWidget(below);
        column->column()->addWidget(foot);
        auto* other = new QWidget(pages);
        QWidget* otherButton = new FilledButton("Read finalized NFT", other);
        (new QVBoxLayout(other))->addWidget(otherButton);
        pages->addWidget(column);
        pages->addWidget(other);
        window.navigator().push(screen);
        window.show();
        ASSERT_TRUE(activate(&window));
        button->setFocus(Qt::TabFocusReason);
        settle();
        ASSERT_TRUE(button->hasFocus());

        setEnabledKeepingFocus(button, false);
        EXPECT_EQ(QApplication::focusWidget(), screen) << "parked on its screen while it rests";
        EXPECT_TRUE(isFocusParkedAround(button));
        c.meanwhile(pages, column);
        settle();
        setEnabledKeepingFocus(button, true);
        settle();
        QWidget* expected = c.focus == Back::button ? button : c.focus == Back::otherPage ? otherButton : foot;
        EXPECT_EQ(QApplication::focusWidget(), expected)
            << zuvo::testing::describeWidget(QApplication::focusWidget());
        EXPECT_NE(QApplication::focusWidget(), bar->backButton());
        EXPECT_FALSE(isFocusParkedAround(button));
        if (c.focus != Back::button) {
            int pressed = 0;
            QObject::connect(button, &QAbstractButton::clicked, [&] { ++pressed; });
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
            EXPECT_EQ(pressed, 0) << "the next Space pressed the button out of sight";
        }
    }
}

// A dialog in front (the PIN prompt) has the keyboard; the window's own focus is still on the
// button, and that is the focus which rests and comes back, with the dialog open or closed by then.
TEST(KeepingFocusTest, WithADialogInFrontTheWindowsOwnFocusRestsAndComesBack) {
    applyTheme(*qApp);
    for (const bool closedFirst : {true, false}) {
        SCOPED_TRACE(closedFirst ? "the dialog closed before the button is back" : "the button back under the dialog");
        zuvo::testing::TestWindow window;
        auto* screen = new Screen;
        auto* layout = new QVBoxLayout(screen);
        layout->addWidget(new AppBar("Send", screen, AppBar::Back::always));
        auto* button = new FilledButton("Send", screen);
        layout->addWidget(button);
        layout->addWidget(new TextButton("Cancel", screen));
        window.navigator().push(screen);
        window.show();
        ASSERT_TRUE(activate(&window));
        button->setFocus(Qt::TabFocusReason);
        settle();
        QDialog dialog(&window);
        auto* field = new QLineEdit(&dialog);
        (new QVBoxLayout(&dialog))->addWidget(field);
        dialog.show();
        ASSERT_TRUE(activate(&dialog));
        ASSERT_EQ(QApplication::focusWidget(), field);
        ASSERT_EQ(window.focusWidget(), button);

        setEnabledKeepingFocus(button, false);
        EXPECT_EQ(window.focusWidget(), screen) << zuvo::testing::describeWidget(window.focusWidget());
        EXPECT_TRUE(isFocusParkedAround(button));
        EXPECT_EQ(QApplication::focusWidget(), field) << "the dialog keeps the keyboard";
        if (closedFirst) {
            dialog.hide();
            ASSERT_TRUE(activate(&window));
        }
        setEnabledKeepingFocus(button, true);
        settle();
        EXPECT_EQ(window.focusWidget(), button) << zuvo::testing::describeWidget(window.focusWidget());
        if (!closedFirst) {
            EXPECT_EQ(QApplication::focusWidget(), field) << "the dialog keeps the keyboard";
            dialog.hide();
            ASSERT_TRUE(activate(&window));
            EXPECT_EQ(QApplication::focusWidget(), button)
                << zuvo::testing::describeWidget(QApplication::focusWidget());
        }
    }
}

// While a button rests, Tab and Shift+Tab go on from its place as they would from the button:
// Tab to the next control that takes the focus (past a hidden and a disabled one), Shift+Tab to
// the field before it; never to the back arrow at the start of the screen, where the parking sits.
TEST(KeepingFocusTest, TabAndShiftTabGoOnFromTheRestingButtonsPlace) {
    applyTheme(*qApp);
    zuvo::testing::TestWindow window;
    auto* screen = new Screen;
    auto* layout = new QVBoxLayout(screen);
    auto* bar = new AppBar("Send", screen, AppBar::Back::always);
    layout->addWidget(bar);
    auto* amount = new TextField("Amount", screen);
    auto* button = new FilledButton("Estimate Fee", screen);
    auto* hidden = new FilledButton("Recheck", screen);
    auto* resting = new FilledButton("Other", screen);
    resting->setEnabled(false);
    auto* send = new FilledButton("Send", screen);
    for (QWidget* w : std::initializer_list<QWidget*>{amount, button, hidden, resting, send}) layout->addWidget(w);
    hidden->hide();
    window.navigator().push(screen);
    window.show();
    ASSERT_TRUE(activate(&window));

    struct Case {
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        QWidget* expected;
    };
    for (const Case& c : {Case{Qt::Key_Tab, Qt::NoModifier, send}, Case{Qt::Key_Backtab, Qt::ShiftModifier, amount->focusProxy()}}) {
        SCOPED_TRACE(c.modifiers ? "Shift+Tab" : "Tab");
        button->setFocus(Qt::TabFocusReason);
        settle();
        setEnabledKeepingFocus(button, false);
        ASSERT_EQ(QApplication::focusWidget(), screen);
        QTest::keyClick(QApplication::focusWidget(), c.key, c.modifiers);
        EXPECT_EQ(QApplication::focusWidget(), c.expected) << zuvo::testing::describeWidget(QApplication::focusWidget());
        EXPECT_NE(QApplication::focusWidget(), bar->backButton());
        setEnabledKeepingFocus(button, true);
        settle();
        EXPECT_EQ(QApplication::focusWidget(), c.expected) << "the button took back the focus the person moved";
    }
    // Once the button is back, the screen's own Tab order is Qt's again.
    screen->setFocus(Qt::OtherFocusReason);
    QTest::keyClick(screen, Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), bar->backButton()) << zuvo::testing::describeWidget(QApplication::focusWidget());
}

// Enter presses a focused button as Space does, whatever its kind. In a dialog Enter is the
// dialog's (its default button, or the focused one that stands in for it): the core's tests of
// the PIN prompt press it there.
TEST(EnterTest, EnterPressesTheFocusedButton) {
    applyTheme(*qApp);
    QWidget window;
    auto* column = new QVBoxLayout(&window);
    auto* tabs = new TabBar({"NFT read", "Rewards"}, &window);
    const std::vector<QAbstractButton*> buttons{
        new FilledButton("Send", &window), new TextButton("Cancel", &window), new OutlinedButton("Reload", &window),
        new FloatingActionButton(IconKind::add, "Add Account", &window),
        new IconButton(IconKind::qrCode, "Scan recipient QR code", 24, &window), tabs->tab(1)};
    column->addWidget(tabs);
    for (QAbstractButton* button : buttons) {
        if (button != tabs->tab(1)) column->addWidget(button);
    }
    window.show();
    ASSERT_TRUE(activate(&window));
    for (QAbstractButton* button : buttons) {
        for (const Qt::Key key : {Qt::Key_Return, Qt::Key_Enter}) {
            int pressed = 0;
            const auto connection = QObject::connect(button, &QAbstractButton::clicked, [&] { ++pressed; });
            button->setFocus(Qt::TabFocusReason);
            QTest::keyClick(button, key, key == Qt::Key_Enter ? Qt::KeypadModifier : Qt::NoModifier);
            EXPECT_EQ(pressed, 1) << button->metaObject()->className() << " " << button->text().toStdString();
            QObject::disconnect(connection);
        }
    }
}

} // namespace
} // namespace zuvo::platform::ui
