#pragma once
// A view binding over one published field of an editor model: it reads the
// field, writes through the field's own set (so the model's reactions run)
// and is told of every change the owner signals. Once the owner is gone it
// reads the default value and writes nowhere.
//
//   auto binding = publishedBinding(&model, model.name, &GridDefinitionEditorModel::changed);

#include <QObject>
#include <QPointer>

#include <functional>

#include "InstrumentsUI/viewmodel/Published.hpp"
#include "viewkit/bindings/Binding.hpp"

namespace InstrumentsUI {

template <typename T, typename Owner, typename Signal>
ViewKit::Binding<T> publishedBinding(Owner* owner, Published<T>& field, Signal changed) {
    Published<T>* target = &field;
    QPointer<Owner> self(owner);
    return ViewKit::Binding<T>(
        [target, self] { return self ? target->value() : T{}; },
        [target, self](const T& value) {
            if (self) target->set(value);
        },
        [self, changed](std::function<void()> notice) {
            if (!self) return ViewKit::Observation();
            auto connection = QObject::connect(self.data(), changed, self.data(), [notice = std::move(notice)] { notice(); });
            return ViewKit::Observation([connection] { QObject::disconnect(connection); });
        });
}

} // namespace InstrumentsUI
