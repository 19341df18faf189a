#pragma once
// A binding over one published field of an editor model, for the controls and
// undo providers of the editor's pages and dialogs: reading reads the field,
// writing sets it (running its write-back), and every change announcement of
// the owner tells the control to read again. Writes stop once the owner is gone.
//
//   auto binding = publishedBinding(&model, model.name, &EditorModel::changed);

#include <QObject>

#include "InstrumentsUI/viewmodel/Published.hpp"
#include "viewkit/Binding.hpp"

namespace InstrumentsUI {

template <typename T, typename Owner, typename Signal>
ViewKit::Binding<T> publishedBinding(Owner* owner, Published<T>& field, Signal changed) {
    QPointer<Owner> guard(owner);
    Published<T>* target = &field;
    return ViewKit::Binding<T>([guard, target] { return guard ? target->value() : T{}; },
                               [guard, target](const T& value) {
                                   if (guard) target->set(value);
                               })
        .notifiedBy(owner, changed)
        .guarded(owner);
}

} // namespace InstrumentsUI
