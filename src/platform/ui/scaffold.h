#pragma once

#include <QPixmap>
#include <QWidget>

class QHBoxLayout;
class QLabel;
class QVBoxLayout;
class QToolButton;

namespace zuvo::platform::ui {

/// A screen's top bar: a back button while the navigator can go back (or always, when asked),
/// the wallet icon at 28 × 28, a gap of 8, the title, then any actions at the right; under
/// that row an optional bottom part (a screen's tabs).
class AppBar : public QWidget {
    Q_OBJECT
public:
    enum class Back { automatic, always };
    /// The height of the row with the title.
    static constexpr int kBarHeight = 64;

    explicit AppBar(const QString& title, QWidget* parent = nullptr, Back back = Back::automatic);

    void addAction(QWidget* action);
    /// Puts `bottom` under the title row; the bar takes it.
    void setBottom(QWidget* bottom);
    QString title() const;
    QToolButton* backButton() const { return _back; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    void _updateBack();

    Back _backMode;
    QVBoxLayout* _column;
    QToolButton* _back;
    QLabel* _title;
    QHBoxLayout* _actions;
};

/// The full-window background picture, scaled to cover, under a black layer at 25 % opacity.
class ImageBackground : public QWidget {
    Q_OBJECT
public:
    explicit ImageBackground(QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QPixmap _scaled;
};

/// The page frame of every screen: the background picture under its dark layer, the optional
/// app bar, the body inset by 12 on every side, and an optional floating button at the bottom right.
class ZuvoScaffold : public QWidget {
    Q_OBJECT
public:
    static constexpr int kBodyPadding = 12;

    ZuvoScaffold(AppBar* appBar, QWidget* body, QWidget* floatingButton = nullptr, QWidget* parent = nullptr);

    AppBar* appBar() const { return _appBar; }
    QWidget* body() const { return _body; }
    QWidget* floatingButton() const { return _fab; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void _placeFab();

    ImageBackground* _background;
    AppBar* _appBar;
    QWidget* _body;
    QWidget* _fab;
};

} // namespace zuvo::platform::ui
