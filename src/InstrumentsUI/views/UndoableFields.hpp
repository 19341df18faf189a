#pragma once
// The undoable fields of the instrument editor's dialogs: a check box or a
// formatted number field inside an undo provider, so that every value the
// user commits is one undo step named `action`. The field made is handed out
// through `field` and carries `action` as its object name.
//
//   auto* row = undoableNumber<double>(model.binding(model.position), "Position", formatter.mmFormatter, position);

#include <QCheckBox>
#include <QObject>
#include <QString>

#include <type_traits>

#include "InstrumentsUI/views/FormattedNumberField.hpp"
#include "Support/formatting/NumberFormatter.hpp"
#include "viewkit/bindings/Binding.hpp"
#include "viewkit/windows/UndoProvider.hpp"

namespace InstrumentsUI {

inline ViewKit::UndoProvider<bool>* undoableToggle(ViewKit::Binding<bool> binding, const QString& action,
                                                   QCheckBox*& toggle) {
    return new ViewKit::UndoProvider<bool>(binding, action, [&](ViewKit::Binding<bool> undoable) {
        toggle = new QCheckBox;
        toggle->setObjectName(action);
        QObject::connect(toggle, &QCheckBox::clicked, toggle, [undoable](bool on) { undoable.set(on); });
        return toggle;
    });
}

template <typename T>
ViewKit::UndoProvider<T>* undoableNumber(ViewKit::Binding<T> binding, const QString& action,
                                         const Support::NumberFormatter& formatter, FormattedNumberField*& field) {
    return new ViewKit::UndoProvider<T>(binding, action, [&](ViewKit::Binding<T> undoable) {
        if constexpr (std::is_same_v<T, float>)
            field = new FormattedNumberField(formatter, asDouble(undoable));
        else
            field = new FormattedNumberField(formatter, undoable);
        field->setObjectName(action);
        return field;
    });
}

} // namespace InstrumentsUI
