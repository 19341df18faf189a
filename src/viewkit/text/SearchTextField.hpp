#pragma once
// The application's search box: a magnifying glass, a frameless text field
// bound to the caller's text (every keystroke writes), and a clear button
// while there is text. The rounded outline takes the accent colour (70 %,
// 3 px) while the field is being edited, gray (40 %, 1 px) otherwise.
// Filtering is the caller's: it follows its own text.

#include <QWidget>

#include <optional>

#include "viewkit/bindings/Binding.hpp"

class QLineEdit;
class QToolButton;

namespace ViewKit {

class SearchTextField : public QWidget {
    Q_OBJECT
public:
    explicit SearchTextField(Binding<QString> query, std::optional<QString> prompt = std::nullopt,
                             QWidget* parent = nullptr);

    bool isFocused() const { return isFocused_; }
    QLineEdit* textField() const { return field_; }
    QToolButton* clearButton() const { return clear_; }
    QSize sizeHint() const override { return {200, 24}; }

protected:
    void paintEvent(QPaintEvent*) override;
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    void reload();

    Binding<QString> query_;
    QLineEdit* field_;
    QToolButton* clear_;
    bool isFocused_ = false;
    Observation observation_;
};

} // namespace ViewKit
