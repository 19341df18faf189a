#pragma once
// The bar of small symbol buttons at the bottom edge of every definition list
// of the instrument editor ("plus" to add, "minus" to remove, "pencil" to
// edit, as the list needs): 24 pixels high on the separator colour, a divider
// along its top, the 24-by-24 buttons side by side from the leading edge in
// the icon button style (11-point medium system font). The bar holds the list
// above it.
//
//   auto* bar = new InstrumentsUI::ListButtonBar(table, {"plus", "minus", "pencil"});
//   connect(bar->button(0), &QAbstractButton::clicked, ...);

#include <QWidget>

#include <vector>

#include "viewkit/buttons/IconButtonStyle.hpp"

namespace InstrumentsUI {

class ListButtonBar : public QWidget {
    Q_OBJECT
  public:
    static constexpr int barHeight = 24;
    static constexpr int buttonSide = 24;

    ListButtonBar(QWidget* list, const std::vector<QString>& symbols, QWidget* parent = nullptr);

    // The style every button of the bar is drawn in.
    static ViewKit::IconButtonStyle style();

    QWidget* list() const { return list_; }
    QWidget* bar() const { return bar_; }
    ViewKit::IconButton* button(size_t index) const { return index < buttons_.size() ? buttons_[index] : nullptr; }
    size_t buttonCount() const { return buttons_.size(); }

  private:
    QWidget* list_;
    QWidget* bar_;
    std::vector<ViewKit::IconButton*> buttons_;
};

} // namespace InstrumentsUI
