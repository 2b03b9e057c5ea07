#pragma once

#include <QComboBox>
#include <QStringList>
#include <QWidget>

#include <optional>

namespace zuvo::platform::ui {

/// A drop-down under its caption. Every entry takes one line, cut with an ellipsis when it is
/// too long (in the box and in the list); while nothing is chosen the box shows the caption.
/// Only the user's choice is announced: filling the list never is.
class DropDown : public QWidget {
    Q_OBJECT
public:
    explicit DropDown(const QString& label, QWidget* parent = nullptr);

    /// Lists `entries` and shows `selected`. A selection the list does not hold (or none)
    /// shows as no choice; it is not an error.
    void setEntries(const QStringList& entries, const std::optional<QString>& selected);
    QStringList entries() const;
    /// The entry shown; none while nothing is chosen.
    std::optional<QString> shown() const;
    QComboBox* box() const { return _box; }
    QString label() const { return _label; }

signals:
    /// The user chose `entry`.
    void chosen(const QString& entry);

private:
    QComboBox* _box;
    QString _label;
};

} // namespace zuvo::platform::ui
