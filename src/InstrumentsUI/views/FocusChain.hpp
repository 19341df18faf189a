#pragma once
// The Return-key order of an editor dialog's fields: Return in a member moves
// the focus to the next entry (after the last, to the first). An entry
// without a widget, or whose widget is hidden or on another tab, takes no
// focus: the focus then leaves the field and no control has it. A formatted
// field commits its text before the focus moves.
//
//   FocusChain chain({name, shortName, symbol, nullptr});

#include <QObject>
#include <QPointer>

#include <optional>
#include <vector>

class QWidget;

namespace InstrumentsUI {

class FocusChain : public QObject {
    Q_OBJECT
  public:
    explicit FocusChain(QObject* parent = nullptr) : QObject(parent) {}

    // The widget of entry `index` (nullptr for an entry without one).
    void set(size_t index, QWidget* widget);
    size_t size() const { return entries_.size(); }
    void resize(size_t count) { entries_.resize(count); }

    // The entry the focus was last sent to or taken by, if any.
    std::optional<size_t> focusedEntry() const { return focused_; }
    // Sends the focus to an entry, as Return in the entry before it does.
    void focus(size_t index);

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    std::vector<QPointer<QWidget>> entries_;
    std::optional<size_t> focused_;
};

} // namespace InstrumentsUI
