#pragma once

#include <QFrame>
#include <QString>

#include <optional>

class QPushButton;

namespace zuvo::platform::ui {

class SelectableText;

/// A message across the top of a page's content: selectable text (plain, whatever it holds)
/// with one "Dismiss" action. Hidden while it has no message; "Dismiss" asks its owner, through
/// `dismissed`, to clear the message.
class Banner : public QFrame {
    Q_OBJECT
public:
    explicit Banner(QWidget* parent = nullptr);

    /// Shows `message`, or hides the banner for none.
    void setMessage(const std::optional<QString>& message);
    /// The text shown; empty while hidden.
    QString message() const;
    QPushButton* dismissButton() const { return _dismiss; }

signals:
    void dismissed();

private:
    SelectableText* _text;
    QPushButton* _dismiss;
};

} // namespace zuvo::platform::ui
