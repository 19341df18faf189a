/*
 * Watches its member widgets through an event filter, records which entry has the focus and moves
 * it on when Return or Enter is pressed.
 */
#include "InstrumentsUI/views/FocusChain.hpp"

#include <QApplication>
#include <QKeyEvent>
#include <QWidget>

#include "InstrumentsUI/views/FormattedNumberField.hpp"

namespace InstrumentsUI {

void FocusChain::set(size_t index, QWidget* widget) {
    // Entries skipped by growing the list stay null and act as entries without a widget.
    if (index >= entries_.size()) entries_.resize(index + 1);
    entries_[index] = widget;
    if (widget) widget->installEventFilter(this);
}

void FocusChain::focus(size_t index) {
    if (entries_.empty()) return;
    // Wraps round: with four entries, index 4 becomes 0.
    index %= entries_.size();
    focused_ = index;
    QWidget* target = entries_[index];
    if (target && target->isVisible() && target->isEnabled()) {
        target->setFocus(Qt::TabFocusReason);
        return;
    }
    // Nothing on screen for the entry: no control keeps the focus.
    if (auto* current = QApplication::focusWidget()) current->clearFocus();
}

bool FocusChain::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::FocusIn) {
        // Focus gained by a click or Tab is recorded here too, not only focus sent by focus().
        for (size_t i = 0; i < entries_.size(); ++i)
            if (entries_[i] == watched) focused_ = i;
    }
    if (event->type() != QEvent::KeyPress) return false;
    const auto key = static_cast<QKeyEvent*>(event)->key();
    if (key != Qt::Key_Return && key != Qt::Key_Enter) return false;
    for (size_t i = 0; i < entries_.size(); ++i) {
        if (entries_[i] != watched) continue;
        // The filter swallows the key, so the line edit never handles Return itself; the text has
        // to be committed here.
        if (auto* field = qobject_cast<FormattedNumberField*>(watched)) field->commit();
        focus(i + 1);
        return true;
    }
    return false;
}

} // namespace InstrumentsUI
