#pragma once
// The controls of the instrument editor's pages and definition dialogs, each
// bound to one value through a ViewKit binding: number fields that show the
// value through a number formatter and write back only text the formatter
// reads (when editing ends), pickers over a fixed list of cases, toggles and
// text fields that write every keystroke. Each control re-reads its value on
// the binding's notices, so an undo or a change elsewhere shows at once.
//
//   auto binding = fieldBinding(model, model.stretchParameter, Field::stretchParameter);
//   form->addRow("Stretch", undoable<double>(binding, "Stretch", [&](auto b) {
//       return numberField<double>(b, formatter.stretchFormatter);
//   }));

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QObject>
#include <QPointer>
#include <QString>

#include <cmath>
#include <limits>
#include <optional>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "InstrumentsUI/viewmodel/InstrumentViewModel.hpp"
#include "Support/core/values/Enumeration.hpp"
#include "Support/formatting/NumberFormatter.hpp"
#include "viewkit/bindings/Binding.hpp"
#include "viewkit/windows/UndoProvider.hpp"

namespace ViewKit {
class NavigationViewModel;
class SettingsForm;
} // namespace ViewKit

class QDialog;
class QFormLayout;
class QPushButton;

namespace InstrumentsUI {

// The settings form that fills `page`, telling the navigation whether it is scrolled to its top.
ViewKit::SettingsForm* pageForm(QWidget* page, ViewKit::NavigationViewModel& navigation);

// Keeps a binding's change notices alive as long as `owner`.
void keepObservation(QObject* owner, ViewKit::Observation observation);

// A binding of one published field of the view model, with notices on its changes.
template <typename T>
ViewKit::Binding<T> fieldBinding(InstrumentViewModel& model, Published<T>& field, InstrumentViewModel::Field name) {
    QPointer<InstrumentViewModel> guard(&model);
    return ViewKit::Binding<T>([&field] { return field.value(); },
                               [guard, &field](const T& value) {
                                   if (guard) field.set(value);
                               },
                               [guard, name](std::function<void()> changed) {
                                   if (!guard) return ViewKit::Observation();
                                   auto connection = QObject::connect(
                                       guard.data(), &InstrumentViewModel::fieldChanged,
                                       [name, changed = std::move(changed)](InstrumentViewModel::Field f) {
                                           if (f == name) changed();
                                       });
                                   return ViewKit::Observation([connection] { QObject::disconnect(connection); });
                               });
}

// The control that `build` makes, its writes registered as undo steps named `action`.
template <typename T, typename Build>
QWidget* undoable(const ViewKit::Binding<T>& binding, const QString& action, Build build) {
    return new ViewKit::UndoProvider<T>(binding, action,
                                        [build](ViewKit::Binding<T> b) -> QWidget* { return build(b); });
}

// Numbers without a unit in the current locale's standard format; with
// `integer` no fraction digits are shown.
Support::NumberFormatter plainNumberFormatter(bool integer = false);

// The double a float stands for in its shortest decimal text (0.8f gives
// 0.8, not 0.800000011920929), so a scaled float shows no binary noise.
double widened(float value);
inline double widened(double value) { return value; }
inline double widened(int64_t value) { return double(value); }

// The formatter's text of a stored value. The value is scaled here and cut
// to 15 significant digits first, so a stored 6.4e-6 s reads 6.4 µs rather
// than showing the binary rest of the product (6.3999999999999995).
QString numberText(const Support::NumberFormatter& formatter, double value);

// A line edit that shows `text()` and sends each text that `accept` takes
// when editing ends (Return or leaving the field); a text it refuses brings
// the shown value back.
QLineEdit* formattedField(std::function<QString()> text, std::function<bool(const QString&)> accept);

// Whether a read number can be stored as a T: an integer field takes no
// NaN, infinity or number beyond its type's range.
template <typename T> bool fitsInto(double number) {
    if constexpr (std::is_integral_v<T>)
        return std::isfinite(number) && number >= double(std::numeric_limits<T>::min()) &&
               number < double(std::numeric_limits<T>::max()) + 1.0;
    else
        return true;
}

template <typename T>
QLineEdit* numberField(const ViewKit::Binding<T>& binding, const Support::NumberFormatter& formatter) {
    auto* field = formattedField([binding, formatter] { return numberText(formatter, widened(binding.get())); },
                                 [binding, formatter](const QString& text) {
                                     const auto number = formatter.number(text.trimmed().toStdString());
                                     if (!number || !fitsInto<T>(*number)) return false;
                                     binding.set(static_cast<T>(*number));
                                     return true;
                                 });
    keepObservation(field, binding.observe([field, binding, formatter] {
        if (!field->hasFocus() || !field->isModified()) field->setText(numberText(formatter, widened(binding.get())));
    }));
    return field;
}

// A pop-up picker of `items` (each case with its text, in order); a value
// that is no item shows no selection.
template <typename T> QComboBox* picker(const ViewKit::Binding<T>& binding, std::vector<std::pair<T, QString>> items) {
    auto* box = new QComboBox;
    for (const auto& item : items)
        box->addItem(item.second);
    auto show = [box, binding, items] {
        const QSignalBlocker blocker(box);
        int index = -1;
        for (size_t i = 0; i < items.size(); ++i)
            if (items[i].first == binding.get()) index = int(i);
        box->setCurrentIndex(index);
    };
    show();
    QObject::connect(box, &QComboBox::activated, box, [binding, items](int index) {
        if (index >= 0 && size_t(index) < items.size()) binding.set(items[size_t(index)].first);
    });
    keepObservation(box, binding.observe(show));
    return box;
}

// The picker items of an enumeration: every case in its table's order with its text.
template <Support::RawEnumeration E> std::vector<std::pair<E, QString>> enumerationItems() {
    std::vector<std::pair<E, QString>> items;
    for (const E value : Support::allCases<E>())
        items.emplace_back(value,
                           QString::fromUtf8(Support::text(value).data(), qsizetype(Support::text(value).size())));
    return items;
}

QCheckBox* toggle(const ViewKit::Binding<bool>& binding);
// Writes every keystroke. With `followWhileEditing` off the field keeps the
// user's text while it has the focus (for a text the model rewrites, such
// as a number with its unit) and shows the model's text again afterwards.
QLineEdit* textField(const ViewKit::Binding<std::string>& binding, bool followWhileEditing = true);

// Adds a row with `label` (or, when given, the label widget) to the form;
// the control takes the label as its name and `help` as its tooltip.
void addRow(QFormLayout* form, const QString& label, QWidget* control, const QString& help = {},
            QWidget* labelWidget = nullptr);
// The control of the row named `label` below `root`; none when there is none.
QWidget* rowControl(const QWidget* root, const QString& label);
// Whether that row is shown in its form (false when there is no such row).
bool isRowShown(const QWidget* root, const QString& label);
void setRowShown(const QWidget* root, const QString& label, bool shown);

// A form label of two texts: the title, and below it a description in the
// small secondary font.
QWidget* twoTextLabel(const QString& title, const QString& description);

// Two number fields with "..." between them, for a range row.
QWidget* rangeRow(QWidget* start, QWidget* end);

// The bottom of an editor dialog: a divider, then "OK" and "Cancel", each
// at least 56 pixels wide, with a flexible space between. Neither button is
// a default button, so Return presses neither.
struct DialogButtonRow {
    QWidget* row;
    QPushButton* ok;
    QPushButton* cancel;
};
DialogButtonRow dialogButtons(QDialog* dialog);

} // namespace InstrumentsUI
