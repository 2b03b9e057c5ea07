#pragma once

#include <QAbstractButton>
#include <QStringList>
#include <QWidget>

#include <vector>

namespace zuvo::platform::ui {

/// A row of tabs under a screen's app bar: one label per tab, equally wide, the chosen one in
/// the primary colour over an indicator line. Each tab is a checkable button named by its label.
///
/// The row is one stop of Tab, its current tab, from either side: Tab from there goes on into the
/// page shown, Shift+Tab to the control before the row. Left and Right (Home and End) choose the
/// tab beside it (the first, the last) and show its page. A tab chosen with the mouse or a key
/// takes the focus, also while the focus is parked (see setEnabledKeepingFocus): the person chose
/// it.
class TabBar : public QWidget {
    Q_OBJECT
public:
    explicit TabBar(const QStringList& labels, QWidget* parent = nullptr);

    int currentIndex() const { return _current; }
    /// Chooses a tab (as a click does); an index out of range is ignored.
    void setCurrentIndex(int index);
    int count() const { return static_cast<int>(_tabs.size()); }
    QAbstractButton* tab(int index) const { return _tabs.at(static_cast<size_t>(index)); }

signals:
    void currentChanged(int index);

private:
    /// Only the current tab is a stop of Tab; a click gives any tab the focus.
    void _updateStops();
    /// Chooses the tab that `key` leads to from the current one; whether `key` is one that moves.
    bool _step(int key);

    std::vector<QAbstractButton*> _tabs;
    int _current = 0;
};

} // namespace zuvo::platform::ui
