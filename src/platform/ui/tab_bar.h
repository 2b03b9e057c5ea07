#pragma once

#include <QAbstractButton>
#include <QStringList>
#include <QWidget>

#include <vector>

namespace zuvo::platform::ui {

/// A row of tabs under a screen's app bar: one label per tab, equally wide, the chosen one in
/// the primary colour over an indicator line. Each tab is a checkable button named by its label.
///
/// Tab and Shift+Tab enter the row at its current tab, from either side; from there they go on
/// to the other tabs, where Space or Enter chooses one. A tab chosen with the mouse while the
/// focus is parked (see setEnabledKeepingFocus) or on another tab takes the focus: the person
/// chose it.
class TabBar : public QWidget {
    Q_OBJECT
public:
    explicit TabBar(const QStringList& labels, QWidget* parent = nullptr);
    ~TabBar() override;

    int currentIndex() const { return _current; }
    /// Chooses a tab (as a click does); an index out of range is ignored.
    void setCurrentIndex(int index);
    int count() const { return static_cast<int>(_tabs.size()); }
    QAbstractButton* tab(int index) const { return _tabs.at(static_cast<size_t>(index)); }

signals:
    void currentChanged(int index);

private:
    /// Every tab is a stop of Tab while the focus is in the row; otherwise only the current one.
    void _updateStops();

    std::vector<QAbstractButton*> _tabs;
    int _current = 0;
    QMetaObject::Connection _focusWatch;
};

} // namespace zuvo::platform::ui
