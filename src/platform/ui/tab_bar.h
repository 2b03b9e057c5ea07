#pragma once

#include <QAbstractButton>
#include <QStringList>
#include <QWidget>

#include <vector>

namespace zuvo::platform::ui {

/// A row of tabs under a screen's app bar: one label per tab, equally wide, the chosen one in
/// the primary colour over an indicator line. Each tab is a checkable button named by its label.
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
    std::vector<QAbstractButton*> _tabs;
    int _current = 0;
};

} // namespace zuvo::platform::ui
