#pragma once

#include "platform/ui/icons.h"

#include <QAbstractButton>
#include <QFrame>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTextEdit>
#include <QTimer>
#include <QToolButton>
#include <QWidget>

#include <memory>
#include <optional>

class QKeyEvent;
class QLineEdit;
class QPlainTextEdit;
class QScrollArea;
class QVBoxLayout;

namespace zuvo::platform::ui {

class FocusArrivals;

/// A button's text as Qt must be given it to show it as written: an "&" is no mnemonic.
QString buttonText(const QString& text);

/// Presses `button` when `event` is Enter or Return, as Space does; a push button that a
/// dialog makes its default (or its focused default) is left to the dialog. Whether it took
/// the event. The wallet's buttons call it first in their key handling.
bool pressOnEnter(QAbstractButton* button, QKeyEvent* event);

/// The filled, rounded button of a screen's main action (primary colour).
class FilledButton : public QPushButton {
    Q_OBJECT
public:
    explicit FilledButton(const QString& text, QWidget* parent = nullptr);
    FilledButton(IconKind iconKind, const QString& text, QWidget* parent = nullptr);
protected:
    void keyPressEvent(QKeyEvent* event) override;
};

/// A flat button in the primary colour (dialog actions).
class TextButton : public QPushButton {
    Q_OBJECT
public:
    explicit TextButton(const QString& text, QWidget* parent = nullptr);
    TextButton(IconKind iconKind, const QString& text, QWidget* parent = nullptr);
protected:
    void keyPressEvent(QKeyEvent* event) override;
};

/// A rounded button with an outline in the primary colour and no fill (a secondary action).
class OutlinedButton : public QPushButton {
    Q_OBJECT
public:
    explicit OutlinedButton(const QString& text, QWidget* parent = nullptr);
protected:
    void keyPressEvent(QKeyEvent* event) override;
};

/// The floating action button with an icon and a label.
class FloatingActionButton : public QPushButton {
    Q_OBJECT
public:
    FloatingActionButton(IconKind iconKind, const QString& text, QWidget* parent = nullptr);
protected:
    void keyPressEvent(QKeyEvent* event) override;
};

/// A round icon-only button with a tooltip.
class IconButton : public QToolButton {
    Q_OBJECT
public:
    IconButton(IconKind iconKind, const QString& tooltip, int iconSize = 24, QWidget* parent = nullptr,
               const QColor& color = QColor());
protected:
    void keyPressEvent(QKeyEvent* event) override;
};

/// A single-line text field under its label; the line edit's accessible name is the label.
class TextField : public QWidget {
    Q_OBJECT
public:
    explicit TextField(const QString& label, QWidget* parent = nullptr);

    QLineEdit* edit() const { return _edit; }
    QString text() const;
    void setText(const QString& text);
    QString label() const { return _label; }

    /// From now on a text too wide for the field is drawn smaller, down to three quarters of the
    /// field's font, so that it stays in view whole: for addresses, which are read and checked
    /// from their first character to their last. The field's height does not change.
    void keepWholeTextInView();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

    QLineEdit* _edit;

private:
    void _fitText();

    QString _label;
    /// The field's own font while it keeps its text in view; none otherwise.
    std::optional<QFont> _fullFont;
};

/// A PIN field: obscured with "•", numbers preferred by the input method, nothing enforced.
class PinField : public TextField {
    Q_OBJECT
public:
    explicit PinField(const QString& label = "PIN", QWidget* parent = nullptr);
    /// Empties the field (the typed PIN does not outlive it).
    void release();
};

/// A visible multi-line text field under its label, 2 to 4 lines high.
class MultiLineField : public QWidget {
    Q_OBJECT
public:
    MultiLineField(const QString& label, int minLines, int maxLines, QWidget* parent = nullptr);

    QPlainTextEdit* edit() const { return _edit; }
    QString text() const;
    void clear();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    /// Shows every line from the least to the most lines, then scrolls.
    void _fit();

    QPlainTextEdit* _edit;
    int _minLines;
    int _maxLines;
};

/// An on/off switch: a rounded track with a round thumb.
class ToggleSwitch : public QAbstractButton {
    Q_OBJECT
public:
    explicit ToggleSwitch(QWidget* parent = nullptr);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
};

/// A row with a title, a subtitle and a switch at its right; a click anywhere toggles it.
class SwitchTile : public QWidget {
    Q_OBJECT
public:
    SwitchTile(const QString& title, const QString& subtitle, QWidget* parent = nullptr);
    ToggleSwitch* toggle() const { return _switch; }
    bool isChecked() const;

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    ToggleSwitch* _switch;
};

/// An indeterminate circular progress spinner.
class Spinner : public QWidget {
    Q_OBJECT
public:
    explicit Spinner(const QColor& color = QColor(), int diameter = 36, QWidget* parent = nullptr);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    QColor _color;
    int _diameter;
    int _angle = 0;
    QTimer _timer;
};

/// An asset picture drawn at a fixed logical size.
class ImageLabel : public QLabel {
    Q_OBJECT
public:
    ImageLabel(const QString& asset, int width, int height, QWidget* parent = nullptr);
};

/// A rounded surface holding one group of content.
class Card : public QFrame {
    Q_OBJECT
public:
    explicit Card(QWidget* parent = nullptr);
};

/// A vertically scrolling, transparent column; add widgets to `column()` with `content()` as
/// their parent. On a card, the column sits on a rounded surface so that its text stays
/// readable over the background picture.
///
/// The keyboard focus is always in view here: whatever brings it to a control of the column (Tab
/// or Shift+Tab from anywhere, a click, a redraw, a route popped, a dialog that hands it on), the
/// column scrolls as little as needed to show that control whole (a field with its caption),
/// clear of the covered foot; a control on a card brings the whole card into view where the card
/// fits, and as much of the card under it as fits where it does not (from the card's top for its
/// first control). When the focus only comes back to the control that had it (the window active
/// again, a drop-down's list or a dialog closed), the view stays where the person put it.
class ScrollColumn : public QWidget {
    Q_OBJECT
public:
    enum class Surface { none, card };

    explicit ScrollColumn(QWidget* parent = nullptr, Surface surface = Surface::none);
    ~ScrollColumn() override;
    QVBoxLayout* column() const { return _column; }
    QWidget* content() const { return _content; }

    /// Scrolls as little as needed to show everything from the top of `from` to the foot of `to`
    /// (of `from` itself when none) whole, clear of the covered foot; where that is taller than
    /// the view, the top of `from` goes to the top of the view. A column that is not shown now
    /// does it when it is next shown: a result that came while the person was on another tab is
    /// in view, under the button that asked for it, when they come back.
    void bringIntoView(const QWidget* from, const QWidget* to = nullptr);
    /// Scrolls as little as needed to show `part` of `widget` (in its own coordinates, a line of
    /// text under the cursor), when the column is shown.
    void bringPartIntoView(const QWidget* widget, const QRect& part);

    /// The height at the view's foot that a floating control covers (the page leaves as much
    /// room under its last control): what is brought into view stays above it, and so does the
    /// control that has the focus.
    void keepClearAtFoot(int pixels) { _coveredFoot = pixels; }
    int coveredFoot() const { return _coveredFoot; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    /// Whether `focused` is a control of the column that is shown (the content itself is none).
    bool _isShownControl(const QWidget* focused) const;
    /// The view's height above the covered foot.
    int _room() const;
    /// Brings `focused` into view, with its caption: with its card where the card fits, else from
    /// the control down as much of its card as fits (what it shows under itself comes with it;
    /// from the card's top for the card's first control). For a click, nothing moves under a
    /// control too tall for the view: the part clicked is where the person looks.
    void _showFocused(const QWidget* focused, bool clicked);
    void _scrollToShow(const QWidget* from, const QWidget* to, bool clicked);
    /// The same, for the rows of `from` (its top and foot) and the foot of `to`.
    void _scrollToRows(int fromTop, int fromFoot, int toFoot, bool clicked);
    /// Lays out now what the column was just given, so that places and the scroll range are those
    /// the person will see: the layout requests posted in the column's window (nowhere else),
    /// which may post more (a card's, then the column's, then the area's).
    void _layOutNow();

    QScrollArea* _area;
    int _coveredFoot = 0;
    QWidget* _content;
    QVBoxLayout* _column;
    /// What bringIntoView asked for while the column was hidden.
    QPointer<const QWidget> _pendingFrom;
    QPointer<const QWidget> _pendingTo;
    /// Where the focus arrives in the column's window. Destroyed with the column's members, before
    /// Qt deletes the children (which moves the focus): nothing of the column is there to answer.
    std::unique_ptr<FocusArrivals> _arrivals;
};

/// A label that shows its text exactly as it stands, never as markup: names, addresses,
/// phrases, amounts and error texts come from people and nodes. Every label with text is one.
QLabel* plainLabel(const QString& text, QWidget* parent = nullptr);

/// A plain label with bold text.
QLabel* boldLabel(const QString& text, QWidget* parent = nullptr);

/// Read-only text that can be selected and copied, and exactly as high as its text. A word too
/// long for one line (an address, a hash) is broken into pieces of about equal width, so that
/// it still reads as one word rather than as a line and a few characters; what is copied is
/// the text itself, without the breaks.
class SelectableText : public QTextEdit {
    Q_OBJECT
public:
    explicit SelectableText(const QString& text, QWidget* parent = nullptr);
    QString text() const { return _text; }
    /// Replaces the text (plain) and fits the height to it.
    void setText(const QString& text);
    /// Aligns every paragraph (left by default).
    void alignText(Qt::Alignment alignment);
    /// Makes the text a stop of Tab, with a ring while it has the focus, where the keyboard
    /// selects (Shift with the arrows, Ctrl+A) and copies (Ctrl+C) what it reads. Otherwise the
    /// mouse selects it, and it is never a dialog's first focus.
    void makeTabStop();
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    QMimeData* createMimeDataFromSelection() const override;

private:
    /// The text with a break allowed (U+200B) between the even pieces of every word wider than
    /// `width`.
    QString _shownFor(int width) const;
    void _show();

    QString _text;
    bool _tabStop = false;
};

/// Selectable text (see SelectableText).
SelectableText* selectableLabel(const QString& text, QWidget* parent = nullptr);

} // namespace zuvo::platform::ui
