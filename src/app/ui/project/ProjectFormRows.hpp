#pragma once
// Rows the project set-up dialog's tabs share: a text field and a picker
// whose edits go through the window's undo stack under an action name.

#include <QComboBox>
#include <QLineEdit>
#include <QStringList>

#include <string>
#include <vector>

#include "app/ui/project/ModelBinding.hpp"
#include "viewkit/windows/UndoProvider.hpp"

namespace Corvale {

// A text field over a text property; each edit is one undo step.
template <typename Get, typename Set>
QWidget* undoableTextField(ProjectViewModel& model, const QString& action, Get get, Set set, QLineEdit*& field) {
    return new ViewKit::UndoProvider<std::string>(
        modelBinding<std::string>(model, get, set), action, [&field](ViewKit::Binding<std::string> binding) {
            field = new QLineEdit;
            QObject::connect(field, &QLineEdit::textEdited, field,
                             [binding](const QString& text) { binding.set(text.toStdString()); });
            return field;
        });
}

// A picker over a property with a fixed list of values, shown by `titles`.
template <typename T, typename Get, typename Set>
QWidget* undoablePicker(ProjectViewModel& model, const QString& action, Get get, Set set, std::vector<T> values,
                        const QStringList& titles, QComboBox*& picker) {
    return new ViewKit::UndoProvider<T>(
        modelBinding<T>(model, get, set), action, [&picker, values, titles](ViewKit::Binding<T> binding) {
            picker = new QComboBox;
            picker->addItems(titles);
            QObject::connect(picker, &QComboBox::activated, picker, [binding, values](int index) {
                if (index >= 0 && size_t(index) < values.size() && !(binding.get() == values[size_t(index)]))
                    binding.set(values[size_t(index)]);
            });
            return picker;
        });
}

// Selects the entry of `value` (none when the list lacks it) without announcing.
template <typename T> void showPickerValue(QComboBox* picker, const std::vector<T>& values, const T& value) {
    int index = -1;
    for (size_t i = 0; i < values.size(); ++i)
        if (values[i] == value) index = int(i);
    if (picker->currentIndex() != index) picker->setCurrentIndex(index);
}

} // namespace Corvale
